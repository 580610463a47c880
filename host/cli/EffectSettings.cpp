/*
 * Turns the program and parameter texts from the command line into checked indices and values,
 * then writes them to an effect. Names are looked up with findByNameOrIndex in lists read from the
 * module itself. resolveSettings does the parsing and throws CliError on bad input; its result
 * then goes to applySettings, which selects the program before it sets the parameters, because a
 * program change in a VST 2 module normally loads that program's own values. Resolving can touch
 * the module too, since programNames may have to step through the programs.
 */
#include "host/cli/EffectSettings.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "frame/Opcodes.h"
#include "host/cli/CliError.h"

using namespace ostrel::frame;

namespace ostrel::cli {

namespace {

// For text made up of spaces, first ends at end() and last at begin(), so the comparison yields an
// empty string instead of an invalid range. " Wet " gives positions 1 and 4, thus "Wet".
std::string trimmed(const std::string& text) {
    // The cast matters for bytes above 0x7F: isspace is undefined for the negative values a signed
    // char would pass.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    // The size test comes first because std::equal takes its length from a and would otherwise
    // read past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A whole non-negative decimal number, or -1.
long long indexFrom(const std::string& text) {
    // Nine digits at most keep stoll from overflowing, and 999999999 still fits an int32_t. A sign
    // is refused as well, so "-1" and "+1" are not indices.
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
    // The exact pass covers the whole list before the loose one starts, so names that differ in
    // case stay reachable: with "Wet" and "WET", the text "WET" gives 1, where the loose pass
    // would stop at 0. Of identical names the first wins.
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
    // Numbers come last, so a program whose name is "2" is preferred to the one at index 2.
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

std::vector<std::string> parameterNames(const ostrel::host::EffectInstance& effect) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < effect.descriptor()->numParams; ++i) {
        names.push_back(effect.parameterName(i));
    }
    return names;
}

}  // namespace

std::string textFrom(const char* buffer, size_t size) {
    // strnlen stops at size, so a buffer filled without a terminating NUL is not read past its
    // end.
    return std::string(buffer, strnlen(buffer, size));
}

void addSettingOptions(CLI::App& command, EffectSettings& settings) {
    command
        .add_option("--program", settings.program,
                    "Program to select first, by name (ignoring case) or index from 0")
        ->type_name("NAME|INDEX");
    // Without allow_extra_args(false) the vector option would also take the arguments that follow
    // its value; this way each --set takes one.
    command
        .add_option("--set", settings.assignments,
                    "Set a parameter: NAME=VALUE, the name as the module reports it (ignoring "
                    "case) or its index, the value normalised from 0 to 1; repeat for more")
        ->allow_extra_args(false)
        ->type_name("NAME=VALUE");
}

std::vector<std::string> programNames(const ostrel::host::EffectInstance& effect) {
    const int32_t count = effect.descriptor()->numPrograms;
    std::vector<std::string> names;
    bool indexed = true;
    for (int32_t i = 0; i < count && indexed; ++i) {
        // A fresh zeroed buffer each round: a module that answers non-zero but writes nothing
        // gives an empty name, not the previous one.
        char buffer[256] = {};
        indexed = effect.dispatch(effGetProgramNameIndexed, i, -1, buffer) != 0;
        names.push_back(textFrom(buffer, sizeof buffer));
    }
    // Also taken when there are no programs: the loop does not run, indexed stays true and the
    // list is empty.
    if (indexed) {
        return names;
    }
    // One refusal discards the names gathered so far, including the empty one just pushed, and the
    // list is built again from index 0.
    names.clear();
    // Must be read before the loop, which changes the current program.
    const intptr_t current = effect.dispatch(effGetProgram);
    for (int32_t i = 0; i < count; ++i) {
        effect.dispatch(effSetProgram, 0, i);
        names.push_back(effect.programName());
    }
    effect.dispatch(effSetProgram, 0, current);
    return names;
}

int32_t resolveProgram(const ostrel::host::EffectInstance& effect, const std::string& text) {
    const std::vector<std::string> names = programNames(effect);
    // Handled apart because names.size() - 1 in the message below would wrap round for an empty
    // list.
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

std::vector<ParameterAssignment> resolveAssignments(const ostrel::host::EffectInstance& effect,
                                                    const std::vector<std::string>& assignments) {
    std::vector<ParameterAssignment> resolved;
    if (assignments.empty()) {
        return resolved;
    }
    const std::vector<std::string> names = parameterNames(effect);
    for (const std::string& assignment : assignments) {
        // Splitting at the last '=' lets a parameter name contain one: "A=B=0.5" sets "A=B" to
        // 0.5. A position of 0 means that the name is missing.
        const size_t equals = assignment.rfind('=');
        if (equals == std::string::npos || equals == 0) {
            throw CliError("--set " + assignment +
                           ": expected NAME=VALUE, for example --set Wet=0.5");
        }
        const std::string name = assignment.substr(0, equals);
        const std::string valueText = trimmed(assignment.substr(equals + 1));
        const int32_t index = findByNameOrIndex(names, name);
        if (index < 0) {
            throw CliError("--set " + assignment + ": unknown parameter \"" + name +
                           "\"; the module's parameters are " +
                           (names.empty() ? std::string("none") : listed(names)) +
                           (names.empty() ? std::string()
                                          : " (or an index from 0 to " +
                                                std::to_string(names.size() - 1) + ")"));
        }
        // strtod sets errno on a range error but does not clear it on success, so an old ERANGE
        // would condemn a good value.
        errno = 0;
        char* end = nullptr;
        const double value = std::strtod(valueText.c_str(), &end);
        // The end test refuses trailing text such as "0.5x". Empty text needs its own test, since
        // there end equals both start and finish. strtod accepts "nan" and "inf", so isfinite must
        // refuse them here: a NaN would pass both comparisons of the range check below.
        if (valueText.empty() || end != valueText.c_str() + valueText.size() || errno == ERANGE ||
            !std::isfinite(value)) {
            throw CliError("--set " + assignment + ": the value \"" + valueText +
                           "\" is not a number");
        }
        if (value < 0.0 || value > 1.0) {
            throw CliError("--set " + assignment + ": the value " + valueText +
                           " is outside 0 to 1 (parameter values are normalised)");
        }
        // Duplicates are kept in the order given, so after "Wet=0.2" and "Wet=0.8" the last value
        // written is 0.8.
        resolved.push_back(ParameterAssignment{index, static_cast<float>(value)});
    }
    return resolved;
}

ResolvedSettings resolveSettings(const ostrel::host::EffectInstance& effect,
                                 const EffectSettings& settings) {
    ResolvedSettings resolved;
    // Without a program text, resolved.program keeps its -1, which applySettings takes as leaving
    // the current program alone.
    if (!settings.program.empty()) {
        resolved.program = resolveProgram(effect, settings.program);
    }
    resolved.assignments = resolveAssignments(effect, settings.assignments);
    return resolved;
}

void applySettings(const ostrel::host::EffectInstance& effect, const ResolvedSettings& settings) {
    if (settings.program >= 0) {
        effect.dispatch(effSetProgram, 0, settings.program);
    }
    applyAssignments(effect, settings.assignments);
}

void applyAssignments(const ostrel::host::EffectInstance& effect,
                      const std::vector<ParameterAssignment>& assignments) {
    for (const ParameterAssignment& assignment : assignments) {
        effect.setParameter(assignment.index, assignment.value);
    }
}

}  // namespace ostrel::cli
