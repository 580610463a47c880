// What the VST 3 tests share: the built bundles' binaries loaded as a host
// loads them (the file opened, the platform's entry called, GetPluginFactory
// looked up), the host's side of the interface (application context,
// component handler, memory stream, parameter change queues), and a plug-in
// instance made the way hosts make one: processor and controller created
// from the factory, initialised and connected.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Vst3HostApplication.h"
#include "host/Vst3InstanceParts.h"
#include "host/Vst3MemoryStream.h"
#include "host/Vst3Module.h"
#include "host/Vst3ParameterChanges.h"
#include "tests/support/SkipUnavailable.h"
#include "tests/support/TestModule.h"
#include "vst3api/Vst3Interfaces.h"

namespace vst3_testing {

using namespace ostrel::vst3;

using testing_support::BinaryUnderTest;

// The bundle's binary and the test build that always takes the portable
// kernel, each in a bundle folder of its own.
const std::vector<BinaryUnderTest>& binariesUnderTest();
// Every wide kernel, each in a bundle of its own: the shipped binary, the
// twins forced to the AVX-512 and the AVX kernel (on x86-64, unavailable
// where the processor lacks the instructions), and the portable one.
const std::vector<BinaryUnderTest>& kernelBinariesUnderTest();

const char* shippedBinaryPath();
// The shipped bundle folder (…/Ostrel.vst3).
std::string shippedBundlePath();

// The class IDs in this platform's byte order, derived here from their
// text forms as docs/vst3.md records them.
Tuid processorClassId();
Tuid controllerClassId();

// One loaded binary, through the host's loader (ostrel::host::Vst3Module):
// opened, its entry called, its factory taken; unloaded in the opposite
// order.
class LoadedModule {
public:
    explicit LoadedModule(const std::string& path)
        : module_(ostrel::host::Vst3Module::open(path, error_)) {}

    explicit operator bool() const { return module_ != nullptr; }
    IPluginFactory* factory() const { return module_ ? module_->factory() : nullptr; }
    void* symbol(const char* name) const { return module_ ? module_->symbol(name) : nullptr; }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    std::unique_ptr<ostrel::host::Vst3Module> module_;
};

// The binary at path, loaded once per process and kept loaded; fails the
// test when it cannot be loaded.
IPluginFactory* factoryOf(const std::string& path);

// The host's objects: counted references, a memory stream, change lists
// (host/Vst3*.h).
template <typename Interface>
using HostObject = ostrel::host::Vst3HostObject<Interface>;
using MemoryStream = ostrel::host::Vst3MemoryStream;
using ParameterQueue = ostrel::host::Vst3ValueQueue;
using ParameterChanges = ostrel::host::Vst3ParameterChanges;

class HostApplication final : public ostrel::host::Vst3HostApplication {
public:
    HostApplication() : Vst3HostApplication(u"Ostrel tests") {}
};

// Keeps what the plug-in told it: restart flags, and every edit call in
// order ('b' begin, 'p' perform with its value, 'e' end).
class ComponentHandler final : public HostObject<IComponentHandler> {
public:
    struct Edit {
        char call;
        ParamID id;
        ParamValue value;
    };

    tresult OSTREL_VST3_CALL beginEdit(ParamID id) override {
        edits.push_back({'b', id, 0.0});
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL performEdit(ParamID id, ParamValue value) override {
        edits.push_back({'p', id, value});
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL endEdit(ParamID id) override {
        edits.push_back({'e', id, 0.0});
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL restartComponent(int32_t flags) override {
        restarts.push_back(flags);
        return kResultOk;
    }

    std::vector<int32_t> restarts;
    std::vector<Edit> edits;

protected:
    const Tuid& interfaceId() const override { return kIComponentHandlerIid; }
};

// A processor and its controller (their interfaces as the host holds them,
// ostrel::host::Vst3InstanceParts), made, initialised and connected as hosts
// do, then set up for processing at 48 kHz; taken down in the opposite
// order.
class Plugin : public ostrel::host::Vst3InstanceParts {
public:
    explicit Plugin(IPluginFactory* factory, bool activate = true);
    ~Plugin();
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    explicit operator bool() const { return component != nullptr && controller != nullptr; }

    // One process call of frames frames on the main buses' two channels,
    // with the given changes (may be null). inputSilence goes out as the
    // input's silence flags; the output's come back in outputSilence.
    tresult process(float** inputs, float** outputs, int32_t frames,
                    IParameterChanges* changes = nullptr, uint64_t inputSilence = 0,
                    uint64_t* outputSilence = nullptr);
    // One process call on the main buses as given, any channel count.
    tresult processBuses(AudioBusBuffers& in, AudioBusBuffers& out, int32_t frames,
                         IParameterChanges* changes = nullptr);
    // A call without audio that delivers changes only.
    tresult flush(IParameterChanges* changes);
    // The six values at offset 0 of a flush.
    void setValues(const std::array<float, 6>& values);

    std::vector<uint8_t> processorState();
    std::vector<uint8_t> controllerState();

    HostApplication host;
    ComponentHandler handler;
};

std::string utf8Of(const char16_t* text);
std::u16string utf16Of(const std::string& text);

// The parameters as the interface's documentation gives them.
struct ParameterExpectation {
    ParamID id;
    const char* title;
    const char* units;
    double defaultValue;
};
const std::vector<ParameterExpectation>& expectedParameters();

}  // namespace vst3_testing
