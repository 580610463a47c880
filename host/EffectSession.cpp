/*
 * Takes a module's entry function to a running effect with buffers to match. The rate and block
 * size go to the host callback before the effect is told of them, so that questions it asks
 * meanwhile get the same values. The buffers are rebuilt whenever the block size is set.
 */
#include "host/EffectSession.h"

#include <algorithm>

#include "frame/Opcodes.h"
#include "host/HostCallback.h"

using namespace ostrel::frame;

namespace ostrel::host {

EffectSession EffectSession::create(EntryFunction entry, Creation& outcome) {
    AEffect* effect = entry(HostCallback::callback);
    if (effect == nullptr) {
        outcome = Creation::nullEffect;
        return EffectSession();
    }
    if (effect->magic != kEffectMagic) {
        // Not an effect descriptor: nothing in it may be called, not even effClose.
        outcome = Creation::notAnEffect;
        return EffectSession();
    }
    outcome = Creation::created;
    EffectSession session(effect);
    // blockSize_ is still 0 here, so the channels exist but hold no frames until open.
    session.sizeBuffers();
    return session;
}

EffectSession EffectSession::createAndOpen(EntryFunction entry, double sampleRate,
                                           int32_t blockSize, Creation& outcome) {
    HostCallback::setSampleRateAndBlockSize(sampleRate, blockSize);
    EffectSession session = create(entry, outcome);
    if (session) {
        session.open(sampleRate, blockSize);
    }
    return session;
}

void EffectSession::open(double sampleRate, int32_t blockSize) {
    // Stored first because setBlockSize passes sampleRate_ on to the host callback again.
    sampleRate_ = sampleRate;
    HostCallback::setSampleRateAndBlockSize(sampleRate, blockSize);
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    setBlockSize(blockSize);
}

void EffectSession::setBlockSize(int32_t blockSize) {
    blockSize_ = blockSize;
    HostCallback::setSampleRateAndBlockSize(sampleRate_, blockSize);
    dispatch(effSetBlockSize, 0, blockSize);
    sizeBuffers();
}

void EffectSession::sizeBuffers() {
    const AEffect& effect = *descriptor();
    const size_t frames = static_cast<size_t>(std::max(blockSize_, 0));
    const auto size = [frames](std::vector<std::vector<float>>& channels,
                               std::vector<float*>& pointers, int32_t count) {
        // Replaces the old storage, so pointers taken from inputs() or output() earlier are no
        // longer valid. Two channels give three pointers, the last null; negative counts are taken
        // as 0.
        channels.assign(static_cast<size_t>(std::max(count, 0)), std::vector<float>(frames));
        pointers.clear();
        for (std::vector<float>& channel : channels) {
            pointers.push_back(channel.data());
        }
        pointers.push_back(nullptr);
    };
    size(inputs_, inputPointers_, effect.numInputs);
    size(outputs_, outputPointers_, effect.numOutputs);
}

// Keeps the descriptor rather than the session, so moving the session leaves the guard working,
// but closing the effect first does not.
EffectSession::SwitchedOn::SwitchedOn(AEffect* effect) : effect_(effect) {
    effect_->dispatcher(effect_, effMainsChanged, 0, 1, nullptr, 0.0f);
}

EffectSession::SwitchedOn::~SwitchedOn() {
    effect_->dispatcher(effect_, effMainsChanged, 0, 0, nullptr, 0.0f);
}

}  // namespace ostrel::host
