// xorshift32: a small random sequence, the same on every platform and build,
// for test and benchmark inputs that must be repeatable. Header only.
#pragma once

#include <cstdint>

namespace testing_support {

inline uint32_t nextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// Uniform in [0, 1), from the upper 24 bits.
inline float unitRandom(uint32_t& state) {
    return static_cast<float>(nextRandom(state) >> 8) * (1.0f / 16777216.0f);
}

}  // namespace testing_support
