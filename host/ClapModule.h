// A CLAP plug-in file loaded into this process: the file opened, its
// clap_entry looked up, checked for CLAP 1 and initialised with the file's
// path; deinitialised and unloaded when it goes.
#pragma once

#include <memory>
#include <string>

#include "clapapi/ClapInterface.h"

namespace ostrel::host {

class ClapModule {
public:
    // Null, with a reason naming what was expected, when a step fails.
    static std::unique_ptr<ClapModule> open(const std::string& path, std::string& error);

    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap::clap_plugin_entry* entry() const { return entry_; }
    // The entry's plug-in factory, or null where it offers none.
    const clap::clap_plugin_factory* pluginFactory() const;
    const std::string& path() const { return path_; }

private:
    ClapModule(std::string path, void* library) : path_(std::move(path)), library_(library) {}

    std::string path_;
    void* library_;
    const clap::clap_plugin_entry* entry_ = nullptr;
};

}  // namespace ostrel::host
