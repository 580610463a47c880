// An effect as a host opens it: created through the module's entry with the
// host callback, its magic checked, opened (effOpen, sample rate, block
// size), switched on for processing while a guard lives and off when it goes,
// closed at the end (effClose, by the instance). The session holds planar
// buffers of the block size for every input and output.
#pragma once

#include <cstdint>
#include <vector>

#include "host/EffectInstance.h"
#include "host/ModuleLibrary.h"

namespace ostrel::host {

// Why an entry call gave no session.
enum class Creation {
    created,
    nullEffect,   // the entry function returned null
    notAnEffect,  // the descriptor lacks the VstP magic; nothing in it was called
};

class EffectSession : public EffectInstance {
public:
    // An empty session: no effect, nothing to close.
    EffectSession() : EffectInstance(nullptr) {}

    // Calls entry with HostCallback::callback. Empty, with the reason in
    // outcome, when the entry gives no effect descriptor.
    static EffectSession create(EntryFunction entry, Creation& outcome);
    // create, then open. The host callback reports the sample rate and block
    // size already while the entry runs.
    static EffectSession createAndOpen(EntryFunction entry, double sampleRate, int32_t blockSize,
                                       Creation& outcome);

    EffectSession(EffectSession&&) noexcept = default;
    EffectSession& operator=(EffectSession&&) noexcept = default;

    // effOpen, effSetSampleRate and effSetBlockSize; the host callback reports
    // the same from now on.
    void open(double sampleRate, int32_t blockSize);
    // effSetBlockSize, for a switched-off effect; the buffers follow.
    void setBlockSize(int32_t blockSize);

    double sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }

    // The effect is switched on (effMainsChanged 1) while this guard lives,
    // and switched off (effMainsChanged 0) when it goes. It must not outlive
    // its session.
    class SwitchedOn {
    public:
        explicit SwitchedOn(frame::AEffect* effect);
        ~SwitchedOn();
        SwitchedOn(const SwitchedOn&) = delete;
        SwitchedOn& operator=(const SwitchedOn&) = delete;

    private:
        frame::AEffect* effect_;
    };
    [[nodiscard]] SwitchedOn switchOn() const { return SwitchedOn(descriptor()); }

    // Planar buffers, blockSize frames per channel, zeroed when sized: one per
    // input and one per output of the descriptor. Each pointer array ends in
    // a null, so that it is never empty.
    float** inputs() { return inputPointers_.data(); }
    float** outputs() { return outputPointers_.data(); }
    float* input(size_t channel) { return inputs_[channel].data(); }
    float* output(size_t channel) { return outputs_[channel].data(); }
    size_t inputCount() const { return inputs_.size(); }
    size_t outputCount() const { return outputs_.size(); }
    // processReplacing from the input buffers into the output buffers.
    void processBuffers(int32_t frames) { processReplacing(inputs(), outputs(), frames); }

private:
    explicit EffectSession(frame::AEffect* effect) : EffectInstance(effect) {}
    void sizeBuffers();

    double sampleRate_ = 0.0;
    int32_t blockSize_ = 0;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_{nullptr};
    std::vector<float*> outputPointers_{nullptr};
};

}  // namespace ostrel::host
