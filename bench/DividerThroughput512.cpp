// Compiled with -mavx512f alone: the 512-bit divisions are the only work in
// the loop, the same chains as the 256-bit divider loop in twice the lanes.
#include <immintrin.h>

#include "bench/DividerThroughput.h"

namespace {

__m512 startValue(int chain) {
    const float base = 1.1f + 0.0137f * static_cast<float>(chain);
    return _mm512_setr_ps(base, base + 0.01f, base + 0.02f, base + 0.03f, base + 0.04f,
                          base + 0.05f, base + 0.06f, base + 0.07f, base + 0.08f, base + 0.09f,
                          base + 0.10f, base + 0.11f, base + 0.12f, base + 0.13f, base + 0.14f,
                          base + 0.15f);
}

}  // namespace

float runIndependentDivisions512(int64_t rounds) {
    const __m512 numerator = _mm512_set1_ps(1.2345678f);
    __m512 chain[kDividerChains];
    for (int c = 0; c < kDividerChains; ++c) {
        chain[c] = startValue(c);
    }
    for (int64_t round = 0; round < rounds; ++round) {
        for (int c = 0; c < kDividerChains; ++c) {
            chain[c] = _mm512_div_ps(numerator, chain[c]);
        }
    }
    __m512 sum = chain[0];
    for (int c = 1; c < kDividerChains; ++c) {
        sum = _mm512_add_ps(sum, chain[c]);
    }
    return _mm512_cvtss_f32(sum);
}
