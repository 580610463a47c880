// A module file loaded by the tool and one effect instance from it, driven
// through the descriptor as a workstation drives it: open, sample rate,
// block size, switched on for processing, switched off and closed at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "host/EffectSession.h"
#include "host/HostedPlugin.h"
#include "host/ModuleLibrary.h"

namespace ostrel::cli {

// The module the tool uses when none is named: ostrel.so beside the
// executable (the build folder), else ../lib/vst/ostrel.so relative to it (an
// installed tree). Throws CliError naming both places when neither exists.
std::filesystem::path defaultModulePath();

// The path given with --plugin (--module) or as an argument, made absolute
// (so that the system loader never searches its library path for it); the
// default module when the text is empty. An LV2 URI stays as it is.
std::filesystem::path modulePathFrom(const std::string& option);

// A plug-in of the format its path names (HostedPlugin::formatOfPath).
// Throws CliError, "cannot load module PATH: why", when it cannot be opened.
std::unique_ptr<ostrel::host::HostedPlugin> openPlugin(const std::filesystem::path& path);

// Throws CliError unless the plug-in is an effect that takes one or two
// input channels and gives two (and, for VST 2, processes replacing).
void requireStereoEffect(const ostrel::host::HostedPlugin& plugin);

// Sets what the host callback tells a module about this tool: its name and
// vendor, English, automation off, 44100 Hz and 512 frames until a session
// says otherwise. Called once, before any module is loaded.
void answerAsCommandLineHost();

class HostedEffect {
public:
    // Loads the module and creates one instance. Throws CliError when the
    // file is missing, is no loadable module, has no entry, or its entry
    // gives no effect descriptor.
    explicit HostedEffect(const std::filesystem::path& path);
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    const ostrel::host::EffectInstance& instance() const { return session_; }
    const frame::AEffect& descriptor() const { return *session_.descriptor(); }
    const std::string& path() const { return library_->path(); }

    // Throws CliError unless the module is an effect that takes one or two
    // inputs, gives two outputs and processes replacing.
    void requireStereoEffect() const;

    // effOpen, then the sample rate and the block size.
    void open(double sampleRate, int32_t blockSize);
    // effMainsChanged 1 and 0: on before processing, off after; off at the
    // latest when this object goes.
    void resume();
    void suspend();

private:
    std::unique_ptr<ostrel::host::ModuleLibrary> library_;
    ostrel::host::EffectSession session_;
    std::optional<ostrel::host::EffectSession::SwitchedOn> switchedOn_;
};

}  // namespace ostrel::cli
