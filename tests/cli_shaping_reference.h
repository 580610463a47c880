// The shaping reference as the end-to-end tests of the command-line host use
// it: the factory programs by name, and one channel processed in calls of a
// given size, each call through the wide path for its whole groups of eight
// frames and the scalar path for the rest. The steps themselves are those of
// the shared reference in tests/reference, not a call into the module.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "tests/reference/ShapingReference.h"

namespace shaping_reference {

using Parameters = reference::ParameterValues;  // GainIn, Shape1, Shape2, Shape1/2, Wet, GainOut

// The factory programs by index.
inline const Parameters kSubtle = reference::factoryPrograms()[0].values;
inline const Parameters kMax = reference::factoryPrograms()[1].values;
inline const Parameters kMedium = reference::factoryPrograms()[2].values;
inline const Parameters kDefault = reference::factoryPrograms()[3].values;

// One processing call over frames samples of one channel.
inline void processCall(const float* in, float* out, size_t frames,
                        const reference::Coefficients& c) {
    const size_t wide = frames / 8 * 8;
    for (size_t i = 0; i < wide; ++i) {
        out[i] = reference::wideLane(c, in[i]);
    }
    for (size_t i = wide; i < frames; ++i) {
        out[i] = reference::scalarSample(c, in[i]);
    }
}

// A whole channel in calls of blockSize frames, the last one shorter.
inline std::vector<float> processInBlocks(const std::vector<float>& in, size_t blockSize,
                                          const reference::Coefficients& c) {
    std::vector<float> out(in.size());
    for (size_t start = 0; start < in.size(); start += blockSize) {
        const size_t frames = std::min(blockSize, in.size() - start);
        processCall(in.data() + start, out.data() + start, frames, c);
    }
    return out;
}

}  // namespace shaping_reference
