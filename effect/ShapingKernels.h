// The shaping kernels behind every format's processing (the engine calls
// them). Only plain types cross this header: each instruction set's wide
// kernel lives in a translation unit of its own. On x86-64 the AVX one is
// compiled for AVX and FMA and the AVX-512 one for AVX-512F and VL, and nothing from
// either may be reached on a processor without them (CpuFeatures.h says
// which this processor runs); on AArch64 the NEON one needs no check. Every
// kernel gives the bits of the x86-64 module.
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

// Shapes frameCount (0 to 7) frames of both channels, frames 0 to
// frameCount - 1, on the scalar path: the frames of a call after its last
// whole block. Each frame reads the six coefficients afresh, in frame
// order, and both channels of a frame use what it read. Every frame's two
// inputs are read before either of its outputs is stored, so an output may
// be the very buffer of an input. Each wide kernel has its own, which
// shapes several frames and both channels side by side in its vectors with
// exactly the scalar path's operations and roundings: the bits are those of
// shapeScalarSample, frame by frame.
using ScalarTailFunction = void (*)(const SharedCoefficients& coefficients, const float* input0,
                                    const float* input1, float* output0, float* output1,
                                    int32_t frameCount);

// Shapes one piece of a call, frameCount frames (1 to 2^31 - 8) of both
// channels: its whole blocks as the wide kernel does, with one snapshot of
// the coefficients, and then its tail as the kernel's scalar tail does,
// each tail frame reading the coefficients after that snapshot. Each wide
// kernel has its own; the vector ones start the tail right after the
// snapshot, before the blocks, where its divisions share the divider with
// the blocks' instead of waiting behind them.
using PieceFunction = void (*)(const SharedCoefficients& coefficients, const float* input0,
                               const float* input1, float* output0, float* output1,
                               int32_t frameCount);

#if defined(__x86_64__) || defined(_M_X64)
// The AVX + FMA kernel. Call only where processorHasAvxAndFma() holds.
void shapeWideBlocksAvx(const SharedCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount);
// Its tail, in 256-bit vectors (AVX only, nothing fused), and its piece.
void shapeScalarTailAvx(const SharedCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t frameCount);
void shapePieceAvx(const SharedCoefficients& coefficients, const float* input0, const float* input1,
                   float* output0, float* output1, int32_t frameCount);

// The AVX-512F kernel: the AVX kernel's operations in 512-bit vectors, two
// blocks per vector, the same bits. Call only where processorHasAvx512()
// holds.
void shapeWideBlocksAvx512(const SharedCoefficients& coefficients, const float* input0,
                           const float* input1, float* output0, float* output1, int32_t blockCount);
// Its tail, both channels in one 512-bit vector, and its piece.
void shapeScalarTailAvx512(const SharedCoefficients& coefficients, const float* input0,
                           const float* input1, float* output0, float* output1, int32_t frameCount);
void shapePieceAvx512(const SharedCoefficients& coefficients, const float* input0,
                      const float* input1, float* output0, float* output1, int32_t frameCount);
#endif

#if defined(__aarch64__)
// The NEON kernel: the AVX kernel's operations in 128-bit vectors, with the
// x86 NaN answers made explicit where AArch64's differ.
void shapeWideBlocksNeon(const SharedCoefficients& coefficients, const float* input0,
                         const float* input1, float* output0, float* output1, int32_t blockCount);
// Its tail, in 128-bit vectors, and its piece: the blocks, then the tail.
void shapeScalarTailNeon(const SharedCoefficients& coefficients, const float* input0,
                         const float* input1, float* output0, float* output1, int32_t frameCount);
void shapePieceNeon(const SharedCoefficients& coefficients, const float* input0,
                    const float* input1, float* output0, float* output1, int32_t frameCount);
#endif

// The same operations lane by lane in plain C++: correctly rounded
// fused multiply-add, NaN-to-1.0 minimum, sign restored by OR, a NaN sample
// its own product. Bit for bit the result of the vector kernels; elsewhere
// than on x86 the NaNs that reach an output are made x86's.
void shapeWideBlocksPortable(const SharedCoefficients& coefficients, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t blockCount);

// The portable kernel's tail: shapeScalarSample frame by frame; and its
// piece: the blocks, then the tail.
void shapeScalarTailPortable(const SharedCoefficients& coefficients, const float* input0,
                             const float* input1, float* output0, float* output1,
                             int32_t frameCount);
void shapePiecePortable(const SharedCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t frameCount);

// A piece as the kernels without a piece of their own shape it: its whole
// blocks, then its tail.
inline void shapeBlocksThenTail(WideBlocksFunction blocks, ScalarTailFunction tail,
                                const SharedCoefficients& coefficients, const float* input0,
                                const float* input1, float* output0, float* output1,
                                int32_t frameCount) {
    const int32_t done = frameCount / 8 * 8;
    blocks(coefficients, input0, input1, output0, output1, frameCount / 8);
    tail(coefficients, input0 + done, input1 + done, output0 + done, output1 + done,
         frameCount - done);
}

// The scalar path for one sample: separate roundings, tiny magnitudes to 0,
// NaN passes the ceiling. The NaN that comes out is x86's on every target.
float shapeScalarSample(const ShapingCoefficients& coefficients, float x);

// The wide kernel for this processor; chosen once per effect.
WideBlocksFunction selectWideBlocks();

// The piece function that belongs to a wide kernel (the portable one for
// any other).
PieceFunction pieceOf(WideBlocksFunction wideKernel);

}  // namespace ostrel
