#include "vst3/Vst3Processor.h"

#include <cstring>

#include "effect/CallWithChanges.h"
#include "effect/EffectState.h"
#include "vst3/HeldReference.h"
#include "vst3/HostParameterChanges.h"
#include "vst3/InterfaceQuery.h"
#include "vst3/StateStream.h"
#include "vst3/Vst3Layout.h"
#include "vst3/Vst3Text.h"

namespace ostrel::vst3 {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool isMainAudioBus(MediaType type, BusDirection dir, int32_t index) {
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
}

constexpr int32_t channelsOf(SpeakerArrangement arrangement) {
    return arrangement == kMono ? 1 : 2;
}

constexpr uint32_t busChannelsOf(SpeakerArrangement input, SpeakerArrangement output) {
    return static_cast<uint32_t>(channelsOf(input)) | static_cast<uint32_t>(channelsOf(output))
                                                          << 8;
}
constexpr int32_t inputChannelsOf(uint32_t busChannels) {
    return static_cast<int32_t>(busChannels & 0xFFu);
}
constexpr int32_t outputChannelsOf(uint32_t busChannels) {
    return static_cast<int32_t>(busChannels >> 8);
}

// The main buses' channels as the effect's two, when the call has frames
// and carries all that the arrangement has: a mono channel stands for
// both (its index, channels - 1, is 0), so that its output is the left one
// of a stereo call with the same input on both.
bool busBuffers(const ProcessData& data, uint32_t busChannels, const float* inputs[2],
                float* outputs[2]) {
    if (data.numSamples <= 0 || data.symbolicSampleSize != kSample32 || data.numInputs < 1 ||
        data.numOutputs < 1 || data.inputs == nullptr || data.outputs == nullptr) {
        return false;
    }
    const int32_t inputChannels = inputChannelsOf(busChannels);
    const int32_t outputChannels = outputChannelsOf(busChannels);
    const AudioBusBuffers& in = data.inputs[0];
    const AudioBusBuffers& out = data.outputs[0];
    if (in.numChannels < inputChannels || out.numChannels < outputChannels ||
        in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr) {
        return false;
    }
    inputs[0] = in.channelBuffers32[0];
    inputs[1] = in.channelBuffers32[inputChannels - 1];
    outputs[0] = out.channelBuffers32[0];
    outputs[1] = out.channelBuffers32[outputChannels - 1];
    return inputs[0] != nullptr && inputs[1] != nullptr && outputs[0] != nullptr &&
           outputs[1] != nullptr;
}

bool allZero(const float* samples, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (samples[index] != 0.0f) [[likely]] {
            return false;
        }
    }
    return true;
}

// Bit c set for each output channel c that is all zeros. The scan of a
// channel stops at its first sample that is not.
uint64_t silenceFlags(float* const* outputs, int32_t frames, int32_t outputChannels) {
    uint64_t silent = allZero(outputs[0], frames) ? 1u : 0u;
    if (outputChannels == 2 && allZero(outputs[1], frames)) {
        silent |= 2u;
    }
    return silent;
}

}  // namespace

Vst3Processor::Vst3Processor()
    : context_(nullptr),
      peer_(nullptr),
      inputArrangement_(kStereo),
      outputArrangement_(kStereo),
      busChannels_(busChannelsOf(kStereo, kStereo)) {}

Vst3Processor::~Vst3Processor() { dropHostReferences(); }

tresult Vst3Processor::queryInterface(const char* iid, void** obj) {
    IComponent* component = this;
    const OfferedInterface offered[] = {
        {&kFUnknownIid, component},
        {&kIPluginBaseIid, component},
        {&kIComponentIid, component},
        {&kIAudioProcessorIid, static_cast<IAudioProcessor*>(this)},
        {&kIProcessContextRequirementsIid, static_cast<IProcessContextRequirements*>(this)},
        {&kIConnectionPointIid, static_cast<IConnectionPoint*>(this)},
    };
    return answerQuery(iid, obj, offered);
}

uint32_t Vst3Processor::addRef() { return references_.add(); }

uint32_t Vst3Processor::release() {
    const uint32_t left = references_.release();
    if (left == 0) {
        delete this;
    }
    return left;
}

// Called by terminate and again by the destructor, so it has to bear a second run.
void Vst3Processor::dropHostReferences() {
    dropReference(peer_);
    dropReference(context_);
}

tresult Vst3Processor::initialize(FUnknown* context) {
    holdReference(context_, context);
    return kResultOk;
}

tresult Vst3Processor::terminate() {
    dropHostReferences();
    return kResultOk;
}

tresult Vst3Processor::getControllerClassId(char* classId) {
    if (classId == nullptr) {
        return kInvalidArgument;
    }
    std::memcpy(classId, kControllerClassId.bytes, sizeof(kControllerClassId.bytes));
    return kResultOk;
}

tresult Vst3Processor::setIoMode(IoMode) { return kNotImplemented; }

