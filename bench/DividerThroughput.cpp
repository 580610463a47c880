// Compiled with -mavx alone: the divisions are the only work in the loop.
#include "bench/DividerThroughput.h"

#include <immintrin.h>

#include "bench/DividerLoops.h"

namespace {

struct Ymm {
    using Vector = __m256;
    static Vector broadcast(float value) { return _mm256_set1_ps(value); }
    static Vector start(int chain) {
        const float base = 1.1f + 0.0137f * static_cast<float>(chain);
        return _mm256_setr_ps(base, base + 0.01f, base + 0.02f, base + 0.03f, base + 0.04f,
                              base + 0.05f, base + 0.06f, base + 0.07f);
    }
    // Written out: the compiler may not fold, drop or move any division.
    static Vector divide(Vector a, Vector b) {
        Vector quotient;
        __asm__("vdivps %2, %1, %0" : "=x"(quotient) : "x"(a), "x"(b));
        return quotient;
    }
    static Vector add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
    static float first(Vector v) { return _mm256_cvtss_f32(v); }
};

}  // namespace

// Up to 14 chains: with the numerator they fill the 16 registers.
std::vector<DividerLoop> dividerLoops() { return divider_loops::layouts<Ymm, 14>(); }
