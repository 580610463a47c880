// One CLAP process call as a host lays it out: an audio buffer over the
// host's channel arrays, and the call over one input and one output port
// (none where the buffer is null), its events and its steady time (-1:
// none kept). The call points at the buffers and lists, which the caller
// keeps for the call.
#pragma once

#include <cstdint>

#include "clapapi/ClapInterface.h"

namespace ostrel::host {

inline clap::clap_audio_buffer clapAudioBuffer(float** channels, uint32_t channelCount,
                                               uint64_t constantMask = 0) {
    return {channels, nullptr, channelCount, 0, constantMask};
}

inline clap::clap_process clapProcess(int64_t steadyTime, uint32_t frames,
                                      const clap::clap_audio_buffer* input,
                                      clap::clap_audio_buffer* output,
                                      const clap::clap_input_events* inEvents,
                                      const clap::clap_output_events* outEvents) {
    const uint32_t inputs = input != nullptr ? 1 : 0;
    const uint32_t outputs = output != nullptr ? 1 : 0;
    return {steadyTime, frames, nullptr, input, output, inputs, outputs, inEvents, outEvents};
}

}  // namespace ostrel::host
