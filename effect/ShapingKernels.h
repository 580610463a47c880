// The shaping kernels behind Ostrel::processReplacing. Only plain types cross
// this header: each instruction set's wide kernel lives in a translation unit
// of its own. On x86-64 the AVX one is compiled for AVX and FMA and the
// AVX-512 one for AVX-512F, and nothing from either may be reached on a
// processor without them; on AArch64 the NEON one needs no check. Every kernel gives the bits of
// the x86-64 module.
#pragma once

#include <atomic>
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

// The six coefficients as the effect shares them between threads, in the
// order of ShapingCoefficients: each one atomic float, stored whole when a
// parameter changes and loaded whole, with relaxed order, by the kernels.
using SharedCoefficients = std::atomic<float>[6];

// Shapes blockCount (0 or more) whole blocks of eight frames of both
// channels, frames 0 to 8 * blockCount - 1, with each coefficient loaded
// once, before the first block. Per block, both inputs are loaded before
// either output is stored, so an output may be the very buffer of an input.
//
// The kernel loads the shared coefficients itself instead of taking a copy:
// a copy made by the caller reaches the vectors only through the stack or
// through general registers, and at host blocks of 32 frames that detour
// alone cost about a tenth of the call.
using WideBlocksFunction = void (*)(const SharedCoefficients& coefficients, const float* input0,
                                    const float* input1, float* output0, float* output1,
                                    int32_t blockCount);

#if defined(__x86_64__) || defined(_M_X64)
// The AVX + FMA kernel. Call only where processorHasAvxAndFma() holds.
void shapeWideBlocksAvx(const SharedCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount);

// True when the processor has AVX and FMA3 and the operating system saves the
// 256-bit registers.
bool processorHasAvxAndFma();

// The AVX-512F kernel: the AVX kernel's operations in 512-bit vectors, two
// blocks per vector, the same bits. Call only where processorHasAvx512()
// holds.
void shapeWideBlocksAvx512(const SharedCoefficients& coefficients, const float* input0,
                           const float* input1, float* output0, float* output1, int32_t blockCount);

// True when the processor has AVX-512F besides AVX and FMA3 and the
// operating system saves the 512-bit and mask registers.
bool processorHasAvx512();
#endif

#if defined(__aarch64__)
// The NEON kernel: the AVX kernel's operations in 128-bit vectors, with the
// x86 NaN answers made explicit where AArch64's differ.
void shapeWideBlocksNeon(const SharedCoefficients& coefficients, const float* input0,
                         const float* input1, float* output0, float* output1, int32_t blockCount);
#endif

// The same operations lane by lane in plain C++: correctly rounded
// fused multiply-add, NaN-to-1.0 minimum, sign restored by OR, a NaN sample
// its own product. Bit for bit the result of the vector kernels; elsewhere
// than on x86 the NaNs that reach an output are made x86's.
void shapeWideBlocksPortable(const SharedCoefficients& coefficients, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t blockCount);

// The scalar path for one sample: separate roundings, tiny magnitudes to 0,
// NaN passes the ceiling. The NaN that comes out is x86's on every target.
float shapeScalarSample(const ShapingCoefficients& coefficients, float x);

// The wide kernel for this processor; chosen once per effect.
WideBlocksFunction selectWideBlocks();

}  // namespace ostrel
