// Compiled with -mavx -mfma, like the module's wide kernel. Per lane the
// same operations in the same order: p = x * G; sign = p & 0x80000000;
// m = p & ~0x80000000; y1 = m / (m + k); y2 = (m * s) / (m + 0.5);
// y = fma(y1 - y2, c, y2); z = fma(y - m, w, m); o = min(z * H, 1.0) | sign.
// Unlike the module it leaves the compiler free to swap the operands of
// x * G, which only matters when both are NaN. The benchmark checks its
// output against the module's before it times it.
#include "bench/StraightforwardAvxLoop.h"

#include <immintrin.h>

namespace bench {

namespace {

#include "bench/StraightforwardEightLanes.h"

}  // namespace

void shapeStraightforwardAvx(const ostrel::ShapingCoefficients& coefficients, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t frameCount) {
    const __m256 gain = _mm256_set1_ps(coefficients.inputGainFactor);
    const __m256 knee = _mm256_set1_ps(coefficients.curve1Knee);
    const __m256 scale = _mm256_set1_ps(coefficients.curve2Scale);
    const __m256 crossfade = _mm256_set1_ps(coefficients.curveCrossfade);
    const __m256 wet = _mm256_set1_ps(coefficients.wet);
    const __m256 outputGain = _mm256_set1_ps(coefficients.outputGainFactor);
    const __m256 signMask = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u)));
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    for (int32_t i = 0; i + 8 <= frameCount; i += 8) {
        const __m256 x0 = _mm256_loadu_ps(input0 + i);
        const __m256 x1 = _mm256_loadu_ps(input1 + i);
        _mm256_storeu_ps(output0 + i, shapeEight(x0, gain, knee, scale, crossfade, wet, outputGain,
                                                 signMask, one, half));
        _mm256_storeu_ps(output1 + i, shapeEight(x1, gain, knee, scale, crossfade, wet, outputGain,
                                                 signMask, one, half));
    }
}

}  // namespace bench
