// The yardstick for short blocks: the wide path's steps written the most
// direct way, one block of eight frames of both channels per iteration, no
// pipelining, called directly with no descriptor in between. What the module
// costs per call beyond the arithmetic shows against it.
#pragma once

#include <cstdint>

#include "effect/ShapingKernels.h"

namespace bench {

// Shapes the frameCount / 8 whole blocks of both channels with the
// coefficients broadcast once; frames after the last whole block are left
// alone. Needs AVX and FMA.
void shapeStraightforwardAvx(const ostrel::ShapingCoefficients& coefficients, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t frameCount);

}  // namespace bench
