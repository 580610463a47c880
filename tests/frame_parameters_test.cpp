// The six parameters as a host meets them: values through the descriptor's
// setter and getter, names, labels and display texts through the dispatcher,
// byte for byte. Display texts are checked against the number formats' own
// table rows and against an independent reference of the formatting steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/frame_blackbox_helpers.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/TextReference.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using frame_test::escaped;
using frame_test::FrameHostTest;
using frame_test::GuardedBuffer;
using frame_test::ObservableState;
using frame_test::observe;
using reference::bitsOf;
using reference::floatOf;
using reference::paddedBytes;

constexpr int32_t kTextLimit = 8;
// Eight characters plus the closing NUL. A query has to fill all nine bytes, so offset 8 is the
// last one it may write.
constexpr size_t kTextBytes = kTextLimit + 1;

// Checks that a text query wrote exactly the nine bytes of text padded with
// NULs and nothing past them.
void expectParameterText(const ostrel::host::EffectInstance& effect, int32_t opcode, int32_t index,
                         const std::string& expected) {
    // Starts at a value the query should not return, so the 0 checked below has to come from the
    // dispatcher.
    intptr_t answer = -1;
    GuardedBuffer buffer = frame_test::queryGuarded(effect, opcode, index, 0, &answer);
    EXPECT_EQ(answer, 0);
    // Compares all nine bytes, not just the string up to its first NUL: "Wet" must be followed by
    // six NULs, and leftover bytes after the terminator would fail.
    EXPECT_EQ(buffer.bytes(kTextBytes), paddedBytes(expected, kTextLimit))
        << "opcode " << opcode << " index " << index << ": got \""
        << escaped(buffer.bytes(kTextBytes)) << "\"";
    EXPECT_TRUE(buffer.untouchedFrom(kTextBytes)) << "wrote past position 8";
}

// Checks the stored values and their texts separately, because a text alone would not reveal a
// small error in the value.
TEST_F(FrameHostTest, NewEffectHasTheDefaultValues) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    const float defaults[] = {0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bitsOf(effect.getParameter(i)), bitsOf(defaults[i])) << "parameter " << i;
    }
    // Follows from the defaults: a gain of 0.5 is a factor of 1, which is 0 dB; the shapes show 0
    // as it is; mix and wet show 0.5 times 100.
    const char* displays[] = {"0.000000", "0.000000", "0.000000",
                              "50.00000", "50.00000", "0.000000"};
    for (int32_t i = 0; i < 6; ++i) {
        expectParameterText(effect, effGetParamDisplay, i, displays[i]);
    }
}

TEST_F(FrameHostTest, OutOfRangeIndicesReadZero) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // Covers the first index past each end, 6 and -1, and both int32_t extremes, where index
    // arithmetic could overflow.
    for (int32_t index : {6, 7, 100, -1, -6, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
        // The bit comparison demands positive zero; -0.0f would fail.
        EXPECT_EQ(bitsOf(effect.getParameter(index)), bitsOf(0.0f)) << "index " << index;
    }
}

// Values go in and come back bit for bit, with no clamping: inside 0 to 1,
// outside it, signed zero, infinities, subnormals, NaN with a payload.
TEST_F(FrameHostTest, ValuesAreStoredAsGivenWithoutClamping) {
    // The hexadecimal entries are, in order, negative zero, plus and minus infinity, the smallest
    // subnormal and two quiet NaNs. Bits are compared because a NaN never equals itself and -0.0f
    // equals 0.0f, so a float comparison would be wrong for both.
    const uint32_t valueBits[] = {bitsOf(0.25f),  bitsOf(1.0f),  bitsOf(0.1250125f), bitsOf(1.5f),
                                  bitsOf(-0.25f), 0x80000000u,   bitsOf(1e30f),      0x7F800000u,
                                  0xFF800000u,    0x00000001u,   0x7FC12345u,        0xFFC00000u,
                                  bitsOf(-1e7f),  bitsOf(123.0f)};
    for (int32_t index = 0; index < 6; ++index) {
        // One effect per index takes all values in turn, so each value must fully replace the one
        // before it.
        ostrel::host::EffectInstance effect = testing_support::newEffect();
        for (uint32_t bits : valueBits) {
            effect.setParameter(index, floatOf(bits));
            EXPECT_EQ(bitsOf(effect.getParameter(index)), bits)
                << "index " << index << " value bits 0x" << std::hex << bits;
        }
    }
}

