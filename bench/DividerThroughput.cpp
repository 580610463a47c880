// Compiled with -mavx alone: the divisions are the only work in the loop.
#include "bench/DividerThroughput.h"

#include <immintrin.h>

#include "bench/DividerLoops.h"

namespace {

struct Ymm {
    using Vector = __m256;
    static constexpr int kLanes = 8;
    static Vector load(const float* from) { return _mm256_loadu_ps(from); }
    static void store(float* to, Vector v) { _mm256_storeu_ps(to, v); }
};

}  // namespace

// Up to 14 chains: with the numerator they fill the 16 registers.
std::vector<DividerLoop> dividerLoops() { return divider_loops::layouts<Ymm, 14>(); }
