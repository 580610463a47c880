// The wide path in 512-bit vectors: two blocks of eight frames of each
// channel per step, for processors whose 512-bit divider is as fast as
// their 256-bit one (see WidePathSelection.cpp for when it is chosen).
//
// Per lane exactly the AVX kernel's operations, in the same order and with
// the same roundings: p = x * G (x itself when x is NaN, as a product with
// the sample as first operand gives); sign = p & 0x80000000;
// m = p & ~0x80000000; y1 = m / (m + k); y2 = (m * s) / (m + 0.5);
// y = fma(y1 - y2, c, y2); z = fma(y - m, w, m); o = min(z * H, 1.0), where
// a NaN yields 1.0; out = o | sign. Every operation rounds to nearest in
// single precision, each fma once; the host's rounding and denormal modes
// apply to the 512-bit operations as to the 256-bit ones. Tiny and subnormal
// magnitudes are shaped as they are, infinities and NaN come out as +-1.0,
// -0 comes out as -0. Loads and stores are unaligned; nothing is allocated
// and the floating-point environment is left as the host set it.
//
// An odd last block of eight goes through the same steps with channel 0
// in the low half of the vector and channel 1 in the high half, so every
// lane holds a sample: a masked 512-bit step would divide in lanes that
// hold none, and with a host's floating-point exceptions unmasked that
// could trap.
//
// Speed: as in the AVX kernel, the divisions are the whole cost and the
// divider must never wait for its operands, so the loop is
// software-pipelined: the divisions of later steps of sixteen frames are
// started before the current step is finished. On Zen 5 every other
// operation still costs, and how far ahead the loop can run decides how
// close it gets to the divider's bound: three steps ahead it reaches about
// nine tenths of it, one step ahead about eight tenths. With each vector's
// product kept for its sign, more than one step in flight does not fit in
// the 32 vector registers, so the deeper loops take each output's sign from
// its input sample instead, where the two are the same bit (see
// SignSource). The sign goes back in one ternary-logic instruction either
// way (docs/performance.md).
//
// This file alone is compiled for AVX-512F and VL (and AVX and FMA, which every
// such processor has). Everything in it except the entry point stays in an
// anonymous namespace, so the linker can never hand an AVX-512 copy of a
// helper to the baseline code.

// GCC 12's AVX-512 intrinsics start their unused pass-through operands
// from an undefined vector, which -Wuninitialized and -Wmaybe-uninitialized
// report wherever they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "effect/ScalarPathLanes.h"
#include "effect/ShapingKernels.h"
#include "effect/TailFramesX86.h"
#include "effect/WideStepsX86.h"

// The kernel pins its instructions with GNU inline assembly; a compiler
// without it would silently lose what it guarantees.
#if !defined(__GNUC__)
#error "the AVX-512 kernel needs GCC or Clang"
#endif

