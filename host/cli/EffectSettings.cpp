/*
 * Turns the settings typed on the command line into checked indices and values, and applies them
 * to a plug-in. The option functions bind the raw text to EffectSettings; the resolve functions
 * match it against the program and parameter names the plug-in reports and throw CliError on the
 * first mistake; the apply functions then take only the resolved form. Programs, --set and
 * --automate share one name lookup, and the last two share one assignment parser, so a name is
 * understood the same way in each.
 */
#include "host/cli/EffectSettings.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "host/cli/CliError.h"

namespace ostrel::cli {

namespace {

// For text of spaces only, first stops at the end and last at the beginning, so the comparison
// fails and the result is empty instead of a reversed range.
std::string trimmed(const std::string& text) {
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

// The casts to unsigned char matter: tolower is undefined for negative values, which a plain char
// can hold for bytes above 127. Letters outside the C locale's alphabet have to match exactly.
bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole non-negative decimal number, or -1.
long long indexFrom(const std::string& text) {
    // The limit of nine digits keeps the result at 999999999 or less, so stoll cannot throw and
    // the value fits an int32_t. An empty text, "-1", "1.5" and "1000000000" all give -1.
    if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c)) != 0;
        })) {
        return -1;
    }
    return std::stoll(text);
}

// Index of the name among names: exact match first, then one ignoring case
// and surrounding spaces, then a number within range; -1 if none.
int32_t findByNameOrIndex(const std::vector<std::string>& names, const std::string& wanted) {
    // The exact pass runs over all names first, so "gain" and "Gain" can still be told apart.
    // Where names repeat, the first one wins and the others can be reached only by index.
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == wanted) {
            return static_cast<int32_t>(i);
        }
    }
    const std::string key = trimmed(wanted);
    for (size_t i = 0; i < names.size(); ++i) {
        if (equalIgnoringCase(trimmed(names[i]), key)) {
            return static_cast<int32_t>(i);
        }
    }
    // Numbers come last, so a program actually named "2" is found by its name before "2" is read
    // as an index.
    const long long index = indexFrom(key);
    if (index >= 0 && index < static_cast<long long>(names.size())) {
        return static_cast<int32_t>(index);
    }
    return -1;
}

std::string listed(const std::vector<std::string>& names) {
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : ", ") + names[i];
    }
    return list;
}

std::vector<std::string> parameterNames(const ostrel::host::HostedPlugin& plugin) {
    std::vector<std::string> names;
    for (const ostrel::host::PluginParameter& parameter : plugin.parameters()) {
        names.push_back(parameter.name);
    }
    return names;
}

// NAME=VALUE against the names; option is the option's name for messages.
ParameterAssignment parseAssignment(const std::vector<std::string>& names,
                                    const std::string& option, const std::string& assignment,
                                    const std::string& given) {
    // Splits at the last equals sign, because a parameter name may contain one while a number
    // cannot: "A=B=0.5" gives the name "A=B" and the value 0.5. A sign at position 0 means there
    // is no name.
    const size_t equals = assignment.rfind('=');
    if (equals == std::string::npos || equals == 0) {
        throw CliError(option + " " + given + ": expected NAME=VALUE, for example --set Wet=0.5");
    }
    const std::string name = assignment.substr(0, equals);
    const std::string valueText = trimmed(assignment.substr(equals + 1));
    const int32_t index = findByNameOrIndex(names, name);
    if (index < 0) {
        throw CliError(option + " " + given + ": unknown parameter \"" + name +
                       "\"; the module's parameters are " +
                       (names.empty() ? std::string("none") : listed(names)) +
                       (names.empty()
                            ? std::string()
                            : " (or an index from 0 to " + std::to_string(names.size() - 1) + ")"));
    }
    // strtod sets errno on a range error but never clears it, so an old ERANGE would otherwise
    // reject a good value.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(valueText.c_str(), &end);
    // The end pointer must reach the end of the text, which refuses "0.5x"; isfinite refuses "inf"
    // and "nan", which strtod accepts. ERANGE covers numbers too large, such as 1e999, and too
    // small, such as 1e-999.
    if (valueText.empty() || end != valueText.c_str() + valueText.size() || errno == ERANGE ||
        !std::isfinite(value)) {
        throw CliError(option + " " + given + ": the value \"" + valueText + "\" is not a number");
    }
    // Tested as a double, before narrowing: a value just above 1, such as 1.00000000001, would
    // round to 1.0f and slip through.
    if (value < 0.0 || value > 1.0) {
        throw CliError(option + " " + given + ": the value " + valueText +
                       " is outside 0 to 1 (parameter values are normalised)");
    }
    return ParameterAssignment{index, static_cast<float>(value)};
}

}  // namespace

std::string textFrom(const char* buffer, size_t size) {
    // strnlen stops at size, so a buffer that was filled without a closing NUL is not read past
    // its end.
    return std::string(buffer, strnlen(buffer, size));
}

void addSettingOptions(CLI::App& command, EffectSettings& settings) {
    command
        .add_option("--program", settings.program,
                    "Program to select first, by name (ignoring case) or index from 0")
        ->type_name("NAME|INDEX");
    // Without allow_extra_args(false) a vector option would also take the arguments that follow
    // it; this way each --set takes one value and a positional argument after it stays separate.
    command
        .add_option("--set", settings.assignments,
                    "Set a parameter: NAME=VALUE, the name as the module reports it (ignoring "
                    "case) or its index, the value normalised from 0 to 1; repeat for more")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
}

