#include <dlfcn.h>

#include "host/DynamicLibrary.h"

namespace host {

void* loadLibrary(const std::string& path, std::string& error) {
    // RTLD_LOCAL keeps the module's symbols out of the global namespace, as hosts do.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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

}  // namespace host