namespace ostrel {

#define OSTREL_OUT_OF_LINE __attribute__((noinline))

namespace {

// The 512-bit width, for the steps of WideStepsX86.h. AVX-512F has the
// bitwise operations on integer lanes only (the float forms need
// AVX-512DQ); on bits they are the same operations.
struct Lanes16 {
    using Vector = __m512;
    OSTREL_X86_WIDTH_ARITHMETIC(_mm512, 512)
    static Vector andNot(Vector mask, Vector a) {
        return _mm512_castsi512_ps(
            _mm512_andnot_si512(_mm512_castps_si512(mask), _mm512_castps_si512(a)));
    }
    // a | (b & mask): one ternary-logic instruction.
    static Vector orSign(Vector a, Vector b, Vector mask) {
        return _mm512_castsi512_ps(_mm512_ternarylogic_epi32(
            _mm512_castps_si512(a), _mm512_castps_si512(b), _mm512_castps_si512(mask), 0xF8));
    }
};

// Where each output takes its sign from. It is the sign of the product
// p = x * G. When G is a positive normal number (neither zero, subnormal,
// infinite nor NaN) that is the sign bit of the sample x itself, for every x:
// a number or an infinity times a positive number keeps its sign, a product
// that overflows, or underflows to zero (with or without the host's
// flush-to-zero), keeps it too, a NaN sample comes through as itself, and
// under denormals-are-zero a subnormal sample counts as a zero of its own
// sign, while a normal G is never taken for zero. With any other G an
// invalid product (infinity times zero) gives the processor's default NaN,
// whose sign bit is set whatever the sample's, so there the sign is taken
// from the product itself. Taking it from the input buffer, read again when
// the step is stored, frees the register that held the product.
enum class SignSource { product, sample };

// G lies in [smallest normal, largest finite]: bit patterns 0x00800000 to
// 0x7F7FFFFF.
inline bool isPositiveNormal(uint32_t bits) { return bits - 0x00800000u < 0x7F000000u; }

inline uint32_t lowLaneBits(__m512 lanes) {
    return static_cast<uint32_t>(
        _mm_cvtsi128_si32(_mm512_castsi512_si128(_mm512_castps_si512(lanes))));
}

// Steps 7 to 11 for sixteen frames whose samples start at x, with the sign
// taken as SignSource says; the samples are read again only for their sign.
template <SignSource kSign>
inline __m512 finishStep(const WideCoefficients<Lanes16>& c, const Divided<Lanes16>& d,
                         const float* x) {
    if (kSign == SignSource::product) {
        return finishStep(c, d);
    }
    return _mm512_castsi512_ps(_mm512_ternarylogic_epi32(_mm512_castps_si512(limitStep(c, d)),
                                                         _mm512_castps_si512(c.signMask),
                                                         _mm512_loadu_si512(x), 0xF8));
}

// Left to itself the compiler sinks the next step's divisions below the
// current step's remaining work, the order in which the divider starves.
// An empty statement that claims to change the quotients pins them: they
// must be computed before it, and it stands before the current step's
// remaining work.
inline void startHere(Divided<Lanes16>& d) { __asm__ volatile("" : "+v"(d.y1), "+v"(d.y2)); }

// Frames i to i + 7 of both channels in one 512-bit step: channel 0 in the
// low half, channel 1 in the high half, so every lane holds a sample and
// the block's two divisions per curve are one each. Both inputs are loaded
// before either output is stored, channel 0 stored before channel 1, so an
// output may be the very buffer of an input.
template <Product kProduct>
inline void shapeLastBlock(const WideCoefficients<Lanes16>& c, const float* input0,
                           const float* input1, float* output0, float* output1, int32_t i) {
    const __m512 x = _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(Lanes8::load(input0 + i))),
                           _mm256_castps_pd(Lanes8::load(input1 + i)), 1));
    const __m512 out = finishStep(c, divideStep<kProduct>(c, x));
    Lanes8::store(output0 + i, _mm512_castps512_ps256(out));
    Lanes8::store(output1 + i, _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(out), 1)));
}

// Finishes step `pair` of both channels. Both outputs are computed, their
// samples read again where the sign comes from them, before either is
// stored: an output may be the very buffer of either input.
template <SignSource kSign>
inline void finishPair(const WideCoefficients<Lanes16>& c, const Divided<Lanes16>& d0,
                       const Divided<Lanes16>& d1, const float* input0, const float* input1,
                       float* output0, float* output1, int32_t pair) {
    const int32_t i = pair * 16;
    const __m512 out0 = finishStep<kSign>(c, d0, input0 + i);
    const __m512 out1 = finishStep<kSign>(c, d1, input1 + i);
    Lanes16::store(output0 + i, out0);
    Lanes16::store(output1 + i, out1);
}

