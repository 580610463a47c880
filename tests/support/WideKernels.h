// What the white-box kernel tests share: every wide kernel this build holds,
// each with whether this processor can run it, its scalar tail and its piece
// function, and the ways a call's buffers may lie.
#pragma once

#include <ostream>
#include <vector>

#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"

namespace testing_support {

struct KernelCase {
    const char* name;
    ostrel::WideBlocksFunction kernel;
    bool (*runsHere)();
    ostrel::ScalarTailFunction tail;
    ostrel::PieceFunction piece;
};

inline bool always() { return true; }

// The portable kernel first, then the vector kernels of the target.
inline std::vector<KernelCase> wideKernelCases() {
    std::vector<KernelCase> cases = {{"portable", ostrel::shapeWideBlocksPortable, always,
                                      ostrel::shapeScalarTailPortable, ostrel::shapePiecePortable}};
#if defined(__x86_64__) || defined(_M_X64)
    cases.push_back({"avx", ostrel::shapeWideBlocksAvx, ostrel::processorHasAvxAndFma,
                     ostrel::shapeScalarTailAvx, ostrel::shapePieceAvx});
    cases.push_back({"avx512", ostrel::shapeWideBlocksAvx512, ostrel::processorHasAvx512,
                     ostrel::shapeScalarTailAvx512, ostrel::shapePieceAvx512});
#elif defined(__aarch64__)
    cases.push_back({"neon", ostrel::shapeWideBlocksNeon, always, ostrel::shapeScalarTailNeon,
                     ostrel::shapePieceNeon});
#endif
    return cases;
}

inline void PrintTo(const KernelCase& c, std::ostream* os) { *os << c.name; }

// Outputs into buffers of their own, into the inputs, or each into the
// other channel's input.
enum class Layout { separate, inPlace, crossed };

inline const char* layoutName(Layout layout) {
    switch (layout) {
    case Layout::separate:
        return "separate";
    case Layout::inPlace:
        return "in place";
    case Layout::crossed:
        return "crossed";
    }
    return "?";
}

}  // namespace testing_support
