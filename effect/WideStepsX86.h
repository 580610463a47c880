// The wide path's steps for the x86 kernels, written once for every width:
// the AVX kernel runs them in 256-bit vectors, the AVX-512 kernel in 512-bit
// vectors and, for an odd last block, in 256-bit ones. A width is a Lanes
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

// The 256-bit width (AVX and FMA).
struct Lanes8 {
    using Vector = __m256;
    static Vector add(Vector a, Vector b) { return _mm256_add_ps(a, b); }
    static Vector subtract(Vector a, Vector b) { return _mm256_sub_ps(a, b); }
    static Vector multiply(Vector a, Vector b) { return _mm256_mul_ps(a, b); }
    static Vector divide(Vector a, Vector b) { return _mm256_div_ps(a, b); }
    static Vector fusedMultiplyAdd(Vector a, Vector b, Vector c) {
        return _mm256_fmadd_ps(a, b, c);
    }
    // minps answers its second operand when the first is NaN: NaN becomes 1.0.
    static Vector minimum(Vector a, Vector b) { return _mm256_min_ps(a, b); }
    static Vector andNot(Vector mask, Vector a) { return _mm256_andnot_ps(mask, a); }
    // a | (b & mask).
    static Vector orSign(Vector a, Vector b, Vector mask) {
        return _mm256_or_ps(a, _mm256_and_ps(b, mask));
    }
    static Vector splat(float value) { return _mm256_set1_ps(value); }
    static Vector signBits() { return _mm256_castsi256_ps(_mm256_set1_epi32(INT32_MIN)); }
    static Vector load(const float* from) { return _mm256_loadu_ps(from); }
    static void store(float* to, Vector v) { _mm256_storeu_ps(to, v); }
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
        inputGain,
        knee,
        scale,
        crossfade,
        wet,
        outputGain,
        Lanes::signBits(),
        Lanes::splat(1.0f),
        Lanes::splat(0.5f),
    };
}

// The snapshot of a run of blocks: each coefficient loaded once.
template <typename Lanes>
inline WideCoefficients<Lanes> broadcast(const SharedCoefficients& shared) {
    return withConstants<Lanes>(
        broadcastShared<Lanes>(shared[0]), broadcastShared<Lanes>(shared[1]),
        broadcastShared<Lanes>(shared[2]), broadcastShared<Lanes>(shared[3]),
        broadcastShared<Lanes>(shared[4]), broadcastShared<Lanes>(shared[5]));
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
inline bool firstLaneIsNaN(__m256 lanes) {
    const float value = _mm256_cvtss_f32(lanes);
    return value != value;
}

}  // namespace

}  // namespace ostrel
