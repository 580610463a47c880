// The loader of each format behind HostedPlugin::open: each opens its kind
// of module at path or answers null with the reason in error.
#pragma once

#include <memory>
#include <string>

#include "host/HostedPlugin.h"

namespace ostrel::host {

std::unique_ptr<HostedPlugin> openVst2Plugin(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> openVst3Plugin(const std::string& path, std::string& error);
std::unique_ptr<HostedPlugin> openClapPlugin(const std::string& path, std::string& error);
// Null with a reason where this build has no lilv.
std::unique_ptr<HostedPlugin> openLv2Plugin(const std::string& path, std::string& error);

}  // namespace ostrel::host
