// The VST 3 fuzzer: the plug-in reached through GetPluginFactory as a host
// reaches it, then driven by the input's bytes through its whole life in
// any order: setupProcessing, setActive, setProcessing, the bus calls,
// connecting and disconnecting processor and controller, process calls with
// parameter-change queues (any IDs, offsets and values, more queues than
// the plug-in keeps, queues and points a host reports but cannot deliver,
// counts that lie), buffers the call cannot shape, flushes, state streams
// for the processor and the controller (short reads, streams that fail or
// report more bytes than they move, damaged and valid blobs), the
// controller's own state, its parameter infos, texts and values, and all of
// IUnitInfo.
//
// Besides the sanitizers' findings it checks what must always hold:
// - every value the processor saves and the controller reports lies in 0 to
//   1 (the controller's after each of its calls, the processor's after each
//   state and at the end), and a call on finite input writes only finite
//   samples of at most full scale, or, bypassed, its input; a call whose
//   buffers the plug-in cannot shape touches none of them, and none touches
//   a channel beyond its bus's;
// - one call asks the host's change lists at most kLookupLimit times,
//   whatever counts the host reports (and once, at the start, for a host
//   whose every count is INT32_MAX);
// - a refused state changes nothing; an accepted one holds the blob's
//   values (held to 0 to 1), saves back to bytes a fresh instance loads and
//   saves again unchanged, and the controller given it agrees value for
//   value, the bypass too;
// - six values flushed in then shape a call exactly as the reference does;
// - texts are terminated within their 128 units.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effect/EffectIdentity.h"
#include "effect/EffectState.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzFailure.h"
#include "host/Vst3FixedParameterChanges.h"
#include "host/Vst3HostObject.h"
#include "host/Vst3InstanceParts.h"
#include "host/Vst3ProcessData.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "vst3api/Vst3Interfaces.h"

extern "C" ostrel::vst3::IPluginFactory* GetPluginFactory();

using namespace ostrel::vst3;
using fuzzing::FuzzBytes;

const char fuzzing::kFuzzerName[] = "vst3 fuzzer";
using fuzzing::check;
using fuzzing::fail;

namespace {

constexpr int32_t kParameters = 6;
// The program parameter is 6, the bypass 7: the last controller parameter.
constexpr ParamID kBypassId = 7;
constexpr size_t kValuesAt = 8;
constexpr size_t kFlagsAt = 132;

// Lookups of the queues and their points in one call: twice what a reader
// that asks for 65536 points and 64 queues needs, a thousandth of what one
// that trusts a lying count spends.
constexpr int64_t kLookupLimit = 1 << 17;

// The host's lookups in one call, counted against kLookupLimit.
struct Lookups {
    int64_t count = 0;
    void take() {
        if (++count > kLookupLimit) {
            fail("a call asked the host's changes more often than any bound allows", count);
        }
    }
};

// The host's change lists in fixed arrays, as hosts keep them: more queues
// than the plug-in keeps, each with room for the most points an input
// gives one, and every count free to lie.
using Changes = ostrel::host::Vst3FixedParameterChanges<72, 64, Lookups>;

// The one list every call fills, emptied first, as a host reuses its own:
// tens of kilobytes, not made again for each call.
Changes& emptyChanges() {
    static Changes changes;
    changes.clear();
    return changes;
}

// One queue for id with one point, even if id has one already.
Changes::Queue& addQueue(Changes& changes, ParamID id, int32_t offset, double value) {
    Changes::Queue& queue = *changes.appendQueue(id);
    int32_t index = 0;
    queue.addPoint(offset, value, index);
    return queue;
}

// A host's count: mostly the truth, one in 64 a lie: too large, negative,
// or INT32_MAX where the lie is cheap. A reader ends a lying point count
// only at its bound, a thousand ordinary calls' time: the fuzzed lies stay
// a few thousand points long, and checkLyingHost tries the bound once.
int32_t countOf(FuzzBytes& bytes, size_t real, bool cheap) {
    const uint8_t kind = bytes.u8();
    if (kind < 252) {
        return static_cast<int32_t>(real);
    }
    switch (kind % 4) {
    case 0:
        return cheap ? INT32_MAX : static_cast<int32_t>(real) + 1 + bytes.u16() % 4096;
    case 1:
        return INT32_MIN;
    case 2:
        return static_cast<int32_t>(real) + 1 + bytes.u8();
    default:
        return -1 - bytes.u8();
    }
}

// A stream over bytes: it may move fewer bytes than asked, fail after some
// calls, or report more bytes moved than it moved or than were asked.
class Stream final : public ostrel::host::Vst3HostObject<IBStream> {
public:
    std::vector<uint8_t> bytes;
    size_t position = 0;
    int32_t chunk = 0;
    int32_t failAfter = -1;
    int32_t overReportAt = -1;
    int32_t calls = 0;
    bool misbehaved = false;

