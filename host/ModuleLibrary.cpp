/*
 * Loads a VST 2 module and finds its entry function, keeping the module loaded for as long as the
 * object lives. Entry pointers from it must not be called after that.
 */
#include "host/ModuleLibrary.h"

#include "host/DynamicLibrary.h"

namespace ostrel::host {

std::unique_ptr<ModuleLibrary> ModuleLibrary::open(const std::string& path, std::string& error) {
    void* handle = loadLibrary(path, error);
    if (handle == nullptr) {
        return nullptr;
    }
    EntryFunction entry = findFunction<EntryFunction>(handle, "VSTPluginMain");
    if (entry == nullptr) {
        // The older name is tried only when VSTPluginMain is missing.
        entry = findFunction<EntryFunction>(handle, "main");
    }
    if (entry == nullptr) {
        // No object owns the handle yet, so it is released here.
        unloadLibrary(handle);
        error = path + ": no VSTPluginMain or main entry; not a VST 2 module";
        return nullptr;
    }
    return std::unique_ptr<ModuleLibrary>(new ModuleLibrary(handle, path, entry));
}

ModuleLibrary::ModuleLibrary(void* handle, std::string path, EntryFunction entry)
    : handle_(handle), path_(std::move(path)), entry_(entry) {}

ModuleLibrary::~ModuleLibrary() { unloadLibrary(handle_); }

// Searches the module afresh and leaves entry() unchanged.
EntryFunction ModuleLibrary::entryNamed(const char* name) const {
    return findFunction<EntryFunction>(handle_, name);
}

}  // namespace ostrel::host
