/*
 * Collects what a module tells a host into one ModuleReport and prints it as text or JSON. runInfo
 * loads and opens the effect, applies the user's settings and only then calls reportOn, so the
 * report shows the module under those settings. Both printers work from the report alone and make
 * no calls to the module. The JSON and text forms of the flags come from the same table, kFlags,
 * so a flag added there appears in both.
 */
#include "host/cli/InfoCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "host/cli/HostedEffect.h"

using namespace ostrel::frame;

namespace ostrel::cli {

namespace {

// One row for each known descriptor flag: name goes into the JSON, words into the text output.
struct FlagName {
    int32_t bit;
    const char* name;   // the interface's name
    const char* words;  // for people
};

// The order here is the order of output. A set bit without a row is still reported, as a
// hexadecimal number in JSON and as "unknown bits" in text.
constexpr FlagName kFlags[] = {
    {effFlagsHasEditor, "effFlagsHasEditor", "has its own editor"},
    {effFlagsHasClip, "effFlagsHasClip", "reports clipping"},
    {effFlagsHasVu, "effFlagsHasVu", "reports a level"},
    {effFlagsCanMono, "effFlagsCanMono", "can take mono"},
    {effFlagsCanReplacing, "effFlagsCanReplacing", "replacing processing"},
    {effFlagsProgramChunks, "effFlagsProgramChunks", "programs as chunks"},
    {effFlagsIsSynth, "effFlagsIsSynth", "instrument"},
    {effFlagsNoSoundInStop, "effFlagsNoSoundInStop", "silent when stopped"},
    {effFlagsExtIsAsync, "effFlagsExtIsAsync", "processes asynchronously"},
    {effFlagsExtHasBuffer, "effFlagsExtHasBuffer", "has an external buffer"},
    {effFlagsCanDoubleReplacing, "effFlagsCanDoubleReplacing", "64-bit processing"},
};

// The position in the table is the category number, so the order must stay: 0 is "unknown", 6
// "room effect", 11 "generator". Numbers outside the table, such as 12 or -1, give "unrecognised",
// so the result is not null and can go straight to printf.
const char* categoryName(intptr_t category) {
    static const char* const names[] = {
        "unknown",     "effect",          "instrument",  "analysis", "mastering", "spatialiser",
        "room effect", "surround effect", "restoration", "offline",  "shell",     "generator"};
    if (category < 0 || category >= static_cast<intptr_t>(std::size(names))) {
        return "unrecognised";
    }
    return names[category];
}

// One parameter as read at one moment; display is the module's own text for the value it holds at
// that time.
struct ParameterReport {
    int32_t index;
    std::string name;
    std::string label;
    float value;
    std::string display;
};

// A snapshot with its own copy of the descriptor. Position in programs is the program index.
// currentProgram is the module's answer, unchecked, and if it matches no position no program is
// marked as current.
struct ModuleReport {
    std::string path;
    std::string effectName;
    std::string vendor;
    std::string product;
    intptr_t vendorVersion;
    int32_t uniqueId;
    intptr_t interfaceVersion;
    intptr_t category;
    AEffect descriptor;
    std::vector<ParameterReport> parameters;
    std::vector<std::string> programs;
    intptr_t currentProgram;
};

ModuleReport reportOn(const HostedEffect& effect) {
    const ostrel::host::EffectInstance& instance = effect.instance();
    ModuleReport report{};
    report.path = effect.path();
    report.effectName = instance.effectName();
    report.vendor = instance.vendorString();
    report.product = instance.productString();
    report.vendorVersion = instance.dispatch(effGetVendorVersion);
    report.uniqueId = effect.descriptor().uniqueID;
    report.interfaceVersion = instance.dispatch(effGetVstVersion);
    report.category = instance.dispatch(effGetPlugCategory);
    report.descriptor = effect.descriptor();
    // The parameters are read before programNames, which may have to select each program in turn
    // and could thereby change the values shown.
    for (int32_t i = 0; i < report.descriptor.numParams; ++i) {
        report.parameters.push_back(
            ParameterReport{i, instance.parameterName(i), instance.parameterLabel(i),
                            instance.getParameter(i), instance.parameterDisplay(i)});
    }
    report.programs = programNames(instance);
    report.currentProgram = instance.dispatch(effGetProgram);
    return report;
}

// Lists the interface names in table order. The loop also gathers the bits it knows, so that the
// remainder can be told apart afterwards.
std::vector<std::string> flagNames(int32_t flags) {
    std::vector<std::string> names;
    int32_t known = 0;
    for (const FlagName& flag : kFlags) {
        known |= flag.bit;
        if ((flags & flag.bit) != 0) {
            names.push_back(flag.name);
        }
    }
    // The unlisted bits together make one entry: if 0x40 and 0x80 are set and neither has a row,
    // the entry is "0xc0".
    if ((flags & ~known) != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(flags & ~known));
        names.push_back(text);
    }
    return names;
}

// ordered_json keeps the keys in the order written here; the plain json type would sort them by
// name.
void printJson(const ModuleReport& report) {
    using nlohmann::ordered_json;
    const AEffect& d = report.descriptor;
    // Made an array explicitly, because a default-constructed value is null: a module without
    // parameters gives [] this way. The same goes for programs below.
    ordered_json parameters = ordered_json::array();
    for (const ParameterReport& p : report.parameters) {
        parameters.push_back({{"index", p.index},
                              {"name", p.name},
                              {"label", p.label},
                              {"value", p.value},
                              {"display", p.display}});
    }
    ordered_json programs = ordered_json::array();
    for (size_t i = 0; i < report.programs.size(); ++i) {
        // The index is cast to the signed type of currentProgram, so that a negative answer from
        // the module matches nothing.
        programs.push_back({{"index", i},
                            {"name", report.programs[i]},
                            {"current", static_cast<intptr_t>(i) == report.currentProgram}});
    }
    // The library turns a braced list into an object when each element is a pair that starts with
    // a string. One element of another shape would turn the whole list into an array, so new
    // entries must be written as {"key", value}.
    ordered_json document = {
        {"module", report.path},
        {"identity",
         {{"effectName", report.effectName},
          {"vendor", report.vendor},
          {"product", report.product},
          {"vendorVersion", report.vendorVersion},
          {"uniqueId", {{"text", fourCharText(report.uniqueId)}, {"number", report.uniqueId}}},
          {"interfaceVersion", report.interfaceVersion},
          {"category", {{"number", report.category}, {"name", categoryName(report.category)}}}}},
        {"descriptor",
         {{"magic", fourCharText(d.magic)},
          {"version", d.version},
          {"programs", d.numPrograms},
          {"parameters", d.numParams},
          {"inputs", d.numInputs},
          {"outputs", d.numOutputs},
          {"initialDelay", d.initialDelay},
          {"flags", {{"value", d.flags}, {"names", flagNames(d.flags)}}}}},
        {"parameters", parameters},
        {"programs", programs},
    };
    // Module texts are 8-bit and need not be UTF-8; invalid bytes become U+FFFD.
    std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Just 1 takes the singular: "1 input", but "0 inputs".
std::string plural(int32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void printText(const ModuleReport& report) {
    const AEffect& d = report.descriptor;
    std::printf("Module        %s\n", report.path.c_str());
    std::printf("Effect        %s\n", report.effectName.c_str());
    std::printf("Vendor        %s\n", report.vendor.c_str());
    std::printf("Product       %s\n", report.product.c_str());
    // intptr_t need not be long, which %ld demands, hence the casts here and below.
    std::printf("Version       %ld\n", static_cast<long>(report.vendorVersion));
    std::printf("Unique ID     %s (%d, 0x%08X)\n", fourCharText(report.uniqueId).c_str(),
                report.uniqueId, static_cast<unsigned>(report.uniqueId));
    std::printf("Interface     VST %ld\n", static_cast<long>(report.interfaceVersion));
    std::printf("Category      %s (%ld)\n", categoryName(report.category),
                static_cast<long>(report.category));
    std::printf("Audio         %s, %s, latency %d frames\n",
                plural(d.numInputs, "input", "inputs").c_str(),
                plural(d.numOutputs, "output", "outputs").c_str(), d.initialDelay);
    std::printf("Flags         %s (0x%X)\n", flagWords(d.flags).c_str(),
                static_cast<unsigned>(d.flags));
    std::printf("Descriptor    version %d, %s, %s\n", d.version,
                plural(d.numParams, "parameter", "parameters").c_str(),
                plural(d.numPrograms, "program", "programs").c_str());

    if (!report.parameters.empty()) {
        // Starts at 4, the length of the heading "name", so that the heading fits even when the
        // parameter names are shorter.
        size_t nameWidth = 4;
        for (const ParameterReport& p : report.parameters) {
            // Counted in bytes, as printf counts its width, so the two agree.
            nameWidth = std::max(nameWidth, p.name.size());
        }
        // The heading uses the same column widths as the rows below (3, nameWidth, 9 and 10);
        // change them together. The * in the format takes an int, hence the cast from size_t.
        std::printf("\nParameters\n  %3s  %-*s  %-9s  %-10s %s\n", "#", static_cast<int>(nameWidth),
                    "name", "value", "display", "label");
        for (const ParameterReport& p : report.parameters) {
            std::printf("  %3d  %-*s  %-9.6f  %-10s %s\n", p.index, static_cast<int>(nameWidth),
                        p.name.c_str(), static_cast<double>(p.value), p.display.c_str(),
                        p.label.c_str());
        }
    }
    if (!report.programs.empty()) {
        std::printf("\nPrograms\n");
        for (size_t i = 0; i < report.programs.size(); ++i) {
            std::printf("  %3zu  %s%s\n", i, report.programs[i].c_str(),
                        static_cast<intptr_t>(i) == report.currentProgram ? "  (current)" : "");
        }
    }
}

}  // namespace

std::string fourCharText(int32_t code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // Shifting as unsigned keeps the sign bit of a negative code out of the result. 0x56737450
        // gives the bytes 0x56, 0x73, 0x74 and 0x50, thus "VstP".
        const char c = static_cast<char>((static_cast<uint32_t>(code) >> shift) & 0xFF);
        // Bytes from 0x80 up become '?' whether char is signed or not: as negative values they
        // fail the first test, as positive ones the second.
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

std::string flagWords(int32_t flags) {
    std::string words;
    int32_t known = 0;
    for (const FlagName& flag : kFlags) {
        known |= flag.bit;
        if ((flags & flag.bit) != 0) {
            words += (words.empty() ? "" : ", ") + std::string(flag.words);
        }
    }
    // Unlike flagNames, this does not say which bits are unknown; printText shows the full number
    // beside the words.
    if ((flags & ~known) != 0) {
        words += (words.empty() ? "" : ", ") + std::string("unknown bits");
    }
    // No flags at all gives "none" rather than an empty text.
    return words.empty() ? "none" : words;
}

// CLI11 keeps references to the fields of options and fills them while parsing, so options must
// outlive the parsing of the command line.
CLI::App* addInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* command = app.add_subcommand("info", "Show what a host sees of the module");
    command->footer(
        "Identity, audio shape and flags, every parameter with its current value and display "
        "text, every program. --program and --set show the texts for other settings.\n\n"
        "Example: ostrel info --program Max --json\n");
    command->add_flag("--json", options.json, "Machine-readable output");
    addSettingOptions(*command, options.settings);
    command
        ->add_option("--module", options.module,
                     "VST 2 module to inspect (default: ostrel.so beside this program)")
        ->type_name("PATH");
    return command;
}

int runInfo(const InfoOptions& options) {
    HostedEffect effect(modulePathFrom(options.module));
    // Set before the effect is opened, so that a module which asks for the process level during
    // opening or later is told the user level.
    ostrel::host::HostCallback::setProcessLevel(ostrel::host::ProcessLevel::user);
    effect.open(44100.0, 512);
    // The inner call finishes first, so a wrong name or value throws before any chosen setting is
    // written.
    applySettings(effect.instance(), resolveSettings(effect.instance(), options.settings));
    const ModuleReport report = reportOn(effect);
    if (options.json) {
        printJson(report);
    } else {
        printText(report);
    }
    // Failures leave this function as exceptions, so a return means success.
    return 0;
}

}  // namespace ostrel::cli
