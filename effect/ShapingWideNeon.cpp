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
#include "effect/ScalarPathLanes.h"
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

// The scalar path's operations on four lanes. AArch64 computes every
// number exactly as x86 does; only its NaNs differ, and the tail gives
// every lane that comes out NaN to shapeScalarSample, which makes x86's.
struct NeonScalarLanes {
    using Vector = float32x4_t;
    using Mask = uint32x4_t;
    static Vector add(Vector a, Vector b) { return vaddq_f32(a, b); }
    static Vector multiply(Vector a, Vector b) { return vmulq_f32(a, b); }
    static Vector subtract(Vector a, Vector b) { return vsubq_f32(a, b); }
    static Vector divide(Vector a, Vector b) { return vdivq_f32(a, b); }
    // As minps, not as vminq, which answers NaN for a NaN on either side.
    static Vector minimum(Vector a, Vector b) { return vbslq_f32(vcltq_f32(a, b), a, b); }
    static Mask lessThan(Vector a, Vector b) { return vcltq_f32(a, b); }
    static Mask lessOrEqual(Vector a, Vector b) { return vcleq_f32(a, b); }
    static Vector minimumWhere(Mask mask, Vector a, Vector b) {
        return vbslq_f32(mask, minimum(a, b), a);
    }
    static Vector negateWhere(Mask mask, Vector v) { return vbslq_f32(mask, vnegq_f32(v), v); }
    static Vector zeroWhere(Mask mask, Vector v) {
        return vreinterpretq_f32_u32(vbicq_u32(vreinterpretq_u32_f32(v), mask));
    }
    static Vector signFactor(Mask mask) {
        return vreinterpretq_f32_u32(vorrq_u32(vreinterpretq_u32_f32(constant(1.0f)),
                                               vandq_u32(mask, vdupq_n_u32(kSignMask))));
    }
    static Vector constant(float value) { return vdupq_n_f32(value); }
};

}  // namespace

// Four frames of a channel per vector, the coefficients of each frame in its
// lanes. Lanes past the tail repeat frame 0 and are never stored.
void shapeScalarTailNeon(const SharedCoefficients& shared, const float* input0, const float* input1,
                         float* output0, float* output1, int32_t frameCount) {
    if (frameCount <= 0) {
        return;
    }
    const int32_t frames = frameCount < 8 ? frameCount : 8;
    ShapingCoefficients snapshots[8];
    float samples[2][8];
    for (int32_t frame = 0; frame < 8; ++frame) {
        const int32_t from = frame < frames ? frame : 0;
        if (frame < frames) {
            snapshots[frame] = loadCoefficients(shared);
        } else {
            snapshots[frame] = snapshots[0];
        }
        samples[0][frame] = input0[from];
        samples[1][frame] = input1[from];
    }
    float lanes[6][8];
    for (int32_t frame = 0; frame < 8; ++frame) {
        const ShapingCoefficients& c = snapshots[frame];
        lanes[0][frame] = c.inputGainFactor;
        lanes[1][frame] = c.curve1Knee;
        lanes[2][frame] = c.curve2Scale;
        lanes[3][frame] = c.curveCrossfade;
        lanes[4][frame] = c.wet;
        lanes[5][frame] = c.outputGainFactor;
    }
    float shaped[2][8];
    for (int32_t half = 0; half < 2; ++half) {
        const int32_t first = half * 4;
        const FrameCoefficients<NeonScalarLanes> c{
            vld1q_f32(&lanes[0][first]), vld1q_f32(&lanes[1][first]), vld1q_f32(&lanes[2][first]),
            vld1q_f32(&lanes[3][first]), vld1q_f32(&lanes[4][first]), vld1q_f32(&lanes[5][first]),
        };
        for (int32_t channel = 0; channel < 2; ++channel) {
            vst1q_f32(&shaped[channel][first],
                      shapeScalarLanes<NeonScalarLanes>(c, vld1q_f32(&samples[channel][first])));
        }
    }
    for (int32_t frame = 0; frame < frames; ++frame) {
        for (int32_t channel = 0; channel < 2; ++channel) {
            float& result = shaped[channel][frame];
            if (result != result) {
                result = shapeScalarSample(snapshots[frame], samples[channel][frame]);
            }
        }
        output0[frame] = shaped[0][frame];
        output1[frame] = shaped[1][frame];
    }
}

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

void shapePieceNeon(const SharedCoefficients& shared, const float* input0, const float* input1,
                    float* output0, float* output1, int32_t frameCount) {
    shapeBlocksThenTail(shapeWideBlocksNeon, shapeScalarTailNeon, shared, input0, input1, output0,
                        output1, frameCount);
}

}  // namespace ostrel
