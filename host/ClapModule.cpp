/*
 * Turns a file path into an initialised CLAP entry held for the lifetime of one object. The path
 * passes through a chain of steps, and the first to fail writes its reason to error and returns
 * null. A module that comes back therefore has a usable entry, from which pluginFactory() fetches
 * the factory.
 */
#include "host/ClapModule.h"

#include <filesystem>
#include <system_error>

#include "host/DynamicLibrary.h"

namespace ostrel::host {

using namespace ostrel::clap;

std::unique_ptr<ClapModule> ClapModule::open(const std::string& path, std::string& error) {
    std::error_code fileError;
    if (std::filesystem::is_directory(path, fileError)) {
        error = path + ": a folder, not a CLAP plug-in file";
        return nullptr;
    }
    std::string reason;
    void* library = loadLibrary(path, reason);
    if (library == nullptr) {
        error = path + ": cannot load it as a CLAP plug-in: " + reason;
        return nullptr;
    }
    // Owned from here on, so each early return below also unloads the library.
    std::unique_ptr<ClapModule> module(new ClapModule(path, library));
    const auto* entry = static_cast<const clap_plugin_entry*>(findSymbol(library, "clap_entry"));
    if (entry == nullptr) {
        error = path + ": no clap_entry; not a CLAP plug-in file";
        return nullptr;
    }
    if (!clap_version_is_compatible(entry->clap_version)) {
        error = path + ": its clap_entry is of CLAP " + std::to_string(entry->clap_version.major) +
                ", not 1";
        return nullptr;
    }
    if (!entry->init(path.c_str())) {
        error = path + ": clap_entry's init failed";
        return nullptr;
    }
    // Set only after init succeeded: the destructor takes a non-null entry_ as the sign that
    // deinit is due.
    module->entry_ = entry;
    return module;
}

ClapModule::~ClapModule() {
    if (entry_ != nullptr) {
        entry_->deinit();
    }
    unloadLibrary(library_);
}

const clap_plugin_factory* ClapModule::pluginFactory() const {
    return static_cast<const clap_plugin_factory*>(entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

}  // namespace ostrel::host