// Takes a snapshot of what the host can observe before and after one set, checks the expected
// change, undoes it in the copy and then demands equality. This also catches a write that spills
// into a neighbouring parameter.
TEST_F(FrameHostTest, SettingOneParameterChangesOnlyThatOne) {
    for (int32_t index = 0; index < 6; ++index) {
        ostrel::host::EffectInstance effect = testing_support::newEffect();
        const ObservableState before = observe(effect);
        effect.setParameter(index, 0.3f);
        ObservableState after = observe(effect);
        const auto slot = static_cast<size_t>(index);
        EXPECT_EQ(after.parameterBits[slot], bitsOf(0.3f));
        // The display has to follow the new value at once, so the text is checked together with
        // the stored bits.
        EXPECT_EQ(after.displays[slot], reference::parameterDisplay(index, 0.3f));
        // Put the one expected change back; everything else must be as before.
        after.parameterBits[slot] = before.parameterBits[slot];
        // The text must be restored along with the value, otherwise the expected change of display
        // would make the comparison below fail.
        after.displays[slot] = before.displays[slot];
        EXPECT_EQ(after, before) << "index " << index;
    }
}

// Out-of-range indices change nothing a host can see. (The current program's
// record is not visible to a host apart from its name: selecting a program
// rewrites its record with the factory values before applying it.)
TEST_F(FrameHostTest, OutOfRangeIndicesChangeNothing) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // Moves the effect away from its initial state, as does the edit on the next line, so that an
    // out-of-range set which restored defaults would be noticed.
    effect.dispatch(effSetProgram, 0, 3);
    effect.setParameter(2, 0.6f);
    const ObservableState before = observe(effect);
    for (int32_t index : {6, 7, -1, -6, 1000, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
        // Two different values are tried, so a stray write cannot go unnoticed by matching what
        // was already stored. The second lies outside 0 to 1 as well.
        effect.setParameter(index, 0.9f);
        effect.setParameter(index, -1.0f);
        EXPECT_EQ(observe(effect), before) << "index " << index;
    }
}

struct ParameterTexts {
    const char* name;
    const char* label;
};

TEST_F(FrameHostTest, NamesAndLabelsAreWrittenWholeAndPadded) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // Listed in parameter order, since the loop uses the array position as the index. "Shape1/2"
    // and "% Shape1" are exactly eight characters long and so use the whole limit.
    const ParameterTexts texts[] = {{"GainIn", "dB"},     {"Shape1", "Shape1"},
                                    {"Shape2", "Shape2"}, {"Shape1/2", "% Shape1"},
                                    {"Wet", "%"},         {"GainOut", "dB"}};
    for (int32_t i = 0; i < 6; ++i) {
        expectParameterText(effect, effGetParamName, i, texts[i].name);
        expectParameterText(effect, effGetParamLabel, i, texts[i].label);
    }
}

TEST_F(FrameHostTest, EightCharacterTextsArriveWhole) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    GuardedBuffer label = frame_test::queryGuarded(effect, effGetParamLabel, 3);
    // The expected bytes are spelled out here instead of coming from paddedBytes, so this check
    // does not depend on that helper. The explicit length 9 keeps the NUL, which a plain string
    // literal conversion would drop.
    EXPECT_EQ(label.bytes(9), std::string("% Shape1\0", 9));
    EXPECT_TRUE(label.untouchedFrom(9));
    GuardedBuffer name = frame_test::queryGuarded(effect, effGetParamName, 3);
    EXPECT_EQ(name.bytes(9), std::string("Shape1/2\0", 9));
    EXPECT_TRUE(name.untouchedFrom(9));
}

// A bad index must leave the buffer as it was, without even a terminator. The answer is 0 just as
// for a valid index, so a host cannot tell the two apart by it and has to initialise its buffer.
TEST_F(FrameHostTest, TextQueriesForOutOfRangeIndicesWriteNothing) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        for (int32_t index : {6, 7, 100, -1, -6, std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max()}) {
            intptr_t answer = -1;
            GuardedBuffer buffer = frame_test::queryGuarded(effect, opcode, index, 0, &answer);
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(buffer.untouched()) << "opcode " << opcode << " index " << index;
        }
    }
}

// One stored value and the text it must show. The value is what the host sets, not the number
// displayed: index 0 with 0.125 is a factor of 0.25, about -12.04119 dB, shown as "-12.0411".
struct DisplayRow {
    const char* name;
    int32_t index;
    float value;
    // Texts are cut to eight characters, not rounded: 0.7f is slightly below 0.7 and shows
    // "0.699999". A whole part of seven characters keeps its point ("1234567."), one of eight
    // loses it ("10000000"), and a longer one gives "Huge!".
    const char* text;
};

// Rows print as their name in test listings.
void PrintTo(const DisplayRow& row, std::ostream* out) { *out << row.name; }

// Adds row parameters to the existing fixture through WithParamInterface. TestWithParam would
// bring in a second ::testing::Test base next to the one FrameHostTest already has.
class DisplayTable : public FrameHostTest, public ::testing::WithParamInterface<DisplayRow> {};

