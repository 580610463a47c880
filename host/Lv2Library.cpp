/*
 * Ties a loaded binary to one object's lifetime: open passes the handle on only once
 * lv2_descriptor is resolved, and the destructor unloads it.
 */
#include "host/Lv2Library.h"

#include "host/DynamicLibrary.h"

namespace ostrel::host {

std::unique_ptr<Lv2Library> Lv2Library::open(const std::string& path, std::string& error) {
    void* library = loadLibrary(path, error);
    if (library == nullptr) {
        return nullptr;
    }
    const Entry entry = findFunction<Entry>(library, "lv2_descriptor");
    if (entry == nullptr) {
        unloadLibrary(library);
        error = path + ": no lv2_descriptor; not an LV2 plug-in binary";
        return nullptr;
    }
    return std::unique_ptr<Lv2Library>(new Lv2Library(library, entry));
}

// Descriptors from the entry function lie in the binary, so none may be used after this.
Lv2Library::~Lv2Library() { unloadLibrary(library_); }

}  // namespace ostrel::host
