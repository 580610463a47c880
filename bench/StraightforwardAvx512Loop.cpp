// Compiled with -mavx512f -mfma, like the module's AVX-512 kernel. Per lane
// the operations of the straightforward AVX loop, in the same order. The
// benchmark checks its output against the module's before it times it.
#include "bench/StraightforwardAvx512Loop.h"

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

namespace bench {

namespace {

// Shapes the magnitude alone and puts the sign back last, so the curve is odd. With gain 2, knee
// 0.1, scale 1.5, crossfade 0.9, wet 1 and output gain 0.5, x = -0.5 gives m = 1, y1 = 0.909, y2 =
// 1, y = z = 0.918 and the result -0.459.
__m512 shapeSixteen(__m512 x, __m512 gain, __m512 knee, __m512 scale, __m512 crossfade, __m512 wet,
                    __m512 outputGain, __m512i signMask, __m512 one, __m512 half) {
    const __m512i gained = _mm512_castps_si512(_mm512_mul_ps(x, gain));
    // The bit operations use integer vectors because their float forms need AVX-512DQ, which
    // -mavx512f does not enable.
    const __m512i sign = _mm512_and_si512(gained, signMask);
    const __m512 m = _mm512_castsi512_ps(_mm512_andnot_si512(signMask, gained));
    const __m512 y1 = _mm512_div_ps(m, _mm512_add_ps(m, knee));
    const __m512 y2 = _mm512_div_ps(_mm512_mul_ps(m, scale), _mm512_add_ps(m, half));
    // Crossfade 1 gives y1, 0 gives y2. The fused form rounds once; a separate multiply and add
    // could change the last bit and fail the bitwise comparison.
    const __m512 y = _mm512_fmadd_ps(_mm512_sub_ps(y1, y2), crossfade, y2);
    const __m512 z = _mm512_fmadd_ps(_mm512_sub_ps(y, m), wet, m);
    // The minimum returns its second operand if either is NaN, so a NaN leaves as 1.0 with the
    // sign bit saved above.
    const __m512 limited = _mm512_min_ps(_mm512_mul_ps(z, outputGain), one);
    return _mm512_castsi512_ps(_mm512_or_si512(_mm512_castps_si512(limited), sign));
}

#include "bench/StraightforwardEightLanes.h"

}  // namespace

void shapeStraightforwardAvx512(const ostrel::ShapingCoefficients& coefficients,
                                const float* input0, const float* input1, float* output0,
                                float* output1, int32_t frameCount) {
    const __m512 gain = _mm512_set1_ps(coefficients.inputGainFactor);
    const __m512 knee = _mm512_set1_ps(coefficients.curve1Knee);
    const __m512 scale = _mm512_set1_ps(coefficients.curve2Scale);
    const __m512 crossfade = _mm512_set1_ps(coefficients.curveCrossfade);
    const __m512 wet = _mm512_set1_ps(coefficients.wet);
    const __m512 outputGain = _mm512_set1_ps(coefficients.outputGainFactor);
    const __m512i signMask = _mm512_set1_epi32(static_cast<int>(0x80000000u));
    const __m512 one = _mm512_set1_ps(1.0f);
    const __m512 half = _mm512_set1_ps(0.5f);
    int32_t i = 0;
    for (; i + 16 <= frameCount; i += 16) {
        // Both inputs are loaded before either store, so an output may be the same buffer as
        // either input.
        const __m512 x0 = _mm512_loadu_ps(input0 + i);
        const __m512 x1 = _mm512_loadu_ps(input1 + i);
        _mm512_storeu_ps(output0 + i, shapeSixteen(x0, gain, knee, scale, crossfade, wet,
                                                   outputGain, signMask, one, half));
        _mm512_storeu_ps(output1 + i, shapeSixteen(x1, gain, knee, scale, crossfade, wet,
                                                   outputGain, signMask, one, half));
    }
    // Fewer than sixteen frames remain, so one block of eight at most: 29 frames take 0 to 15
    // above, 16 to 23 here, and leave 24 to 28 unwritten.
    if (i + 8 <= frameCount) {
        const __m256 x0 = _mm256_loadu_ps(input0 + i);
        const __m256 x1 = _mm256_loadu_ps(input1 + i);
        const __m256 mask = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u)));
        // Each constant holds one value in all lanes, so its low half already is the 256-bit
        // broadcast.
        const __m256 g = _mm512_castps512_ps256(gain), k = _mm512_castps512_ps256(knee),
                     s = _mm512_castps512_ps256(scale), c = _mm512_castps512_ps256(crossfade),
                     w = _mm512_castps512_ps256(wet), h = _mm512_castps512_ps256(outputGain),
                     o = _mm512_castps512_ps256(one), f = _mm512_castps512_ps256(half);
        _mm256_storeu_ps(output0 + i, shapeEight(x0, g, k, s, c, w, h, mask, o, f));
        _mm256_storeu_ps(output1 + i, shapeEight(x1, g, k, s, c, w, h, mask, o, f));
    }
}

}  // namespace bench