// Sixteen frames of both channels per step, software-pipelined kAhead steps
// deep: each step loads the sixteen frames of both channels kAhead steps on
// and starts their four divisions before it finishes the current ones, whose
// divisions were started kAhead steps earlier. The loads of a step come
// before the stores of the steps before it, which touch other frames only,
// and a step's samples are read again before its outputs are stored: an
// output may still be the very buffer of an input. Needs pairs >= kAhead.
//
// The steps in flight live in a ring of registers. The main loop goes round
// the ring once per iteration, so no step's vectors are ever copied; only
// the last few steps, fewer than a round, move down the ring by copies.
template <Product kProduct, SignSource kSign, int kAhead>
inline void shapePairs(const WideCoefficients<Lanes16>& c, const float* input0, const float* input1,
                       float* output0, float* output1, int32_t pairs) {
    constexpr int kRing = kAhead + 1;
    Divided<Lanes16> ring0[static_cast<unsigned>(kRing)];
    Divided<Lanes16> ring1[static_cast<unsigned>(kRing)];
#pragma GCC unroll 4
    for (int k = 0; k < kAhead; ++k) {
        ring0[k] = divideStep<kProduct>(c, Lanes16::load(input0 + k * 16));
        ring1[k] = divideStep<kProduct>(c, Lanes16::load(input1 + k * 16));
    }
    // Step pair - kAhead + k is in ring slot k at the top of every iteration.
    int32_t pair = kAhead;
    for (; pair + kRing <= pairs; pair += kRing) {
#pragma GCC unroll 4
        for (int k = 0; k < kRing; ++k) {
            const int slot = (k + kAhead) % kRing;
            const int32_t i = (pair + k) * 16;
            ring0[slot] = divideStep<kProduct>(c, Lanes16::load(input0 + i));
            ring1[slot] = divideStep<kProduct>(c, Lanes16::load(input1 + i));
            startHere(ring0[slot]);
            startHere(ring1[slot]);
            finishPair<kSign>(c, ring0[k], ring1[k], input0, input1, output0, output1,
                              pair + k - kAhead);
        }
    }
    for (; pair < pairs; ++pair) {
        Divided<Lanes16> next0 = divideStep<kProduct>(c, Lanes16::load(input0 + pair * 16));
        Divided<Lanes16> next1 = divideStep<kProduct>(c, Lanes16::load(input1 + pair * 16));
        startHere(next0);
        startHere(next1);
        finishPair<kSign>(c, ring0[0], ring1[0], input0, input1, output0, output1, pair - kAhead);
#pragma GCC unroll 4
        for (int k = 0; k + 1 < kAhead; ++k) {
            ring0[k] = ring0[k + 1];
            ring1[k] = ring1[k + 1];
        }
        ring0[kAhead - 1] = next0;
        ring1[kAhead - 1] = next1;
    }
#pragma GCC unroll 4
    for (int k = 0; k < kAhead; ++k) {
        finishPair<kSign>(c, ring0[k], ring1[k], input0, input1, output0, output1,
                          pairs - kAhead + k);
    }
}

// How far ahead the loop runs. With the product's sign each step in flight
// holds eight vectors, and one step ahead is as deep as 32 registers go
// without spilling; with the sample's sign it holds six, and three steps
// ahead is the deepest that paid on Zen 5 (four spilled and lost half the
// speed). A deeper loop fills and drains more slowly, so the depth grows
// with the run. Measured in the module on Zen 5: three steps ahead was up
// to a fifth slower than one at 128 frames and ahead from 256 frames; two
// steps ahead was about 5 % ahead of one at 128 frames; below that the
// one-step loop, which starts fastest, stays.
constexpr int kSampleSignAhead = 3;
constexpr int32_t kDeepLoopMinPairs = 16;
constexpr int kMidAhead = 2;
constexpr int32_t kMidLoopMinPairs = 8;
static_assert(kDeepLoopMinPairs >= kSampleSignAhead && kMidLoopMinPairs >= kMidAhead &&
                  kMidLoopMinPairs < kDeepLoopMinPairs,
              "each deeper loop starts with a full ring");

// Runs of every length with the product's sign, and short runs whatever the
// gain, one step ahead: each step loads the next sixteen frames of both
// channels and starts their four divisions before it finishes the current
// ones, whose divisions were started one step earlier. The loads of a step
// come before the stores of the step before it, which touch other frames
// only: an output may still be the very buffer of an input.
template <Product kProduct>
inline void shapeBlocks(const WideCoefficients<Lanes16>& c, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount) {
    // blockCount is never negative: a shift halves it in one instruction
    // where a signed division takes three, which a 32-frame call shows.
    const int32_t pairs = blockCount >> 1;
    if (pairs > 0) {
        Divided<Lanes16> current0 = divideStep<kProduct>(c, Lanes16::load(input0));
        Divided<Lanes16> current1 = divideStep<kProduct>(c, Lanes16::load(input1));
        for (int32_t pair = 1; pair < pairs; ++pair) {
            const int32_t i = pair * 16;
            Divided<Lanes16> next0 = divideStep<kProduct>(c, Lanes16::load(input0 + i));
            Divided<Lanes16> next1 = divideStep<kProduct>(c, Lanes16::load(input1 + i));
            startHere(next0);
            startHere(next1);
            Lanes16::store(output0 + i - 16, finishStep(c, current0));
            Lanes16::store(output1 + i - 16, finishStep(c, current1));
            current0 = next0;
            current1 = next1;
        }
        const int32_t last = (pairs - 1) * 16;
        Lanes16::store(output0 + last, finishStep(c, current0));
        Lanes16::store(output1 + last, finishStep(c, current1));
    }
    if ((blockCount & 1) != 0) {
        shapeLastBlock<kProduct>(c, input0, input1, output0, output1, pairs * 16);
    }
}

