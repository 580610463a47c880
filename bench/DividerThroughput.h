// The hardware's bound for the wide path: how fast the processor divides
// 256-bit and 512-bit vectors of single-precision floats when nothing else
// waits.
#pragma once

#include <cstdint>
#include <vector>

// One layout of the divider loop: chains independent chains of divisions,
// each round one division of every chain, the loop's body holding unroll
// rounds. run(rounds) runs rounds * chains divisions and returns a value
// made from the results, so that none of them can be left out.
struct DividerLoop {
    int chains;
    int unroll;
    float (*run)(int64_t rounds);
};

// The layouts tried, 4 chains to as many as the registers hold (14 of
// 256 bits, 30 of 512), the body up to four times: the rate a
// core reaches depends on the layout on some cores (on Zen 3 one division
// per 3.0 cycles at best, 3.5 in others) and on none of the operands.
// 256-bit divisions need AVX, 512-bit ones AVX-512F.
std::vector<DividerLoop> dividerLoops();
std::vector<DividerLoop> dividerLoops512();
