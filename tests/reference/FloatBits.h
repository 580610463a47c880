// A float's bit pattern and back, for comparing results bit for bit and for
// writing special values (signed zeros, NaN payloads, subnormals) exactly.
// Header only, so that a test program needs no library for it.
#pragma once

#include <cstdint>
#include <cstring>

namespace reference {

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

}  // namespace reference
