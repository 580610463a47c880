// ostrel render IN OUT: an audio file through the module, as a workstation
// renders it offline.
#pragma once

#include <string>

#include "host/cli/EffectSettings.h"

namespace CLI {
class App;
}

namespace ostrel::cli {

struct RenderOptions {
    std::string input;
    std::string output;
    std::string module;
    std::string format;
    EffectSettings settings;
    int blockSize = 512;
    bool quiet = false;
};

CLI::App* addRenderCommand(CLI::App& app, RenderOptions& options);
int runRender(const RenderOptions& options);

}  // namespace ostrel::cli
