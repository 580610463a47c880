// Compiled with -mavx512f alone: the 512-bit divisions are the only work in
// the loop, the same chains as the 256-bit divider loop in twice the lanes.
#include <immintrin.h>

#include "bench/DividerLoops.h"
#include "bench/DividerThroughput.h"

namespace {

struct Zmm {
    using Vector = __m512;
    static Vector broadcast(float value) { return _mm512_set1_ps(value); }
    static Vector start(int chain) {
        const float base = 1.1f + 0.0137f * static_cast<float>(chain);
        return _mm512_setr_ps(base, base + 0.01f, base + 0.02f, base + 0.03f, base + 0.04f,
                              base + 0.05f, base + 0.06f, base + 0.07f, base + 0.08f, base + 0.09f,
                              base + 0.10f, base + 0.11f, base + 0.12f, base + 0.13f, base + 0.14f,
                              base + 0.15f);
    }
    // Written out: the compiler may not fold, drop or move any division.
    static Vector divide(Vector a, Vector b) {
        Vector quotient;
        __asm__("vdivps %2, %1, %0" : "=v"(quotient) : "v"(a), "v"(b));
        return quotient;
    }
    static Vector add(Vector a, Vector b) { return _mm512_add_ps(a, b); }
    static float first(Vector v) { return _mm512_cvtss_f32(v); }
};

}  // namespace

// Up to 30 chains: with the numerator they fit in the 32 registers.
std::vector<DividerLoop> dividerLoops512() { return divider_loops::layouts<Zmm, 30>(); }
