// One snapshot of the shared coefficients, for the engine's scalar path and
// the kernels that take copies (portable, NEON). Inline, because the scalar
// path takes a snapshot for every frame. Not for the AVX unit: an inline
// function emitted there could be handed to baseline code by the linker.
#pragma once

#include <atomic>

#include "effect/ShapingKernels.h"

namespace ostrel {

inline ShapingCoefficients loadCoefficients(const SharedCoefficients& shared) {
    constexpr auto relaxed = std::memory_order_relaxed;
    return ShapingCoefficients{
        shared[0].load(relaxed), shared[1].load(relaxed), shared[2].load(relaxed),
        shared[3].load(relaxed), shared[4].load(relaxed), shared[5].load(relaxed),
    };
}

}  // namespace ostrel
