// The wide path's steps on eight lanes, written the most direct way: the
// straightforward AVX loop's step, and the AVX-512 loop's odd last block.
// Included only by the two files compiled for AVX and FMA (or more), inside
// their anonymous namespaces, so no copy of it is ever shared with code built
// for another instruction set; they include <immintrin.h> first.
#pragma once

inline __m256 shapeEight(__m256 x, __m256 gain, __m256 knee, __m256 scale, __m256 crossfade,
                         __m256 wet, __m256 outputGain, __m256 signMask, __m256 one, __m256 half) {
    const __m256 gained = _mm256_mul_ps(x, gain);
    const __m256 sign = _mm256_and_ps(gained, signMask);
    const __m256 m = _mm256_andnot_ps(signMask, gained);
    const __m256 y1 = _mm256_div_ps(m, _mm256_add_ps(m, knee));
    const __m256 y2 = _mm256_div_ps(_mm256_mul_ps(m, scale), _mm256_add_ps(m, half));
    const __m256 y = _mm256_fmadd_ps(_mm256_sub_ps(y1, y2), crossfade, y2);
    const __m256 z = _mm256_fmadd_ps(_mm256_sub_ps(y, m), wet, m);
    const __m256 limited = _mm256_min_ps(_mm256_mul_ps(z, outputGain), one);
    return _mm256_or_ps(limited, sign);
}
