// One IAudioProcessor::process call as a host lays it out: a bus over the
// host's channel arrays, and the call's data over one main input and one
// main output bus with 32-bit samples. Without buses (both null) the call
// has no audio and only delivers changes. The data points at the buses,
// which the caller keeps for the call.
#pragma once

#include <cstdint>

#include "vst3api/Vst3Interfaces.h"

namespace ostrel::host {

inline vst3::AudioBusBuffers vst3Bus(float** channels, int32_t channelCount) {
    vst3::AudioBusBuffers bus{};
    bus.numChannels = channelCount;
    bus.channelBuffers32 = channels;
    return bus;
}

inline vst3::ProcessData vst3ProcessData(int32_t processMode, int32_t frames,
                                         vst3::AudioBusBuffers* input,
                                         vst3::AudioBusBuffers* output,
                                         vst3::IParameterChanges* changes) {
    const int32_t inputs = input != nullptr ? 1 : 0;
    const int32_t outputs = output != nullptr ? 1 : 0;
    return {processMode, vst3::kSample32, frames,  inputs,  outputs, input,
            output,      changes,         nullptr, nullptr, nullptr, nullptr};
}

}  // namespace ostrel::host
