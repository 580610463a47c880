// A correctly rounded single-precision fused multiply-add for baseline x86-64:
// a * b + c with one rounding to nearest, the result the FMA3 instruction
// gives, so that the portable wide kernel matches the AVX one bit for bit.
//
// Not std::fma: MinGW-w64's fmaf computes in double and rounds a second time
// to float, which is wrong whenever the double lands exactly halfway between
// two floats; glibc's is exact but switches the rounding mode while it runs.
// This one leaves the floating-point environment alone and allocates nothing.
//
// Method. The product of two floats is exact in double (48 significant bits).
// The sum with c is rounded to double once, and its exact error is recovered
// with a two-sum. An inexact sum is then rounded to odd: if its last bit is
// 0, it moves one step towards the lost error. A double rounded to odd has
// more than two bits beyond float's 24, and such a value converts to float
// with exactly the rounding the exact sum would get, subnormal and overflowing
// results included. Infinities and NaN pass through the plain double sum; an
// exact zero keeps the sign rules of the addition.
//
// Baseline code: the AVX translation unit must not include this header.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace ostrel {

inline float fusedMultiplyAdd(float a, float b, float c) {
    const double product = static_cast<double>(a) * static_cast<double>(b);
    const double addend = static_cast<double>(c);
    double sum = product + addend;
    if (!std::isfinite(sum)) {
        return static_cast<float>(sum);
    }
    // Two-sum: sum + error == product + addend exactly. Every operand is a
    // multiple of 2^-298 at least, so nothing here underflows.
    const double addendPart = sum - product;
    const double productPart = sum - addendPart;
    const double error = (product - productPart) + (addend - addendPart);
    if (error != 0.0) {
        uint64_t bits;
        std::memcpy(&bits, &sum, sizeof(bits));
        if ((bits & 1u) == 0) {
            // A nonzero error means a nonzero sum. Same signs: the exact value
            // lies further from zero, so the magnitude grows by one unit.
            bits = ((error > 0.0) == (sum > 0.0)) ? bits + 1u : bits - 1u;
            std::memcpy(&sum, &bits, sizeof(sum));
        }
    }
    return static_cast<float>(sum);
}

}  // namespace ostrel
