/*
 * Opens one plug-in, brings it into the state the options ask for and prints what can be read from
 * it. runInfo drives the order: open, prepare, apply settings, then reportOn copies the answers
 * into a ModuleReport. printJson and printText read only that copy, so neither calls the plug-in
 * and both show the same values. A VST 2 module fills an extra part of the report, whose presence
 * decides which fields are printed. One flag table serves both outputs, through flagNames for JSON
 * and flagWords for text.
 */
#include "host/cli/InfoCommand.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "frame/Opcodes.h"
#include "host/FourCharacterText.h"
#include "host/HostCallback.h"
#include "host/cli/HostedEffect.h"

using namespace ostrel::frame;

namespace ostrel::cli {

namespace {

struct FlagName {
    int32_t bit;
    const char* name;   // the interface's name
    const char* words;  // for people
};

// Row order is output order in both flagNames and flagWords. A bit without a row is not lost: both
// functions collect the listed bits in a mask and report what is left over as unknown.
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

// Looks the number up by position, so the order of the names is the mapping: 2 gives "instrument",
// 11 gives "generator", and 12 or -1 gives "unrecognised". The strings are literals, so the
// returned pointer stays valid.
const char* categoryName(intptr_t category) {
    static const char* const names[] = {
        "unknown",     "effect",          "instrument",  "analysis", "mastering", "spatialiser",
        "room effect", "surround effect", "restoration", "offline",  "shell",     "generator"};
    if (category < 0 || category >= static_cast<intptr_t>(std::size(names))) {
        return "unrecognised";
    }
    return names[category];
}

struct ParameterReport {
    size_t index;
    ostrel::host::PluginParameter info;
    double value;
    std::string display;
};

// What only a VST 2 module shows.
struct Vst2Report {
    std::string effectName;
    std::string product;
    intptr_t vendorVersion;
    int32_t uniqueId;
    intptr_t interfaceVersion;
    intptr_t category;
    AEffect descriptor;
};

struct ModuleReport {
    std::string path;
    std::string binary;
    ostrel::host::PluginFormat format;
    ostrel::host::PluginIdentity identity;
    int32_t inputs;
    int32_t outputs;
    int32_t latency;
    std::vector<ParameterReport> parameters;
    std::vector<std::string> programs;
    int32_t currentProgram;
    // Empty unless the plug-in gave a VST 2 instance; both printers test it before using any of
    // its fields.
    std::optional<Vst2Report> vst2;
};

ModuleReport reportOn(const std::string& path, const ostrel::host::HostedPlugin& plugin) {
    ModuleReport report{};
    report.path = path;
    report.binary = plugin.modulePath();
    report.format = plugin.format();
    report.identity = plugin.identity();
    report.inputs = plugin.inputChannels();
    report.outputs = plugin.outputChannels();
    report.latency = plugin.latency();
    for (size_t i = 0; i < plugin.parameters().size(); ++i) {
        // The value is read once and used for both fields, so the number and its text belong
        // together.
        const double value = plugin.value(i);
        report.parameters.push_back(
            ParameterReport{i, plugin.parameters()[i], value, plugin.valueText(i, value)});
    }
    report.programs = plugin.programs();
    report.currentProgram = plugin.currentProgram();
    if (const ostrel::host::EffectInstance* instance = plugin.vst2Effect()) {
        Vst2Report vst2{};
        vst2.effectName = instance->effectName();
        vst2.product = instance->productString();
        vst2.vendorVersion = instance->dispatch(effGetVendorVersion);
        vst2.uniqueId = instance->descriptor()->uniqueID;
        vst2.interfaceVersion = instance->dispatch(effGetVstVersion);
        vst2.category = instance->dispatch(effGetPlugCategory);
        vst2.descriptor = *instance->descriptor();
        report.vst2 = vst2;
    }
    return report;
}

// Names every listed bit that is set, in table order. Bits without a name come last as one
// hexadecimal text: if bits 20 and 21 were left over, the entry would be "0x300000". With no bit
// set the list is empty.
std::vector<std::string> flagNames(int32_t flags) {
    std::vector<std::string> names;
    int32_t known = 0;
    for (const FlagName& flag : kFlags) {
        known |= flag.bit;
        if ((flags & flag.bit) != 0) {
            names.push_back(flag.name);
        }
    }
    if ((flags & ~known) != 0) {
        char text[32];
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(flags & ~known));
        names.push_back(text);
    }
    return names;
}

// Builds the whole document first and writes it in one go. ordered_json keeps keys in the order
// they are added, so the output follows the order written here and not the alphabet.
void printJson(const ModuleReport& report) {
    using nlohmann::ordered_json;
    // Started as an explicit array so that a plug-in without parameters prints [] and not null.
    ordered_json parameters = ordered_json::array();
    for (const ParameterReport& p : report.parameters) {
        parameters.push_back({{"index", p.index},
                              {"id", p.info.id},
                              {"name", p.info.name},
                              {"label", p.info.label},
                              {"value", p.value},
                              {"display", p.display},
                              {"minimum", p.info.minimum},
                              {"maximum", p.info.maximum},
                              {"default", p.info.defaultValue},
                              {"steps", p.info.steps},
                              {"automatable", p.info.automatable},
                              {"bypass", p.info.bypass},
                              {"programChange", p.info.program}});
    }
    ordered_json programs = ordered_json::array();
    for (size_t i = 0; i < report.programs.size(); ++i) {
        // A currentProgram outside the list, such as -1, leaves every entry with current false.
        programs.push_back({{"index", i},
                            {"name", report.programs[i]},
                            {"current", static_cast<int32_t>(i) == report.currentProgram}});
    }
    ordered_json identity = {{"name", report.identity.name},
                             {"vendor", report.identity.vendor},
                             {"version", report.identity.version},
                             {"id", report.identity.id}};
    ordered_json document = {
        {"module", report.path},
        {"binary", report.binary},
        {"format", ostrel::host::formatName(report.format)},
        {"identity", identity},
        {"audio",
         {{"inputs", report.inputs}, {"outputs", report.outputs}, {"latency", report.latency}}},
        {"parameters", parameters},
        {"programs", programs},
    };
    if (report.vst2) {
        const Vst2Report& v = *report.vst2;
        const AEffect& d = v.descriptor;
        // id refers to an element inside document, whose ordered storage is a vector: adding a key
        // to document can move its elements. Every use of id therefore comes before "descriptor"
        // is added below.
        ordered_json& id = document["identity"];
        id["effectName"] = v.effectName;
        id["product"] = v.product;
        id["vendorVersion"] = v.vendorVersion;
        id["uniqueId"] = {{"text", ostrel::host::fourCharacterText(v.uniqueId)},
                          {"number", v.uniqueId}};
        id["interfaceVersion"] = v.interfaceVersion;
        id["category"] = {{"number", v.category}, {"name", categoryName(v.category)}};
        document["descriptor"] = {{"magic", ostrel::host::fourCharacterText(d.magic)},
                                  {"version", d.version},
                                  {"programs", d.numPrograms},
                                  {"parameters", d.numParams},
                                  {"inputs", d.numInputs},
                                  {"outputs", d.numOutputs},
                                  {"initialDelay", d.initialDelay},
                                  {"flags", {{"value", d.flags}, {"names", flagNames(d.flags)}}}};
    }
    // Module texts are 8-bit and need not be UTF-8; invalid bytes become U+FFFD.
    std::cout << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

// Only a count of exactly 1 takes the singular: 1 gives "1 input", 0 gives "0 inputs".
std::string plural(int32_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void printText(const ModuleReport& report) {
    std::printf("Module        %s\n", report.path.c_str());
    // Left out when it would only repeat the path above, so the line appears when the binary's
    // path differs from the one given.
    if (report.binary != report.path) {
        std::printf("Binary        %s\n", report.binary.c_str());
    }
    std::printf("Format        %s\n", ostrel::host::formatName(report.format));
    std::printf("Effect        %s\n", report.identity.name.c_str());
    std::printf("Vendor        %s\n", report.identity.vendor.c_str());
    if (report.vst2) {
        const Vst2Report& v = *report.vst2;
        std::printf("Product       %s\n", v.product.c_str());
        std::printf("Version       %ld\n", static_cast<long>(v.vendorVersion));
        std::printf("Unique ID     %s (%d, 0x%08X)\n",
                    ostrel::host::fourCharacterText(v.uniqueId).c_str(), v.uniqueId,
                    static_cast<unsigned>(v.uniqueId));
        std::printf("Interface     VST %ld\n", static_cast<long>(v.interfaceVersion));
        std::printf("Category      %s (%ld)\n", categoryName(v.category),
                    static_cast<long>(v.category));
    } else {
        std::printf("Version       %s\n", report.identity.version.c_str());
        std::printf("ID            %s\n", report.identity.id.c_str());
    }
    // The strings plural returns live until the end of the whole call, so their c_str pointers are
    // valid while printf reads them.
    std::printf("Audio         %s, %s, latency %d frames\n",
                plural(report.inputs, "input", "inputs").c_str(),
                plural(report.outputs, "output", "outputs").c_str(), report.latency);
    if (report.vst2) {
        const AEffect& d = report.vst2->descriptor;
        std::printf("Flags         %s (0x%X)\n", flagWords(d.flags).c_str(),
                    static_cast<unsigned>(d.flags));
        std::printf("Descriptor    version %d, %s, %s\n", d.version,
                    plural(d.numParams, "parameter", "parameters").c_str(),
                    plural(d.numPrograms, "program", "programs").c_str());
    }

    if (!report.parameters.empty()) {
        // Starts at 4, the length of the heading "name", and grows to the longest name, so heading
        // and rows share one column: with names of 3 and 9 bytes the width is 9.
        size_t nameWidth = 4;
        for (const ParameterReport& p : report.parameters) {
            nameWidth = std::max(nameWidth, p.info.name.size());
        }
        std::printf("\nParameters\n  %3s  %-*s  %-9s  %-10s %s\n", "#", static_cast<int>(nameWidth),
                    "name", "value", "display", "label");
        for (const ParameterReport& p : report.parameters) {
            std::printf("  %3zu  %-*s  %-9.6f  %-10s %s\n", p.index, static_cast<int>(nameWidth),
                        p.info.name.c_str(), p.value, p.display.c_str(), p.info.label.c_str());
        }
    }
    if (!report.programs.empty()) {
        std::printf("\nPrograms\n");
        for (size_t i = 0; i < report.programs.size(); ++i) {
            std::printf("  %3zu  %s%s\n", i, report.programs[i].c_str(),
                        static_cast<int32_t>(i) == report.currentProgram ? "  (current)" : "");
        }
    }
}

}  // namespace

// The text counterpart of flagNames: the same walk over the table, but joined with commas. However
// many bits are unlisted, they add a single "unknown bits", and no set bit at all gives "none", so
// the result is never empty.
std::string flagWords(int32_t flags) {
    std::string words;
    int32_t known = 0;
    for (const FlagName& flag : kFlags) {
        known |= flag.bit;
        if ((flags & flag.bit) != 0) {
            words += (words.empty() ? "" : ", ") + std::string(flag.words);
        }
    }
    if ((flags & ~known) != 0) {
        words += (words.empty() ? "" : ", ") + std::string("unknown bits");
    }
    return words.empty() ? "none" : words;
}

// Only declares the options; CLI11 keeps references to the bound fields and writes them when the
// command line is parsed. options must therefore outlive the parsing, and runInfo has to come
// after it.
CLI::App* addInfoCommand(CLI::App& app, InfoOptions& options) {
    CLI::App* command = app.add_subcommand("info", "Show what a host sees of the module");
    command->footer(
        "Identity, audio shape and flags, every parameter with its current value and display "
        "text, every program, in the same fields for every format (a VST 2 module adds its "
        "descriptor). --program and --set show the texts for other settings.\n\n"
        "Example: ostrel info --program Max --json\n");
    command->add_flag("--json", options.json, "Machine-readable output");
    addSettingOptions(*command, options.settings);
    command
        ->add_option("--plugin,--module", options.module,
                     "Plug-in to inspect: a VST 2 module, a .vst3 bundle, a .clap file, an .lv2 "
                     "bundle or an LV2 URI (default: ostrel.so beside this program)")
        ->type_name("PATH");
    return command;
}

// Expects options that are already parsed. The plug-in is prepared at a fixed rate and block size
// but not activated here, and no audio is passed through it: the report shows settings, not sound.
int runInfo(const InfoOptions& options) {
    const std::filesystem::path path = modulePathFrom(options.module);
    const std::unique_ptr<ostrel::host::HostedPlugin> plugin = openPlugin(path);
    ostrel::host::HostCallback::setProcessLevel(ostrel::host::ProcessLevel::user);
    plugin->prepare(44100.0, 512);
    // Comes before reportOn, which then shows values and texts with the requested settings in
    // place. The settings are resolved against this plug-in, so it has to be open first.
    applySettings(*plugin, resolveSettings(*plugin, options.settings));
    const ModuleReport report = reportOn(path.string(), *plugin);
    if (options.json) {
        printJson(report);
    } else {
        printText(report);
    }
    return 0;
}

}  // namespace ostrel::cli
