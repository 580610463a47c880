// The divider loop for one vector type, in every layout: included by the
// 256-bit and the 512-bit unit, each built for its own instruction set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/DividerThroughput.h"

namespace divider_loops {

// Ops gives Vector, its kLanes floats, and its unaligned load and store.

template <typename Ops>
typename Ops::Vector splat(float value) {
    float lanes[Ops::kLanes];
    for (float& lane : lanes) {
        lane = value;
    }
    return Ops::load(lanes);
}

// A chain's first value: its own base, a hundredth more in each lane.
template <typename Ops>
typename Ops::Vector start(int chain) {
    float lanes[Ops::kLanes];
    const float base = 1.1f + 0.0137f * static_cast<float>(chain);
    for (int lane = 0; lane < Ops::kLanes; ++lane) {
        lanes[lane] = base + 0.01f * static_cast<float>(lane);
    }
    return Ops::load(lanes);
}

// Written out: the compiler may not fold, drop or move any division.
template <typename Ops>
typename Ops::Vector divide(typename Ops::Vector a, typename Ops::Vector b) {
    typename Ops::Vector quotient;
    __asm__("vdivps %2, %1, %0" : "=v"(quotient) : "v"(a), "v"(b));
    return quotient;
}

// Lane 0 of every chain, summed, so that no division can be left out.
template <typename Ops, size_t kChains>
float sumOfFirstLanes(const typename Ops::Vector (&chains)[kChains]) {
    float sum = 0.0f;
    for (size_t c = 0; c < kChains; ++c) {
        float lanes[Ops::kLanes];
        Ops::store(lanes, chains[c]);
        sum += lanes[0];
    }
    return sum;
}

// Each chain computes x = d / x: the values swing between x0 and d / x0,
// stay normal and keep full mantissas, so no divider can take a short cut.
template <typename Ops, int kChains, int kUnroll>
float run(int64_t rounds) {
    using Vector = typename Ops::Vector;
    const Vector numerator = splat<Ops>(1.2345678f);
    Vector chain[static_cast<size_t>(kChains)];
    for (int c = 0; c < kChains; ++c) {
        chain[c] = start<Ops>(c);
    }
    for (int64_t round = 0; round < rounds; round += kUnroll) {
#pragma GCC unroll 64
        for (int u = 0; u < kUnroll; ++u) {
#pragma GCC unroll 64
            for (int c = 0; c < kChains; ++c) {
                chain[c] = divide<Ops>(numerator, chain[c]);
            }
        }
    }
    return sumOfFirstLanes<Ops>(chain);
}

// Every layout of up to kMostChains chains (so many that none spills).
template <typename Ops, int kMostChains>
std::vector<DividerLoop> layouts() {
    std::vector<DividerLoop> loops = {
        {4, 1, run<Ops, 4, 1>},   {6, 1, run<Ops, 6, 1>},   {8, 1, run<Ops, 8, 1>},
        {10, 1, run<Ops, 10, 1>}, {12, 1, run<Ops, 12, 1>}, {14, 1, run<Ops, 14, 1>},
        {4, 2, run<Ops, 4, 2>},   {6, 2, run<Ops, 6, 2>},   {8, 2, run<Ops, 8, 2>},
        {12, 2, run<Ops, 12, 2>}, {4, 4, run<Ops, 4, 4>},
    };
    if (kMostChains >= 30) {
        loops.push_back({16, 1, run<Ops, 16, 1>});
        loops.push_back({20, 1, run<Ops, 20, 1>});
        loops.push_back({24, 1, run<Ops, 24, 1>});
        loops.push_back({30, 1, run<Ops, 30, 1>});
    }
    return loops;
}

}  // namespace divider_loops
