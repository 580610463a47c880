// ostrel curve: the transfer curve of the current settings, measured by
// processing a ramp of inputs from -2.0 to 2.0 through the module.
#pragma once

#include <string>

#include "host/cli/EffectSettings.h"

namespace CLI {
class App;
}

namespace ostrel::cli {

struct CurveOptions {
    std::string module;
    EffectSettings settings;
    std::string svgPath;
    bool csv = false;
    bool allPrograms = false;
    int points = 401;
    double sampleRate = 44100.0;
};

CLI::App* addCurveCommand(CLI::App& app, CurveOptions& options);
int runCurve(const CurveOptions& options);

}  // namespace ostrel::cli
