// An independent reference of Ostrel's shaping, written for the end-to-end
// tests of the command-line host from the effect's documented steps (not a
// call into the module): the parameter-to-coefficient mappings, the four
// factory programs, the wide path for whole groups of eight frames of one
// processing call and the scalar path for the rest.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace shaping_reference {

using Parameters = std::array<float, 6>;  // GainIn, Shape1, Shape2, Shape1/2, Wet, GainOut

// The factory programs by index.
constexpr Parameters kSubtle = {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
constexpr Parameters kMax = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f};
constexpr Parameters kMedium = {0.5f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f};
constexpr Parameters kDefault = {0.1250125f, 0.75f, 0.25f, 0.75f, 1.0f, 0.5f};

struct Coefficients {
    float inputGain;   // G
    float knee;        // k
    float scale;       // s
    float crossfade;   // c
    float wet;         // w
    float outputGain;  // H
};

// Gains are single-precision products; the three curve coefficients are
// computed in double precision and rounded once.
inline Coefficients coefficientsFor(const Parameters& p) {
    Coefficients c;
    c.inputGain = p[0] * 2.0f;
    c.knee = static_cast<float>(0.5 - 0.4 * static_cast<double>(p[1]));
    c.scale = static_cast<float>(0.5 * static_cast<double>(p[2]) + 1.0);
    c.crossfade = static_cast<float>(0.8 * static_cast<double>(p[3]) + 0.1);
    c.wet = p[4];
    c.outputGain = p[5] * 2.0f;
    return c;
}

inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatOf(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One lane of the wide path.
inline float widePath(float x, const Coefficients& c) {
    const float product = x * c.inputGain;
    const uint32_t sign = bitsOf(product) & 0x80000000u;
    const float m = floatOf(bitsOf(product) & 0x7FFFFFFFu);
    const float y1 = m / (m + c.knee);
    const float y2 = (m * c.scale) / (m + 0.5f);
    const float y = std::fma(y1 - y2, c.crossfade, y2);
    const float z = std::fma(y - m, c.wet, m);
    const float h = z * c.outputGain;
    const float limited = h < 1.0f ? h : 1.0f;  // a NaN gives 1.0
    return floatOf(bitsOf(limited) | sign);
}

// One sample of the scalar path.
inline float scalarPath(float x, const Coefficients& c) {
    float sign = 1.0f;
    if (x < 0.0f) {
        x = -x;
        sign = -1.0f;
    }
    float m = x * c.inputGain;
    if (static_cast<double>(m) < 1e-9) {
        m = 0.0f;
    }
    const float y1 = m / (m + c.knee);
    const float y2 = (c.scale * m) / (m + 0.5f);
    const float cross = (y1 - y2) * c.crossfade;
    const float y = cross + y2;
    const float blend = (y - m) * c.wet;
    float z = blend + m;
    z = z * c.outputGain;
    if (z > 1.0f) {
        z = 1.0f;
    }
    return z * sign;
}

// One processing call over frames samples of one channel.
inline void processCall(const float* in, float* out, size_t frames, const Coefficients& c) {
    const size_t wide = frames / 8 * 8;
    for (size_t i = 0; i < wide; ++i) {
        out[i] = widePath(in[i], c);
    }
    for (size_t i = wide; i < frames; ++i) {
        out[i] = scalarPath(in[i], c);
    }
}

// A whole channel in calls of blockSize frames, the last one shorter.
inline std::vector<float> processInBlocks(const std::vector<float>& in, size_t blockSize,
                                          const Coefficients& c) {
    std::vector<float> out(in.size());
    for (size_t start = 0; start < in.size(); start += blockSize) {
        const size_t frames = std::min(blockSize, in.size() - start);
        processCall(in.data() + start, out.data() + start, frames, c);
    }
    return out;
}

}  // namespace shaping_reference
