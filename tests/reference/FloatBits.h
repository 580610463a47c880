// A float's bit pattern and back, for comparing results bit for bit and for
// writing special values (signed zeros, NaN payloads, subnormals) exactly,
// and a float shown by its bits in a failure message. Header only, so that a
// test program needs no library for it.
#pragma once

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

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

// The bits in hexadecimal, then the value: "0x3F800000 (1)".
inline std::string hexBits(float value) {
    char text[48];
    std::snprintf(text, sizeof(text), "0x%08" PRIX32 " (%.9g)", bitsOf(value),
                  static_cast<double>(value));
    return text;
}

}  // namespace reference
