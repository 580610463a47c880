// ostrel validate [MODULE]: host-side checks of any VST 2 effect module,
// reported like a test runner, with a closing "N passed, N failed" line and
// a non-zero exit when a check fails. A check that crashes or hangs fails.
#pragma once

#include <string>

namespace CLI {
class App;
}

namespace ostrel::cli {

struct ValidateOptions {
    std::string module;
    int timeoutSeconds = 120;  // per check
};

CLI::App* addValidateCommand(CLI::App& app, ValidateOptions& options);
int runValidate(const ValidateOptions& options);

}  // namespace ostrel::cli
