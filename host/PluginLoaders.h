// The loader of each format behind HostedPlugin::open: each opens its kind
// of module at path or answers null with the reason in error.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "host/HostedPlugin.h"

namespace ostrel::host {

std::unique_ptr<HostedPlugin> openVst2Plugin(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> openVst3Plugin(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> openClapPlugin(const std::string& path, std::string& error);
// Null with a reason where this build has no lilv.
std::unique_ptr<HostedPlugin> openLv2Plugin(const std::string& path, std::string& error);

// A loader's plug-in over its module file: Module::open(path, error), then
// Plugin(module).create(error); null where either fails.
template <typename Plugin, typename Module>
std::unique_ptr<HostedPlugin> openOverModule(const std::string& path, std::string& error) {
    std::unique_ptr<Module> module = Module::open(path, error);
    if (!module) {
        return nullptr;
    }
    auto plugin = std::make_unique<Plugin>(std::move(module));
    if (!plugin->create(error)) {
        return nullptr;
    }
    return plugin;
}

}  // namespace ostrel::host
