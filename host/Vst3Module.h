// A VST 3 module loaded into this process: the binary opened, the
// platform's module entry called (ModuleEntry, or InitDll on Windows) and
// its plug-in factory taken; released, exited and unloaded in the opposite
// order.
#pragma once

#include <memory>
#include <string>

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::host {

class Vst3Module {
public:
    // path: a bundle folder (its binary for this platform is loaded) or the
    // binary itself. Null, with a reason naming what was expected, when a
    // step fails.
    static std::unique_ptr<Vst3Module> open(const std::string& path, std::string& error);

    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    vst3::IPluginFactory* factory() const { return factory_; }
    // The binary loaded.
    const std::string& binary() const { return binary_; }
    // Any symbol the binary exports, or null.
    void* symbol(const char* name) const;

private:
    Vst3Module(std::string binary, void* library) : binary_(std::move(binary)), library_(library) {}
    bool enter(std::string& error);

    std::string binary_;
    void* library_;
    bool entered_ = false;
    vst3::IPluginFactory* factory_ = nullptr;
};

// The binary in a bundle: Contents/<architecture>/<bundle name>.so (.vst3
// on Windows); a file is taken as the binary itself. Empty, with the reason,
// for a bundle without it.
std::string vst3BinaryOf(const std::string& path, std::string& error);

}  // namespace ostrel::host
