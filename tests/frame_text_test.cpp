// The bounded text helpers and the five value-to-text operations, called
// directly: every row of their tables byte for byte with a guard past the
// limit, a sweep against the independent reference, and this module's texts
// for the inputs the format leaves open.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/BoundedText.h"
#include "frame/ExtendedEffect.h"
#include "tests/frame_test_helpers.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/TextReference.h"

using namespace ostrel::frame;

namespace {

using frame_test::escaped;
using frame_test::GuardedBuffer;
using reference::bitsOf;
using reference::decibelText;
using reference::floatOf;
using reference::floatText;
using reference::paddedBytes;

// A minimal effect on which the text operations can be called directly. These tests process no
// audio, so processReplacing is left empty.
class TextEffect : public AudioEffectX {
public:
    TextEffect() : AudioEffectX(nullptr, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
};

// Checks that exactly limit + 1 bytes hold text padded with NULs and nothing
// past them was written.
void expectWritten(const GuardedBuffer& buffer, const std::string& text, int32_t limit,
                   const std::string& what) {
    // The limit counts characters without the terminator, so limit 8 means nine bytes. It must not
    // be negative here; calls with negative limits are checked with untouched() instead.
    const auto written = static_cast<size_t>(limit) + 1;
    // Comparing the raw bytes includes the padding: "dB" under limit 8 must be two letters
    // followed by seven NULs, not just a text that ends in the right place.
    EXPECT_EQ(buffer.bytes(written), paddedBytes(text, limit))
        << what << ": got \"" << escaped(buffer.bytes(written)) << "\"";
    EXPECT_TRUE(buffer.untouchedFrom(written)) << what << ": wrote past position " << limit;
}

// Puts text at the start of a guarded buffer, terminated; the rest keeps the guard.
void place(GuardedBuffer& buffer, const std::string& text) {
    // The buffer must have room for the text and its terminator; nothing here checks that. The
    // default 160 bytes are ample for the rows below.
    for (size_t i = 0; i < text.size(); ++i) {
        buffer.data()[i] = text[i];
    }
    buffer.data()[text.size()] = '\0';
}

// One copy to test. The expected text is written without its padding, which expectWritten adds up
// to the limit.
struct CopyRow {
    const char* name;
    const char* source;
    int32_t limit;
    const char* text;
};

void PrintTo(const CopyRow& row, std::ostream* out) { *out << row.name; }

class BoundedCopy : public ::testing::TestWithParam<CopyRow> {};

TEST_P(BoundedCopy, WritesExactlyLimitPlusOneBytes) {
    const CopyRow& row = GetParam();
    GuardedBuffer buffer;
    // The buffer starts out full of guard bytes, so padding that was skipped shows up as 0xA5
    // instead of NUL.
    boundedCopy(buffer.data(), row.source, row.limit);
    expectWritten(buffer, row.text, row.limit, row.name);
}

// Limit 0 still writes one byte, the terminator. "limit64" checks long padding: eight letters are
// followed by 57 NULs.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoundedCopy,
    ::testing::Values(CopyRow{"longCutToLimit", "ABCDEFGHIJKLMNOPQRSTUVWX", 8, "ABCDEFGH"},
                      CopyRow{"shortPaddedWithNuls", "dB", 8, "dB"}, CopyRow{"empty", "", 8, ""},
                      CopyRow{"exactlyLimit", "Shape1/2", 8, "Shape1/2"},
                      CopyRow{"limitZero", "abc", 0, ""}, CopyRow{"limitOne", "abc", 1, "a"},
                      CopyRow{"limit23", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 23,
                              "ABCDEFGHIJKLMNOPQRSTUVW"},
                      CopyRow{"limit64", "Tarnwick", 64, "Tarnwick"}),
    [](const auto& info) { return std::string(info.param.name); });

// Outside the helpers' contract (a negative limit, a missing text): they
// write nothing rather than write through a bad address.
TEST(BoundedText, NegativeLimitsAndNullTextsWriteNothing) {
    // One buffer serves the whole sequence and is checked once at the end, so a single stray byte
    // from one of the calls fails the test.
    GuardedBuffer buffer;
    boundedCopy(buffer.data(), "abc", -1);
    boundedCopy(buffer.data(), "abc", std::numeric_limits<int32_t>::min());
    boundedCopy(buffer.data(), nullptr, 8);
    // With no destination there is nothing to compare; the call passes by returning without
    // touching memory.
    boundedCopy(nullptr, "abc", 8);
    boundedAppend(buffer.data(), "abc", -1);
    boundedAppend(buffer.data(), nullptr, 8);
    boundedAppend(nullptr, "abc", 8);
    EXPECT_TRUE(buffer.untouched());
}

// One append to test: initial is already in the buffer, source is added to it, and text is the
// whole result. The limit applies to that whole, not to the part added.
struct AppendRow {
    const char* name;
    const char* initial;
    const char* source;
    int32_t limit;
    const char* text;
};

void PrintTo(const AppendRow& row, std::ostream* out) { *out << row.name; }

class BoundedAppend : public ::testing::TestWithParam<AppendRow> {};

// The text becomes the expected one, the byte at position limit is a NUL and
// no byte past it is written.
TEST_P(BoundedAppend, AppendsUnderTheLimitOnTheWhole) {
    const AppendRow& row = GetParam();
    GuardedBuffer buffer;
    place(buffer, row.initial);
    // Copied after place, so it also holds what the initial text left beyond the limit. With
    // "abcdef" under limit 3 the result is "abc" with a NUL at position 3, while the old "ef" and
    // its terminator at positions 4 to 6 must stay as they were.
    GuardedBuffer before = buffer;
    boundedAppend(buffer.data(), row.source, row.limit);
    const std::string text = row.text;
    EXPECT_EQ(buffer.text(), text);
    EXPECT_EQ(buffer.data()[text.size()], '\0');
    // A short result needs this NUL as well: "xyz" under limit 8 ends at position 3, yet position
    // 8, which held the guard, must become NUL. The bytes in between are not checked, so unlike a
    // copy an append is not required to pad.
    EXPECT_EQ(buffer.data()[row.limit], '\0');
    const auto past = static_cast<size_t>(row.limit) + 1;
    EXPECT_EQ(std::string(buffer.data() + past, buffer.size() - past),
              std::string(before.data() + past, before.size() - past))
        << "wrote past position " << row.limit;
}

// In the first row "ab" leaves room for one more character under limit 3, so just the "c" of "cd"
// is added. An initial text longer than the limit is shortened even though nothing can be added.
INSTANTIATE_TEST_SUITE_P(
    Rows, BoundedAppend,
    ::testing::Values(AppendRow{"abPlusCdUnder3", "ab", "cd", 3, "abc"},
                      AppendRow{"toEmpty", "", "xyz", 8, "xyz"},
                      AppendRow{"emptySource", "abc", "", 8, "abc"},
                      AppendRow{"fillsExactly", "abc", "defgh", 8, "abcdefgh"},
                      AppendRow{"cutAtLimit", "abc", "defghijk", 8, "abcdefgh"},
                      AppendRow{"destinationAlreadyLonger", "abcdef", "x", 3, "abc"},
                      AppendRow{"limitZero", "", "a", 0, ""},
                      AppendRow{"fraction", "0.", "500000", 8, "0.500000"}),
    [](const auto& info) { return std::string(info.param.name); });

// Shared by the plain number and the decibel tests. For the decibel rows value is the linear
// factor, not the number shown.
struct FormatRow {
    const char* name;
    float value;
    int32_t limit;
    const char* text;
};

void PrintTo(const FormatRow& row, std::ostream* out) { *out << row.name; }

class FloatToString : public ::testing::TestWithParam<FormatRow> {};

TEST_P(FloatToString, WritesTheText) {
    const FormatRow& row = GetParam();
    TextEffect effect;
    GuardedBuffer buffer;
    // The limit covers sign, digits and point together, so a longer integer part leaves fewer
    // decimals: 0.5 shows six of them, 100 shows four.
    effect.float2string(row.value, buffer.data(), row.limit);
    expectWritten(buffer, row.text, row.limit, row.name);
}

// The format's own table, and the edge cases it lists.
const FormatRow kFloatTable[] = {
    {"zero", 0.0f, 8, "0.000000"},
    {"half", 0.5f, 8, "0.500000"},
    {"point7", 0.7f, 8, "0.699999"},
    {"one", 1.0f, 8, "1.000000"},
    {"twelveAndAHalf", 12.5f, 8, "12.50000"},
    {"fifty", 50.0f, 8, "50.00000"},
    {"hundred", 100.0f, 8, "100.0000"},
    {"sevenDigits", 1234567.0f, 8, "1234567."},
    {"tiny", 1e-7f, 8, "0.000000"},
    {"minusHalf", -0.5f, 8, "-0.50000"},
    {"minusTwelveAndAHalf", -12.5f, 8, "-12.5000"},
    {"minusSixDigits", -123456.0f, 8, "-123456."},
    {"positiveOverRange", 100000000.0f, 8, "Huge!"},
    {"negativeOverRange", -10000000.0f, 8, "Huge!"},
    {"largestWithPoint", 9999999.0f, 8, "9999999."},
    {"negativeLargestWithPoint", -999999.0f, 8, "-999999."},
    {"negativeZero", -0.0f, 8, "0.000000"},
    {"hundredUnder4", 100.0f, 4, "100."},
    {"halfUnder4", 0.5f, 4, "0.50"},
    {"halfUnder0", 0.5f, 0, ""},
    {"halfUnder12", 0.5f, 12, "0.500000"},
    {"hugeUnder3", 100000000.0f, 3, "Hug"},
    {"positiveInfinity", std::numeric_limits<float>::infinity(), 8, "Huge!"},
    {"negativeInfinity", -std::numeric_limits<float>::infinity(), 8, "Huge!"},
    {"largestFinite", std::numeric_limits<float>::max(), 8, "Huge!"},
    {"smallestSubnormal", floatOf(1), 8, "0.000000"},
    {"negativeSubnormal", floatOf(0x80000001u), 8, "-0.00000"},
};

// Digits are cut, not rounded: 0.7f is slightly below 0.7 and shows as "0.699999". Negative zero
// loses its sign, but a tiny negative value keeps it and shows "-0.00000". The word "Huge!" is cut
// to the limit like a number, giving "Hug" under 3.
INSTANTIATE_TEST_SUITE_P(FormatTable, FloatToString, ::testing::ValuesIn(kFloatTable),
                         [](const auto& info) { return std::string(info.param.name); });

// Inputs the format leaves open: integer parts too long for the budget with
// a point show as the integer alone; values that are not numbers show "NaN".
INSTANTIATE_TEST_SUITE_P(
    ChosenTexts, FloatToString,
    ::testing::Values(FormatRow{"tenMillion", 10000000.0f, 8, "10000000"},
                      FormatRow{"eightDigits", 12345678.0f, 8, "12345678"},
                      FormatRow{"largestBelowLimit", 99999992.0f, 8, "99999992"},
                      FormatRow{"eightDigitsUnder4", 12345678.0f, 4, "1234"},
                      FormatRow{"minusOneMillion", -1000000.0f, 8, "-1000000"},
                      FormatRow{"minusSevenDigits", -1234567.0f, 8, "-1234567"},
                      FormatRow{"minusLargest", -9999999.0f, 8, "-9999999"},
                      FormatRow{"quietNaN", std::numeric_limits<float>::quiet_NaN(), 8, "NaN"},
                      FormatRow{"negativeNaN", -std::numeric_limits<float>::quiet_NaN(), 8, "NaN"},
                      FormatRow{"nanWithPayload", floatOf(0x7FC12345u), 8, "NaN"},
                      FormatRow{"signallingNaN", floatOf(0x7F800001u), 8, "NaN"},
                      FormatRow{"nanUnder2", std::numeric_limits<float>::quiet_NaN(), 2, "Na"}),
    [](const auto& info) { return std::string(info.param.name); });

// The reference must give the table's texts too, or the sweeps below would
// compare against something else.
TEST(FrameReference, ReferenceGivesTheFormatTable) {
    for (const FormatRow& row : kFloatTable) {
        if (std::isnan(row.value)) {
            continue;
        }
        // The same rows drive the module's own test, so the module and the reference are tied to
        // one table rather than just to each other.
        EXPECT_EQ(floatText(row.value, row.limit), row.text) << row.name;
    }
    EXPECT_EQ(decibelText(2.0f, 8), "6.020599");
    // 0.1f is slightly above 0.1, so its decibels in double precision are just above -20 and
    // cutting them would give "-19.9999". Rounding to single precision first gives exactly -20.
    EXPECT_EQ(decibelText(0.1f, 8), "-20.0000");
}

// Values whose text the format's steps define: positive below 1e7, negative
// above -1e6. A deterministic spread over magnitudes and bit patterns.
std::vector<float> sweepValues() {
    std::vector<float> values;
    // A fixed start value makes every run produce the same sequence, so a failure can be repeated.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        // A linear congruential step modulo 2^64, relying on the wrap of unsigned arithmetic. The
        // upper half is returned because the low bits of such a generator repeat after short
        // periods.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 32);
    };
    // Counts accepted values, so draws rejected by the range check below are replaced and the size
    // stays fixed at 20000.
    while (values.size() < 20000) {
        // Exponents from 2^-30 to 2^23, either sign.
        const uint32_t exponent = 97 + next() % 54;
        // The mask keeps the sign and the 23 fraction bits and clears the exponent, which is then
        // set from the draw. The biased exponent runs from 97 to 150, so zeros, subnormals,
        // infinities and NaNs cannot arise here.
        const uint32_t bits = (next() & 0x807FFFFFu) | (exponent << 23);
        const float value = floatOf(bits);
        // The exponent alone does not keep the range: 2^23 is 8388608, but values with that
        // exponent reach almost 16777216. Negative values already fall out from one million on.
        if (value < 10000000.0f && value > -1000000.0f) {
            values.push_back(value);
        }
    }
    // Adds 4001 values from -2 to 2 in steps of a thousandth. They include zero, which the draws
    // above cannot give, and decimals whose nearest float may lie just below the written number,
    // where cutting and rounding differ.
    for (int i = -2000; i <= 2000; ++i) {
        values.push_back(static_cast<float>(i) / 1000.0f);
    }
    return values;
}

