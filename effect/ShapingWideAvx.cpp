// The wide path: eight frames of each channel per step in 256-bit vectors.
//
// Per lane, with x the input: p = x * G (x itself when x is NaN, as a
// product with the sample as first operand gives); sign = p & 0x80000000;
// m = p & ~0x80000000; y1 = m / (m + k); y2 = (m * s) / (m + 0.5);
// y = fma(y1 - y2, c, y2); z = fma(y - m, w, m); o = min(z * H, 1.0), where a
// NaN yields 1.0; out = o | sign. Every operation rounds to nearest in single
// precision, each fma once. Tiny and subnormal magnitudes are shaped as they
// are, infinities and NaN come out as +-1.0, -0 comes out as -0. Loads and
// stores are unaligned; nothing is allocated and the floating-point
// environment is left as the host set it.
//
// Speed: the two divisions per vector are the whole cost; every other
// operation fits in the gaps of the divider, provided the divider never
// waits for its operands. Long runs of blocks are therefore
// software-pipelined: each step loads the next block of both channels and
// starts its four divisions before it finishes the current block, whose
// divisions were started one step earlier. Short runs (up to 16 blocks, as
// in host buffers of 32 to 128 frames) take the plain loop, right inside the
// entry point: there the cost around the loop counts, and every instruction
// before the first division shows. Both apply exactly the per-lane
// operations above, so neither order changes a bit.
//
// This file alone is compiled for AVX and FMA. Everything in it except the
// entry point stays in an anonymous namespace, so the linker can never hand
// an AVX copy of a helper to the baseline code.
#include <immintrin.h>

#include "effect/ScalarPathLanes.h"
#include "effect/ShapingKernels.h"
#include "effect/TailFramesX86.h"
#include "effect/WideStepsX86.h"

// The kernel pins its instructions with GNU inline assembly and attributes;
// a compiler without them would silently lose what they guarantee.
#if !defined(__GNUC__)
#error "the AVX kernel needs GCC or Clang"
#endif

