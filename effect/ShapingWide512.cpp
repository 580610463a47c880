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
// An odd last block of eight goes through the same steps in 256-bit
// vectors, so no lane ever computes anything the AVX kernel would not: a
// masked 512-bit step would divide in lanes that hold no sample, and with a
// host's floating-point exceptions unmasked that could trap.
//
// Speed: as in the AVX kernel, the divisions are the whole cost and the
// divider must never wait for its operands, so the loop is
// software-pipelined, one step of sixteen frames ahead, for every block
// count. With 32 vector registers each vector's magnitude stays beside its
// quotients instead of being recomputed, and the sign goes back in one
// ternary-logic instruction: on Zen 5 every operation besides the divisions
// still costs (docs/performance.md).
//
// This file alone is compiled for AVX-512F (and AVX and FMA, which every
// such processor has). Everything in it except the entry point stays in an
// anonymous namespace, so the linker can never hand an AVX-512 copy of a
// helper to the baseline code.

// GCC 12's AVX-512 intrinsics start their unused pass-through operands
// from an undefined vector, which -Wmaybe-uninitialized reports wherever
// they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#include "effect/ShapingKernels.h"

// The kernel pins its instructions with GNU inline assembly; a compiler
// without it would silently lose what it guarantees.
#if !defined(__GNUC__)
#error "the AVX-512 kernel needs GCC or Clang"
#endif