    void shape(FuzzBytes& in) {
        chunk = in.u8() % 9;
        const uint8_t kind = in.u8();
        if (kind >= 240) {
            failAfter = kind % 4;
        } else if (kind >= 224) {
            overReportAt = kind % 4;
        }
    }

    tresult OSTREL_VST3_CALL read(void* buffer, int32_t count, int32_t* done) override {
        if (done != nullptr) {
            *done = 0;
        }
        const int32_t call = calls++;
        if (call == failAfter || (failAfter >= 0 && call > failAfter) || count < 0) {
            misbehaved = true;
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
            if (call == overReportAt) {
                *done = count + 1 + call;
                misbehaved = true;
            }
        }
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL write(void* buffer, int32_t count, int32_t* done) override {
        if (done != nullptr) {
            *done = 0;
        }
        const int32_t call = calls++;
        if (call == failAfter || (failAfter >= 0 && call > failAfter) || count < 0) {
            misbehaved = true;
            return kResultFalse;
        }
        int32_t n = count;
        if (chunk > 0 && n > chunk) {
            n = chunk;
        }
        const uint8_t* from = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), from, from + n);
        if (done != nullptr) {
            *done = n;
            if (call == overReportAt) {
                *done = count + 1 + call;
                misbehaved = true;
            }
        }
        return kResultOk;
    }
    tresult OSTREL_VST3_CALL seek(int64_t, int32_t, int64_t*) override { return kResultFalse; }
    tresult OSTREL_VST3_CALL tell(int64_t* pos) override {
        *pos = static_cast<int64_t>(position);
        return kResultOk;
    }

protected:
    const Tuid& interfaceId() const override { return kIBStreamIid; }
};

template <typename Interface>
Interface* query(FUnknown* object, const Tuid& iid) {
    void* answer = nullptr;
    check(object->queryInterface(iid.bytes, &answer) == kResultOk && answer != nullptr,
          "an interface is missing");
    return static_cast<Interface*>(answer);
}

float valueIn(const std::vector<uint8_t>& blob, int32_t index) {
    float value;
    std::memcpy(&value, blob.data() + kValuesAt + 4 * static_cast<size_t>(index), sizeof(value));
    return value;
}

void requireTerminated(const TChar* text, const char* what) {
    size_t length = 0;
    while (length < 128 && text[length] != 0) {
        ++length;
    }
    check(length < 128, what);
}

// Made and taken down here, not by the parts themselves: the fuzzer checks
// every step, and leaves the halves connected as the input left them.
struct Instance : ostrel::host::Vst3InstanceParts {
    Instance() {
        IPluginFactory* factory = GetPluginFactory();
        const Tuid processorId = tuidOfTextBytes(ostrel::kIdentity.vst3ProcessorClassId.bytes);
        const Tuid controllerId = tuidOfTextBytes(ostrel::kIdentity.vst3ControllerClassId.bytes);
        void* object = nullptr;
        check(
            factory->createInstance(processorId.bytes, kIComponentIid.bytes, &object) == kResultOk,
            "createInstance (processor)");
        component = static_cast<IComponent*>(object);
        check(factory->createInstance(controllerId.bytes, kIEditControllerIid.bytes, &object) ==
                  kResultOk,
              "createInstance (controller)");
        controller = static_cast<IEditController*>(object);
        factory->release();
        check(component->initialize(nullptr) == kResultOk, "initialize (processor)");
        check(controller->initialize(nullptr) == kResultOk, "initialize (controller)");
        processor = query<IAudioProcessor>(component, kIAudioProcessorIid);
        units = query<IUnitInfo>(controller, kIUnitInfoIid);
        processorConnection = query<IConnectionPoint>(component, kIConnectionPointIid);
        controllerConnection = query<IConnectionPoint>(controller, kIConnectionPointIid);
    }

    ~Instance() {
        processor->release();
        units->release();
        processorConnection->release();
        controllerConnection->release();
        check(controller->terminate() == kResultOk, "terminate (controller)");
        check(component->terminate() == kResultOk, "terminate (processor)");
        check(controller->release() == 0, "the controller outlived its last release");
        check(component->release() == 0, "the processor outlived its last release");
    }

    std::vector<uint8_t> state() {
        Stream stream;
        check(component->getState(&stream) == kResultOk, "getState");
        check(stream.bytes.size() == ostrel::kStateSize, "getState's size",
              static_cast<long long>(stream.bytes.size()));
        return stream.bytes;
    }