namespace ostrel {

// The pipelined loop is kept out of line, with a prologue of its own. It
// holds two blocks of both channels in flight and needs more than sixteen
// vector registers: it keeps the gain, the sign mask and 0.5 in registers
// and reads the other coefficients from the stack as memory operands, which
// costs a load port the loop does not otherwise use, not an instruction. Its
// spilling on entry is what short calls should not pay for: they run the
// plain loop inside the entry point itself.
#define OSTREL_OUT_OF_LINE __attribute__((noinline))

namespace {

// Up to this many blocks the plain loop is the faster one: measured with
// the limit at 0, 4, 8, 16, 32 and 64 blocks, it wins clearly up to 128
// frames; at 256 the two loops were within the noise of a shared machine,
// and long runs stay on the pipelined loop they were tuned on.
constexpr int32_t kPlainLoopMaxBlocks = 16;

// Steps 7 to 11. Sixteen vector registers: the pipelined loop holds two
// blocks of both channels in flight, so each vector keeps its product and
// not its magnitude beside it.
inline __m256 finish(const WideCoefficients<Lanes8>& c, const Divided<Lanes8>& d) {
    return finishStep<Magnitude::remade>(c, d);
}

// Left to itself the compiler sinks the next block's divisions below the
// current block's remaining steps, the order in which the divider starves.
// An empty statement that claims to change the quotients pins them: they
// must be computed before it, and it stands before the current block's
// remaining steps.
inline void startHere(Divided<Lanes8>& d) { __asm__ volatile("" : "+x"(d.y1), "+x"(d.y2)); }

// Both loops load a block's two inputs before they store its two outputs,
// and store channel 0 before channel 1, block by block. The pipelined loop
// also loads each block before it stores the one before it, which touches
// other frames: an output may still be the very buffer of an input.

template <Product kProduct>
inline void plainLoop(const WideCoefficients<Lanes8>& c, const float* input0, const float* input1,
                      float* output0, float* output1, int32_t blockCount) {
    for (int32_t block = 0; block < blockCount; ++block) {
        const int32_t i = block * 8;
        const __m256 x0 = _mm256_loadu_ps(input0 + i);
        const __m256 x1 = _mm256_loadu_ps(input1 + i);
        const Divided<Lanes8> d0 = divideStep<kProduct>(c, x0);
        _mm256_storeu_ps(output0 + i, finish(c, d0));
        const Divided<Lanes8> d1 = divideStep<kProduct>(c, x1);
        _mm256_storeu_ps(output1 + i, finish(c, d1));
    }
}

// blockCount at least 1.
OSTREL_OUT_OF_LINE void pipelinedLoop(const SharedCoefficients& coefficients, const float* input0,
                                      const float* input1, float* output0, float* output1,
                                      int32_t blockCount) {
    const WideCoefficients<Lanes8> c = broadcast<Lanes8>(coefficients);
    constexpr Product kProduct = Product::sampleFirst;
    Divided<Lanes8> current0 = divideStep<kProduct>(c, _mm256_loadu_ps(input0));
    Divided<Lanes8> current1 = divideStep<kProduct>(c, _mm256_loadu_ps(input1));
    for (int32_t block = 1; block < blockCount; ++block) {
        const int32_t i = block * 8;
        Divided<Lanes8> next0 = divideStep<kProduct>(c, _mm256_loadu_ps(input0 + i));
        Divided<Lanes8> next1 = divideStep<kProduct>(c, _mm256_loadu_ps(input1 + i));
        startHere(next0);
        startHere(next1);
        _mm256_storeu_ps(output0 + i - 8, finish(c, current0));
        _mm256_storeu_ps(output1 + i - 8, finish(c, current1));
        current0 = next0;
        current1 = next1;
    }
    const int32_t last = (blockCount - 1) * 8;
    _mm256_storeu_ps(output0 + last, finish(c, current0));
    _mm256_storeu_ps(output1 + last, finish(c, current1));
}

// The scalar path for a call's last frames, in the same vectors: lane f is
// frame f, channel 0 in one vector and channel 1 in another, and every lane
// computes exactly shapeScalarSample's operations.
struct AvxScalarLanes : X86TailLanes<Lanes8> {
    using Mask = __m256;
    static Mask lessThan(Vector a, Vector b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    static Mask lessOrEqual(Vector a, Vector b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    static Vector negateWhere(Mask mask, Vector v) {
        return _mm256_xor_ps(v, _mm256_and_ps(mask, Lanes8::signBits()));
    }
    static Vector zeroWhere(Mask mask, Vector v) { return _mm256_andnot_ps(mask, v); }
    // One vblendvps, written out: GCC turns a blendv on a comparison into
    // a branch per lane.
    static Vector minimumWhere(Mask mask, Vector a, Vector b) {
        const Vector limited = minimum(a, b);
        Vector chosen;
        __asm__("vblendvps %3, %1, %2, %0" : "=x"(chosen) : "x"(limited), "x"(a), "x"(mask));
        return chosen;
    }
    static Vector signFactor(Mask mask) {
        return _mm256_or_ps(constant(1.0f), _mm256_and_ps(mask, Lanes8::signBits()));
    }

    // A frame's reading of G, k, s and c, as X86TailLanes reads w and H.
    static Vector loadFirstFour(const SharedCoefficients& shared) {
        Vector lanes;
        __asm__ volatile("vbroadcastf128 %1, %0" : "=x"(lanes) : "m"(shared));
        return lanes;
    }
    static Vector joinFrames(Vector a, Vector b) { return _mm256_blend_ps(a, b, 0xF0); }
    // Each frame's reading, transposed into its lanes.
    template <int kFrames>
    static FrameCoefficients<AvxScalarLanes> coefficientsOfFrames(
        const SharedCoefficients& shared) {
        return loadFrameCoefficients<AvxScalarLanes, kFrames>(shared);
    }

    // Channel 0 in one vector, channel 1 in another.
    static void shapeBothChannels(const FrameCoefficients<AvxScalarLanes>& c, __m256 x0, __m256 x1,
                                  __m256& shaped0, __m256& shaped1);
};

inline void AvxScalarLanes::shapeBothChannels(const FrameCoefficients<AvxScalarLanes>& c, __m256 x0,
                                              __m256 x1, __m256& shaped0, __m256& shaped1) {
    shaped0 = shapeScalarLanes<AvxScalarLanes>(c, x0);
    shaped1 = shapeScalarLanes<AvxScalarLanes>(c, x1);
}

using AvxTail = X86Tail<AvxScalarLanes>;

// Up to kPlainLoopMaxBlocks blocks: the plain loop, right inside the
// entry point.
inline void shapeShortRun(const WideCoefficients<Lanes8>& c, const float* input0,
                          const float* input1, float* output0, float* output1, int32_t blockCount) {
    if (firstLaneIsNaN<Lanes8>(c.inputGain)) {
        plainLoop<Product::sampleFirst>(c, input0, input1, output0, output1, blockCount);
        return;
    }
    // Blocks of 32 frames, the shortest that hosts commonly run, are four
    // blocks. With the count a constant the compiler lays the four out
    // straight, without the loop's counting and branching, which at that
    // size is measurably part of the call.
    if (blockCount == 4) {
        plainLoop<Product::eitherOrder>(c, input0, input1, output0, output1, 4);
        return;
    }
    plainLoop<Product::eitherOrder>(c, input0, input1, output0, output1, blockCount);
}

}  // namespace

void shapeScalarTailAvx(const SharedCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t frameCount) {
    shapeAnyTail<AvxTail>(coefficients, input0, input1, output0, output1, frameCount);
}

void shapeWideBlocksAvx(const SharedCoefficients& coefficients, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount) {
    if (blockCount > kPlainLoopMaxBlocks) {
        pipelinedLoop(coefficients, input0, input1, output0, output1, blockCount);
        return;
    }
    shapeShortRun(broadcast<Lanes8>(coefficients), input0, input1, output0, output1, blockCount);
}

// A short run's snapshot, the tail, then the blocks (WideStepsX86.h says
// why). Long runs, whose pipelined loop takes its own snapshot, keep the
// plain order.
void shapePieceAvx(const SharedCoefficients& coefficients, const float* input0, const float* input1,
                   float* output0, float* output1, int32_t frameCount) {
    const int32_t blockCount = frameCount / 8;
    if (blockCount > kPlainLoopMaxBlocks) {
        const int32_t done = blockCount * 8;
        pipelinedLoop(coefficients, input0, input1, output0, output1, blockCount);
        shapeAnyTail<AvxTail>(coefficients, input0 + done, input1 + done, output0 + done,
                              output1 + done, frameCount - done);
        return;
    }
    shapeTailThenBlocks<Lanes8, AvxTail>(coefficients, input0, input1, output0, output1, frameCount,
                                         [&](const WideCoefficients<Lanes8>& c, int32_t count) {
                                             shapeShortRun(c, input0, input1, output0, output1,
                                                           count);
                                         });
}

}  // namespace ostrel