// Sets the row's value on a new effect and reads the text through the dispatcher, so conversion,
// cutting and padding are tested together. Both row tables below run through this body.
TEST_P(DisplayTable, ShowsTheText) {
    const DisplayRow& row = GetParam();
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.setParameter(row.index, row.value);
    expectParameterText(effect, effGetParamDisplay, row.index, row.text);
}

// Rows of the decibel and fixed-point tables, reached through the parameters
// whose display they are: a gain shows the decibels of twice its value, a
// shape its value, mix and wet their value times 100.
INSTANTIATE_TEST_SUITE_P(
    FormatTableRows, DisplayTable,
    ::testing::Values(DisplayRow{"gainInFactor2", 0, 1.0f, "6.020599"},
                      DisplayRow{"gainInFactor1_5", 0, 0.75f, "3.521825"},
                      DisplayRow{"gainInFactor1", 0, 0.5f, "0.000000"},
                      DisplayRow{"gainInFactor0_5", 0, 0.25f, "-6.02059"},
                      DisplayRow{"gainInFactor0_25", 0, 0.125f, "-12.0411"},
                      DisplayRow{"gainInFactor0_1", 0, 0.05f, "-20.0000"},
                      DisplayRow{"gainInFactor0", 0, 0.0f, "-oo"},
                      DisplayRow{"gainInNegativeZero", 0, -0.0f, "-oo"},
                      DisplayRow{"gainInNegative", 0, -0.5f, "-oo"},
                      DisplayRow{"gainOutFactor2", 5, 1.0f, "6.020599"},
                      DisplayRow{"gainOutFactor0_5", 5, 0.25f, "-6.02059"},
                      DisplayRow{"gainOutFactor0", 5, 0.0f, "-oo"},
                      DisplayRow{"shape1Zero", 1, 0.0f, "0.000000"},
                      DisplayRow{"shape1Half", 1, 0.5f, "0.500000"},
                      DisplayRow{"shape1Point7", 1, 0.7f, "0.699999"},
                      DisplayRow{"shape1One", 1, 1.0f, "1.000000"},
                      DisplayRow{"shape1_12_5", 1, 12.5f, "12.50000"},
                      DisplayRow{"shape1_50", 1, 50.0f, "50.00000"},
                      DisplayRow{"shape1_100", 1, 100.0f, "100.0000"},
                      DisplayRow{"shape1_1234567", 1, 1234567.0f, "1234567."},
                      DisplayRow{"shape1_9999999", 1, 9999999.0f, "9999999."},
                      DisplayRow{"shape1Tiny", 1, 1e-7f, "0.000000"},
                      DisplayRow{"shape1MinusHalf", 1, -0.5f, "-0.50000"},
                      DisplayRow{"shape1Minus12_5", 1, -12.5f, "-12.5000"},
                      DisplayRow{"shape1Minus123456", 1, -123456.0f, "-123456."},
                      DisplayRow{"shape1Minus999999", 1, -999999.0f, "-999999."},
                      DisplayRow{"shape1NegativeZero", 1, -0.0f, "0.000000"},
                      DisplayRow{"shape1Huge", 1, 100000000.0f, "Huge!"},
                      DisplayRow{"shape1NegativeHuge", 1, -10000000.0f, "Huge!"},
                      DisplayRow{"shape2Half", 2, 0.5f, "0.500000"},
                      DisplayRow{"shape2Point7", 2, 0.7f, "0.699999"},
                      DisplayRow{"shapeMixHalf", 3, 0.5f, "50.00000"},
                      DisplayRow{"shapeMixOne", 3, 1.0f, "100.0000"},
                      DisplayRow{"shapeMixZero", 3, 0.0f, "0.000000"},
                      DisplayRow{"shapeMixEighth", 3, 0.125f, "12.50000"},
                      // 0.3f * 100 rounds in single precision to 30 + 2^-19.
                      DisplayRow{"wetPoint3", 4, 0.3f, "30.00000"},
                      DisplayRow{"wetHalf", 4, 0.5f, "50.00000"},
                      DisplayRow{"wetHuge", 4, 1000000.0f, "Huge!"},
                      DisplayRow{"wetNegativeHuge", 4, -100000.0f, "Huge!"}),
    [](const auto& info) { return std::string(info.param.name); });