    // Every value the processor saves and the controller reports in 0 to 1.
    void requireValuesInRange() {
        const std::vector<uint8_t> blob = state();
        for (int32_t index = 0; index < kParameters; ++index) {
            const float value = valueIn(blob, index);
            check(value >= 0.0f && value <= 1.0f, "the processor holds a value outside 0 to 1",
                  index);
        }
        requireControllerInRange();
    }

    void requireControllerInRange() {
        for (ParamID id = 0; id <= kBypassId; ++id) {
            const ParamValue value = controller->getParamNormalized(id);
            check(value >= 0.0 && value <= 1.0, "the controller reports a value outside 0 to 1",
                  id);
        }
    }
};

tresult process(IAudioProcessor* processor, float* const* inputs, float* const* outputs,
                int32_t frames, IParameterChanges* changes) {
    AudioBusBuffers in = ostrel::host::vst3Bus(const_cast<float**>(inputs), 2);
    AudioBusBuffers out = ostrel::host::vst3Bus(const_cast<float**>(outputs), 2);
    ProcessData data = ostrel::host::vst3ProcessData(kRealtime, frames, &in, &out, changes);
    return processor->process(data);
}

// What a failure report needs to reproduce a sample: its input, its bits,
// the values the call ended with.
void reportSample(Instance& plugin, float input, float output) {
    const std::vector<uint8_t> blob = plugin.state();
    std::fprintf(stderr, "vst3 fuzzer: input %.9g (0x%08X) gave %.9g (0x%08X); values at the end:",
                 static_cast<double>(input), reference::bitsOf(input), static_cast<double>(output),
                 reference::bitsOf(output));
    for (int32_t index = 0; index < kParameters; ++index) {
        const float value = valueIn(blob, index);
        std::fprintf(stderr, " %.9g (0x%08X)", static_cast<double>(value),
                     reference::bitsOf(value));
    }
    std::fprintf(stderr, "\n");
}

int32_t offsetOf(FuzzBytes& bytes) {
    const uint8_t kind = bytes.u8();
    if (kind < 160) {
        return kind;
    }
    if (kind < 224) {
        return static_cast<int16_t>(bytes.u16());
    }
    return static_cast<int32_t>(bytes.u32());
}