// The deeper loops, out of line: they spill a few vectors and so need a stack
// frame, which short calls should not pay for, and compiled on its own each
// one's register allocation does not depend on the code around it (inlined
// into the entry point, the three-step loop came out a tenth slower). The six
// coefficients come in vector registers, as the entry point loaded them; the
// count comes first so that the pointers stay in the registers they arrived
// in at the entry point.
template <int kAhead>
OSTREL_OUT_OF_LINE void shapeDeep(int32_t blockCount, const float* input0, const float* input1,
                                  float* output0, float* output1, __m512 inputGain, __m512 knee,
                                  __m512 scale, __m512 crossfade, __m512 wet, __m512 outputGain) {
    const WideCoefficients<Lanes16> c =
        withConstants<Lanes16>(inputGain, knee, scale, crossfade, wet, outputGain);
    const int32_t pairs = blockCount / 2;
    shapePairs<Product::eitherOrder, SignSource::sample, kAhead>(c, input0, input1, output0,
                                                                 output1, pairs);
    if (blockCount % 2 != 0) {
        shapeLastBlock<Product::eitherOrder>(c, input0, input1, output0, output1, pairs * 16);
    }
}

// A NaN gain, which only a parameter value out of range gives, is out of
// line too: inlined, its loop of sample-first products cost the entry point
// a stack frame that every call paid.
OSTREL_OUT_OF_LINE void shapeWithNaNGain(int32_t blockCount, const float* input0,
                                         const float* input1, float* output0, float* output1,
                                         __m512 inputGain, __m512 knee, __m512 scale,
                                         __m512 crossfade, __m512 wet, __m512 outputGain) {
    const WideCoefficients<Lanes16> c =
        withConstants<Lanes16>(inputGain, knee, scale, crossfade, wet, outputGain);
    shapeBlocks<Product::sampleFirst>(c, input0, input1, output0, output1, blockCount);
}

// The scalar path for a call's last frames: lane f of the low half is
// frame f of channel 0, lane 8 + f frame f of channel 1, and every lane
// computes exactly shapeScalarSample's operations. Where the AVX kernel's
// tail needs two vectors and blends for its masks, one 512-bit vector and
// mask registers do.
struct Avx512ScalarLanes : X86TailLanes<Lanes16> {
    using Mask = __mmask16;
    static Mask lessThan(Vector a, Vector b) { return _mm512_cmp_ps_mask(a, b, _CMP_LT_OS); }
    static Mask lessOrEqual(Vector a, Vector b) { return _mm512_cmp_ps_mask(a, b, _CMP_LE_OS); }
    static Vector negateWhere(Mask mask, Vector v) {
        const __m512i bits = _mm512_castps_si512(v);
        return _mm512_castsi512_ps(
            _mm512_mask_xor_epi32(bits, mask, bits, _mm512_castps_si512(Lanes16::signBits())));
    }
    static Vector zeroWhere(Mask mask, Vector v) {
        return _mm512_maskz_mov_ps(static_cast<Mask>(~mask), v);
    }
    static Vector minimumWhere(Mask mask, Vector a, Vector b) {
        return _mm512_mask_min_ps(a, mask, a, b);
    }
    static Vector signFactor(Mask mask) {
        return _mm512_mask_blend_ps(mask, constant(1.0f), constant(-1.0f));
    }

    // A frame's reading of G, k, s and c, as X86TailLanes reads w and H.
    static Vector loadFirstFour(const SharedCoefficients& shared) {
        Vector lanes;
        __asm__ volatile("vbroadcastf32x4 %1, %0" : "=v"(lanes) : "m"(shared));
        return lanes;
    }
    static Vector joinFrames(Vector a, Vector b) { return _mm512_mask_blend_ps(0xF0F0, a, b); }

