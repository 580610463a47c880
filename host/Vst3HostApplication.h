// The context (IHostApplication) a VST 3 host hands to initialize: it gives
// the host's name and makes none of the host's objects for the plug-in.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>

#include "host/Vst3HostObject.h"

namespace ostrel::host {

class Vst3HostApplication : public Vst3HostObject<vst3::IHostApplication> {
public:
    // name: at most 127 units, as a String128 holds them.
    explicit Vst3HostApplication(std::u16string name) : name_(std::move(name)) {
        name_.resize(name_.size() < 127 ? name_.size() : 127);
    }

    vst3::tresult OSTREL_VST3_CALL getName(vst3::TChar* name) override {
        std::memcpy(name, name_.c_str(), (name_.size() + 1) * sizeof(vst3::TChar));
        return vst3::kResultOk;
    }
    vst3::tresult OSTREL_VST3_CALL createInstance(char*, char*, void** obj) override {
        *obj = nullptr;
        return vst3::kNoInterface;
    }

protected:
    const vst3::Tuid& interfaceId() const override { return vst3::kIHostApplicationIid; }

private:
    std::u16string name_;
};

}  // namespace ostrel::host