void fuzzProcess(Instance& plugin, FuzzBytes& bytes) {
    const int32_t frames = static_cast<int32_t>(bytes.u8()) * 3 + (bytes.u8() & 7);
    const bool inPlace = (bytes.u8() & 1) != 0;
    const uint8_t layout = bytes.u8();
    // The buses as the plug-in reports them: mono (one channel, which a
    // stereo output repeats) or stereo.
    SpeakerArrangement inArrangement = kStereo;
    SpeakerArrangement outArrangement = kStereo;
    check(plugin.processor->getBusArrangement(kInput, 0, inArrangement) == kResultOk &&
              plugin.processor->getBusArrangement(kOutput, 0, outArrangement) == kResultOk,
          "getBusArrangement of the main buses");
    const size_t inChannels = inArrangement == kMono ? 1 : 2;
    const size_t outChannels = outArrangement == kMono ? 1 : 2;

    Changes& changes = emptyChanges();
    const uint8_t queueKind = bytes.u8();
    const size_t queueCount = queueKind < 240 ? queueKind % 12 : 60 + queueKind % 12;
    for (size_t at = 0; at < queueCount; ++at) {
        const uint8_t kind = bytes.u8();
        Changes::Queue& queue = *changes.appendQueue(kind < 224 ? kind % 8 : bytes.u32());
        const uint8_t failing = bytes.u8();
        queue.failingPoint = failing < 32 ? failing % 10 : -1;
        const uint8_t pointKind = bytes.u8();
        const size_t points = pointKind < 248 ? pointKind % 10 : 64;
        for (size_t point = 0; point < points; ++point) {
            const int32_t offset = offsetOf(bytes);
            int32_t index = 0;
            queue.addPoint(offset, bytes.value(), index);
        }
        queue.reported = countOf(bytes, static_cast<size_t>(queue.count), false);
    }
    changes.reported = countOf(bytes, queueCount, true);

    // Guards on both sides of every buffer; inputs finite or not.
    constexpr size_t kGuard = 4;
    constexpr float kGuardValue = 12345.0f;
    const size_t span = static_cast<size_t>(frames) + 2 * kGuard;
    std::vector<float> input[2];
    std::vector<float> output[2];
    bool finite = true;
    for (int channel = 0; channel < 2; ++channel) {
        input[channel].assign(span, kGuardValue);
        output[channel].assign(span, kGuardValue);
        for (size_t frame = 0; frame < static_cast<size_t>(frames); ++frame) {
            const float sample = bytes.sample();
            finite = finite && std::isfinite(sample);
            input[channel][kGuard + frame] = sample;
        }
    }
    const std::vector<float> original[2] = {input[0], input[1]};
    float* inputs[2] = {input[0].data() + kGuard, input[1].data() + kGuard};
    float* outputs[2] = {(inPlace ? input : output)[0].data() + kGuard,
                         (inPlace ? input : output)[1].data() + kGuard};

    AudioBusBuffers in = ostrel::host::vst3Bus(inputs, 2);
    AudioBusBuffers out = ostrel::host::vst3Bus(outputs, 2);
    IParameterChanges* sent = queueCount == 0 && (bytes.u8() & 1) != 0 ? nullptr : &changes;
    ProcessData data = ostrel::host::vst3ProcessData(kRealtime, frames, &in, &out, sent);
    // Mostly a call the plug-in can shape; else a flush, or buses, channels
    // or a sample size it cannot.
    bool shaped = true;
    if (layout >= 192) {
        shaped = false;
        switch (layout % 8) {
        case 0:
            data.numSamples = 0;
            break;
        case 1:
            data.numSamples = -static_cast<int32_t>(bytes.u32() >> 1) - 1;
            break;
        case 2:
            data.symbolicSampleSize = kSample64;
            break;
        case 3:
            data.numInputs = 0;
            break;
        case 4:
            out.numChannels = 1;
            shaped = outChannels == 1;
            break;
        case 5:
            inputs[1] = nullptr;
            shaped = inChannels == 1;
            break;
        case 6:
            data.outputs = nullptr;
            break;
        default:
            in.channelBuffers32 = nullptr;
            break;
        }
    }
    const tresult result = plugin.processor->process(data);
    check(result == (data.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse),
          "process's answer", result);

    for (size_t channel = 0; channel < 2; ++channel) {
        const std::vector<float>& written = inPlace ? input[channel] : output[channel];
        // A channel past the output bus's is not the plug-in's to write.
        const bool writes = shaped && channel < outChannels;
        const std::vector<float>& source = original[channel < inChannels ? channel : 0];
        for (size_t at = 0; at < span; ++at) {
            const bool frame = at >= kGuard && at < kGuard + static_cast<size_t>(frames);
            if (!frame || !writes) {
                const float expected = inPlace ? original[channel][at] : kGuardValue;
                check(std::memcmp(&written[at], &expected, sizeof(float)) == 0,
                      writes ? "a guard was written" : "a call wrote a sample it may not",
                      static_cast<long long>(at));
            }
            if (!inPlace) {
                check(std::memcmp(&input[channel][at], &original[channel][at], sizeof(float)) == 0,
                      "an input was written", static_cast<long long>(at));
            }
        }
        if (writes && finite) {
            // Within full scale, unless bypassed: then the input, bit for bit.
            for (size_t at = kGuard; at < kGuard + static_cast<size_t>(frames); ++at) {
                if (!(std::fabs(written[at]) <= 1.0f) &&
                    std::memcmp(&written[at], &source[at], sizeof(float)) != 0) {
                    reportSample(plugin, source[at], written[at]);
                    plugin.requireValuesInRange();
                    fail(
                        "finite input, values in 0 to 1, and a sample not finite or beyond "
                        "full scale",
                        static_cast<long long>(at - kGuard));
                }
            }
        }
    }
}

// After an accepted blob: the processor holds its values (held to 0 to 1),
// saves what a fresh processor loads and saves unchanged, and the
// controller given the saved state agrees value for value.
void checkAccepted(Instance& plugin, const std::vector<uint8_t>& blob) {
    const std::vector<uint8_t> saved = plugin.state();
    for (int32_t index = 0; index < kParameters; ++index) {
        float held = -1.0f;
        fuzzing::heldValue(valueIn(blob, index), held);
        check(reference::bitsOf(valueIn(saved, index)) == reference::bitsOf(held),
              "an accepted state's value not held to 0 to 1", index);
    }
    {
        Instance fresh;
        Stream stream;
        stream.bytes = saved;
        check(fresh.component->setState(&stream) == kResultOk, "a saved state was refused");
        check(fresh.state() == saved, "a saved state loads to another state");
    }
    Stream stream;
    stream.bytes = saved;
    check(plugin.controller->setComponentState(&stream) == kResultOk,
          "the controller refused a saved state");
    for (int32_t index = 0; index < kParameters; ++index) {
        check(plugin.controller->getParamNormalized(static_cast<ParamID>(index)) ==
                  static_cast<double>(valueIn(saved, index)),
              "processor and controller disagree after a state", index);
    }
    check(plugin.controller->getParamNormalized(kBypassId) ==
              ((saved[kFlagsAt] & 1) != 0 ? 1.0 : 0.0),
          "processor and controller disagree on the bypass after a state");
}

