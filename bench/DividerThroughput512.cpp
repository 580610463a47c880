// Compiled with -mavx512f alone: the 512-bit divisions are the only work in
// the loop, the same chains as the 256-bit divider loop in twice the lanes.
#include <immintrin.h>

#include "bench/DividerLoops.h"
#include "bench/DividerThroughput.h"

namespace {

struct Zmm {
    using Vector = __m512;
    static constexpr int kLanes = 16;
    static Vector load(const float* from) { return _mm512_loadu_ps(from); }
    static void store(float* to, Vector v) { _mm512_storeu_ps(to, v); }
};

}  // namespace

// Up to 30 chains: with the numerator they fit in the 32 registers.
std::vector<DividerLoop> dividerLoops512() { return divider_loops::layouts<Zmm, 30>(); }
