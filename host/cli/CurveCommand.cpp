/*
 * Adds the curve subcommand to the command line and runs it. runCurve opens the plug-in, resolves
 * the settings against its names, builds a ramp of inputs and sends it through the plug-in once,
 * or once for each program. The measured curves gather in a CurveSet, which is then drawn as SVG,
 * printed as CSV, or both. The preparation must come first, because it announces the block size
 * that the single process call uses.
 */
#include "host/cli/CurveCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/HostCallback.h"
#include "host/cli/CliError.h"
#include "host/cli/CurveChart.h"
#include "host/cli/HostedEffect.h"
#include "host/cli/PendingOutput.h"

namespace ostrel::cli {

namespace {

// Input i of n runs evenly from -2.0 to 2.0, computed in double precision
// and rounded once to the nearest float.
std::vector<float> ramp(int points) {
    // Needs at least two points, since the step divides by points - 1; the range on --points keeps
    // to that. With 401 points the step is 0.01, input 200 is exactly 0 and input 400 is exactly
    // 2.
    std::vector<float> inputs(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        inputs[static_cast<size_t>(i)] =
            static_cast<float>(-2.0 + 4.0 * static_cast<double>(i) / (points - 1));
    }
    return inputs;
}

// The whole ramp goes through the module in one call, as one block of a
// host: whole groups of eight frames take the effect's wide path, a last
// partial group its scalar path.
MeasuredCurve measure(ostrel::host::HostedPlugin& plugin, const std::vector<float>& inputs,
                      std::string name) {
    // Both channels get the same ramp, each from its own copy, so left and right can be compared
    // at every input.
    std::vector<float> left(inputs), right(inputs);
    // The outputs get their full size before their addresses are taken below; resizing them later
    // would leave the out pointers dangling.
    MeasuredCurve curve{std::move(name), std::vector<float>(inputs.size()),
                        std::vector<float>(inputs.size())};
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {curve.left.data(), curve.right.data()};
    plugin.process(in, out, static_cast<int32_t>(inputs.size()), nullptr, 0);
    return curve;
}

std::string settingsText(const EffectSettings& settings) {
    std::string text;
    for (const std::string& assignment : settings.assignments) {
        text += (text.empty() ? "" : ", ") + assignment;
    }
    return text;
}

void writeWhole(const std::string& path, const std::string& content) {
    PendingOutput pending(path);
    {
        // The inner scope ends the stream's life before commit. A throw in here leaves by way of
        // the pending output without committing it.
        std::ofstream file(pending.temporaryPath(), std::ios::binary | std::ios::trunc);
        file << content;
        // Closed by hand before the test, because buffered bytes may reach the disk only now and a
        // full disk would show up only here.
        file.close();
        if (!file) {
            throw CliError("cannot write " + path);
        }
    }
    pending.commit();
}

}  // namespace

CLI::App* addCurveCommand(CLI::App& app, CurveOptions& options) {
    CLI::App* command = app.add_subcommand("curve", "Measure and draw the transfer curve");
    command->footer(
        "A ramp of inputs from -2.0 to 2.0 goes through the module in one block and the outputs "
        "are read back: the transfer curve of the current settings. Prints CSV (input, left and "
        "right output; the default) or draws an SVG chart of output against input with --svg.\n\n"
        "Example: ostrel curve --all-programs --svg curves.svg\n");
    command->add_flag("--csv", options.csv, "Print the curve as CSV on standard output");
    command
        ->add_option("--svg", options.svgPath, "Draw the chart of output against input into FILE")
        ->type_name("FILE");
    CLI::Option* all = command->add_flag(
        "--all-programs", options.allPrograms,
        "Measure every program of the module (Ostrel's four factory programs) in one chart");
    addSettingOptions(*command, options.settings);
    // Choosing one program and measuring all of them contradict each other, so the parser refuses
    // the pair; --set goes with either.
    command->get_option("--program")->excludes(all);
    // The lower limit of 2 keeps the ramp's divisor above zero; the upper limit is 1048576 points,
    // which is also the largest block asked of the module.
    command
        ->add_option("--points", options.points,
                     "Number of input values from -2.0 to 2.0 (default 401)")
        ->type_name("N")
        ->check(CLI::Range(2, 1 << 20).description(""));
    command
        ->add_option("--rate", options.sampleRate,
                     "Sample rate told to the module in Hz (default 44100)")
        ->type_name("HZ")
        ->check(CLI::Range(1.0, 1e7).description(""));
    command
        ->add_option("--plugin,--module", options.module,
                     "Plug-in to measure: a VST 2 module, a .vst3 bundle, a .clap file, an .lv2 "
                     "bundle or an LV2 URI (default: ostrel.so beside this program)")
        ->type_name("PATH");
    return command;
}

int runCurve(const CurveOptions& options) {
    const std::unique_ptr<ostrel::host::HostedPlugin> plugin =
        openPlugin(modulePathFrom(options.module));
    requireStereoEffect(*plugin);
    ostrel::host::HostCallback::setProcessLevel(ostrel::host::ProcessLevel::offline);
    // The number of points is given as the block size, so the whole ramp fits in one process call.
    plugin->prepare(options.sampleRate, options.points);
    // Resolved before any program or parameter is touched: a wrong name or value throws with the
    // plug-in's settings unchanged.
    const ResolvedSettings settings = resolveSettings(*plugin, options.settings);

    CurveSet set;
    set.inputs = ramp(options.points);
    std::string subtitle;
    if (options.allPrograms) {
        const std::vector<std::string> names = plugin->programs();
        if (names.empty()) {
            throw CliError("--all-programs: the module has no programs");
        }
        plugin->activate();
        for (size_t i = 0; i < names.size(); ++i) {
            plugin->selectProgram(static_cast<int32_t>(i));
            // The assignments are repeated after each selection, because a program brings its own
            // parameter values. With --set Wet=0.5 every curve is measured at that value.
            applyAssignments(*plugin, settings.assignments);
            set.curves.push_back(measure(*plugin, set.inputs, names[i]));
        }
        plugin->deactivate();
        subtitle =
            names.size() == 1 ? "its program" : "all " + std::to_string(names.size()) + " programs";
    } else {
        applySettings(*plugin, settings);
        // Read after the settings are applied, so that it names the program chosen with --program
        // and not the one before it.
        std::string name = currentProgramName(*plugin);
        plugin->activate();
        set.curves.push_back(measure(*plugin, set.inputs, name.empty() ? "output" : name));
        plugin->deactivate();
        subtitle = name.empty() ? "current settings" : "program " + name;
    }
    // Takes the assignments as the user typed them, not the resolved indices, so the subtitle
    // shows the parameter names that were given.
    const std::string changes = settingsText(options.settings);
    if (!changes.empty()) {
        subtitle += ", with " + changes;
    }

    if (!options.svgPath.empty()) {
        std::string effectName = plugin->identity().name;
        if (effectName.empty()) {
            effectName = std::filesystem::path(plugin->modulePath()).filename().string();
        }
        char footnote[160];
        // snprintf cuts the text at the buffer's size and always ends it with a NUL.
        std::snprintf(footnote, sizeof footnote,
                      "measured through the module: %d inputs from -2 to 2, one block, %g Hz",
                      options.points, options.sampleRate);
        writeWhole(options.svgPath,
                   drawCurveChart(set, ChartTexts{"Transfer curve of " + effectName,
                                                  "Output against input: " + subtitle, footnote}));
    }
    // CSV is the default only when no chart is asked for: --svg alone prints nothing here, while
    // --svg with --csv gives both.
    if (options.csv || options.svgPath.empty()) {
        std::cout << curveCsv(set);
    }
    return 0;
}

}  // namespace ostrel::cli
