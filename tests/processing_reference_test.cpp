// The reference itself against the numbers that the effect's documentation
// states: the factory programs' coefficients and the precision of the
// mapping. The processing tests are only as good as this.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "tests/reference/ShapingReference.h"

namespace {

using reference::bitsOf;
using reference::Coefficients;
using reference::floatOf;

struct ExpectedProgram {
    const char* name;
    Coefficients coefficients;
};

void expectSameCoefficients(const Coefficients& actual, const Coefficients& expected) {
    EXPECT_EQ(bitsOf(actual.inputGain), bitsOf(expected.inputGain)) << "input gain";
    EXPECT_EQ(bitsOf(actual.knee), bitsOf(expected.knee)) << "knee";
    EXPECT_EQ(bitsOf(actual.scale), bitsOf(expected.scale)) << "scale";
    EXPECT_EQ(bitsOf(actual.crossfade), bitsOf(expected.crossfade)) << "crossfade";
    EXPECT_EQ(bitsOf(actual.wet), bitsOf(expected.wet)) << "wet";
    EXPECT_EQ(bitsOf(actual.outputGain), bitsOf(expected.outputGain)) << "output gain";
}

TEST(ProcessingReference, FactoryProgramsGiveTheirDocumentedCoefficients) {
    // 0.1f, 0.9f, 0.2f and 0.7f are the floats nearest those decimals.
    const float defaultGainIn = floatOf(0x3E000347u);
    const ExpectedProgram expected[] = {
        {"Subtle", {1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f}},
        {"Max", {2.0f, 0.1f, 1.5f, 0.9f, 1.0f, 0.5f}},
        {"Medium", {1.0f, 0.1f, 1.5f, 0.5f, 0.5f, 1.0f}},
        {"Default", {defaultGainIn * 2.0f, 0.2f, 1.125f, 0.7f, 1.0f, 1.0f}},
    };
    ASSERT_EQ(reference::factoryPrograms().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(reference::factoryPrograms()[i].name, expected[i].name);
        expectSameCoefficients(reference::coefficientsFor(reference::factoryPrograms()[i].values),
                               expected[i].coefficients);
    }
    EXPECT_EQ(static_cast<double>(defaultGainIn), 0.12501250207424163818359375);
}

TEST(ProcessingReference, CurveMappingIsDoublePrecision) {
    const Coefficients at04 = reference::coefficientsFor({0.5f, 0.4f, 0.0f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(bitsOf(at04.knee), bitsOf(0.34f));
    // Single precision with the same constants gives the float below.
    EXPECT_EQ(bitsOf(0.5f - 0.4f * 0.4f), bitsOf(std::nextafter(0.34f, 0.0f)));

    const Coefficients at02 = reference::coefficientsFor({0.5f, 0.0f, 0.0f, 0.2f, 0.5f, 0.5f});
    EXPECT_EQ(bitsOf(at02.crossfade), bitsOf(0.26f));
    EXPECT_EQ(bitsOf(0.8f * 0.2f + 0.1f), bitsOf(std::nextafter(0.26f, 1.0f)));

    const Coefficients atOne = reference::coefficientsFor({1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    expectSameCoefficients(atOne, {2.0f, 0.1f, 1.5f, 0.9f, 1.0f, 2.0f});
}

TEST(ProcessingReference, OutOfRangeValuesAreMappedByTheSameFormulas) {
    const Coefficients c = reference::coefficientsFor({1.5f, -0.3f, 1.7f, -0.3f, 1.7f, -0.3f});
    EXPECT_EQ(c.inputGain, 3.0f);
    EXPECT_EQ(bitsOf(c.knee), bitsOf(static_cast<float>(0.5 - static_cast<double>(-0.3f) * 0.4)));
    EXPECT_EQ(bitsOf(c.scale), bitsOf(static_cast<float>(static_cast<double>(1.7f) * 0.5 + 1.0)));
    EXPECT_EQ(bitsOf(c.crossfade),
              bitsOf(static_cast<float>(static_cast<double>(-0.3f) * 0.8 + 0.1)));
    EXPECT_EQ(c.wet, 1.7f);
    EXPECT_EQ(c.outputGain, -0.6f);
}

TEST(ProcessingReference, LiteralExamples) {
    const Coefficients subtle = reference::coefficientsFor(reference::factoryPrograms()[0].values);
    const Coefficients max = reference::coefficientsFor(reference::factoryPrograms()[1].values);
    for (const auto path : {reference::wideLane, reference::scalarSample}) {
        EXPECT_EQ(path(subtle, 0.5f), 0.5f);
        EXPECT_EQ(bitsOf(path(subtle, 1.0f)), 0x3F555556u);
        EXPECT_EQ(path(subtle, -1.0f), -path(subtle, 1.0f));
        EXPECT_EQ(path(subtle, 0.1f), std::strtof("0.133333325", nullptr));
        EXPECT_EQ(path(subtle, 2.0f), 1.0f);
        EXPECT_EQ(path(subtle, -4.0f), -1.0f);
    }
    EXPECT_EQ(reference::wideLane(max, 0.1f), std::strtof("0.321428567", nullptr));
    EXPECT_EQ(reference::scalarSample(max, 0.1f), std::strtof("0.321428537", nullptr));
}

// The wide path's fused multiply-adds at the overflow threshold, the largest
// float plus half its unit, 2^128 - 2^103. Worked out by hand: the product
// 31 * (1082401 * 2^103) is the threshold exactly, and (1 + 2^-18) times
// (2^103 - 2^85) is 2^103 - 2^67. Each exact result lies just off the
// threshold, while its sum in double lands on it, where a tie would overflow.
TEST(ProcessingReference, FusedMultiplyAddRoundsOnceAtTheOverflowThreshold) {
    constexpr float kHuge = 1082401.0f * 0x1p103f;  // exact: 1082401 < 2^24
    const struct {
        const char* name;
        float a;
        float b;
        float c;
        uint32_t expected;
    } rows[] = {
        {"JustBelowStaysLargestFloat", 31.0f, kHuge, -1.0f, 0x7F7FFFFFu},
        {"JustAboveOverflows", 31.0f, kHuge, 1.0f, 0x7F800000u},
        {"NegativeJustBelowStaysLargestFloat", -31.0f, kHuge, 1.0f, 0xFF7FFFFFu},
        {"LargestFloatPlusJustUnderHalfAUnit", 0x1.00004p0f, 0x1.ffff8p102f, FLT_MAX, 0x7F7FFFFFu},
        {"ExactTieOverflows", 0x1p103f, 1.0f, FLT_MAX, 0x7F800000u},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(bitsOf(reference::fusedMultiplyAdd(row.a, row.b, row.c)), row.expected)
            << row.name;
    }
}

TEST(ProcessingReference, WideFramesAreWholeBlocksOfEight) {
    EXPECT_EQ(reference::wideFrameCount(0), 0);
    EXPECT_EQ(reference::wideFrameCount(-9), 0);
    EXPECT_EQ(reference::wideFrameCount(5), 0);
    EXPECT_EQ(reference::wideFrameCount(13), 8);
    EXPECT_EQ(reference::wideFrameCount(16), 16);
    EXPECT_EQ(reference::wideFrameCount(4099), 4096);
}

}  // namespace