    template <int kFrames>
    static FrameCoefficients<Avx512ScalarLanes> coefficientsOfFrames(
        const SharedCoefficients& shared);

    static void shapeBothChannels(const FrameCoefficients<Avx512ScalarLanes>& c, __m256 x0,
                                  __m256 x1, __m256& shaped0, __m256& shaped1);
};

// Each frame's reading of the six coefficients, in its lanes. While no
// change comes in, every frame reads what frame 0 read: frame 0's reading
// is two loads (G, k, s, c and w, H), each later frame's is the memory
// operands of two ternary-logic instructions that gather every bit in
// which it differs from frame 0's, and when none does frame 0's values go
// into every lane, which are then each frame's own. When a frame read
// anything else (a change came in during the tail), the frames read
// again, each in turn, and their readings are transposed into their lanes
// (loadFrameCoefficients). Every reading touches the six floats and
// nothing past them. Against the transposition alone this takes a 63-frame
// call a twentieth less time here (docs/performance.md).
template <int kFrames>
inline FrameCoefficients<Avx512ScalarLanes> Avx512ScalarLanes::coefficientsOfFrames(
    const SharedCoefficients& shared) {
    // Frame 0's reading: G, k, s, c in every quarter, w, H in every pair.
    const __m512 firstFour = loadFirstFour(shared);
    const __m512 lastTwo = loadLastTwo(shared);
    // Each later frame's reading XORed with frame 0's and ORed into what
    // differs so far: one instruction per part, whose memory operand is
    // the reading.
    __m128i differentFirst = _mm_setzero_si128();
    __m128i differentLast = _mm_setzero_si128();
#pragma GCC unroll 7
    for (int frame = 1; frame < kFrames; ++frame) {
        __asm__ volatile("vpternlogd $0xF6, %1, %2, %0"
                         : "+v"(differentFirst)
                         : "m"(shared), "v"(_mm512_castps512_ps128(firstFour)));
        __asm__ volatile("vpternlogq $0xF6, %1%{1to2%}, %2, %0"
                         : "+v"(differentLast)
                         : "m"(shared[4]), "v"(_mm512_castps512_ps128(lastTwo)), "m"(shared));
    }
    if (_mm_testz_si128(_mm_or_si128(differentFirst, differentLast),
                        _mm_or_si128(differentFirst, differentLast))) [[likely]] {
        return FrameCoefficients<Avx512ScalarLanes>{
            _mm512_shuffle_ps(firstFour, firstFour, 0x00),
            _mm512_shuffle_ps(firstFour, firstFour, 0x55),
            _mm512_shuffle_ps(firstFour, firstFour, 0xAA),
            _mm512_shuffle_ps(firstFour, firstFour, 0xFF),
            _mm512_shuffle_ps(lastTwo, lastTwo, 0x00),
            _mm512_shuffle_ps(lastTwo, lastTwo, 0x55),
        };
    }
    return loadFrameCoefficients<Avx512ScalarLanes, kFrames>(shared);
}

// Channel 1 in the high half of the vector whose low half is channel 0.
inline void Avx512ScalarLanes::shapeBothChannels(const FrameCoefficients<Avx512ScalarLanes>& c,
                                                 __m256 x0, __m256 x1, __m256& shaped0,
                                                 __m256& shaped1) {
    const __m512 x = _mm512_castpd_ps(
        _mm512_insertf64x4(_mm512_castpd256_pd512(_mm256_castps_pd(x0)), _mm256_castps_pd(x1), 1));
    const __m512 shaped = shapeScalarLanes<Avx512ScalarLanes>(c, x);
    shaped0 = _mm512_castps512_ps256(shaped);
    shaped1 = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(shaped), 1));
}

using Avx512Tail = X86Tail<Avx512ScalarLanes>;

