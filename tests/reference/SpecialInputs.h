// The fixed input of the identity checks, on this machine and in the old
// Debian root alike: exact special values, two inputs that are hard cases of
// the wet blend's fused multiply-add, then values from a fixed generator
// over -2 to 2. Header only and plain C++17, so the old root's compiler
// builds it as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tests/reference/FloatBits.h"

namespace reference {

// Two wet amounts under "Subtle" where the wet blend's fused multiply-add of
// kHardInputA and kHardInputB is a hard case: a double sum rounded again to
// float gives the neighbouring float.
constexpr float kHardWetA = 0x1.29ab9ap-11f;
constexpr float kHardInputA = 0x1.cd1882p-1f;
constexpr float kHardWetB = 0x1.156a5ep-9f;
constexpr float kHardInputB = 0x1.746984p-2f;

// frames samples of channel 0 or 1. Channel 1 is another run of the
// generator, and holds the hard inputs in its last two frames too, where a
// call's scalar tail meets them.
inline std::vector<float> identityInput(int channel, size_t frames) {
    std::vector<float> samples = {
        0.0f,
        -0.0f,
        floatOf(1u),
        -floatOf(1u),
        1e-12f,
        -1e-12f,
        1e-9f,
        2e-9f,
        0.5f,
        -0.5f,
        1.0f,
        -1.0f,
        0.1f,
        2.0f,
        -4.0f,
        floatOf(0x7F7FFFFFu),
        floatOf(0xFF7FFFFFu),
        floatOf(0x7F800000u),
        floatOf(0xFF800000u),
        floatOf(0x7FC00000u),
        kHardInputA,
        -kHardInputA,
        kHardInputB,
        -kHardInputB,
    };
    const size_t specials = samples.size();
    uint32_t state = channel == 0 ? 0x12345678u : 0x9abcdef1u;
    while (samples.size() < frames) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        samples.push_back(static_cast<float>(state >> 8) * 0x1p-22f - 2.0f);
    }
    samples.resize(frames);
    if (channel == 1 && frames >= specials + 2) {
        samples[frames - 2] = kHardInputA;
        samples[frames - 1] = -kHardInputB;
    }
    return samples;
}

}  // namespace reference