// Integer parts too long for the budget with a point, and values that are not
// numbers: the texts this module chose.
INSTANTIATE_TEST_SUITE_P(
    ChosenTexts, DisplayTable,
    ::testing::Values(
        DisplayRow{"shape1_1e7", 1, 10000000.0f, "10000000"},
        DisplayRow{"shape1_12345678", 1, 12345678.0f, "12345678"},
        DisplayRow{"shape1LargestBelowLimit", 1, 99999992.0f, "99999992"},
        DisplayRow{"shape1Minus1e6", 1, -1000000.0f, "-1000000"},
        DisplayRow{"shape1Minus1234567", 1, -1234567.0f, "-1234567"},
        DisplayRow{"shape1Minus9999999", 1, -9999999.0f, "-9999999"},
        DisplayRow{"wet1e7", 4, 100000.0f, "10000000"},
        DisplayRow{"shapeMix12345600", 3, 123456.0f, "12345600"},
        DisplayRow{"shapeMixMinus1e6", 3, -10000.0f, "-1000000"},
        DisplayRow{"wetMinus1234500", 4, -12345.0f, "-1234500"},
        DisplayRow{"shape1NaN", 1, std::numeric_limits<float>::quiet_NaN(), "NaN"},
        DisplayRow{"shape2NaN", 2, -std::numeric_limits<float>::quiet_NaN(), "NaN"},
        DisplayRow{"shapeMixNaN", 3, std::numeric_limits<float>::quiet_NaN(), "NaN"},
        DisplayRow{"wetNaN", 4, std::numeric_limits<float>::quiet_NaN(), "NaN"},
        DisplayRow{"gainInNaN", 0, std::numeric_limits<float>::quiet_NaN(), "NaN"},
        DisplayRow{"gainOutNaN", 5, std::numeric_limits<float>::quiet_NaN(), "NaN"},
        DisplayRow{"shape1Infinity", 1, std::numeric_limits<float>::infinity(), "Huge!"},
        DisplayRow{"shape1MinusInfinity", 1, -std::numeric_limits<float>::infinity(), "Huge!"},
        DisplayRow{"gainInInfinity", 0, std::numeric_limits<float>::infinity(), "Huge!"}),
    [](const auto& info) { return std::string(info.param.name); });

// A sweep of values through every parameter, against the reference formats.
TEST_F(FrameHostTest, DisplaysFollowTheReferenceFormats) {
    std::vector<float> values;
    // Gives 49 values from 0 to 1.2 in steps of 0.025, running past 1 because values are not
    // clamped.
    for (int k = 0; k <= 48; ++k) {
        values.push_back(static_cast<float>(k) / 40.0f);
    }
    // Adds what the even steps miss: repeating fractions, tiny and negative values, and numbers
    // with several digits before the point, where fewer decimals fit.
    const float extra[] = {0.1250125f, 0.3f,    0.7f,     1.0f / 3.0f, 0.001f, 1e-6f,
                           0.999f,     0.9999f, 0.12345f, 0.05f,       -0.25f, -0.001f,
                           -1.0f / 3,  3.0f,    7.5f,     12.345f,     99.99f, 4321.5f,
                           -0.7f,      2.0e-5f, 0.0625f,  0.015625f,   0.9f,   0.26f};
    values.insert(values.end(), std::begin(extra), std::end(extra));
    for (int32_t index = 0; index < 6; ++index) {
        ostrel::host::EffectInstance effect = testing_support::newEffect();
        for (float value : values) {
            effect.setParameter(index, value);
            // The checks sit in a shared helper, so a failure would report the helper's line. The
            // trace adds which parameter and value were being tested.
            SCOPED_TRACE("index " + std::to_string(index) + " value " + std::to_string(value));
            expectParameterText(effect, effGetParamDisplay, index,
                                reference::parameterDisplay(index, value));
        }
    }
}

// Shows that doubling the gain for display does not leak into the stored value: the getter returns
// the number that was set, while the text shows the decibels of twice that number.
TEST_F(FrameHostTest, GainDisplayShowsTheFactorWhileTheValueStaysStored) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.setParameter(0, 0.25f);
    EXPECT_EQ(bitsOf(effect.getParameter(0)), bitsOf(0.25f));
    // 0.25 gives a factor of 0.5, and 20 * log10(0.5) = -6.020599..., which is cut after eight
    // characters including the sign.
    expectParameterText(effect, effGetParamDisplay, 0, "-6.02059");
    effect.setParameter(0, 0.0f);
    // A factor of zero has no finite logarithm, so a fixed text stands in for the number.
    expectParameterText(effect, effGetParamDisplay, 0, "-oo");
    // 1.5 stored gives a factor of 3.0: 20 * log10(3) = 9.5424250...
    effect.setParameter(0, 1.5f);
    EXPECT_EQ(bitsOf(effect.getParameter(0)), bitsOf(1.5f));
    // The eight characters end just where the digits 9.542425 do, so cutting and rounding give the
    // same text here.
    expectParameterText(effect, effGetParamDisplay, 0, "9.542425");
}

}  // namespace
