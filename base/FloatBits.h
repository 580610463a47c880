// A float's bit pattern and back, for code that works on signs, NaNs and
// stored bytes. Inline baseline code: a unit compiled for a wider
// instruction set must not include it.
#pragma once

#include <cstdint>
#include <cstring>

namespace ostrel {

inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// False for NaN and both infinities: the exponent bits all set.
inline bool isFiniteFloat(float value) { return (bitsOf(value) & 0x7F800000u) != 0x7F800000u; }

}  // namespace ostrel
