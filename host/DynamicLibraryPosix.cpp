#include <dlfcn.h>

#include "host/DynamicLibrary.h"

namespace ostrel::host {

void* loadLibrary(const std::string& path, std::string& error) {
    // RTLD_LOCAL keeps the module's symbols out of the global namespace, as hosts do.
    int flags = RTLD_NOW | RTLD_LOCAL;
#if defined(OSTREL_SANITIZED)
    // The leak checker reports at exit, after the module is closed; kept
    // mapped, the module's frames in its reports still carry their names.
    flags |= RTLD_NODELETE;
#endif
    void* handle = dlopen(path.c_str(), flags);
    if (handle == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return handle;
}

void* findSymbol(void* handle, const char* name) { return dlsym(handle, name); }

void unloadLibrary(void* handle) {
    if (handle != nullptr) {
        dlclose(handle);
    }
}

}  // namespace ostrel::host
