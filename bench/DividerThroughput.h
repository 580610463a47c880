// The hardware's bound for the wide path: how fast the processor divides
// 256-bit and 512-bit vectors of single-precision floats when nothing else
// waits.
#pragma once

#include <cstdint>

// Independent division chains run per round; enough to keep the divider of
// any current x86-64 core busy (its latency over its issue interval is
// below this on every core we know).
constexpr int kDividerChains = 12;

// Runs rounds * kDividerChains 256-bit divisions, kDividerChains at a time
// and independent of each other, and returns a value made from the results
// so that none of them can be left out. Needs AVX.
float runIndependentDivisions(int64_t rounds);
// The same with 512-bit divisions. Needs AVX-512F.
float runIndependentDivisions512(int64_t rounds);
