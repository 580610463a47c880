// The effect settings a user gives on the command line: a program by name or
// index and parameter assignments NAME=VALUE, names as the module reports
// them (case-insensitive) or indices, values normalised 0 to 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/EffectInstance.h"

namespace CLI {
class App;
}

namespace ostrel::cli {

struct EffectSettings {
    std::string program;                   // empty: leave the module's current program
    std::vector<std::string> assignments;  // NAME=VALUE, applied in order
};

// Adds --program and --set to a subcommand.
void addSettingOptions(CLI::App& command, EffectSettings& settings);

struct ParameterAssignment {
    int32_t index;
    float value;
};

// The name of every program, by index. Modules that do not answer the
// indexed query are asked for the current program's name after selecting
// each in turn; the current program is selected again at the end.
std::vector<std::string> programNames(const ostrel::host::EffectInstance& effect);

// Program index for a name (exact, then ignoring case) or an index. Throws
// CliError naming the programs there are.
int32_t resolveProgram(const ostrel::host::EffectInstance& effect, const std::string& text);

// Parses every NAME=VALUE against the module's parameters. Throws CliError
// for a malformed assignment, an unknown parameter or a value that is not a
// number from 0 to 1.
std::vector<ParameterAssignment> resolveAssignments(const ostrel::host::EffectInstance& effect,
                                                    const std::vector<std::string>& assignments);

// Checked settings, ready to apply: resolving first means that every error
// is reported before anything is written.
struct ResolvedSettings {
    int32_t program = -1;  // -1: none chosen
    std::vector<ParameterAssignment> assignments;
};
ResolvedSettings resolveSettings(const ostrel::host::EffectInstance& effect,
                                 const EffectSettings& settings);

// Selects the program (if any), then sets each parameter in order.
void applySettings(const ostrel::host::EffectInstance& effect, const ResolvedSettings& settings);
// Sets the parameters only, as after selecting a program oneself.
void applyAssignments(const ostrel::host::EffectInstance& effect,
                      const std::vector<ParameterAssignment>& assignments);

// Text up to the first NUL of a buffer that a module filled, cut at its size.
std::string textFrom(const char* buffer, size_t size);

}  // namespace ostrel::cli
