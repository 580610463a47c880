// The processor class: the effect model behind IComponent and
// IAudioProcessor, with IProcessContextRequirements (it needs no context)
// and a connection point that keeps its peer and passes no messages.
//
// Threads: process runs on the audio thread and only reads the host's
// buffers and change queues and calls the model's lock-free side. Every
// other method is the host's UI thread's; state restored there reaches the
// audio thread through the model's atomic values.
#pragma once

#include <atomic>
#include <cstdint>

#include "effect/EffectModel.h"
#include "vst3/ReferenceCount.h"
#include "vst3api/Vst3Interfaces.h"

namespace ostrel::vst3 {

class Vst3Processor final : public IComponent,
                            public IAudioProcessor,
                            public IProcessContextRequirements,
                            public IConnectionPoint {
public:
    Vst3Processor();
    ~Vst3Processor();
    Vst3Processor(const Vst3Processor&) = delete;
    Vst3Processor& operator=(const Vst3Processor&) = delete;

    // FUnknown
    tresult OSTREL_VST3_CALL queryInterface(const char* iid, void** obj) override;
    uint32_t OSTREL_VST3_CALL addRef() override;
    uint32_t OSTREL_VST3_CALL release() override;

    // IPluginBase
    tresult OSTREL_VST3_CALL initialize(FUnknown* context) override;
    tresult OSTREL_VST3_CALL terminate() override;

    // IComponent
    tresult OSTREL_VST3_CALL getControllerClassId(char* classId) override;
    tresult OSTREL_VST3_CALL setIoMode(IoMode mode) override;
    int32_t OSTREL_VST3_CALL getBusCount(MediaType type, BusDirection dir) override;
    tresult OSTREL_VST3_CALL getBusInfo(MediaType type, BusDirection dir, int32_t index,
                                        BusInfo& bus) override;
    tresult OSTREL_VST3_CALL getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult OSTREL_VST3_CALL activateBus(MediaType type, BusDirection dir, int32_t index,
                                         TBool state) override;
    tresult OSTREL_VST3_CALL setActive(TBool state) override;
    tresult OSTREL_VST3_CALL setState(IBStream* state) override;
    tresult OSTREL_VST3_CALL getState(IBStream* state) override;

    // IAudioProcessor
    tresult OSTREL_VST3_CALL setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                SpeakerArrangement* outputs,
                                                int32_t numOuts) override;
    tresult OSTREL_VST3_CALL getBusArrangement(BusDirection dir, int32_t index,
                                               SpeakerArrangement& arr) override;
    tresult OSTREL_VST3_CALL canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t OSTREL_VST3_CALL getLatencySamples() override;
    tresult OSTREL_VST3_CALL setupProcessing(ProcessSetup& setup) override;
    tresult OSTREL_VST3_CALL setProcessing(TBool state) override;
    tresult OSTREL_VST3_CALL process(ProcessData& data) override;
    uint32_t OSTREL_VST3_CALL getTailSamples() override;

    // IProcessContextRequirements
    uint32_t OSTREL_VST3_CALL getProcessContextRequirements() override;

    // IConnectionPoint
    tresult OSTREL_VST3_CALL connect(IConnectionPoint* other) override;
    tresult OSTREL_VST3_CALL disconnect(IConnectionPoint* other) override;
    tresult OSTREL_VST3_CALL notify(IMessage* message) override;

private:
    void dropHostReferences();
    // process with changes (queueCount of them, at least one) for buffers
    // busBuffers has checked and frames; inline in process.
    [[gnu::always_inline]] inline void processWithChanges(IParameterChanges* queues,
                                                          int32_t queueCount,
                                                          const float* const* inputs,
                                                          float* const* outputs, int32_t frames);
    // Every change of the call walked into the model; with null buffers (a
    // flush, or buffers refused) the changes apply and no sample is touched.
    // Out of line: many queues and flushes are rare.
    void walkChanges(IParameterChanges* queues, int32_t queueCount, const float* const* inputs,
                     float* const* outputs, int32_t frames);

    EffectModel model_;
    ReferenceCount references_;
    FUnknown* context_;
    IConnectionPoint* peer_;
    // The main buses' arrangements: kStereo, or kMono for a mono track.
    // Set from the host's main thread (Ardour also from its audio thread),
    // read by the bus queries.
    std::atomic<SpeakerArrangement> inputArrangement_;
    std::atomic<SpeakerArrangement> outputArrangement_;
    // The same pair as process reads it, in one value so that a call never
    // sees the input of one arrangement with the output of another: the
    // input bus's channel count in the low byte, the output's above it.
    std::atomic<uint32_t> busChannels_;
};

}  // namespace ostrel::vst3
