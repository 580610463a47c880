// A module file loaded by the tool and one effect instance from it, driven
// through the descriptor as a workstation drives it: open, sample rate,
// block size, switched on for processing, switched off and closed at the end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "host/EffectInstance.h"
#include "host/ModuleLibrary.h"

namespace cli {

// The module the tool uses when none is named: ostrel.so beside the
// executable (the build folder), else ../lib/vst/ostrel.so relative to it (an
// installed tree). Throws CliError naming both places when neither exists.
std::filesystem::path defaultModulePath();

// The path given with --module or as an argument, made absolute (so that the
// system loader never searches its library path for it); the default module
// when the text is empty.
std::filesystem::path modulePathFrom(const std::string& option);

class HostedEffect {
public:
    // Loads the module and creates one instance. Throws CliError when the
    // file is missing, is no loadable module, has no entry, or its entry
    // gives no effect.
    explicit HostedEffect(const std::filesystem::path& path);
    ~HostedEffect();
    HostedEffect(const HostedEffect&) = delete;
    HostedEffect& operator=(const HostedEffect&) = delete;

    const host::EffectInstance& instance() const { return instance_; }
    const AEffect& descriptor() const { return *instance_.descriptor(); }
    const std::string& path() const { return library_->path(); }

    // Throws CliError unless the module is an effect that takes one or two
    // inputs, gives two outputs and processes replacing.
    void requireStereoEffect() const;

    // effOpen, then the sample rate and the block size.
    void open(double sampleRate, int32_t blockSize);
    // effMainsChanged 1 and 0: on before processing, off after.
    void resume();
    void suspend();

private:
    std::unique_ptr<host::ModuleLibrary> library_;
    host::EffectInstance instance_{nullptr};
    bool resumed_ = false;
};

}  // namespace cli
