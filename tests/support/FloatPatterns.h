// Float bit patterns for the bit-exactness sweeps: the special values
// (zeros, subnormals, the scalar path's threshold, 1.0, the largest float,
// infinity, NaNs), then every stride-th pattern of all 2^32, 257 unless
// OSTREL_PATTERN_STRIDE says otherwise. Header only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/reference/FloatBits.h"

namespace testing_support {

constexpr uint64_t kDefaultPatternStride = 257;
constexpr uint64_t kPatternCount = uint64_t{1} << 32;

// The special values, on top of the regular sample.
inline constexpr uint32_t kSpecialPatterns[] = {
    0x00000000u,  // zero
    0x00000001u,  // smallest subnormal
    0x007FFFFFu,  // largest subnormal
    0x00800000u,  // smallest normal
    0x2B8CBCCCu,  // 1e-12
    0x3089705Fu,  // 1e-9, the scalar path's threshold
    0x3F000000u,  // 0.5
    0x3F800000u,  // 1.0
    0x40000000u,  // 2.0
    0x7F7FFFFFu,  // largest finite
    0x7F800000u,  // infinity
    0x7F800001u,  // signalling NaN
    0x7FC00000u,  // quiet NaN
    0x7FFFFFFFu,  // quiet NaN, every payload bit
    0x7FA5A5A5u,  // signalling NaN with a payload
};

constexpr size_t kSpecialPatternCount = sizeof(kSpecialPatterns) / sizeof(kSpecialPatterns[0]);

// The stride of this run: OSTREL_PATTERN_STRIDE, or 257.
inline uint64_t patternStride() {
    const char* text = std::getenv("OSTREL_PATTERN_STRIDE");
    if (text == nullptr || *text == '\0') {
        return kDefaultPatternStride;
    }
    const unsigned long long stride = std::strtoull(text, nullptr, 10);
    return stride == 0 ? kDefaultPatternStride : stride;
}

// How many samples a sweep of this stride compares: every pattern in both
// channels, once with each sign.
inline uint64_t patternSamples(uint64_t stride) {
    return 2 * ((kPatternCount + stride - 1) / stride + kSpecialPatternCount);
}

// The inputs in order: the special values, then 0, stride, 2 * stride, ...
// below 2^32.
class FloatPatterns {
public:
    explicit FloatPatterns(uint64_t stride) : stride_(stride) {}

    bool next(uint32_t& bits) {
        if (special_ < kSpecialPatternCount) {
            bits = kSpecialPatterns[special_++];
            return true;
        }
        if (pattern_ >= kPatternCount) {
            return false;
        }
        bits = static_cast<uint32_t>(pattern_);
        pattern_ += stride_;
        return true;
    }

    // The next patterns, up to limit frames, each in channel 0 and with its
    // sign flipped in channel 1; the count filled. more turns false when
    // every pattern has been given.
    size_t fill(std::vector<float>& channel0, std::vector<float>& channel1, size_t limit,
                bool& more) {
        size_t frames = 0;
        uint32_t bits = 0;
        while (frames < limit && (more = next(bits))) {
            channel0[frames] = reference::floatOf(bits);
            channel1[frames] = reference::floatOf(bits ^ 0x80000000u);
            ++frames;
        }
        return frames;
    }

private:
    uint64_t stride_;
    size_t special_ = 0;
    uint64_t pattern_ = 0;
};

}  // namespace testing_support
