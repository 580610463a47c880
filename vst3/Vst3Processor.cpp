/*
 * Runs the effect for the host on one stereo input and one stereo output in 32-bit samples, with
 * model_ keeping the state and doing the processing. process joins the host's parameter queues to
 * the model through HostParameterChanges and hands buffers and changes over in one call; setState
 * and getState move the model's state as a blob of kStateSize bytes. The activation and setup
 * calls keep nothing, so process checks sample size and buffers on each call. The host context and
 * the peer are held references, given back in terminate or at the latest in the destructor.
 */
#include "vst3/Vst3Processor.h"

#include <cstring>

#include "effect/EffectState.h"
#include "vst3/HeldReference.h"
#include "vst3/HostParameterChanges.h"
#include "vst3/StateStream.h"
#include "vst3/Vst3Layout.h"
#include "vst3/Vst3Text.h"

namespace ostrel::vst3 {

namespace {

bool isMainAudioBus(MediaType type, BusDirection dir, int32_t index) {
    return type == kAudio && (dir == kInput || dir == kOutput) && index == 0;
}

// The main buses' two channels, when the call carries them all.
bool stereoBuffers(const ProcessData& data, const float* inputs[2], float* outputs[2]) {
    // The sample size comes first: channelBuffers32 shares its storage with the 64-bit pointers,
    // so it may only be read when the call carries 32-bit samples.
    if (data.symbolicSampleSize != kSample32 || data.numInputs < 1 || data.numOutputs < 1 ||
        data.inputs == nullptr || data.outputs == nullptr) {
        return false;
    }
    const AudioBusBuffers& in = data.inputs[0];
    const AudioBusBuffers& out = data.outputs[0];
    if (in.numChannels < 2 || out.numChannels < 2 || in.channelBuffers32 == nullptr ||
        out.channelBuffers32 == nullptr) {
        return false;
    }
    for (int32_t channel = 0; channel < 2; ++channel) {
        inputs[channel] = in.channelBuffers32[channel];
        outputs[channel] = out.channelBuffers32[channel];
        // The arrays may be half filled when this answers false; process then passes null instead
        // of them.
        if (inputs[channel] == nullptr || outputs[channel] == nullptr) {
            return false;
        }
    }
    return true;
}

// Minus zero compares equal to zero and counts as silence; NaN does not. An empty run would count
// as silent, but process calls this only with at least one frame.
bool allZero(const float* samples, int32_t count) {
    for (int32_t index = 0; index < count; ++index) {
        if (samples[index] != 0.0f) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The count starts at one, the creator's reference, which createAs releases after its query.
Vst3Processor::Vst3Processor() : references_(1), context_(nullptr), peer_(nullptr) {}

Vst3Processor::~Vst3Processor() { dropHostReferences(); }

tresult Vst3Processor::queryInterface(const char* iid, void** obj) {
    if (obj == nullptr) {
        return kInvalidArgument;
    }
    *obj = nullptr;
    if (iid == nullptr) {
        return kInvalidArgument;
    }
    // Each interface has its own vtable pointer, so the cast must name the matching base. FUnknown
    // goes through IComponent every time, since hosts compare FUnknown pointers to tell whether
    // two interfaces belong to one object.
    if (sameTuid(iid, kFUnknownIid) || sameTuid(iid, kIPluginBaseIid) ||
        sameTuid(iid, kIComponentIid)) {
        *obj = static_cast<IComponent*>(this);
    } else if (sameTuid(iid, kIAudioProcessorIid)) {
        *obj = static_cast<IAudioProcessor*>(this);
    } else if (sameTuid(iid, kIProcessContextRequirementsIid)) {
        *obj = static_cast<IProcessContextRequirements*>(this);
    } else if (sameTuid(iid, kIConnectionPointIid)) {
        *obj = static_cast<IConnectionPoint*>(this);
    } else {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t Vst3Processor::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Vst3Processor::release() {
    // Acquire and release order make other threads' writes to the object visible before it is
    // deleted. left is a local, so it can still be returned afterwards.
    const uint32_t left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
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
    bus.channelCount = 2;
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
    // A stream too short for the blob fails here, before the model is touched.
    if (!readExactly(state, blob, static_cast<int32_t>(kStateSize))) {
        return kResultFalse;
    }
    return model_.loadState(blob, kStateSize) ? kResultOk : kResultFalse;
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
    // One stereo bus each way, or nothing: the buses stay stereo.
    if (numIns != 1 || numOuts != 1 || inputs == nullptr || outputs == nullptr ||
        inputs[0] != kStereo || outputs[0] != kStereo) {
        return kResultFalse;
    }
    return kResultOk;
}

tresult Vst3Processor::getBusArrangement(BusDirection dir, int32_t index, SpeakerArrangement& arr) {
    if (!isMainAudioBus(kAudio, dir, index)) {
        return kInvalidArgument;
    }
    arr = kStereo;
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

tresult Vst3Processor::process(ProcessData& data) {
    HostParameterChanges changes(data.inputParameterChanges, model_);
    const float* inputs[2] = {nullptr, nullptr};
    float* outputs[2] = {nullptr, nullptr};
    // A negative count is taken as zero, so the model and the silence scan never see one.
    const int32_t frames = data.numSamples > 0 ? data.numSamples : 0;
    if (frames == 0 || !stereoBuffers(data, inputs, outputs)) {
        // A flush, or buffers this call cannot shape: the changes still
        // apply, and no buffer is touched.
        model_.processWithChanges(nullptr, nullptr, 0, changes);
        // With 32-bit samples, missing buffers answer kResultOk just like a flush; another sample
        // size answers kResultFalse after its changes were applied.
        return data.symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
    }
    model_.processWithChanges(inputs, outputs, frames, changes);
    // One bit per channel, read from the finished output: the first channel silent alone gives 1,
    // the second alone 2, both 3. The flags are assigned whole, so whatever the host left there is
    // replaced.
    uint64_t silent = 0;
    for (int32_t channel = 0; channel < 2; ++channel) {
        if (allZero(outputs[channel], frames)) {
            silent |= uint64_t{1} << channel;
        }
    }
    data.outputs[0].silenceFlags = silent;
    return kResultOk;
}

uint32_t Vst3Processor::getTailSamples() { return kNoTail; }

uint32_t Vst3Processor::getProcessContextRequirements() { return 0; }

tresult Vst3Processor::connect(IConnectionPoint* other) {
    if (other == nullptr) {
        return kInvalidArgument;
    }
    holdReference(peer_, other);
    return kResultOk;
}

// Null or the current peer drops the peer; another pointer leaves it in place and still gets
// kResultOk.
tresult Vst3Processor::disconnect(IConnectionPoint* other) {
    if (other == nullptr || other == peer_) {
        dropReference(peer_);
    }
    return kResultOk;
}

tresult Vst3Processor::notify(IMessage*) { return kResultOk; }

}  // namespace ostrel::vst3