TEST(FloatToStringSweep, MatchesTheReference) {
    TextEffect effect;
    for (float value : sweepValues()) {
        // Limit 8 is the usual display width; 5 moves the cut to other digits and also shortens
        // integer parts that are longer than the limit.
        for (int32_t limit : {8, 5}) {
            GuardedBuffer buffer;
            effect.float2string(value, buffer.data(), limit);
            const std::string expected = floatText(value, limit);
            const auto written = static_cast<size_t>(limit) + 1;
            // An assertion that stops at the first mismatch, since the sweep makes 48002
            // comparisons. The bits are printed as well because the decimal form may not identify
            // the float.
            ASSERT_EQ(buffer.bytes(written), paddedBytes(expected, limit))
                << "value bits 0x" << std::hex << bitsOf(value) << " (" << value << ") limit "
                << std::dec << limit;
            ASSERT_TRUE(buffer.untouchedFrom(written));
        }
    }
}

class DecibelToString : public ::testing::TestWithParam<FormatRow> {};

TEST_P(DecibelToString, WritesTheText) {
    const FormatRow& row = GetParam();
    TextEffect effect;
    GuardedBuffer buffer;
    // Takes a linear factor and writes 20 * log10 of it, so 1 shows as zero and 0.5 as a negative
    // number.
    effect.dB2string(row.value, buffer.data(), row.limit);
    expectWritten(buffer, row.text, row.limit, row.name);
}

