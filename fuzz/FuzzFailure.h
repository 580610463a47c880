// How a fuzzer reports what it found: what failed, with a number that helps
// to reproduce it, on stderr, then abort, so that libFuzzer keeps the input.
// Each fuzzer defines kFuzzerName, the name its lines start with.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

extern const char kFuzzerName[];

[[noreturn]] inline void fail(const char* what, long long detail = 0) {
    std::fprintf(stderr, "%s: %s (%lld)\n", kFuzzerName, what, detail);
    std::abort();
}

inline void check(bool condition, const char* what, long long detail = 0) {
    if (!condition) {
        fail(what, detail);
    }
}

}  // namespace fuzzing
