// ostrel info: what a host sees of a module, as text or JSON.
#pragma once

#include <string>

#include "host/cli/EffectSettings.h"

namespace CLI {
class App;
}

namespace ostrel::cli {

struct InfoOptions {
    std::string module;
    EffectSettings settings;
    bool json = false;
};

CLI::App* addInfoCommand(CLI::App& app, InfoOptions& options);
int runInfo(const InfoOptions& options);

// Shared with validate: the descriptor flags in words, e.g. "replacing processing, 64-bit
// processing".
std::string flagWords(int32_t flags);

}  // namespace ostrel::cli
