// The yardstick for the AVX-512 kernel: the wide path's steps written the
// most direct way in 512-bit vectors, sixteen frames of both channels per
// iteration, an odd last block of eight in 256 bits, no pipelining, called
// directly with no descriptor in between.
#pragma once

#include <cstdint>

#include "effect/ShapingKernels.h"

namespace bench {

// Shapes the frameCount / 8 whole blocks of both channels with the
// coefficients broadcast once; frames after the last whole block are left
// alone. Needs AVX-512F.
void shapeStraightforwardAvx512(const ostrel::ShapingCoefficients& coefficients,
                                const float* input0, const float* input1, float* output0,
                                float* output1, int32_t frameCount);

}  // namespace bench
