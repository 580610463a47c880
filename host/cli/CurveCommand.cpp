/*
 * Defines the "curve" subcommand and runs it: a ramp of inputs is sent through a loaded module and
 * the outputs are written as CSV, as a chart or as both. addCurveCommand() binds the command-line
 * options to a CurveOptions, which runCurve() reads after parsing. runCurve() opens the effect,
 * settles the settings, and measures either the current program or each program in turn between
 * resume() and suspend(). The results collect in one CurveSet that both output forms share.
 */
#include "host/cli/CurveCommand.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "host/cli/CliError.h"
#include "host/cli/CurveChart.h"
#include "host/cli/HostedEffect.h"
#include "host/cli/PendingOutput.h"

using namespace ostrel::frame;

namespace ostrel::cli {

namespace {

// Input i of n runs evenly from -2.0 to 2.0, computed in double precision
// and rounded once to the nearest float.
std::vector<float> ramp(int points) {
    std::vector<float> inputs(static_cast<size_t>(points));
    for (int i = 0; i < points; ++i) {
        // Dividing by points - 1 puts the last input exactly on 2.0 and needs at least two points,
        // which the range check on --points ensures. With 401 points the step is 0.01 and input
        // 200 is 0.
        inputs[static_cast<size_t>(i)] =
            static_cast<float>(-2.0 + 4.0 * static_cast<double>(i) / (points - 1));
    }
    return inputs;
}

// The whole ramp goes through the module in one call, as one block of a
// host: whole groups of eight frames take the effect's wide path, a last
// partial group its scalar path.
MeasuredCurve measure(const ostrel::host::EffectInstance& effect, const std::vector<float>& inputs,
                      std::string name) {
    // Each channel gets its own copy of the ramp, as the module receives pointers it could write
    // through; the caller's inputs stay intact for the next program and for the output.
    std::vector<float> left(inputs), right(inputs);
    MeasuredCurve curve{std::move(name), std::vector<float>(inputs.size()),
                        std::vector<float>(inputs.size())};
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {curve.left.data(), curve.right.data()};
    effect.processReplacing(in, out, static_cast<int32_t>(inputs.size()));
    return curve;
}

// Joins the assignments as the user gave them, for the subtitle: "a=1" and "b=2" become "a=1,
// b=2".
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
        std::ofstream file(pending.temporaryPath(), std::ios::binary | std::ios::trunc);
        file << content;
        // Closed before the check because buffered data may reach the disk only now, and a full
        // disk would otherwise go unnoticed. After a failure the exception skips commit().
        file.close();
        if (!file) {
            throw CliError("cannot write " + path);
        }
    }
    pending.commit();
}

}  // namespace

// The parser keeps references to the fields of options and fills them while parsing, so options
// must outlive the parse.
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
    // Comes after addSettingOptions(), because get_option() throws for an option that has not been
    // added yet. Naming one program and asking for all of them is then a usage error.
    command->get_option("--program")->excludes(all);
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
        ->add_option("--module", options.module,
                     "VST 2 effect module to measure (default: ostrel.so beside this program)")
        ->type_name("PATH");
    return command;
}

int runCurve(const CurveOptions& options) {
    HostedEffect effect(modulePathFrom(options.module));
    effect.requireStereoEffect();
    const ostrel::host::EffectInstance& instance = effect.instance();
    // Set before open(), so that a module asking for the level from there on is told that it runs
    // offline.
    ostrel::host::HostCallback::setProcessLevel(ostrel::host::ProcessLevel::offline);
    // Passes the number of points as well, since measure() later hands over that many frames in a
    // single call.
    effect.open(options.sampleRate, options.points);
    const ResolvedSettings settings = resolveSettings(instance, options.settings);

    CurveSet set;
    set.inputs = ramp(options.points);
    std::string subtitle;
    if (options.allPrograms) {
        const std::vector<std::string> names = programNames(instance);
        if (names.empty()) {
            throw CliError("--all-programs: the module has no programs");
        }
        effect.resume();
        for (size_t i = 0; i < names.size(); ++i) {
            instance.dispatch(effSetProgram, 0, static_cast<intptr_t>(i));
            // Selecting a program can replace the parameter values, so the user's assignments are
            // applied again after each change; done once before the loop, they could be lost.
            applyAssignments(instance, settings.assignments);
            set.curves.push_back(measure(instance, set.inputs, names[i]));
        }
        effect.suspend();
        subtitle =
            names.size() == 1 ? "its program" : "all " + std::to_string(names.size()) + " programs";
    } else {
        applySettings(instance, settings);
        // Read after the settings are applied, so that it names the program actually measured.
        std::string name = instance.programName();
        effect.resume();
        set.curves.push_back(measure(instance, set.inputs, name.empty() ? "output" : name));
        effect.suspend();
        subtitle = name.empty() ? "current settings" : "program " + name;
    }
    const std::string changes = settingsText(options.settings);
    if (!changes.empty()) {
        subtitle += ", with " + changes;
    }

    if (!options.svgPath.empty()) {
        std::string effectName = instance.effectName();
        // A module that reports no name is titled by its file name.
        if (effectName.empty()) {
            effectName = std::filesystem::path(effect.path()).filename().string();
        }
        char footnote[160];
        std::snprintf(footnote, sizeof footnote,
                      "measured through the module: %d inputs from -2 to 2, one block, %g Hz",
                      options.points, options.sampleRate);
        writeWhole(options.svgPath,
                   drawCurveChart(set, ChartTexts{"Transfer curve of " + effectName,
                                                  "Output against input: " + subtitle, footnote}));
    }
    // CSV is the default, so it is left out only when a chart was asked for without --csv; with
    // both options, both are written.
    if (options.csv || options.svgPath.empty()) {
        std::cout << curveCsv(set);
    }
    return 0;
}

}  // namespace ostrel::cli