void addAutomationOption(CLI::App& command, EffectSettings& settings) {
    command
        .add_option("--automate", settings.automation,
                    "Change a parameter at a frame of the input: FRAME:NAME=VALUE, the frame "
                    "counted from 0, the name and value as for --set; each format gets it "
                    "through its own mechanism (VST 3 change queues, CLAP events, VST 2 and "
                    "LV2 calls cut at the frame); repeat for more")
        ->allow_extra_args(false)
        ->type_name("FRAME:NAME=VALUE");
}

int32_t resolveProgram(const ostrel::host::HostedPlugin& plugin, const std::string& text) {
    const std::vector<std::string> names = plugin.programs();
    // Handled apart from an unknown name, since the message below counts to names.size() - 1,
    // which would wrap around for an empty list.
    if (names.empty()) {
        throw CliError("unknown program \"" + text + "\": the module has no programs");
    }
    const int32_t index = findByNameOrIndex(names, text);
    if (index < 0) {
        throw CliError("unknown program \"" + text + "\"; the module's programs are " +
                       listed(names) + " (or an index from 0 to " +
                       std::to_string(names.size() - 1) + ")");
    }
    return index;
}

std::vector<ParameterAssignment> resolveAssignments(const ostrel::host::HostedPlugin& plugin,
                                                    const std::vector<std::string>& assignments) {
    std::vector<ParameterAssignment> resolved;
    if (assignments.empty()) {
        return resolved;
    }
    const std::vector<std::string> names = parameterNames(plugin);
    for (const std::string& assignment : assignments) {
        resolved.push_back(parseAssignment(names, "--set", assignment, assignment));
    }
    return resolved;
}

std::vector<ostrel::host::TimedChange> resolveAutomation(
    const ostrel::host::HostedPlugin& plugin, const std::vector<std::string>& automation) {
    std::vector<ostrel::host::TimedChange> changes;
    const std::vector<std::string> names = parameterNames(plugin);
    for (const std::string& change : automation) {
        // Splits at the first colon, so a parameter name may contain colons itself.
        // "44100:Wet=0.25" gives frame 44100 and leaves "Wet=0.25" for the assignment parser.
        const size_t colon = change.find(':');
        const long long frame =
            colon == std::string::npos ? -1 : indexFrom(change.substr(0, colon));
        if (frame < 0 || frame > INT32_MAX) {
            throw CliError("--automate " + change +
                           ": expected FRAME:NAME=VALUE, the frame a whole number from 0, for "
                           "example --automate 44100:Wet=0.25");
        }
        // The whole change is passed along as well, so that an error quotes what the user typed,
        // frame included.
        const ParameterAssignment assignment =
            parseAssignment(names, "--automate", change.substr(colon + 1), change);
        changes.push_back(ostrel::host::TimedChange{static_cast<int32_t>(frame),
                                                    static_cast<uint32_t>(assignment.index),
                                                    assignment.value});
    }
    // Stable, so two changes of one parameter at the same frame keep the order given and the later
    // one still comes last.
    std::stable_sort(changes.begin(), changes.end(),
                     [](const ostrel::host::TimedChange& a, const ostrel::host::TimedChange& b) {
                         return a.frame < b.frame;
                     });
    return changes;
}

ResolvedSettings resolveSettings(const ostrel::host::HostedPlugin& plugin,
                                 const EffectSettings& settings) {
    ResolvedSettings resolved;
    // An empty text leaves the program at -1, which applySettings reads as none chosen.
    if (!settings.program.empty()) {
        resolved.program = resolveProgram(plugin, settings.program);
    }
    resolved.assignments = resolveAssignments(plugin, settings.assignments);
    resolved.automation = resolveAutomation(plugin, settings.automation);
    return resolved;
}

void applySettings(ostrel::host::HostedPlugin& plugin, const ResolvedSettings& settings) {
    // The program has to come before the assignments, as selecting it afterwards could replace the
    // values just set.
    if (settings.program >= 0) {
        plugin.selectProgram(settings.program);
    }
    applyAssignments(plugin, settings.assignments);
}

void applyAssignments(ostrel::host::HostedPlugin& plugin,
                      const std::vector<ParameterAssignment>& assignments) {
    // Duplicates are not merged: for --set Wet=0.2 --set Wet=0.7 both calls are made, 0.7 last.
    for (const ParameterAssignment& assignment : assignments) {
        plugin.setValue(static_cast<size_t>(assignment.index), assignment.value);
    }
}

std::string currentProgramName(const ostrel::host::HostedPlugin& plugin) {
    const std::vector<std::string> names = plugin.programs();
    const int32_t current = plugin.currentProgram();
    // A plug-in may report no current program or one beyond its list; both give an empty name, and
    // callers choose their own wording for that.
    if (current < 0 || current >= static_cast<int32_t>(names.size())) {
        return std::string();
    }
    return names[static_cast<size_t>(current)];
}

}  // namespace ostrel::cli
