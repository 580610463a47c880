// The wide path's steps for the x86 kernels, written once for every width:
// the AVX kernel runs them in 256-bit vectors, the AVX-512 kernel in 512-bit
// vectors, an odd last block with one channel in each half. A width is a Lanes
// type whose static functions are each one instruction (Lanes8 below for
// 256 bits; the AVX-512 unit has its own for 512), so the order of the
// steps, and with it every rounding, is the same in every kernel.
//
// Header only, for the AVX and the AVX-512 units alone, both compiled for
// AVX and FMA at least. Everything here is in an anonymous namespace or a
// template on a type of one, so each unit's copies stay its own: a copy
// built for AVX-512 can never be handed to the AVX unit.
#pragma once

#include <immintrin.h>

#include <atomic>
#include <cstdint>

#include "effect/ScalarPathLanes.h"
#include "effect/ShapingKernels.h"
#include "effect/TailFramesX86.h"

namespace ostrel {

namespace {

// x86's answer to a + b and a * b with a as the instruction's first source
// operand, whose NaN passes on when both are NaN. Written out because the
// compiler may swap the operands of an addition or a multiplication, and
// some of these NaNs reach the output: the sample's in the product x * G,
// and every one of the scalar path's.
template <typename Lanes>
inline typename Lanes::Vector addInOrder(typename Lanes::Vector a, typename Lanes::Vector b) {
    typename Lanes::Vector sum;
    __asm__("vaddps %2, %1, %0" : "=v"(sum) : "v"(a), "vm"(b));
    return sum;
}
template <typename Lanes>
inline typename Lanes::Vector multiplyInOrder(typename Lanes::Vector a, typename Lanes::Vector b) {
    typename Lanes::Vector product;
    __asm__("vmulps %2, %1, %0" : "=v"(product) : "v"(a), "vm"(b));
    return product;
}

// One coefficient in every lane, loaded once from where the effect shares
// it. A relaxed atomic load of an aligned float is one plain 32-bit load on
// x86, and vbroadcastss from memory is exactly that load. Written out
// because the compiler loads an atomic float into a general register first
// and then needs more instructions to spread it over the lanes; short calls
// measurably wait for that.
template <typename Lanes>
inline typename Lanes::Vector broadcastShared(const std::atomic<float>& shared) {
    typename Lanes::Vector lanes;
    __asm__("vbroadcastss %1, %0" : "=v"(lanes) : "m"(shared));
    return lanes;
}
static_assert(sizeof(std::atomic<float>) == sizeof(float) &&
                  alignof(std::atomic<float>) == alignof(float) &&
                  std::atomic<float>::is_always_lock_free,
              "a shared coefficient is a plain aligned float in memory");

// The float arithmetic of a width's Lanes type, from its intrinsics'
// prefix and its width in bits (_mm256, 256): the same functions for
// every width.
#define OSTREL_X86_WIDTH_ARITHMETIC(prefix, bits)                                       \
    static Vector add(Vector a, Vector b) { return prefix##_add_ps(a, b); }             \
    static Vector subtract(Vector a, Vector b) { return prefix##_sub_ps(a, b); }        \
    static Vector multiply(Vector a, Vector b) { return prefix##_mul_ps(a, b); }        \
    static Vector divide(Vector a, Vector b) { return prefix##_div_ps(a, b); }          \
    static Vector fusedMultiplyAdd(Vector a, Vector b, Vector c) {                      \
        return prefix##_fmadd_ps(a, b, c);                                              \
    }                                                                                   \
    /* minps answers its second operand when the first is NaN: NaN becomes 1.0. */      \
    static Vector minimum(Vector a, Vector b) { return prefix##_min_ps(a, b); }         \
    static float firstLane(Vector v) { return prefix##_cvtss_f32(v); }                  \
    static Vector constant(float value) { return prefix##_set1_ps(value); }             \
    /* unpcklps and its kin, within each 128-bit quarter. */                            \
    static Vector unpackLow(Vector a, Vector b) { return prefix##_unpacklo_ps(a, b); }  \
    static Vector unpackHigh(Vector a, Vector b) { return prefix##_unpackhi_ps(a, b); } \
    static Vector unpackLowPairs(Vector a, Vector b) {                                  \
        return prefix##_castpd_ps(                                                      \
            prefix##_unpacklo_pd(prefix##_castps_pd(a), prefix##_castps_pd(b)));        \
    }                                                                                   \
    static Vector unpackHighPairs(Vector a, Vector b) {                                 \
        return prefix##_castpd_ps(                                                      \
            prefix##_unpackhi_pd(prefix##_castps_pd(a), prefix##_castps_pd(b)));        \
    }                                                                                   \
    static Vector signBits() {                                                          \
        return prefix##_castsi##bits##_ps(prefix##_set1_epi32(INT32_MIN));              \
    }                                                                                   \
    static Vector load(const float* from) { return prefix##_loadu_ps(from); }           \
    static void store(float* to, Vector v) { prefix##_storeu_ps(to, v); }

// The 256-bit width (AVX and FMA).
struct Lanes8 {
    using Vector = __m256;
    OSTREL_X86_WIDTH_ARITHMETIC(_mm256, 256)
    static Vector andNot(Vector mask, Vector a) { return _mm256_andnot_ps(mask, a); }
    // a | (b & mask).
    static Vector orSign(Vector a, Vector b, Vector mask) {
        return _mm256_or_ps(a, _mm256_and_ps(b, mask));
    }
};

// A run of blocks' snapshot of the six coefficients, the same in every
// lane, and the constants its steps use.
template <typename Lanes>
struct WideCoefficients : FrameCoefficients<Lanes> {
    using Vector = typename Lanes::Vector;
    Vector signMask;
    Vector one;
    Vector half;
};

template <typename Lanes, typename Vector = typename Lanes::Vector>
inline WideCoefficients<Lanes> withConstants(Vector inputGain, Vector knee, Vector scale,
                                             Vector crossfade, Vector wet, Vector outputGain) {
    return WideCoefficients<Lanes>{
        {inputGain, knee, scale, crossfade, wet, outputGain},
        Lanes::signBits(),
        Lanes::constant(1.0f),
        Lanes::constant(0.5f),
    };
}

// The snapshot of a run of blocks: each coefficient loaded once, in order.
template <typename Lanes>
inline WideCoefficients<Lanes> broadcast(const SharedCoefficients& shared) {
    return WideCoefficients<Lanes>{
        {broadcastShared<Lanes>(shared[0]), broadcastShared<Lanes>(shared[1]),
         broadcastShared<Lanes>(shared[2]), broadcastShared<Lanes>(shared[3]),
         broadcastShared<Lanes>(shared[4]), broadcastShared<Lanes>(shared[5])},
        Lanes::signBits(),
        Lanes::constant(1.0f),
        Lanes::constant(0.5f),
    };
}

// Which NaN x * G carries when both are NaN is up to the operand order, and
// only then. With a gain that is a number that never happens, so the short
// loops leave the product to the compiler, which may take the sample
// straight from memory: one instruction less per vector, which short calls
// notice. A NaN gain, which only a parameter value out of range gives, takes
// the sample-first product.
enum class Product { eitherOrder, sampleFirst };

// Where the steps after the divisions take the magnitude from: the one the
// divisions used, kept in a register, or made again from the product, one
// bitwise operation, which frees a register where there are only 16.
enum class Magnitude { kept, remade };

// One vector between its divisions and the rest of its steps: the product
// x * G, its magnitude and the two quotients. (A magnitude made again is
// never read from here, and so holds no register.)
template <typename Lanes>
struct Divided {
    using Vector = typename Lanes::Vector;
    Vector gained;
    Vector m;
    Vector y1;
    Vector y2;
};

// Steps 1 to 6: gain, magnitude and the two curves.
template <Product kProduct, typename Lanes, typename Vector = typename Lanes::Vector>
inline Divided<Lanes> divideStep(const WideCoefficients<Lanes>& c, Vector x) {
    const Vector gained = kProduct == Product::sampleFirst ? multiplyInOrder<Lanes>(x, c.inputGain)
                                                           : Lanes::multiply(x, c.inputGain);
    const Vector m = Lanes::andNot(c.signMask, gained);
    const Vector y1 = Lanes::divide(m, Lanes::add(m, c.knee));
    const Vector y2 = Lanes::divide(Lanes::multiply(m, c.scale), Lanes::add(m, c.half));
    return Divided<Lanes>{gained, m, y1, y2};
}

// Steps 7 to 10: crossfade, wet blend, output gain and ceiling.
template <Magnitude kMagnitude = Magnitude::kept, typename Lanes,
          typename Vector = typename Lanes::Vector>
inline Vector limitStep(const WideCoefficients<Lanes>& c, const Divided<Lanes>& d) {
    const Vector m = kMagnitude == Magnitude::kept ? d.m : Lanes::andNot(c.signMask, d.gained);
    const Vector y = Lanes::fusedMultiplyAdd(Lanes::subtract(d.y1, d.y2), c.crossfade, d.y2);
    const Vector z = Lanes::fusedMultiplyAdd(Lanes::subtract(y, m), c.wet, m);
    return Lanes::minimum(Lanes::multiply(z, c.outputGain), c.one);
}

// Steps 7 to 11, with the sign of the product.
template <Magnitude kMagnitude = Magnitude::kept, typename Lanes,
          typename Vector = typename Lanes::Vector>
inline Vector finishStep(const WideCoefficients<Lanes>& c, const Divided<Lanes>& d) {
    return Lanes::orSign(limitStep<kMagnitude>(c, d), d.gained, c.signMask);
}

// True when lane 0 is NaN: a gain is the same in every lane.
template <typename Lanes>
inline bool firstLaneIsNaN(typename Lanes::Vector lanes) {
    const float value = Lanes::firstLane(lanes);
    return value != value;
}

// What the AVX and the AVX-512 tails' Lanes (ScalarPathLanes.h) take from
// their width: all of its operations, but the scalar path's NaNs reach the
// output, so its additions and multiplications keep their operand order.
template <typename Width>
struct X86TailLanes : Width {
    using Vector = typename Width::Vector;
    static Vector add(Vector a, Vector b) { return addInOrder<Width>(a, b); }
    static Vector multiply(Vector a, Vector b) { return multiplyInOrder<Width>(a, b); }

    // A frame's reading of w and H: one plain load of the two shared floats,
    // each read whole, as relaxed atomic loads are on x86; volatile, so each
    // frame reads afresh and in frame order.
    static Vector loadLastTwo(const SharedCoefficients& shared) {
        Vector lanes;
        __asm__ volatile("vbroadcastsd %1, %0" : "=v"(lanes) : "m"(shared[4]), "m"(shared));
        return lanes;
    }
};

// A tail of kFrames frames, 1 to 7, as ScalarPathLanes.h shapes it in
// Lanes, whose coefficientsOfFrames<kFrames>(shared) gives each frame's
// reading of the coefficients in its lanes, and whose shapeBothChannels(c,
// x0, x1, shaped0, shaped1) puts the two channels' lanes, frame f in lane f
// of each, into its own vectors.
template <typename Lanes>
struct X86Tail {
    template <int kFrames>
    static void shape(const SharedCoefficients& shared, const float* input0, const float* input1,
                      float* output0, float* output1) {
        const FrameCoefficients<Lanes> c = Lanes::template coefficientsOfFrames<kFrames>(shared);
        const __m256 x0 = loadTailFrames<Lanes, kFrames>(input0);
        const __m256 x1 = loadTailFrames<Lanes, kFrames>(input1);
        __m256 shaped0;
        __m256 shaped1;
        Lanes::shapeBothChannels(c, x0, x1, shaped0, shaped1);
        storeTailFrames<Lanes, kFrames>(output0, shaped0);
        storeTailFrames<Lanes, kFrames>(output1, shaped1);
    }
};

// A piece of a call whose blocks take one snapshot: the snapshot first,
// then the tail, then the blocks (blocks(c, blockCount), given the
// snapshot). The tail's frames read the coefficients after the snapshot, as
// they would after the blocks, and its few divisions enter the divider
// among the blocks' instead of waiting, with the rest of the tail's long
// chain, until the blocks are done. No frame's output depends on another's,
// so the order of the stores changes no bit. TailAfterBlocks shapes a tail
// that has the blocks' frames before it, which it may read. Always inlined
// into the entry point: a call in between costs the short calls a stack
// frame.
template <typename Lanes, typename Tail, typename TailAfterBlocks = Tail, typename Blocks>
__attribute__((always_inline)) inline void shapeTailThenBlocks(
    const SharedCoefficients& coefficients, const float* input0, const float* input1,
    float* output0, float* output1, int32_t frameCount, Blocks&& blocks) {
    const int32_t blockCount = frameCount / 8;
    // A call of a tail alone takes no snapshot it does not use: its loads
    // and the barrier behind them were a fifth of a seven-frame call.
    if (blockCount == 0) {
        shapeAnyTail<Tail>(coefficients, input0, input1, output0, output1, frameCount);
        return;
    }
    const int32_t done = blockCount * 8;
    WideCoefficients<Lanes> c = broadcast<Lanes>(coefficients);
    // The snapshot's loads stay before the tail's (volatile) loads.
    __asm__ volatile(""
                     : "+v"(c.inputGain), "+v"(c.knee), "+v"(c.scale), "+v"(c.crossfade),
                       "+v"(c.wet), "+v"(c.outputGain));
    shapeAnyTail<TailAfterBlocks>(coefficients, input0 + done, input1 + done, output0 + done,
                                  output1 + done, frameCount - done);
    blocks(c, blockCount);
}

}  // namespace

}  // namespace ostrel