int32_t Vst3Processor::getBusCount(MediaType type, BusDirection dir) {
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult Vst3Processor::getBusInfo(MediaType type, BusDirection dir, int32_t index, BusInfo& bus) {
    if (!isMainAudioBus(type, dir, index)) {
        return kInvalidArgument;
    }
    std::memset(&bus, 0, sizeof(bus));
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount =
        channelsOf((dir == kInput ? inputArrangement_ : outputArrangement_).load(kRelaxed));
    copyText(bus.name, 128, dir == kInput ? "Input" : "Output");
    bus.busType = kMain;
    bus.flags = kBusDefaultActive;
    return kResultOk;
}

tresult Vst3Processor::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

// Only checks that the bus exists; the requested state is not kept, and process goes by the
// buffers it is given.
tresult Vst3Processor::activateBus(MediaType type, BusDirection dir, int32_t index, TBool) {
    return isMainAudioBus(type, dir, index) ? kResultOk : kInvalidArgument;
}

tresult Vst3Processor::setActive(TBool) { return kResultOk; }

tresult Vst3Processor::setState(IBStream* state) {
    if (state == nullptr) {
        return kInvalidArgument;
    }
    uint8_t blob[kStateSize];
    size_t size = 0;
    if (!readStateBlob(state, blob, size)) {
        return kResultFalse;
    }
    return model_.loadState(blob, size) ? kResultOk : kResultFalse;
}

tresult Vst3Processor::getState(IBStream* state) {
    if (state == nullptr) {
        return kInvalidArgument;
    }
    uint8_t blob[kStateSize];
    model_.saveState(blob);
    return writeExactly(state, blob, static_cast<int32_t>(kStateSize)) ? kResultOk : kResultFalse;
}

tresult Vst3Processor::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                          SpeakerArrangement* outputs, int32_t numOuts) {
    // One bus each way: stereo to stereo, mono to mono, or mono to stereo
    // (the one channel feeding both). Anything else is refused and the
    // buses stay as they were.
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr) {
        return kResultFalse;
    }
    const SpeakerArrangement in = inputs[0];
    const SpeakerArrangement out = outputs[0];
    const bool accepted = (in == kStereo && out == kStereo) || (in == kMono && out == kMono) ||
                          (in == kMono && out == kStereo);
    if (!accepted) {
        return kResultFalse;
    }
    inputArrangement_.store(in, kRelaxed);
    outputArrangement_.store(out, kRelaxed);
    busChannels_.store(busChannelsOf(in, out), kRelaxed);
    return kResultOk;
}

tresult Vst3Processor::getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) {
    if (!isMainAudioBus(kAudio, dir, index)) {
        return kInvalidArgument;
    }
    arr = (dir == kInput ? inputArrangement_ : outputArrangement_).load(kRelaxed);
    return kResultOk;
}

tresult Vst3Processor::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32_t Vst3Processor::getLatencySamples() { return 0; }

// Only the sample size is looked at; nothing from setup is kept.
tresult Vst3Processor::setupProcessing(ProcessSetup& setup) {
    return setup.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult Vst3Processor::setProcessing(TBool) { return kResultOk; }

inline void Vst3Processor::processWithChanges(IParameterChanges* queues, int32_t queueCount,
                                              const float* const* inputs, float* const* outputs,
                                              int32_t frames) {
    if (queueCount == 1) [[likely]] {
        // One parameter automated: its queue's answers read once each, and
        // one point, the commonest automated call, is a piece, the change
        // and a piece, with no walk kept across the calls into the host.
        const HostParameterChanges::SoleQueue sole =
            HostParameterChanges::soleQueue(queues->getParameterData(0));
        if (sole.pointCount == 1) [[likely]] {
            ParameterChange change;
            if (HostParameterChanges::point(sole, 0, change)) [[likely]] {
                model_.processWithOneChange(inputs, outputs, frames, change);
            } else {
                model_.processWithoutChanges(inputs, outputs, frames);
            }
            return;
        }
        CallWithChanges call(model_, inputs, outputs, frames);
        auto take = [&call](const ParameterChange& change) { call.change(change); };
        HostParameterChanges::forEachPoint(sole, take);
        call.finish();
        return;
    }
    walkChanges(queues, queueCount, inputs, outputs, frames);
}

void Vst3Processor::walkChanges(IParameterChanges* queues, int32_t queueCount,
                                const float* const* inputs, float* const* outputs, int32_t frames) {
    // Each queued point, translated into the model's change as it is read,
    // is handed over; the model shapes the frames between them.
    CallWithChanges call(model_, inputs, outputs, frames);
    HostParameterChanges::forEach(queues, queueCount,
                                  [&call](const ParameterChange& change) { call.change(change); });
    call.finish();
}

tresult Vst3Processor::process(ProcessData& data) {
    // No queue at all, or none in it: the call has no change.
    IParameterChanges* const queues = data.inputParameterChanges;
    const int32_t queueCount = queues != nullptr ? queues->getParameterCount() : 0;
    const uint32_t busChannels = busChannels_.load(kRelaxed);
    const float* inputs[2];
    float* outputs[2];
    if (!busBuffers(data, busChannels, inputs, outputs)) [[unlikely]] {
        // A flush, or buffers this call cannot shape: the changes still
        // apply, and no buffer is touched.
        walkChanges(queues, queueCount, nullptr, nullptr, 0);
        return data.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
    }
    const int32_t frames = data.numSamples;
    if (queueCount <= 0) {
        // The plain call, as a VST 2 host makes it.
        model_.processWithoutChanges(inputs, outputs, frames);
    } else {
        // busBuffers has checked the buffers: saying so lets the compiler
        // drop the call's and the pieces' own checks.
        if (inputs[0] == nullptr || inputs[1] == nullptr || outputs[0] == nullptr ||
            outputs[1] == nullptr || frames <= 0) {
            __builtin_unreachable();
        }
        processWithChanges(queues, queueCount, inputs, outputs, frames);
    }
    data.outputs[0].silenceFlags = silenceFlags(outputs, frames, outputChannelsOf(busChannels));
    return kResultOk;
}

uint32_t Vst3Processor::getTailSamples() { return kNoTail; }

uint32_t Vst3Processor::getProcessContextRequirements() { return 0; }

tresult Vst3Processor::connect(IConnectionPoint* other) { return connectPeer(peer_, other); }

tresult Vst3Processor::disconnect(IConnectionPoint* other) { return disconnectPeer(peer_, other); }

tresult Vst3Processor::notify(IMessage*) { return kResultOk; }

}  // namespace ostrel::vst3
