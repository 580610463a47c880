// ostrel: a command-line host for the Ostrel plug-in in every format (and any
// other VST 2, VST 3, CLAP or LV2 effect): render audio files through it,
// show what a host sees, measure and draw its transfer curves, validate it.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>

#include "host/cli/CliError.h"
#include "host/cli/CurveCommand.h"
#include "host/cli/HostedEffect.h"
#include "host/cli/InfoCommand.h"
#include "host/cli/RenderCommand.h"
#include "host/cli/ValidateCommand.h"

#ifndef OSTREL_VERSION
// The fallback is a string literal because main joins it to its neighbours by literal
// concatenation; a build that defines OSTREL_VERSION has to pass the quotes too.
#define OSTREL_VERSION "unknown"
#endif

int main(int argc, char** argv) {
    ostrel::cli::answerAsCommandLineHost();
    CLI::App app(
        "ostrel " OSTREL_VERSION
        ": a command-line host for the Ostrel effect in every plug-in format.\n"
        "Drives a plug-in exactly as a workstation does. The default is the VST 2 module "
        "ostrel.so beside this program (or ../lib/vst/ostrel.so once installed); --plugin PATH "
        "loads any other: a .vst3 bundle, a .clap file, an .lv2 bundle or an LV2 URI, else a "
        "VST 2 module.",
        "ostrel");
    app.set_version_flag("--version", "ostrel " OSTREL_VERSION);
    app.require_subcommand(1);
    // Set before the commands are added, since a subcommand inherits this from its parent when it
    // is created. An option a command does not know is then an error, not retried on the top-level
    // app.
    app.fallthrough(false);

    // The add functions take these by reference and parsing happens later, so they have to stay
    // alive until the dispatch below has read them.
    ostrel::cli::RenderOptions render;
    ostrel::cli::InfoOptions info;
    ostrel::cli::CurveOptions curve;
    ostrel::cli::ValidateOptions validate;
    CLI::App* renderCommand = ostrel::cli::addRenderCommand(app, render);
    CLI::App* infoCommand = ostrel::cli::addInfoCommand(app, info);
    CLI::App* curveCommand = ostrel::cli::addCurveCommand(app, curve);
    CLI::App* validateCommand = ostrel::cli::addValidateCommand(app, validate);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // Requests for help or the version arrive here as well: exit prints their text and returns
        // 0, but for a real mistake it prints the message and returns a non-zero code.
        return app.exit(error);
    }

    try {
        if (renderCommand->parsed()) return ostrel::cli::runRender(render);
        if (infoCommand->parsed()) return ostrel::cli::runInfo(info);
        if (curveCommand->parsed()) return ostrel::cli::runCurve(curve);
        if (validateCommand->parsed()) return ostrel::cli::runValidate(validate);
    } catch (const ostrel::cli::CliError& error) {
        // Pushes out what the command has already printed, so it stays ahead of the message when
        // both streams go to one file or pipe.
        std::fflush(stdout);
        std::fprintf(stderr, "ostrel: %s\n", error.what());
        return error.exitCode();
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "ostrel: %s\n", error.what());
        return 1;
    }
    return 1;
}
