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

int32_t channelsOf(SpeakerArrangement arrangement) { return arrangement == kMono ? 1 : 2; }

// The main buses' channels as the effect's two, when the call carries all
// that the arrangement has: a mono channel stands for both, so that its
// output is the left one of a stereo call with the same input on both.
bool busBuffers(const ProcessData& data, int32_t inputChannels, int32_t outputChannels,
                const float* inputs[2], float* outputs[2]) {
    if (data.symbolicSampleSize != kSample32 || data.numInputs < 1 || data.numOutputs < 1 ||
        data.inputs == nullptr || data.outputs == nullptr) {
        return false;
    }
    const AudioBusBuffers& in = data.inputs[0];
    const AudioBusBuffers& out = data.outputs[0];
    if (in.numChannels < inputChannels || out.numChannels < outputChannels ||
        in.channelBuffers32 == nullptr || out.channelBuffers32 == nullptr) {
        return false;
    }
    for (int32_t channel = 0; channel < 2; ++channel) {
        inputs[channel] = in.channelBuffers32[channel < inputChannels ? channel : 0];
        outputs[channel] = out.channelBuffers32[channel < outputChannels ? channel : 0];
        if (inputs[channel] == nullptr || outputs[channel] == nullptr) {
            return false;
        }
    }
    return true;
}

bool allZero(const float* samples, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (samples[index] != 0.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace

Vst3Processor::Vst3Processor()
    : context_(nullptr), peer_(nullptr), inputArrangement_(kStereo), outputArrangement_(kStereo) {}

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

tresult Vst3Processor::setupProcessing(ProcessSetup& setup) {
    return setup.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

tresult Vst3Processor::setProcessing(TBool) { return kResultOk; }

tresult Vst3Processor::process(ProcessData& data) {
    const float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
    const int32_t frames = data.numSamples > 0 ? data.numSamples : 0;
    const int32_t outputChannels = channelsOf(outputArrangement_.load(kRelaxed));
    const bool audio = frames > 0 && busBuffers(data, channelsOf(inputArrangement_.load(kRelaxed)),
                                                outputChannels, inputs, outputs);
    // No queue at all; a host that sends empty queues takes the change path.
    IParameterChanges* const queues = data.inputParameterChanges;
    const int32_t queueCount = queues != nullptr ? queues->getParameterCount() : 0;
    if (audio && queueCount <= 0) {
        // No change: the plain call, as a VST 2 host makes it, without the
        // change reader's setup.
        model_.processWithoutChanges(inputs, outputs, frames);
    } else {
        // Each queued point, translated into the model's change as it is
        // read, is handed over; the model shapes the frames between them. A
        // flush, or buffers this call cannot shape: the changes still apply,
        // and no buffer is touched.
        CallWithChanges call(model_, audio ? inputs : nullptr, audio ? outputs : nullptr,
                             audio ? frames : 0);
        HostParameterChanges::forEach(
            queues, queueCount, [&call](const ParameterChange& change) { call.change(change); });
        call.finish();
        if (!audio) {
            return data.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
        }
    }
    uint64_t silent = 0;
    for (int32_t channel = 0; channel < outputChannels; ++channel) {
        if (allZero(outputs[channel], frames)) {
            silent |= uint64_t{1} << channel;
        }
    }
    data.outputs[0].silenceFlags = silent;
    return kResultOk;
}

uint32_t Vst3Processor::getTailSamples() { return kNoTail; }

uint32_t Vst3Processor::getProcessContextRequirements() { return 0; }

tresult Vst3Processor::connect(IConnectionPoint* other) { return connectPeer(peer_, other); }

tresult Vst3Processor::disconnect(IConnectionPoint* other) { return disconnectPeer(peer_, other); }

tresult Vst3Processor::notify(IMessage*) { return kResultOk; }

}  // namespace ostrel::vst3