namespace ostrel {

namespace {

// The steps once for each width, through overloads that are each one
// instruction: the order of the steps, and so every rounding, is written
// once and is the same in the 512-bit and the 256-bit step.
inline __m512 add(__m512 a, __m512 b) { return _mm512_add_ps(a, b); }
inline __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
inline __m512 subtract(__m512 a, __m512 b) { return _mm512_sub_ps(a, b); }
inline __m256 subtract(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
inline __m512 multiply(__m512 a, __m512 b) { return _mm512_mul_ps(a, b); }
inline __m256 multiply(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
inline __m512 divide(__m512 a, __m512 b) { return _mm512_div_ps(a, b); }
inline __m256 divide(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
inline __m512 fusedMultiplyAdd(__m512 a, __m512 b, __m512 c) { return _mm512_fmadd_ps(a, b, c); }
inline __m256 fusedMultiplyAdd(__m256 a, __m256 b, __m256 c) { return _mm256_fmadd_ps(a, b, c); }
// minps answers its second operand when the first is NaN: NaN becomes 1.0.
inline __m512 minimum(__m512 a, __m512 b) { return _mm512_min_ps(a, b); }
inline __m256 minimum(__m256 a, __m256 b) { return _mm256_min_ps(a, b); }
// AVX-512F has the bitwise operations on integer lanes only (the float
// forms need AVX-512DQ); on bits they are the same operations.
inline __m512 andNot(__m512 mask, __m512 a) {
    return _mm512_castsi512_ps(
        _mm512_andnot_si512(_mm512_castps_si512(mask), _mm512_castps_si512(a)));
}
inline __m256 andNot(__m256 mask, __m256 a) { return _mm256_andnot_ps(mask, a); }
inline __m256 bitAnd(__m256 a, __m256 b) { return _mm256_and_ps(a, b); }
inline __m256 bitOr(__m256 a, __m256 b) { return _mm256_or_ps(a, b); }
// a | (b & mask): one ternary-logic instruction in 512 bits.
inline __m512 orSign(__m512 a, __m512 b, __m512 mask) {
    return _mm512_castsi512_ps(_mm512_ternarylogic_epi32(
        _mm512_castps_si512(a), _mm512_castps_si512(b), _mm512_castps_si512(mask), 0xF8));
}
inline __m256 orSign(__m256 a, __m256 b, __m256 mask) { return bitOr(a, bitAnd(b, mask)); }
inline __m512 load(const float* p, __m512) { return _mm512_loadu_ps(p); }
inline __m256 load(const float* p, __m256) { return _mm256_loadu_ps(p); }
inline void store(float* p, __m512 v) { _mm512_storeu_ps(p, v); }
inline void store(float* p, __m256 v) { _mm256_storeu_ps(p, v); }

// x * G with x as the instruction's first source operand, which is the NaN
// the product carries when both are NaN: a NaN sample keeps its own sign.
// Written out because the compiler may swap the operands of a multiply.
inline __m512 multiplySampleFirst(__m512 x, __m512 gain) {
    __m512 product;
    __asm__("vmulps %2, %1, %0" : "=v"(product) : "v"(x), "vm"(gain));
    return product;
}
inline __m256 multiplySampleFirst(__m256 x, __m256 gain) {
    __m256 product;
    __asm__("vmulps %2, %1, %0" : "=x"(product) : "x"(x), "xm"(gain));
    return product;
}

// Which NaN x * G carries when both are NaN is up to the operand order, and
// only then. With a gain that is a number that never happens, and the
// compiler may take the sample straight from memory; a NaN gain, which
// only a parameter value out of range gives, takes the sample-first
// product, as in the AVX kernel.
enum class Product { eitherOrder, sampleFirst };

// The two widths, as template arguments: GCC drops the vector types'
// attributes when they are template arguments themselves, and says so.
struct Lanes16 {
    using Vector = __m512;
};
struct Lanes8 {
    using Vector = __m256;
};

template <typename Lanes>
struct WideCoefficients {
    using Vector = typename Lanes::Vector;
    Vector inputGain;
    Vector knee;
    Vector scale;
    Vector crossfade;
    Vector wet;
    Vector outputGain;
    Vector signMask;
    Vector one;
    Vector half;
};

// One coefficient in all sixteen lanes, loaded once from where the effect
// shares it: a relaxed atomic load of an aligned float is one plain 32-bit
// load on x86, and vbroadcastss from memory is exactly that load, without
// the detour through a general register the compiler takes for an atomic.
inline __m512 broadcastShared(const std::atomic<float>& shared) {
    __m512 lanes;
    __asm__("vbroadcastss %1, %0" : "=v"(lanes) : "m"(shared));
    return lanes;
}
static_assert(sizeof(std::atomic<float>) == sizeof(float) &&
                  alignof(std::atomic<float>) == alignof(float) &&
                  std::atomic<float>::is_always_lock_free,
              "a shared coefficient is a plain aligned float in memory");

inline WideCoefficients<Lanes16> broadcast(const SharedCoefficients& shared) {
    return WideCoefficients<Lanes16>{
        broadcastShared(shared[0]),
        broadcastShared(shared[1]),
        broadcastShared(shared[2]),
        broadcastShared(shared[3]),
        broadcastShared(shared[4]),
        broadcastShared(shared[5]),
        _mm512_castsi512_ps(_mm512_set1_epi32(static_cast<int>(0x80000000u))),
        _mm512_set1_ps(1.0f),
        _mm512_set1_ps(0.5f),
    };
}

// The same coefficients in eight lanes: the low half of each vector, which
// costs no instruction.
inline WideCoefficients<Lanes8> lowHalf(const WideCoefficients<Lanes16>& c) {
    return WideCoefficients<Lanes8>{
        _mm512_castps512_ps256(c.inputGain), _mm512_castps512_ps256(c.knee),
        _mm512_castps512_ps256(c.scale),     _mm512_castps512_ps256(c.crossfade),
        _mm512_castps512_ps256(c.wet),       _mm512_castps512_ps256(c.outputGain),
        _mm512_castps512_ps256(c.signMask),  _mm512_castps512_ps256(c.one),
        _mm512_castps512_ps256(c.half),
    };
}

inline bool isNaN(__m512 lanes) {
    const float value = _mm512_cvtss_f32(lanes);
    return value != value;
}

// One vector between its divisions and the rest of its steps: the product
// x * G, its magnitude and the two quotients.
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
    const Vector gained = kProduct == Product::sampleFirst ? multiplySampleFirst(x, c.inputGain)
                                                           : multiply(x, c.inputGain);
    const Vector m = andNot(c.signMask, gained);
    const Vector y1 = divide(m, add(m, c.knee));
    const Vector y2 = divide(multiply(m, c.scale), add(m, c.half));
    return Divided<Lanes>{gained, m, y1, y2};
}

// Steps 7 to 11: crossfade, wet blend, output gain, ceiling, sign.
template <typename Lanes, typename Vector = typename Lanes::Vector>
inline Vector finishStep(const WideCoefficients<Lanes>& c, const Divided<Lanes>& d) {
    const Vector m = d.m;
    const Vector y = fusedMultiplyAdd(subtract(d.y1, d.y2), c.crossfade, d.y2);
    const Vector z = fusedMultiplyAdd(subtract(y, m), c.wet, m);
    const Vector limited = minimum(multiply(z, c.outputGain), c.one);
    return orSign(limited, d.gained, c.signMask);
}

// Left to itself the compiler sinks the next step's divisions below the
// current step's remaining work, the order in which the divider starves.
// An empty statement that claims to change the quotients pins them: they
// must be computed before it, and it stands before the current step's
// remaining work.
inline void startHere(Divided<Lanes16>& d) { __asm__ volatile("" : "+v"(d.y1), "+v"(d.y2)); }

// Frames i to i + 7 of both channels in 256 bits: both inputs are loaded
// before either output is stored, channel 0 stored before channel 1, so an
// output may be the very buffer of an input.
template <Product kProduct>
inline void shapeLastBlock(const WideCoefficients<Lanes8>& c, const float* input0,
                           const float* input1, float* output0, float* output1, int32_t i) {
    const __m256 x0 = load(input0 + i, __m256{});
    const __m256 x1 = load(input1 + i, __m256{});
    const Divided<Lanes8> d0 = divideStep<kProduct>(c, x0);
    store(output0 + i, finishStep(c, d0));
    const Divided<Lanes8> d1 = divideStep<kProduct>(c, x1);
    store(output1 + i, finishStep(c, d1));
}

// Sixteen frames of both channels per step, software-pipelined: each step
// loads the next sixteen frames of both channels and starts their four
// divisions before it finishes the current ones, whose divisions were
// started one step earlier. The loads of a step come before the stores of
// the step before it, which touches other frames only: an output may still
// be the very buffer of an input.
template <Product kProduct>
inline void shapeBlocks(const WideCoefficients<Lanes16>& c, const float* input0,
                        const float* input1, float* output0, float* output1, int32_t blockCount) {
    const int32_t pairs = blockCount / 2;
    if (pairs > 0) {
        Divided<Lanes16> current0 = divideStep<kProduct>(c, load(input0, __m512{}));
        Divided<Lanes16> current1 = divideStep<kProduct>(c, load(input1, __m512{}));
        for (int32_t pair = 1; pair < pairs; ++pair) {
            const int32_t i = pair * 16;
            Divided<Lanes16> next0 = divideStep<kProduct>(c, load(input0 + i, __m512{}));
            Divided<Lanes16> next1 = divideStep<kProduct>(c, load(input1 + i, __m512{}));
            startHere(next0);
            startHere(next1);
            store(output0 + i - 16, finishStep(c, current0));
            store(output1 + i - 16, finishStep(c, current1));
            current0 = next0;
            current1 = next1;
        }
        const int32_t last = (pairs - 1) * 16;
        store(output0 + last, finishStep(c, current0));
        store(output1 + last, finishStep(c, current1));
    }
    if (blockCount % 2 != 0) {
        shapeLastBlock<kProduct>(lowHalf(c), input0, input1, output0, output1, pairs * 16);
    }
}

}  // namespace

void shapeWideBlocksAvx512(const SharedCoefficients& coefficients, const float* input0,
                           const float* input1, float* output0, float* output1,
                           int32_t blockCount) {
    const WideCoefficients<Lanes16> c = broadcast(coefficients);
    if (isNaN(c.inputGain)) {
        shapeBlocks<Product::sampleFirst>(c, input0, input1, output0, output1, blockCount);
        return;
    }
    shapeBlocks<Product::eitherOrder>(c, input0, input1, output0, output1, blockCount);
}

}  // namespace ostrel
