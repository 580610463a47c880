// The wide path: eight frames of each channel per step in 256-bit vectors.
//
// Per lane, with x the input: p = x * G (x itself when x is NaN, as a
// product with the sample as first operand gives); sign = p & 0x80000000;
// m = p & ~0x80000000; y1 = m / (m + k); y2 = (m * s) / (m + 0.5);
// y = fma(y1 - y2, c, y2); z = fma(y - m, w, m); o = min(z * H, 1.0), where a
// NaN yields 1.0; out = o | sign. Every operation rounds to nearest in single
// precision, each fma once. Tiny and subnormal magnitudes are shaped as they
// are, infinities and NaN come out as +-1.0, -0 comes out as -0. Loads and
// stores are unaligned; nothing is allocated and the floating-point
// environment is left as the host set it.
//
// This file alone is compiled for AVX and FMA. Everything in it except the
// entry point stays in an anonymous namespace, so the linker can never hand
// an AVX copy of a helper to the baseline code.
#include <immintrin.h>

#include "effect/ShapingProcessor.h"

namespace {

struct WideCoefficients {
    __m256 inputGain;
    __m256 knee;
    __m256 scale;
    __m256 crossfade;
    __m256 wet;
    __m256 outputGain;
    __m256 signMask;
    __m256 one;
    __m256 half;
};

inline __m256 shapeEight(const WideCoefficients& c, __m256 x) {
    // x * G. When both are NaN the product is the sample's NaN, as for a
    // multiply whose first operand is x; the compiler is free to swap the
    // operands of a multiply, so a NaN sample is taken as it is.
    const __m256 product = _mm256_mul_ps(x, c.inputGain);
    const __m256 gained = _mm256_blendv_ps(product, x, _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
    const __m256 sign = _mm256_and_ps(gained, c.signMask);
    const __m256 m = _mm256_andnot_ps(c.signMask, gained);
    const __m256 y1 = _mm256_div_ps(m, _mm256_add_ps(m, c.knee));
    const __m256 y2 = _mm256_div_ps(_mm256_mul_ps(m, c.scale), _mm256_add_ps(m, c.half));
    const __m256 y = _mm256_fmadd_ps(_mm256_sub_ps(y1, y2), c.crossfade, y2);
    const __m256 z = _mm256_fmadd_ps(_mm256_sub_ps(y, m), c.wet, m);
    // minps answers its second operand when the first is NaN: NaN becomes 1.0.
    const __m256 limited = _mm256_min_ps(_mm256_mul_ps(z, c.outputGain), c.one);
    return _mm256_or_ps(limited, sign);
}

}  // namespace

void shapeWideBlocksAvx(const ShapingCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount) {
    const WideCoefficients c{
        _mm256_set1_ps(coefficients.inputGainFactor),
        _mm256_set1_ps(coefficients.curve1Knee),
        _mm256_set1_ps(coefficients.curve2Scale),
        _mm256_set1_ps(coefficients.curveCrossfade),
        _mm256_set1_ps(coefficients.wet),
        _mm256_set1_ps(coefficients.outputGainFactor),
        _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u))),
        _mm256_set1_ps(1.0f),
        _mm256_set1_ps(0.5f),
    };
    for (int32_t block = 0; block < blockCount; ++block) {
        const int32_t i = block * 8;
        const __m256 x0 = _mm256_loadu_ps(input0 + i);
        const __m256 x1 = _mm256_loadu_ps(input1 + i);
        const __m256 r0 = shapeEight(c, x0);
        const __m256 r1 = shapeEight(c, x1);
        _mm256_storeu_ps(output0 + i, r0);
        _mm256_storeu_ps(output1 + i, r1);
    }
}
