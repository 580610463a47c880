// What the VST 3 tests share: the built bundles' binaries loaded as a host
// loads them (the file opened, the platform's entry called, GetPluginFactory
// looked up), the host's side of the interface (application context,
// component handler, memory stream, parameter change queues), and a plug-in
// instance made the way hosts make one: processor and controller created
// from the factory, initialised and connected.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/Vst3Module.h"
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

// Host objects live in the test; their counts are kept but never free them.
template <typename Interface>
class HostObject : public Interface {
public:
    tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) override {
        *obj = nullptr;
        if (sameTuid(iid, kFUnknownIid) || sameTuid(iid, interfaceId())) {
            *obj = static_cast<Interface*>(this);
            addRef();
            return kResultOk;
        }
        return kNoInterface;
    }
    uint32_t OSTREL_VST3_CALL addRef() override { return ++references; }
    uint32_t OSTREL_VST3_CALL release() override { return --references; }

    std::atomic<uint32_t> references{1};

protected:
    virtual const Tuid& interfaceId() const = 0;
};

class HostApplication final : public HostObject<IHostApplication> {
public:
    tresult OSTREL_VST3_CALL getName(TChar* name) override;
    tresult OSTREL_VST3_CALL createInstance(char*, char*, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }

protected:
    const Tuid& interfaceId() const override { return kIHostApplicationIid; }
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

// A stream over bytes in memory, read and written from its position. It can
// hand out at most chunkLimit bytes per read (0: no limit) and fail every
// read, as some hosts' streams do.
class MemoryStream final : public HostObject<IBStream> {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<uint8_t> content) : bytes(std::move(content)) {}

    tresult OSTREL_VST3_CALL read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override;
    tresult OSTREL_VST3_CALL write(void* buffer, int32_t numBytes,
                                   int32_t* numBytesWritten) override;
    tresult OSTREL_VST3_CALL seek(int64_t pos, int32_t mode, int64_t* result) override;
    tresult OSTREL_VST3_CALL tell(int64_t* pos) override;

    std::vector<uint8_t> bytes;
    int64_t position = 0;
    int32_t chunkLimit = 0;
    bool failReads = false;
    int32_t seeks = 0;

protected:
    const Tuid& interfaceId() const override { return kIBStreamIid; }
};

// One parameter's points; storage reserved up front, so a process call that
// reads it allocates nothing on the host's side either.
class ParameterQueue final : public HostObject<IParamValueQueue> {
public:
    explicit ParameterQueue(ParamID id) : id_(id) { points.reserve(64); }
    ParamID OSTREL_VST3_CALL getParameterId() override { return id_; }
    int32_t OSTREL_VST3_CALL getPointCount() override {
        return static_cast<int32_t>(points.size());
    }
    tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& sampleOffset,
                                      ParamValue& value) override;
    tresult OSTREL_VST3_CALL addPoint(int32_t sampleOffset, ParamValue value,
                                      int32_t& index) override;

    std::vector<std::pair<int32_t, double>> points;
    // getPoint answers kResultFalse for this index (-1: none).
    int32_t failingPoint = -1;

protected:
    const Tuid& interfaceId() const override { return kIParamValueQueueIid; }

private:
    ParamID id_;
};

class ParameterChanges final : public HostObject<IParameterChanges> {
public:
    ParameterChanges() = default;
    int32_t OSTREL_VST3_CALL getParameterCount() override {
        return static_cast<int32_t>(queues_.size());
    }
    IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) override;
    IParamValueQueue* OSTREL_VST3_CALL addParameterData(const ParamID& id, int32_t& index) override;

    // The queue of id, a new one at the end if there is none yet.
    ParameterQueue& queue(ParamID id);
    // A new queue for id even if one exists (hosts should not, but may).
    ParameterQueue& extraQueue(ParamID id);
    void add(ParamID id, int32_t offset, double value) {
        queue(id).points.push_back({offset, value});
    }

protected:
    const Tuid& interfaceId() const override { return kIParameterChangesIid; }

private:
    std::deque<ParameterQueue> queues_;
};

// A processor and its controller, made, initialised and connected as hosts
// do, then set up for processing at 48 kHz; taken down in the opposite
// order.
class Plugin {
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

    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IUnitInfo* units = nullptr;
    IConnectionPoint* processorConnection = nullptr;
    IConnectionPoint* controllerConnection = nullptr;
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
