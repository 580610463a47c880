// The portable kernel's fused multiply-add against hard cases: results whose
// single rounding differs from a multiply followed by an add, and from a
// double-precision sum rounded a second time to float (what MinGW-w64's fmaf
// gives). Built and run on Linux and, under Wine, on Windows.
//
// The expected values are worked out by hand. With u = 2^-12, x = 1 + u and
// y = (1 - u + u^2) * 2^-24 are floats, and x * y = (1 + u^3) * 2^-24
// = 2^-24 + 2^-60 exactly: a product just above half a unit of 1.0.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "effect/FusedMultiplyAdd.h"
#include "tests/reference/FloatBits.h"

namespace {

using ostrel::fusedMultiplyAdd;
using reference::bitsOf;

constexpr float kX = 0x1.001p0f;              // 1 + 2^-12
constexpr float kY = 0x1.ffe002p-25f;         // (1 - 2^-12 + 2^-24) * 2^-24
constexpr float kYUnscaled = 0x1.ffe002p-1f;  // (1 - 2^-12 + 2^-24)

struct FmaCase {
    const char* name;
    float a;
    float b;
    float c;
    float expected;
    // True where a multiply then an add, each rounded, gives another result.
    bool differsFromMultiplyThenAdd;
};

const FmaCase kCases[] = {
    // 1 + 2^-24 + 2^-60: just above halfway between 1 and 1 + 2^-23. Rounded
    // twice it lands on the halfway point and ties down to 1.
    {"JustAboveHalfway", kX, kY, 1.0f, 0x1.000002p0f, true},
    // 1 + 3 * 2^-24 - 2^-60: just below halfway; a tie would go up to the
    // even 1 + 2^-22.
    {"JustBelowHalfwayTieWouldGoUp", -kX, kY, 0x1.000004p0f, 0x1.000002p0f, true},
    {"NegativeJustAboveHalfway", -kX, kY, -1.0f, -0x1.000002p0f, true},
    // 1 + 2^-36 - 1: the low part of the product survives exactly.
    {"ExactLowPartOfProduct", kX, kYUnscaled, -1.0f, 0x1p-36f, true},
    // x * 2^-126 * y - 2^-149 = -2^-150 + 2^-186: just under half the smallest
    // subnormal, so the result is negative zero; multiply then add gives +0.
    {"UnderflowToNegativeZero", 0x1.001p-126f, kY, -0x1p-149f, -0.0f, true},
    // FLT_MAX + 2^103 - 2^67: just below the overflow threshold, so FLT_MAX;
    // rounded twice it reaches the threshold and overflows.
    {"JustBelowOverflowThreshold", 0x1.00004p0f, 0x1.ffff8p102f, FLT_MAX, FLT_MAX, true},
    {"SmallIntegers", 2.0f, 3.0f, 1.0f, 7.0f, false},
    {"ExactCancellationIsPositiveZero", 3.0f, 0.5f, -1.5f, 0.0f, false},
    {"NegativeZeros", 1.0f, -0.0f, -0.0f, -0.0f, false},
    {"InfinityTimesFinite", std::numeric_limits<float>::infinity(), 2.0f, 5.0f,
     std::numeric_limits<float>::infinity(), false},
    {"HugeProductStaysFinite", 0x1p100f, 0x1p100f, -std::numeric_limits<float>::infinity(),
     -std::numeric_limits<float>::infinity(), true},
};

class FusedMultiplyAddCase : public testing::TestWithParam<FmaCase> {};

TEST_P(FusedMultiplyAddCase, RoundsOnce) {
    const FmaCase& row = GetParam();
    EXPECT_EQ(bitsOf(fusedMultiplyAdd(row.a, row.b, row.c)), bitsOf(row.expected))
        << std::hexfloat << fusedMultiplyAdd(row.a, row.b, row.c) << " instead of " << row.expected;
}

TEST_P(FusedMultiplyAddCase, IsAHardCaseWhereMarked) {
    const FmaCase& row = GetParam();
    // volatile keeps the compiler from folding the two roundings into one.
    volatile float product = row.a * row.b;
    volatile float separate = product + row.c;
    if (row.differsFromMultiplyThenAdd) {
        EXPECT_NE(bitsOf(separate), bitsOf(row.expected));
    } else {
        EXPECT_EQ(bitsOf(separate), bitsOf(row.expected));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FusedMultiplyAddCase, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FmaCase>& info) {
                             return std::string(info.param.name);
                         });

// Whether the platform's own fmaf rounds once on the same cases: glibc's does;
// MinGW-w64's does not, which is why the portable kernel has its own. Should
// a later MinGW-w64 get it right, this says so.
TEST(PlatformFma, RoundsOnceExceptOnMinGw) {
    int wrong = 0;
    for (const FmaCase& row : kCases) {
        // volatile keeps the compiler from computing the call itself.
        volatile float a = row.a;
        volatile float b = row.b;
        volatile float c = row.c;
        if (bitsOf(std::fma(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c))) !=
            bitsOf(row.expected)) {
            ++wrong;
        }
    }
#if defined(__MINGW32__)
    EXPECT_GT(wrong, 0) << "MinGW-w64's fmaf now rounds once";
#else
    EXPECT_EQ(wrong, 0);
#endif
}

TEST(FusedMultiplyAdd, NotANumberWhereTheSumHasNone) {
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(fusedMultiplyAdd(infinity, 0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(fusedMultiplyAdd(infinity, 1.0f, -infinity)));
    EXPECT_TRUE(std::isnan(fusedMultiplyAdd(std::nanf(""), 1.0f, 1.0f)));
}

}  // namespace