void fuzzState(Instance& plugin, FuzzBytes& bytes, bool controller) {
    Stream stream;
    const uint8_t kind = bytes.u8();
    if (kind < 128) {
        // A valid blob with a few bytes changed, or a value set to any bits.
        stream.bytes = plugin.state();
        const int32_t changes = bytes.u8() % 4;
        for (int32_t change = 0; change < changes; ++change) {
            const size_t at = bytes.u8() % stream.bytes.size();
            stream.bytes[at] ^= bytes.u8();
        }
        if (kind < 64) {
            const float value = static_cast<float>(bytes.value());
            std::memcpy(stream.bytes.data() + kValuesAt + 4 * (bytes.u8() % kParameters), &value,
                        sizeof(value));
        }
        if (kind < 16) {
            stream.bytes.resize(bytes.u8() % stream.bytes.size());
        } else if (kind < 24) {
            const size_t longer = stream.bytes.size() + 1 + bytes.u8() % 8;
            stream.bytes.resize(longer, bytes.u8());
        }
    } else {
        const size_t length = bytes.u8();
        for (size_t index = 0; index < length; ++index) {
            stream.bytes.push_back(bytes.u8());
        }
    }
    stream.shape(bytes);
    const std::vector<uint8_t> before = plugin.state();
    double controllerBefore[kBypassId + 1];
    for (ParamID id = 0; id <= kBypassId; ++id) {
        controllerBefore[id] = plugin.controller->getParamNormalized(id);
    }
    const tresult result = controller ? plugin.controller->setComponentState(&stream)
                                      : plugin.component->setState(&stream);
    check(result == kResultOk || result == kResultFalse, "setState's answer", result);
    check(stream.position <= ostrel::kStateSize, "a state read past its blob");
    check(result != kResultOk || !stream.misbehaved, "a state from a broken stream was taken");
    if (result != kResultOk || controller) {
        check(plugin.state() == before, "the processor's state changed");
    }
    if (result != kResultOk || !controller) {
        for (ParamID id = 0; id <= kBypassId; ++id) {
            check(plugin.controller->getParamNormalized(id) == controllerBefore[id],
                  "the controller's value changed", id);
        }
    }
    if (result == kResultOk) {
        if (controller) {
            for (int32_t index = 0; index < kParameters; ++index) {
                float held = -1.0f;
                fuzzing::heldValue(valueIn(stream.bytes, index), held);
                check(plugin.controller->getParamNormalized(static_cast<ParamID>(index)) ==
                          static_cast<double>(held),
                      "the controller's value not held to 0 to 1", index);
            }
        } else {
            checkAccepted(plugin, stream.bytes);
        }
    }
    plugin.requireValuesInRange();

    // The processor saves through a stream that may break; a broken save
    // answers so.
    Stream out;
    out.shape(bytes);
    const tresult saved = plugin.component->getState(&out);
    check(saved == kResultOk || saved == kResultFalse, "getState's answer", saved);
    check(saved != kResultOk || !out.misbehaved, "a save through a broken stream succeeded");
}

