// Compiled with -mavx alone: the divisions are the only work in the loop.
#include "bench/DividerThroughput.h"

#include <immintrin.h>

namespace {

// Each chain computes x = d / x: the values swing between x0 and d / x0, stay
// normal and keep full mantissas, so no divider can take a short cut.
__m256 startValue(int chain) {
    const float base = 1.1f + 0.0137f * static_cast<float>(chain);
    return _mm256_setr_ps(base, base + 0.01f, base + 0.02f, base + 0.03f, base + 0.04f,
                          base + 0.05f, base + 0.06f, base + 0.07f);
}

}  // namespace

float runIndependentDivisions(int64_t rounds) {
    const __m256 numerator = _mm256_set1_ps(1.2345678f);
    __m256 chain[kDividerChains];
    for (int c = 0; c < kDividerChains; ++c) {
        chain[c] = startValue(c);
    }
    for (int64_t round = 0; round < rounds; ++round) {
        for (int c = 0; c < kDividerChains; ++c) {
            chain[c] = _mm256_div_ps(numerator, chain[c]);
        }
    }
    __m256 sum = chain[0];
    for (int c = 1; c < kDividerChains; ++c) {
        sum = _mm256_add_ps(sum, chain[c]);
    }
    return _mm256_cvtss_f32(sum);
}