// A tail that follows a call's blocks: each channel's samples come in one
// load of the eight frames that end with the tail's last, which are all
// the call's, and one permutation moves the tail's frames into their lanes
// and frame 0 into the lanes after them. The stores stay exact.
struct Avx512TailAfterBlocks {
    template <int kFrames>
    static void shape(const SharedCoefficients& shared, const float* input0, const float* input1,
                      float* output0, float* output1) {
        static_assert(kFrames >= 1 && kFrames <= 7, "a tail holds one to seven frames");
        const FrameCoefficients<Avx512ScalarLanes> c =
            Avx512ScalarLanes::coefficientsOfFrames<kFrames>(shared);
        // The window's frame w is the tail's frame w - kBefore.
        constexpr int kBefore = 8 - kFrames;
        const __m512 windows = _mm512_castpd_ps(_mm512_insertf64x4(
            _mm512_castpd256_pd512(_mm256_castps_pd(_mm256_loadu_ps(input0 - kBefore))),
            _mm256_castps_pd(_mm256_loadu_ps(input1 - kBefore)), 1));
        constexpr auto from = [](int lane) {
            const int frame = lane % 8 < kFrames ? lane % 8 : 0;
            return lane / 8 * 8 + kBefore + frame;
        };
        const __m512i order = _mm512_setr_epi32(
            from(0), from(1), from(2), from(3), from(4), from(5), from(6), from(7), from(8),
            from(9), from(10), from(11), from(12), from(13), from(14), from(15));
        const __m512 shaped =
            shapeScalarLanes<Avx512ScalarLanes>(c, _mm512_permutexvar_ps(order, windows));
        storeTailFrames<Avx512ScalarLanes, kFrames>(output0, _mm512_castps512_ps256(shaped));
        storeTailFrames<Avx512ScalarLanes, kFrames>(
            output1, _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(shaped), 1)));
    }
};

// The blocks' dispatch, with the coefficients in registers: the short
// runs' loop is inlined, the others are jumped to with the coefficients in
// registers. The length comes first, marked unlikely, so a short call falls
// straight through to the one-step loop behind one comparison; and with
// the out-of-line loops taking the count first, the entry point needs no
// stack frame and saves no register, which at host blocks of 32 frames
// shows.
inline void shapeBlocksWith(const WideCoefficients<Lanes16>& c, const float* input0,
                            const float* input1, float* output0, float* output1,
                            int32_t blockCount) {
    if (__builtin_expect(blockCount / 2 >= kMidLoopMinPairs, 0) &&
        isPositiveNormal(lowLaneBits(c.inputGain))) {
        if (blockCount / 2 >= kDeepLoopMinPairs) {
            shapeDeep<kSampleSignAhead>(blockCount, input0, input1, output0, output1, c.inputGain,
                                        c.knee, c.scale, c.crossfade, c.wet, c.outputGain);
        } else {
            shapeDeep<kMidAhead>(blockCount, input0, input1, output0, output1, c.inputGain, c.knee,
                                 c.scale, c.crossfade, c.wet, c.outputGain);
        }
        return;
    }
    if (firstLaneIsNaN<Lanes16>(c.inputGain)) {
        shapeWithNaNGain(blockCount, input0, input1, output0, output1, c.inputGain, c.knee, c.scale,
                         c.crossfade, c.wet, c.outputGain);
        return;
    }
    shapeBlocks<Product::eitherOrder>(c, input0, input1, output0, output1, blockCount);
}

}  // namespace

void shapeScalarTailAvx512(const SharedCoefficients& coefficients, const float* input0,
                           const float* input1, float* output0, float* output1,
                           int32_t frameCount) {
    shapeAnyTail<Avx512Tail>(coefficients, input0, input1, output0, output1, frameCount);
}

void shapeWideBlocksAvx512(const SharedCoefficients& coefficients, const float* input0,
                           const float* input1, float* output0, float* output1,
                           int32_t blockCount) {
    shapeBlocksWith(broadcast<Lanes16>(coefficients), input0, input1, output0, output1, blockCount);
}

// The blocks' snapshot, the tail, then the blocks (WideStepsX86.h says why).
void shapePieceAvx512(const SharedCoefficients& coefficients, const float* input0,
                      const float* input1, float* output0, float* output1, int32_t frameCount) {
    shapeTailThenBlocks<Lanes16, Avx512Tail, Avx512TailAfterBlocks>(
        coefficients, input0, input1, output0, output1, frameCount,
        [&](const WideCoefficients<Lanes16>& c, int32_t blockCount) {
            shapeBlocksWith(c, input0, input1, output0, output1, blockCount);
        });
}

}  // namespace ostrel
