// ostrel validate on a VST 3, CLAP or LV2 plug-in: the checks a careful host
// makes through HostedPlugin, each in a process of its own, reported like
// the VST 2 checks.
#pragma once

#include <chrono>
#include <string>

namespace ostrel::cli {

// Prints one line per check and the closing count; 0 when every check passed.
int validatePlugin(const std::string& path, std::chrono::seconds timeout);

}  // namespace ostrel::cli
