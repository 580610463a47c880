/*
 * Finds and loads the module a command works on, and checks that it can serve as a stereo effect.
 * A command goes either through modulePathFrom, openPlugin and the free requireStereoEffect, which
 * handle several plug-in formats, or through HostedEffect, which drives a VST 2 module by its
 * descriptor. A HostedEffect is constructed, opened, resumed around processing and suspended.
 * Failures come out as CliError with the path in the message. The answers given to modules live in
 * the shared HostCallback, so they have to be set before a module is loaded.
 */
#include "host/cli/HostedEffect.h"

#include <system_error>

#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "host/ProcessEnvironment.h"
#include "host/cli/CliError.h"

using namespace ostrel::frame;

// The module's file name on this system ("ostrel.so"), given by the build.
#ifndef OSTREL_MODULE_FILE_NAME
#error "OSTREL_MODULE_FILE_NAME must name the module file"
#endif

namespace ostrel::cli {

namespace fs = std::filesystem;

fs::path defaultModulePath() {
    const std::string executable = ostrel::host::executablePath();
    if (executable.empty()) {
        throw CliError(
            "cannot tell where the ostrel executable lies; name the module with --module PATH");
    }
    const fs::path folder = fs::path(executable).parent_path();
    const fs::path candidates[] = {
        folder / OSTREL_MODULE_FILE_NAME,
        (folder / ".." / "lib" / "vst" / OSTREL_MODULE_FILE_NAME).lexically_normal()};
    // The error_code form makes an unreadable candidate count as absent instead of throwing, so
    // the next place is still tried.
    std::error_code error;
    for (const fs::path& candidate : candidates) {
        if (fs::is_regular_file(candidate, error)) {
            return candidate;
        }
    }
    throw CliError("no module found: neither " + candidates[0].string() + " nor " +
                   candidates[1].string() + " exists; name one with --module PATH");
}

fs::path modulePathFrom(const std::string& option) {
    if (option.empty()) {
        return defaultModulePath();
    }
    std::error_code error;
    // A URI is kept only when nothing of that name exists on disk; an existing bundle goes on to
    // be made absolute. Making a URI absolute would put the current folder in front of it and
    // spoil it.
    if (ostrel::host::formatOfPath(option) == ostrel::host::PluginFormat::lv2 &&
        !fs::exists(option, error)) {
        return fs::path(option);
    }
    // Should the current folder be unavailable, the path goes on as typed, and opening it decides.
    fs::path absolute = fs::absolute(option, error);
    return error ? fs::path(option) : absolute;
}

std::unique_ptr<ostrel::host::HostedPlugin> openPlugin(const fs::path& path) {
    std::string reason;
    std::unique_ptr<ostrel::host::HostedPlugin> plugin =
        ostrel::host::HostedPlugin::open(path.string(), reason);
    if (!plugin) {
        throw CliError("cannot load module " + reason);
    }
    return plugin;
}

void requireStereoEffect(const ostrel::host::HostedPlugin& plugin) {
    const std::string name = plugin.modulePath();
    const int32_t inputs = plugin.inputChannels();
    const int32_t outputs = plugin.outputChannels();
    const ostrel::host::EffectInstance* vst2 = plugin.vst2Effect();
    // Formats other than VST 2 have no such descriptor; their flags stay 0, so for them only the
    // channel counts decide.
    const int32_t flags = vst2 != nullptr ? vst2->descriptor()->flags : 0;
    if ((flags & effFlagsIsSynth) != 0 || inputs == 0) {
        throw CliError("module " + name +
                       " is an instrument, not an effect: it takes no audio input");
    }
    // One input with two outputs passes, and so does two with two; one input with one output is
    // refused, because callers read a left and a right output.
    if (outputs != 2 || inputs > 2 || inputs < 1) {
        throw CliError("module " + name + " is not an effect with two outputs: it has " +
                       std::to_string(inputs) + " inputs and " + std::to_string(outputs) +
                       " outputs");
    }
    if (vst2 != nullptr &&
        ((flags & effFlagsCanReplacing) == 0 || vst2->descriptor()->processReplacing == nullptr)) {
        throw CliError("module " + name + " does not offer replacing processing");
    }
}

// A missing file and a folder are told apart before loading, so the user gets a plain reason
// instead of the system loader's. If a later step throws, the destructor does not run, but the
// members are still destroyed in reverse order, the session before the library.
HostedEffect::HostedEffect(const fs::path& path) {
    std::error_code error;
    if (!fs::exists(path, error)) {
        throw CliError("cannot load module " + path.string() + ": no such file");
    }
    if (fs::is_directory(path, error)) {
        throw CliError("cannot load module " + path.string() +
                       ": it is a folder, not a module file");
    }
    std::string reason;
    library_ = ostrel::host::ModuleLibrary::open(path.string(), reason);
    if (!library_) {
        // The system's reason often repeats the path.
        const std::string prefix = path.string() + ": ";
        // The path is already in the message, so "/a/b.so: wrong format" is cut to "wrong format";
        // a reason without that prefix stays whole.
        if (reason.compare(0, prefix.size(), prefix) == 0) {
            reason.erase(0, prefix.size());
        }
        throw CliError("cannot load module " + path.string() + ": " + reason);
    }
    ostrel::host::Creation outcome;
    session_ = ostrel::host::EffectSession::create(library_->entry(), outcome);
    if (outcome == ostrel::host::Creation::nullEffect) {
        throw CliError("module " + path.string() +
                       " gave no effect: its entry function returned null");
    }
    if (outcome == ostrel::host::Creation::notAnEffect) {
        throw CliError("module " + path.string() +
                       " is not a VST 2 effect: its descriptor lacks the VstP magic");
    }
}

// The order matters: processing is switched off while the instance still exists, then the instance
// is closed, and library_ goes only after this body, since the instance's code lies in it.
HostedEffect::~HostedEffect() {
    switchedOn_.reset();
    // The instance is closed (effClose) before the library is unloaded.
    session_.close();
}

// The same rules as the free function above, read straight from the VST 2 descriptor; a change to
// one belongs in the other too.
void HostedEffect::requireStereoEffect() const {
    const AEffect& effect = descriptor();
    const std::string name = path();
    if ((effect.flags & effFlagsIsSynth) != 0 || effect.numInputs == 0) {
        throw CliError("module " + name +
                       " is an instrument, not an effect: it takes no audio input");
    }
    if (effect.numOutputs != 2 || effect.numInputs > 2 || effect.numInputs < 1) {
        throw CliError("module " + name + " is not an effect with two outputs: it has " +
                       std::to_string(effect.numInputs) + " inputs and " +
                       std::to_string(effect.numOutputs) + " outputs");
    }
    if ((effect.flags & effFlagsCanReplacing) == 0 || effect.processReplacing == nullptr) {
        throw CliError("module " + name + " does not offer replacing processing");
    }
}

void HostedEffect::open(double sampleRate, int32_t blockSize) {
    session_.open(sampleRate, blockSize);
}

// The guard held here keeps processing on. Calling this while one is held destroys the old guard
// before making the new one.
void HostedEffect::resume() { switchedOn_.emplace(session_.descriptor()); }

// Does nothing when no guard is held, so it may be called twice or without a resume.
void HostedEffect::suspend() { switchedOn_.reset(); }

void answerAsCommandLineHost() {
    using ostrel::host::HostCallback;
    // The reset comes first, so that the answers below are set on a fresh state and not cleared by
    // it.
    HostCallback::reset();
    HostCallback::setSampleRateAndBlockSize(44100.0, 512);
    HostCallback::setAnswer(audioMasterGetAutomationState, 1);  // off: nothing read or written
    HostCallback::setTextAnswer(audioMasterGetVendorString, "Ostrel");
    HostCallback::setTextAnswer(audioMasterGetProductString, "ostrel command-line host");
    HostCallback::setAnswer(audioMasterGetVendorVersion, 1000);
    HostCallback::setAnswer(audioMasterGetLanguage, 1);  // English
    // No time information, no events, no windows, no capabilities: a module
    // that asks is told nothing rather than something untrue.
}

}  // namespace ostrel::cli
