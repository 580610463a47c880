// The shaping kernels behind Ostrel::processReplacing. Only plain types cross
// this header: the AVX code lives in a translation unit of its own, compiled
// for AVX and FMA, and nothing from it may be reached on a processor without
// them.
#pragma once

#include <cstdint>

namespace ostrel {

// One snapshot of the six coefficients.
struct ShapingCoefficients {
    float inputGainFactor;
    float curve1Knee;
    float curve2Scale;
    float curveCrossfade;
    float wet;
    float outputGainFactor;
};

// Shapes blockCount whole blocks of eight frames of both channels, frames 0
// to 8 * blockCount - 1. Per block, both inputs are loaded before either
// output is stored, so an output may be the very buffer of an input.
using WideBlocksFunction = void (*)(const ShapingCoefficients& coefficients, const float* input0,
                                    const float* input1, float* output0, float* output1,
                                    int32_t blockCount);

// The AVX + FMA kernel. Call only where processorHasAvxAndFma() holds.
void shapeWideBlocksAvx(const ShapingCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount);

// The same operations lane by lane on baseline x86-64: correctly rounded
// fused multiply-add, NaN-to-1.0 minimum, sign restored by OR. Bit for bit
// the result of shapeWideBlocksAvx, with one exception that only a NaN input
// gain can reach: when the gain and a sample are both NaN, which of the two
// NaNs the product carries is the instruction's choice, so the sign of that
// sample's full-scale output may differ.
void shapeWideBlocksPortable(const ShapingCoefficients& coefficients, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t blockCount);

// The scalar path for one sample: separate roundings, tiny magnitudes to 0,
// NaN passes the ceiling.
float shapeScalarSample(const ShapingCoefficients& coefficients, float x);

// True when the processor has AVX and FMA3 and the operating system saves the
// 256-bit registers.
bool processorHasAvxAndFma();

// The wide kernel for this processor; chosen once per effect.
WideBlocksFunction selectWideBlocks();

}  // namespace ostrel