// Factors of zero and below, negative infinity included, show "-oo" instead of the logarithm, and
// that text obeys the limit too: "-o" under 2. The row "tenth" needs the result rounded to single
// precision before its digits are cut.
INSTANTIATE_TEST_SUITE_P(
    FormatTable, DecibelToString,
    ::testing::Values(
        FormatRow{"two", 2.0f, 8, "6.020599"}, FormatRow{"oneAndAHalf", 1.5f, 8, "3.521825"},
        FormatRow{"one", 1.0f, 8, "0.000000"}, FormatRow{"half", 0.5f, 8, "-6.02059"},
        FormatRow{"quarter", 0.25f, 8, "-12.0411"}, FormatRow{"tenth", 0.1f, 8, "-20.0000"},
        FormatRow{"zero", 0.0f, 8, "-oo"}, FormatRow{"negativeZero", -0.0f, 8, "-oo"},
        FormatRow{"minusOne", -1.0f, 8, "-oo"},
        FormatRow{"negativeInfinity", -std::numeric_limits<float>::infinity(), 8, "-oo"},
        FormatRow{"zeroUnder2", 0.0f, 2, "-o"},
        FormatRow{"infinity", std::numeric_limits<float>::infinity(), 8, "Huge!"},
        FormatRow{"nan", std::numeric_limits<float>::quiet_NaN(), 8, "NaN"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecibelToStringSweep, MatchesTheReference) {
    TextEffect effect;
    // The exponent i / 20 makes the first value lie close to i decibels, so the sweep goes through
    // whole decibels, where a tiny error changes many of the digits shown.
    for (int i = -120; i <= 120; ++i) {
        // From about 1e-6 to 1e6, and the factors the gain parameters give.
        const auto value = static_cast<float>(std::pow(10.0, i / 20.0));
        // The second value rises in even steps from about 0.0165 to about 3.98 and is 2 at i = 0.
        // It is positive throughout, so no step reaches the "-oo" case.
        for (float v : {value, static_cast<float>(i + 121) / 121.0f * 2.0f}) {
            GuardedBuffer buffer;
            effect.dB2string(v, buffer.data(), 8);
            EXPECT_EQ(buffer.bytes(9), paddedBytes(decibelText(v, 8), 8)) << "value " << v;
        }
    }
}

// Gives the tests a way to choose the sample rate, on which the frequency and duration texts
// depend.
class RateEffect : public TextEffect {
public:
    void useSampleRate(float rate) { setSampleRate(rate); }
};

// Shared by the frequency and the duration tests; samples is a period in the former and a length
// in the latter.
struct RateRow {
    const char* name;
    float sampleRate;
    float samples;
    // A std::string rather than a pointer, because some rows build their text with floatText and
    // the row has to own the result.
    std::string text;
};

void PrintTo(const RateRow& row, std::ostream* out) { *out << row.name; }

class HzToString : public ::testing::TestWithParam<RateRow> {};

TEST_P(HzToString, ShowsTheFrequencyOfThePeriod) {
    const RateRow& row = GetParam();
    RateEffect effect;
    // The rate has to be set before the conversion, which divides it by the number of samples:
    // 44100 / 100 gives 441 Hz. A period of zero samples is expected to show zero, not an
    // over-range text.
    effect.useSampleRate(row.sampleRate);
    GuardedBuffer buffer;
    effect.Hz2string(row.samples, buffer.data(), 8);
    expectWritten(buffer, row.text, 8, row.name);
}

// The frequency is the single-precision quotient of rate and samples.
INSTANTIATE_TEST_SUITE_P(
    Rows, HzToString,
    ::testing::Values(RateRow{"zeroSamples", 44100.0f, 0.0f, "0.000000"},
                      RateRow{"negativeZeroSamples", 44100.0f, -0.0f, "0.000000"},
                      RateRow{"hundredSamples", 44100.0f, 100.0f, "441.0000"},
                      RateRow{"threeSamples", 48000.0f, 3.0f, "16000.00"},
                      RateRow{"sevenSamples", 48000.0f, 7.0f, floatText(48000.0f / 7.0f, 8)},
                      RateRow{"negativeSamples", 44100.0f, -100.0f, "-441.000"},
                      RateRow{"zeroRate", 0.0f, 5.0f, "0.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

class MsToString : public ::testing::TestWithParam<RateRow> {};

TEST_P(MsToString, ShowsTheDurationOfTheSamples) {
    const RateRow& row = GetParam();
    RateEffect effect;
    effect.useSampleRate(row.sampleRate);
    GuardedBuffer buffer;
    // The rate is the divisor here: 441 samples at 44100 give 441 * 1000 / 44100 = 10 ms. A rate
    // of zero therefore shows what the division yields, "Huge!" for an infinity of either sign and
    // "NaN" for 0 / 0, while the frequency text shows zero for its own zero divisor.
    effect.ms2string(row.samples, buffer.data(), 8);
    expectWritten(buffer, row.text, 8, row.name);
}

// samples * 1000 / rate in double precision, rounded once to single.
INSTANTIATE_TEST_SUITE_P(
    Rows, MsToString,
    ::testing::Values(RateRow{"tenMilliseconds", 44100.0f, 441.0f, "10.00000"},
                      RateRow{"oneSample", 48000.0f, 1.0f,
                              floatText(static_cast<float>(1000.0 / 48000.0), 8)},
                      RateRow{"thirdOfASecond", 44100.0f, 14700.0f, "333.3333"},
                      RateRow{"zeroSamples", 44100.0f, 0.0f, "0.000000"},
                      RateRow{"zeroRate", 0.0f, 5.0f, "Huge!"},
                      RateRow{"zeroRateNegativeSamples", 0.0f, -5.0f, "Huge!"},
                      // 0 / 0 is not a number.
                      RateRow{"zeroRateZeroSamples", 0.0f, 0.0f, "NaN"}),
    [](const auto& info) { return std::string(info.param.name); });

// One integer to test. The limit counts the minus sign as a character, so -42 under 2 is "-4".
struct IntRow {
    const char* name;
    int32_t value;
    int32_t limit;
    const char* text;
};

void PrintTo(const IntRow& row, std::ostream* out) { *out << row.name; }

class IntToString : public ::testing::TestWithParam<IntRow> {};

TEST_P(IntToString, WritesTheDecimalText) {
    const IntRow& row = GetParam();
    TextEffect effect;
    GuardedBuffer buffer;
    // Cutting keeps the leading characters, so an integer longer than the limit is shown without
    // its last digits and with no sign that it was cut.
    effect.int2string(row.value, buffer.data(), row.limit);
    expectWritten(buffer, row.text, row.limit, row.name);
}

// Whether "Huge!" appears depends on the value, not on the limit: the most negative integer needs
// 11 characters and would fit under 12, yet is still over range. The bounds differ by sign:
// 100000000 is over range, while -999999999 is still written as digits.
INSTANTIATE_TEST_SUITE_P(
    Rows, IntToString,
    ::testing::Values(IntRow{"zero", 0, 8, "0"}, IntRow{"minusSeven", -7, 8, "-7"},
                      IntRow{"fortyTwo", 42, 8, "42"}, IntRow{"minusFortyTwo", -42, 8, "-42"},
                      IntRow{"innerZeros", 1000300, 8, "1000300"},
                      IntRow{"largest", 99999999, 8, "99999999"},
                      IntRow{"overRange", 100000000, 8, "Huge!"},
                      IntRow{"int32Max", std::numeric_limits<int32_t>::max(), 8, "Huge!"},
                      IntRow{"cutUnder4", 12345678, 4, "1234"}, IntRow{"underZero", 7, 0, ""},
                      IntRow{"negativeCutUnder2", -42, 2, "-4"},
                      IntRow{"nineDigitNegative", -999999999, 10, "-999999999"},
                      IntRow{"nineDigitNegativeUnder8", -999999999, 8, "-9999999"},
                      // Ten-digit magnitudes do not fit the place values, and the most
                      // negative integer cannot be negated: both are over range.
                      IntRow{"tenDigitNegative", -1000000000, 8, "Huge!"},
                      IntRow{"int32Min", std::numeric_limits<int32_t>::min(), 8, "Huge!"},
                      IntRow{"int32MinUnder12", std::numeric_limits<int32_t>::min(), 12, "Huge!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValueText, NegativeLimitsWriteNothing) {
    // The calls go through different kinds of output: digits, a sign, a fraction, "NaN", "-oo" and
    // a decibel number. A negative limit must stop each of them before its first byte, terminator
    // included.
    TextEffect effect;
    GuardedBuffer buffer;
    effect.int2string(42, buffer.data(), -1);
    effect.int2string(-42, buffer.data(), -8);
    effect.float2string(0.5f, buffer.data(), -1);
    effect.float2string(std::numeric_limits<float>::quiet_NaN(), buffer.data(), -1);
    effect.dB2string(0.0f, buffer.data(), -1);
    effect.dB2string(2.0f, buffer.data(), -1);
    EXPECT_TRUE(buffer.untouched());
}

// The decibel, frequency and duration formats hand their number to the
// overridable float2string, and the latter two read the rate through the
// overridable getSampleRate.
class OverridingEffect : public TextEffect {
public:
    // Records what the other formats pass on and writes a marker instead of a number, so the test
    // can see both the exact value and who wrote the text.
    void float2string(float value, char* text, int32_t limit) override {
        handed.push_back(value);
        limits.push_back(limit);
        boundedCopy(text, "F", limit);
    }
    // A fixed rate that setSampleRate cannot change. With 1000, a period of 4 samples must give
    // 250 Hz and 3 samples must last 3 ms; a format that read the stored rate directly would give
    // other numbers unless that rate were also 1000.
    float getSampleRate() override { return 1000.0f; }
    std::vector<float> handed;
    // Filled in step with handed, so the same position in both belongs to the same call.
    std::vector<int32_t> limits;
};

TEST(ValueText, FormatsGoThroughTheOverridableOperations) {
    OverridingEffect effect;
    GuardedBuffer buffer;
    // The three calls use different limits, so the recorded list shows that each limit is passed
    // on unchanged and in order.
    effect.dB2string(2.0f, buffer.data(), 6);
    effect.Hz2string(4.0f, buffer.data(), 7);
    effect.ms2string(3.0f, buffer.data(), 8);
    // Must stop the test on failure, because the lines below index the first three entries.
    ASSERT_EQ(effect.handed.size(), 3u);
    // The logarithm is taken in double precision and rounded once to single; comparing bits would
    // show a result computed in single precision that differs in its last place.
    EXPECT_EQ(bitsOf(effect.handed[0]), bitsOf(static_cast<float>(20.0 * std::log10(2.0))));
    EXPECT_EQ(bitsOf(effect.handed[1]), bitsOf(250.0f));
    EXPECT_EQ(bitsOf(effect.handed[2]), bitsOf(3.0f));
    EXPECT_EQ(effect.limits, (std::vector<int32_t>{6, 7, 8}));
    EXPECT_EQ(buffer.text(), "F");
    // "-oo" is written directly, not through float2string.
    effect.dB2string(0.0f, buffer.data(), 8);
    // The count is still three, so the override was not called, and the marker "F" has been
    // replaced by the text for zero.
    EXPECT_EQ(effect.handed.size(), 3u);
    EXPECT_EQ(buffer.text(), "-oo");
}

}  // namespace