void fuzzController(Instance& plugin, FuzzBytes& bytes) {
    const uint8_t kind = bytes.u8();
    const ParamID id = kind < 224 ? kind % 9 : bytes.u32();
    const double value = bytes.value();
    String128 text;
    const tresult shown = plugin.controller->getParamStringByValue(id, value, text);
    if (shown == kResultOk) {
        requireTerminated(text, "a value's text unterminated");
        ParamValue parsed = 0.0;
        if (plugin.controller->getParamValueByString(id, text, parsed) == kResultOk) {
            check(parsed >= 0.0 && parsed <= 1.0, "a text read back outside 0 to 1");
        }
    }
    char16_t typed[130];
    const size_t length = bytes.u8() % 130;
    for (size_t index = 0; index < length; ++index) {
        const uint8_t low = bytes.u8();
        typed[index] = static_cast<char16_t>(low | (bytes.u8() & 0x81) << 8);
    }
    typed[length < 129 ? length : 129] = 0;
    ParamValue parsed = -1.0;
    if (plugin.controller->getParamValueByString(id, typed, parsed) == kResultOk) {
        check(parsed >= 0.0 && parsed <= 1.0, "a typed text outside 0 to 1");
    }
    plugin.controller->setParamNormalized(id, bytes.value());
    plugin.controller->normalizedParamToPlain(id, value);
    plugin.controller->plainParamToNormalized(id, value);

    const uint8_t infoKind = bytes.u8();
    const int32_t index = infoKind < 224 ? infoKind % 9 - 1 : static_cast<int32_t>(bytes.u32());
    ParameterInfo info;
    const tresult described = plugin.controller->getParameterInfo(index, info);
    const int32_t count = plugin.controller->getParameterCount();
    check((described == kResultOk) == (index >= 0 && index < count),
          "getParameterInfo's answer for an index", index);
    if (described == kResultOk) {
        requireTerminated(info.title, "a title unterminated");
        requireTerminated(info.shortTitle, "a short title unterminated");
        requireTerminated(info.units, "units unterminated");
        check(info.defaultNormalizedValue >= 0.0 && info.defaultNormalizedValue <= 1.0,
              "a default outside 0 to 1");
        check(info.stepCount >= 0, "a negative step count");
    }
    plugin.requireControllerInRange();
}

void fuzzUnits(Instance& plugin, FuzzBytes& bytes) {
    IUnitInfo* units = plugin.units;
    const int32_t unitCount = units->getUnitCount();
    const int32_t listCount = units->getProgramListCount();
    check(unitCount >= 1 && listCount >= 0, "unit or list count");
    const int32_t index = static_cast<int8_t>(bytes.u8()) % 4;
    UnitInfo unit;
    if (units->getUnitInfo(index, unit) == kResultOk) {
        check(index >= 0 && index < unitCount, "a unit past the count", index);
        requireTerminated(unit.name, "a unit name unterminated");
    }
    ProgramListInfo list;
    ProgramListID listId = static_cast<ProgramListID>(bytes.u32());
    if (units->getProgramListInfo(index, list) == kResultOk) {
        check(index >= 0 && index < listCount, "a program list past the count", index);
        requireTerminated(list.name, "a list name unterminated");
        check(list.programCount >= 0, "a negative program count");
        if ((bytes.u8() & 3) != 0) {
            listId = list.id;
        }
    }
    const uint8_t programKind = bytes.u8();
    const int32_t program =
        programKind < 224 ? programKind % 6 - 1 : static_cast<int32_t>(bytes.u32());
    String128 name;
    if (units->getProgramName(listId, program, name) == kResultOk) {
        requireTerminated(name, "a program name unterminated");
    }
    static const char* const kAttributes[] = {"name", "MIDI Program", "", "x"};
    String128 attribute;
    if (units->getProgramInfo(listId, program, kAttributes[bytes.u8() % 4], attribute) ==
        kResultOk) {
        requireTerminated(attribute, "a program attribute unterminated");
    }
    units->hasProgramPitchNames(listId, program);
    String128 pitch;
    if (units->getProgramPitchName(listId, program, static_cast<int16_t>(bytes.u16()), pitch) ==
        kResultOk) {
        requireTerminated(pitch, "a pitch name unterminated");
    }
    units->selectUnit(static_cast<UnitID>(static_cast<int8_t>(bytes.u8())));
    units->getSelectedUnit();
    UnitID byBus = 0;
    const MediaType type = bytes.u8() % 3;
    const BusDirection dir = bytes.u8() % 3;
    const int32_t bus = static_cast<int8_t>(bytes.u8());
    units->getUnitByBus(type, dir, bus, static_cast<int8_t>(bytes.u8()), byBus);
    Stream stream;
    for (size_t at = bytes.u8() % 16; at > 0; --at) {
        stream.bytes.push_back(bytes.u8());
    }
    const int32_t listOrUnit = static_cast<int32_t>(bytes.u32());
    units->setUnitProgramData(listOrUnit, program, (bytes.u8() & 1) != 0 ? &stream : nullptr);
    plugin.requireControllerInRange();
}

