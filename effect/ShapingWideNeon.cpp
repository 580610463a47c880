// The wide path on AArch64: eight frames of each channel per step, as two
// 128-bit NEON vectors per channel.
//
// Per lane, with x the input, the steps and roundings of the AVX kernel:
// p = x * G (x itself when x is NaN); sign = p & 0x80000000;
// m = p & ~0x80000000; y1 = m / (m + k); y2 = (m * s) / (m + 0.5);
// y = fma(y1 - y2, c, y2); z = fma(y - m, w, m); o = min(z * H, 1.0), where a
// NaN yields 1.0; out = o | sign. Every operation rounds to nearest in single
// precision (IEEE division, each fma rounded once). Tiny and subnormal
// magnitudes are shaped as they are, infinities and NaN come out as +-1.0,
// -0 comes out as -0. Loads and stores are unaligned; nothing is allocated
// and the floating-point environment is left as the host set it.
//
// The output bits are those of the x86-64 module. Where AArch64 answers a NaN
// differently from x86, the difference is undone here:
// - the minimum: x86's minps(p, 1.0) gives 1.0 when p is NaN, NEON's vminq
//   gives the NaN, so the ceiling is a compare and a select;
// - the product x * G, whose sign is the output's: x86 passes on the first
//   NaN operand, AArch64 prefers a signalling one and in default-NaN mode
//   passes on neither; an invalid product of two numbers (0 * infinity) is
//   x86's default NaN with the sign set, AArch64's has it clear. So every
//   NaN lane of the product is chosen here: a NaN sample is its own product,
//   a NaN gain the product of every number, and otherwise x86's default NaN.
// After the product only NaN-ness matters: a NaN magnitude ends as 1.0
// whichever NaN it is.
//
// Everything in this file except the entry point stays in an anonymous
// namespace.
#include <arm_neon.h>

#include "effect/CoefficientSnapshot.h"
#include "effect/ShapingKernels.h"

namespace ostrel {

namespace {

constexpr uint32_t kSignMask = 0x80000000u;
constexpr uint32_t kQuietBit = 0x00400000u;
// What an invalid operation yields on x86: the quiet NaN with the sign set.
constexpr uint32_t kX86DefaultNaN = 0xFFC00000u;

struct NeonCoefficients {
    float32x4_t inputGain;
    float32x4_t knee;
    float32x4_t scale;
    float32x4_t crossfade;
    float32x4_t wet;
    float32x4_t outputGain;
    float32x4_t one;
    float32x4_t half;
    uint32x4_t signMask;
    // x86's product of a number sample that is NaN: the gain, quieted, if it
    // is NaN, else the default NaN.
    float32x4_t nanProductOfNumber;
};

// Each shared coefficient loaded once, with relaxed order, into all lanes.
NeonCoefficients broadcast(const SharedCoefficients& shared) {
    const ShapingCoefficients coefficients = loadCoefficients(shared);
    const float32x4_t inputGain = vdupq_n_f32(coefficients.inputGainFactor);
    const float32x4_t quietGain =
        vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(inputGain), vdupq_n_u32(kQuietBit)));
    const float32x4_t defaultNaN = vreinterpretq_f32_u32(vdupq_n_u32(kX86DefaultNaN));
    return NeonCoefficients{
        inputGain,
        vdupq_n_f32(coefficients.curve1Knee),
        vdupq_n_f32(coefficients.curve2Scale),
        vdupq_n_f32(coefficients.curveCrossfade),
        vdupq_n_f32(coefficients.wet),
        vdupq_n_f32(coefficients.outputGainFactor),
        vdupq_n_f32(1.0f),
        vdupq_n_f32(0.5f),
        vdupq_n_u32(kSignMask),
        vbslq_f32(vceqq_f32(inputGain, inputGain), defaultNaN, quietGain),
    };
}

// x * G with x86's NaN: the sample's own NaN, else the gain's, else for
// 0 * infinity the default NaN with its sign set.
inline float32x4_t gainSample(const NeonCoefficients& c, float32x4_t x) {
    const float32x4_t product = vmulq_f32(x, c.inputGain);
    const uint32x4_t sampleIsNumber = vceqq_f32(x, x);
    const uint32x4_t nanOfNumber = vbicq_u32(sampleIsNumber, vceqq_f32(product, product));
    const float32x4_t gained = vbslq_f32(sampleIsNumber, product, x);
    return vbslq_f32(nanOfNumber, c.nanProductOfNumber, gained);
}

// All eleven steps for four lanes.
inline float32x4_t shape(const NeonCoefficients& c, float32x4_t x) {
    const uint32x4_t gained = vreinterpretq_u32_f32(gainSample(c, x));
    const uint32x4_t sign = vandq_u32(gained, c.signMask);
    const float32x4_t m = vreinterpretq_f32_u32(vbicq_u32(gained, c.signMask));
    const float32x4_t y1 = vdivq_f32(m, vaddq_f32(m, c.knee));
    const float32x4_t y2 = vdivq_f32(vmulq_f32(m, c.scale), vaddq_f32(m, c.half));
    // vfmaq_f32(a, b, c) is a + b * c, rounded once.
    const float32x4_t y = vfmaq_f32(y2, vsubq_f32(y1, y2), c.crossfade);
    const float32x4_t z = vfmaq_f32(m, vsubq_f32(y, m), c.wet);
    const float32x4_t product = vmulq_f32(z, c.outputGain);
    // As minps(product, 1.0): the product where it is less, else 1.0, NaN
    // included.
    const float32x4_t limited = vbslq_f32(vcltq_f32(product, c.one), product, c.one);
    return vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(limited), sign));
}

}  // namespace

void shapeWideBlocksNeon(const SharedCoefficients& coefficients, const float* input0,
                         const float* input1, float* output0, float* output1, int32_t blockCount) {
    const NeonCoefficients c = broadcast(coefficients);
    // A block loads both channels before it stores either, channel 0 first;
    // its four vectors are independent, which keeps the divider busy.
    for (int32_t block = 0; block < blockCount; ++block) {
        const int32_t i = block * 8;
        const float32x4_t low0 = vld1q_f32(input0 + i);
        const float32x4_t high0 = vld1q_f32(input0 + i + 4);
        const float32x4_t low1 = vld1q_f32(input1 + i);
        const float32x4_t high1 = vld1q_f32(input1 + i + 4);
        const float32x4_t shapedLow0 = shape(c, low0);
        const float32x4_t shapedHigh0 = shape(c, high0);
        const float32x4_t shapedLow1 = shape(c, low1);
        const float32x4_t shapedHigh1 = shape(c, high1);
        vst1q_f32(output0 + i, shapedLow0);
        vst1q_f32(output0 + i + 4, shapedHigh0);
        vst1q_f32(output1 + i, shapedLow1);
        vst1q_f32(output1 + i + 4, shapedHigh1);
    }
}

}  // namespace ostrel
