// The divider loop for one vector type, in every layout: included by the
// 256-bit and the 512-bit unit, each built for its own instruction set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/DividerThroughput.h"

namespace divider_loops {

// Each chain computes x = d / x: the values swing between x0 and d / x0,
// stay normal and keep full mantissas, so no divider can take a short cut.
template <typename Ops, int kChains, int kUnroll>
float run(int64_t rounds) {
    using Vector = typename Ops::Vector;
    const Vector numerator = Ops::broadcast(1.2345678f);
    Vector chain[static_cast<size_t>(kChains)];
    for (int c = 0; c < kChains; ++c) {
        chain[c] = Ops::start(c);
    }
    for (int64_t round = 0; round < rounds; round += kUnroll) {
#pragma GCC unroll 64
        for (int u = 0; u < kUnroll; ++u) {
#pragma GCC unroll 64
            for (int c = 0; c < kChains; ++c) {
                chain[c] = Ops::divide(numerator, chain[c]);
            }
        }
    }
    Vector sum = chain[0];
    for (int c = 1; c < kChains; ++c) {
        sum = Ops::add(sum, chain[c]);
    }
    return Ops::first(sum);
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