// setupProcessing, activation, processing on and off, the buses and their
// arrangements, and the processor's other queries, with any arguments.
void fuzzLifecycle(Instance& plugin, FuzzBytes& bytes) {
    IComponent* component = plugin.component;
    IAudioProcessor* processor = plugin.processor;
    const MediaType type = bytes.u8() % 3;
    const BusDirection dir = bytes.u8() % 3;
    const int32_t index = static_cast<int8_t>(bytes.u8()) % 3;
    switch (bytes.u8() % 8) {
    case 0: {
        ProcessSetup setup{};
        setup.processMode = bytes.u8() % 4;
        setup.symbolicSampleSize = bytes.u8() % 3;
        setup.maxSamplesPerBlock = static_cast<int32_t>(bytes.u32());
        setup.sampleRate = bytes.value() * 192000.0;
        const tresult result = processor->setupProcessing(setup);
        check(setup.symbolicSampleSize != kSample32 || result == kResultOk,
              "setupProcessing refused 32-bit samples");
        break;
    }
    case 1:
        check(component->setActive(bytes.u8() % 3) == kResultOk, "setActive");
        break;
    case 2:
        check(processor->setProcessing(bytes.u8() % 3) == kResultOk, "setProcessing");
        break;
    case 3: {
        const int32_t count = component->getBusCount(type, dir);
        check(count >= 0, "a negative bus count");
        BusInfo bus;
        if (component->getBusInfo(type, dir, index, bus) == kResultOk) {
            check(index >= 0 && index < count, "a bus past the count", index);
            check(bus.mediaType == type && bus.direction == dir, "a bus of another kind");
            requireTerminated(bus.name, "a bus name unterminated");
        }
        const tresult activated = component->activateBus(type, dir, index, bytes.u8() % 3);
        check(activated != kResultOk || (index >= 0 && index < count),
              "a bus past the count activated", index);
        break;
    }
    case 4: {
        SpeakerArrangement ins[3];
        SpeakerArrangement outs[3];
        static const SpeakerArrangement kArrangements[] = {kStereo, kMono, kEmptyArrangement,
                                                           kStereo | kSpeakerM};
        for (int at = 0; at < 3; ++at) {
            const uint8_t kind = bytes.u8();
            ins[at] = kind < 240 ? kArrangements[kind % 4] : bytes.u64();
            outs[at] = bytes.u8() < 240 ? kArrangements[bytes.u8() % 4] : bytes.u64();
        }
        const int32_t numIns = static_cast<int8_t>(bytes.u8()) % 4;
        const int32_t numOuts = static_cast<int8_t>(bytes.u8()) % 4;
        const bool nulls = (bytes.u8() & 7) == 0;
        const tresult result = processor->setBusArrangements(nulls ? nullptr : ins, numIns,
                                                             nulls ? nullptr : outs, numOuts);
        SpeakerArrangement in = 0;
        SpeakerArrangement out = 0;
        check(processor->getBusArrangement(kInput, 0, in) == kResultOk &&
                  processor->getBusArrangement(kOutput, 0, out) == kResultOk,
              "getBusArrangement of the main buses");
        if (result == kResultOk && numIns > 0 && numOuts > 0) {
            check(in == ins[0] && out == outs[0], "an arrangement taken is not reported back");
        }
        break;
    }
    case 5: {
        SpeakerArrangement arrangement = 0;
        if (processor->getBusArrangement(dir, index, arrangement) == kResultOk) {
            check(arrangement != kEmptyArrangement, "a bus without channels");
        }
        RoutingInfo inInfo{};
        RoutingInfo outInfo{};
        component->getRoutingInfo(inInfo, outInfo);
        component->setIoMode(bytes.u8() % 4);
        break;
    }
    case 6: {
        const int32_t size = bytes.u8() % 3;
        const tresult result = processor->canProcessSampleSize(size);
        check(size != kSample32 || result == kResultOk, "32-bit samples not taken");
        processor->getLatencySamples();
        processor->getTailSamples();
        IProcessContextRequirements* requirements =
            query<IProcessContextRequirements>(component, kIProcessContextRequirementsIid);
        requirements->getProcessContextRequirements();
        requirements->release();
        break;
    }
    default: {
        char classId[16];
        check(component->getControllerClassId(classId) == kResultOk, "getControllerClassId");
        const Tuid controllerId = tuidOfTextBytes(ostrel::kIdentity.vst3ControllerClassId.bytes);
        check(std::memcmp(classId, controllerId.bytes, 16) == 0, "another controller's ID");
        break;
    }
    }
}

