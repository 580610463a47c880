// A plug-in module file loaded into this process, and its entry function.
#pragma once

#include <memory>
#include <string>

#include "frame/Descriptor.h"

namespace ostrel::host {

using EntryFunction = frame::AEffect* (*)(frame::audioMasterCallback);

class ModuleLibrary {
public:
    // Loads the module and resolves its entry under "VSTPluginMain", else "main".
    // Returns null, with a reason in error, when either step fails.
    static std::unique_ptr<ModuleLibrary> open(const std::string& path, std::string& error);

    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    EntryFunction entry() const { return entry_; }
    // The entry exported under exactly this name, or null.
    EntryFunction entryNamed(const char* name) const;
    const std::string& path() const { return path_; }

private:
    ModuleLibrary(void* handle, std::string path, EntryFunction entry);

    void* handle_;
    std::string path_;
    EntryFunction entry_;
};

}  // namespace ostrel::host
