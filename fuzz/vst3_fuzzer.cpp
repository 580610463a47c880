// The VST 3 fuzzer: the plug-in reached through GetPluginFactory as a host
// reaches it, then driven by the input's bytes: process calls with random
// parameter-change queues (unsorted and out-of-range offsets, unknown IDs,
// NaN and out-of-range values, points a queue cannot deliver), flushes,
// state streams for the processor and the controller (short reads, failing
// streams, damaged and valid blobs), and controller texts and values.
// Besides the sanitizers' findings it checks what must always hold: a
// refused state changes nothing, and six values flushed in then shape a
// call exactly as the reference does.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effect/EffectIdentity.h"
#include "effect/EffectState.h"
#include "tests/reference/ShapingReference.h"
#include "vst3api/Vst3Interfaces.h"

extern "C" ostrel::vst3::IPluginFactory* GetPluginFactory();

using namespace ostrel::vst3;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ >= size_; }
    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint32_t word() {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            value |= static_cast<uint32_t>(byte()) << shift;
        }
        return value;
    }
    double number() {
        uint64_t bits = 0;
        for (int shift = 0; shift < 64; shift += 8) {
            bits |= static_cast<uint64_t>(byte()) << shift;
        }
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // Mostly in 0 to 1, sometimes any double at all.
    double value() {
        const uint8_t kind = byte();
        if (kind < 200) {
            return kind / 199.0;
        }
        return number();
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

template <typename Interface>
class Borrowed : public Interface {
public:
    tresult OSTREL_VST3_CALL queryInterface(const char*, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t OSTREL_VST3_CALL addRef() override { return 2; }
    uint32_t OSTREL_VST3_CALL release() override { return 1; }
};

class Queue final : public Borrowed<IParamValueQueue> {
public:
    ParamID id = 0;
    int32_t failing = -1;
    std::vector<std::pair<int32_t, double>> points;
    ParamID OSTREL_VST3_CALL getParameterId() override { return id; }
    int32_t OSTREL_VST3_CALL getPointCount() override {
        return static_cast<int32_t>(points.size());
    }
    tresult OSTREL_VST3_CALL getPoint(int32_t index, int32_t& offset, ParamValue& value) override {
        if (index < 0 || index >= getPointCount() || index == failing) {
            return kResultFalse;
        }
        offset = points[static_cast<size_t>(index)].first;
        value = points[static_cast<size_t>(index)].second;
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL addPoint(int32_t, ParamValue, int32_t&) override {
        return kResultFalse;
    }
};

class Changes final : public Borrowed<IParameterChanges> {
public:
    std::vector<Queue> queues;
    int32_t OSTREL_VST3_CALL getParameterCount() override {
        return static_cast<int32_t>(queues.size());
    }
    IParamValueQueue* OSTREL_VST3_CALL getParameterData(int32_t index) override {
        return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t>(index)]
                                                         : nullptr;
    }
    IParamValueQueue* OSTREL_VST3_CALL addParameterData(const ParamID&, int32_t&) override {
        return nullptr;
    }
};

class Stream final : public Borrowed<IBStream> {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    int32_t chunk = 0;
    bool fails = false;
    tresult OSTREL_VST3_CALL read(void* buffer, int32_t count, int32_t* done) override {
        if (done != nullptr) {
            *done = 0;
        }
        if (fails || count < 0) {
            return kResultFalse;
        }
        size_t n = std::min(static_cast<size_t>(count), bytes.size() - position);
        if (chunk > 0) {
            n = std::min(n, static_cast<size_t>(chunk));
        }
        if (n > 0) {
            std::memcpy(buffer, bytes.data() + position, n);
        }
        position += n;
        if (done != nullptr) {
            *done = static_cast<int32_t>(n);
        }
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL write(void* buffer, int32_t count, int32_t* done) override {
        const uint8_t* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), from, from + count);
        if (done != nullptr) {
            *done = count;
        }
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL seek(int64_t, int32_t, int64_t*) override { return kResultFalse; }
    tresult OSTREL_VST3_CALL tell(int64_t* pos) override {
        *pos = static_cast<int64_t>(position);
        return kResultOk;
    }
};

template <typename Interface>
Interface* query(FUnknown* object, const Tuid& iid) {
    void* answer = nullptr;
    require(object->queryInterface(iid.bytes, &answer) == kResultOk && answer != nullptr);
    return static_cast<Interface*>(answer);
}

std::vector<uint8_t> stateOf(IComponent* component) {
    Stream stream;
    require(component->getState(&stream) == kResultOk);
    require(stream.bytes.size() == ostrel::kStateSize);
    return stream.bytes;
}

struct Instance {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
};

tresult process(IAudioProcessor* processor, std::vector<float>& in0, std::vector<float>& in1,
                std::vector<float>& out0, std::vector<float>& out1, int32_t frames, bool inPlace,
                IParameterChanges* changes) {
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {inPlace ? in0.data() : out0.data(), inPlace ? in1.data() : out1.data()};
    AudioBusBuffers in{};
    in.numChannels = 2;
    in.channelBuffers32 = inputs;
    AudioBusBuffers out{};
    out.numChannels = 2;
    out.channelBuffers32 = outputs;
    ProcessData data{};
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &in;
    data.outputs = &out;
    data.inputParameterChanges = changes;
    return processor->process(data);
}

void fuzzProcess(Instance& plugin, Bytes& bytes) {
    const int32_t frames = static_cast<int32_t>(bytes.byte()) * 3 + (bytes.byte() & 7);
    const bool inPlace = (bytes.byte() & 1) != 0;
    Changes changes;
    const int32_t queueCount = bytes.byte() % 12;
    changes.queues.resize(static_cast<size_t>(queueCount));
    for (Queue& queue : changes.queues) {
        const uint8_t kind = bytes.byte();
        queue.id = kind < 224 ? kind % 8 : bytes.word();
        const uint8_t failing = bytes.byte();
        queue.failing = failing < 32 ? failing % 10 : -1;
        const int32_t points = bytes.byte() % 10;
        for (int32_t point = 0; point < points; ++point) {
            const int32_t offset = static_cast<int16_t>(bytes.byte() | bytes.byte() << 8) % 1024;
            queue.points.push_back({offset, bytes.value()});
        }
    }
    std::vector<float> in0(static_cast<size_t>(frames) + 1);
    std::vector<float> in1(static_cast<size_t>(frames) + 1);
    for (size_t index = 0; index < in0.size(); ++index) {
        in0[index] = static_cast<float>(static_cast<int8_t>(bytes.byte())) / 32.0f;
        in1[index] = static_cast<float>(static_cast<int8_t>(bytes.byte())) / 32.0f;
    }
    std::vector<float> out0(in0.size());
    std::vector<float> out1(in1.size());
    const bool flush = (bytes.byte() & 7) == 0;
    require(process(plugin.processor, in0, in1, out0, out1, flush ? 0 : frames, inPlace,
                    queueCount == 0 && (bytes.byte() & 1) ? nullptr : &changes) == kResultOk);
}

void fuzzState(Instance& plugin, Bytes& bytes, bool controller) {
    Stream stream;
    const uint8_t kind = bytes.byte();
    if (kind < 128) {
        // A valid blob with a few bytes changed.
        stream.bytes = stateOf(plugin.component);
        const int32_t changes = bytes.byte() % 4;
        for (int32_t change = 0; change < changes; ++change) {
            stream.bytes[bytes.byte() % stream.bytes.size()] ^= bytes.byte();
        }
        if (kind < 16) {
            stream.bytes.resize(bytes.byte() % stream.bytes.size());
        }
    } else {
        const size_t length = bytes.byte();
        for (size_t index = 0; index < length; ++index) {
            stream.bytes.push_back(bytes.byte());
        }
    }
    stream.chunk = bytes.byte() % 9;
    stream.fails = bytes.byte() == 0xFF;
    const std::vector<uint8_t> before = stateOf(plugin.component);
    const tresult result = controller ? plugin.controller->setComponentState(&stream)
                                      : plugin.component->setState(&stream);
    require(result == kResultOk || result == kResultFalse);
    require(stream.position <= ostrel::kStateSize);
    if (result != kResultOk || controller) {
        require(stateOf(plugin.component) == before);
    }
}

void fuzzController(Instance& plugin, Bytes& bytes) {
    const uint8_t kind = bytes.byte();
    const ParamID id = kind < 224 ? kind % 9 : bytes.word();
    const double value = bytes.value();
    String128 text;
    const tresult shown = plugin.controller->getParamStringByValue(id, value, text);
    if (shown == kResultOk) {
        size_t length = 0;
        while (length < 128 && text[length] != 0) {
            ++length;
        }
        require(length < 128);
        ParamValue parsed = 0.0;
        if (plugin.controller->getParamValueByString(id, text, parsed) == kResultOk) {
            require(parsed >= 0.0 && parsed <= 1.0);
        }
    }
    char16_t typed[130];
    const size_t length = bytes.byte() % 130;
    for (size_t index = 0; index < length; ++index) {
        typed[index] = static_cast<char16_t>(bytes.byte() | (bytes.byte() & 0x81) << 8);
    }
    typed[length < 129 ? length : 129] = 0;
    ParamValue parsed = -1.0;
    if (plugin.controller->getParamValueByString(id, typed, parsed) == kResultOk) {
        require(parsed >= 0.0 && parsed <= 1.0);
    }
    plugin.controller->setParamNormalized(id, bytes.value());
    const ParamValue stored = plugin.controller->getParamNormalized(id);
    require(stored >= 0.0 && stored <= 1.0);
    plugin.controller->normalizedParamToPlain(id, value);
    plugin.controller->plainParamToNormalized(id, value);
}

// Six values and the bypass off flushed in, then a call without changes:
// the reference's bits.
void checkAgainstReference(Instance& plugin, Bytes& bytes) {
    Changes changes;
    reference::ParameterValues values{};
    changes.queues.resize(7);
    for (size_t index = 0; index < 6; ++index) {
        values[index] = static_cast<float>(bytes.byte() / 255.0);
        changes.queues[index].id = static_cast<ParamID>(index);
        changes.queues[index].points.push_back({0, values[index]});
    }
    changes.queues[6].id = 7;
    changes.queues[6].points.push_back({0, 0.0});
    const int32_t frames = bytes.byte() % 70;
    std::vector<float> in0(static_cast<size_t>(frames) + 1);
    std::vector<float> in1(static_cast<size_t>(frames) + 1);
    for (size_t index = 0; index < in0.size(); ++index) {
        in0[index] = static_cast<float>(static_cast<int8_t>(bytes.byte())) / 16.0f;
        in1[index] = static_cast<float>(static_cast<int8_t>(bytes.byte())) / 16.0f;
    }
    std::vector<float> out0(in0.size());
    std::vector<float> out1(in1.size());
    require(process(plugin.processor, in0, in1, out0, out1, 0, false, &changes) == kResultOk);
    require(process(plugin.processor, in0, in1, out0, out1, frames, false, nullptr) == kResultOk);
    std::vector<float> expected0(in0.size());
    std::vector<float> expected1(in1.size());
    reference::process(reference::coefficientsFor(values), in0.data(), in1.data(), expected0.data(),
                       expected1.data(), frames);
    require(std::memcmp(expected0.data(), out0.data(),
                        sizeof(float) * static_cast<size_t>(frames)) == 0);
    require(std::memcmp(expected1.data(), out1.data(),
                        sizeof(float) * static_cast<size_t>(frames)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bytes bytes(data, size);
    IPluginFactory* factory = GetPluginFactory();
    const Tuid processorId = tuidOfTextBytes(ostrel::kIdentity.vst3ProcessorClassId.bytes);
    const Tuid controllerId = tuidOfTextBytes(ostrel::kIdentity.vst3ControllerClassId.bytes);
    void* object = nullptr;
    require(factory->createInstance(processorId.bytes, kIComponentIid.bytes, &object) == kResultOk);
    Instance plugin;
    plugin.component = static_cast<IComponent*>(object);
    require(factory->createInstance(controllerId.bytes, kIEditControllerIid.bytes, &object) ==
            kResultOk);
    plugin.controller = static_cast<IEditController*>(object);
    require(plugin.component->initialize(nullptr) == kResultOk);
    require(plugin.controller->initialize(nullptr) == kResultOk);
    plugin.processor = query<IAudioProcessor>(plugin.component, kIAudioProcessorIid);

    for (int step = 0; step < 64 && !bytes.empty(); ++step) {
        switch (bytes.byte() % 5) {
        case 0:
        case 1:
            fuzzProcess(plugin, bytes);
            break;
        case 2:
            fuzzState(plugin, bytes, (bytes.byte() & 1) != 0);
            break;
        case 3:
            fuzzController(plugin, bytes);
            break;
        case 4:
            checkAgainstReference(plugin, bytes);
            break;
        }
    }
    plugin.processor->release();
    require(plugin.controller->terminate() == kResultOk);
    require(plugin.component->terminate() == kResultOk);
    require(plugin.controller->release() == 0);
    require(plugin.component->release() == 0);
    factory->release();
    return 0;
}