// Connecting and disconnecting the two halves, also to themselves and to
// nothing, in any order; the controller's own state, which it may ignore.
void fuzzConnection(Instance& plugin, FuzzBytes& bytes) {
    const uint8_t kind = bytes.u8();
    IConnectionPoint* self =
        (kind & 1) != 0 ? plugin.processorConnection : plugin.controllerConnection;
    IConnectionPoint* other =
        (kind & 1) != 0 ? plugin.controllerConnection : plugin.processorConnection;
    IConnectionPoint* peer = (kind & 6) == 0 ? nullptr : ((kind & 6) == 2 ? self : other);
    switch ((kind >> 3) % 4) {
    case 0:
        check(self->connect(peer) == (peer == nullptr ? kInvalidArgument : kResultOk),
              "connect's answer");
        break;
    case 1:
        self->disconnect(peer);
        break;
    case 2:
        self->notify(nullptr);
        break;
    default: {
        Stream stream;
        for (size_t at = bytes.u8() % 24; at > 0; --at) {
            stream.bytes.push_back(bytes.u8());
        }
        stream.shape(bytes);
        const tresult set = plugin.controller->setState((kind & 64) != 0 ? &stream : nullptr);
        check(set == kResultOk || set == kResultFalse || set == kInvalidArgument,
              "the controller's setState answer", set);
        Stream out;
        out.shape(bytes);
        plugin.controller->getState((kind & 128) != 0 ? &out : nullptr);
        break;
    }
    }
    plugin.requireControllerInRange();
}

// Stereo buses, six values and the bypass off flushed in, then a call
// without changes: the reference's bits.
void checkAgainstReference(Instance& plugin, FuzzBytes& bytes) {
    SpeakerArrangement stereo[1] = {kStereo};
    SpeakerArrangement alsoStereo[1] = {kStereo};
    check(plugin.processor->setBusArrangements(stereo, 1, alsoStereo, 1) == kResultOk,
          "stereo buses refused");
    Changes& changes = emptyChanges();
    reference::ParameterValues values{};
    for (size_t index = 0; index < 6; ++index) {
        values[index] = static_cast<float>(bytes.u8() / 255.0);
        addQueue(changes, static_cast<ParamID>(index), 0, values[index]);
    }
    addQueue(changes, kBypassId, 0, 0.0);
    const int32_t frames = bytes.u8() % 70;
    std::vector<float> in0(static_cast<size_t>(frames) + 1);
    std::vector<float> in1(static_cast<size_t>(frames) + 1);
    for (size_t index = 0; index < in0.size(); ++index) {
        in0[index] = static_cast<float>(static_cast<int8_t>(bytes.u8())) / 16.0f;
        in1[index] = static_cast<float>(static_cast<int8_t>(bytes.u8())) / 16.0f;
    }
    std::vector<float> out0(in0.size());
    std::vector<float> out1(in1.size());
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    check(process(plugin.processor, inputs, outputs, 0, &changes) == kResultOk, "flush");
    check(process(plugin.processor, inputs, outputs, frames, nullptr) == kResultOk, "process");
    std::vector<float> expected0(in0.size());
    std::vector<float> expected1(in1.size());
    reference::process(reference::coefficientsFor(values), in0.data(), in1.data(), expected0.data(),
                       expected1.data(), frames);
    const size_t bytesOfFrames = sizeof(float) * static_cast<size_t>(frames);
    check(std::memcmp(expected0.data(), out0.data(), bytesOfFrames) == 0 &&
              std::memcmp(expected1.data(), out1.data(), bytesOfFrames) == 0,
          "a sample differs from the reference");
}

}  // namespace

// A host whose every count lies as far as it can: INT32_MAX queues, of
// which 64 are real, each reporting INT32_MAX points, of which one is. The
// call must return after a bounded number of lookups.
void checkLyingHost() {
    Instance plugin;
    Changes& changes = emptyChanges();
    for (ParamID id = 0; id < 64; ++id) {
        addQueue(changes, id % 8, static_cast<int32_t>(id), 0.5).reported = INT32_MAX;
    }
    changes.reported = INT32_MAX;
    std::vector<float> in0(64, 0.25f), in1(64, -0.25f), out0(64), out1(64);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    check(process(plugin.processor, inputs, outputs, 64, &changes) == kResultOk,
          "process with a lying host");
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::limitInputLength(argc, argv, "-max_len=1024");
    checkLyingHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzBytes bytes(data, size);
    Instance plugin;
    for (int step = 0; step < 64 && !bytes.empty(); ++step) {
        switch (bytes.u8() % 9) {
        case 0:
        case 1:
            fuzzProcess(plugin, bytes);
            break;
        case 2:
            fuzzState(plugin, bytes, (bytes.u8() & 1) != 0);
            break;
        case 3:
            fuzzController(plugin, bytes);
            break;
        case 4:
            checkAgainstReference(plugin, bytes);
            break;
        case 5:
            fuzzLifecycle(plugin, bytes);
            break;
        case 6:
            fuzzConnection(plugin, bytes);
            break;
        case 7:
            fuzzUnits(plugin, bytes);
            break;
        default:
            fuzzState(plugin, bytes, false);
            break;
        }
    }
    plugin.requireValuesInRange();
    return 0;
}
