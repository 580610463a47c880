// The effect settings a user gives on the command line: a program by name or
// index, parameter assignments NAME=VALUE and, for a render, changes
// FRAME:NAME=VALUE at given frames; names as the plug-in reports them
// (case-insensitive) or indices, values normalised 0 to 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/HostedPlugin.h"

namespace CLI {
class App;
}

namespace ostrel::cli {

struct EffectSettings {
    std::string program;                   // empty: leave the module's current program
    std::vector<std::string> assignments;  // NAME=VALUE, applied in order
    std::vector<std::string> automation;   // FRAME:NAME=VALUE (render only)
};

// Adds --program and --set to a subcommand.
void addSettingOptions(CLI::App& command, EffectSettings& settings);
// Adds --automate.
void addAutomationOption(CLI::App& command, EffectSettings& settings);

struct ParameterAssignment {
    int32_t index;
    float value;  // every format is given the same float's value
};

// Program index for a name (exact, then ignoring case) or an index. Throws
// CliError naming the programs there are.
int32_t resolveProgram(const ostrel::host::HostedPlugin& plugin, const std::string& text);

// Parses every NAME=VALUE against the plug-in's parameters. Throws CliError
// for a malformed assignment, an unknown parameter or a value that is not a
// number from 0 to 1.
std::vector<ParameterAssignment> resolveAssignments(const ostrel::host::HostedPlugin& plugin,
                                                    const std::vector<std::string>& assignments);

// Parses every FRAME:NAME=VALUE; the changes come back in frame order
// (changes at one frame in the order given). Throws CliError as above, or
// for a frame that is not a whole number from 0.
std::vector<ostrel::host::TimedChange> resolveAutomation(
    const ostrel::host::HostedPlugin& plugin, const std::vector<std::string>& automation);

// Checked settings, ready to apply: resolving first means that every error
// is reported before anything is written.
struct ResolvedSettings {
    int32_t program = -1;  // -1: none chosen
    std::vector<ParameterAssignment> assignments;
    std::vector<ostrel::host::TimedChange> automation;
};
ResolvedSettings resolveSettings(const ostrel::host::HostedPlugin& plugin,
                                 const EffectSettings& settings);

// Selects the program (if any), then sets each parameter in order.
void applySettings(ostrel::host::HostedPlugin& plugin, const ResolvedSettings& settings);
// Sets the parameters only, as after selecting a program oneself.
void applyAssignments(ostrel::host::HostedPlugin& plugin,
                      const std::vector<ParameterAssignment>& assignments);

// The name of the current program, empty when the plug-in does not say.
std::string currentProgramName(const ostrel::host::HostedPlugin& plugin);

// Text up to the first NUL of a buffer that a module filled, cut at its size.
std::string textFrom(const char* buffer, size_t size);

}  // namespace ostrel::cli
