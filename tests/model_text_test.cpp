// Display texts and the way back, as a format's host asks for them: every
// parameter's text is the independent reference's, and a display text read
// back gives a value that displays the same text, under any locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "effect/ParameterTable.h"
#include "effect/ParameterText.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/TextReference.h"

using namespace ostrel;

namespace {

std::string textOf(int32_t index, float value) {
    char text[kParameterTextLimit + 1];
    std::memset(text, 'x', sizeof(text));
    EXPECT_TRUE(formatParameterText(index, value, text));
    return std::string(text);
}

// Values in and around the hosts' range, and some of arbitrary size.
std::vector<float> sampleValues() {
    std::vector<float> values = {0.0f,  1.0f,     0.5f,   0.25f,      0.125f,     0.1250125f,
                                 0.75f, 1e-7f,    1e-30f, 0.0000015f, 0.999999f,  -0.5f,
                                 2.0f,  123.456f, -3.0f,  49999.5f,   0.00314159f};
    std::mt19937 random(7u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 400; ++i) {
        values.push_back(unit(random));
    }
    // Every 2^16th pattern between 0 and 1 reaches the small values too.
    for (uint32_t bits = 0; bits <= 0x3F800000u; bits += 0x10000u) {
        values.push_back(reference::floatOf(bits));
    }
    return values;
}

TEST(ParameterText, IsTheReferenceDisplay) {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        for (float value : sampleValues()) {
            if (value >= 1e5f || value <= -1e4f) {
                continue;  // outside the reference's documented range
            }
            EXPECT_EQ(reference::parameterDisplay(index, value), textOf(index, value))
                << "parameter " << index << " at " << reference::hexBits(value);
        }
    }
}

TEST(ParameterText, AnIndexOutOfRangeWritesNothing) {
    for (int32_t index : {-1, 6, 1000}) {
        char text[kParameterTextLimit + 1] = "keep";
        EXPECT_FALSE(formatParameterText(index, 0.5f, text));
        EXPECT_STREQ("keep", text);
        float value = 0.25f;
        EXPECT_FALSE(parseParameterText(index, "0.500000", value));
        EXPECT_EQ(0.25f, value);
    }
}

void expectRoundTrips(const char* locale) {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        for (float value : sampleValues()) {
            const std::string text = textOf(index, value);
            float back = -7.0f;
            ASSERT_TRUE(parseParameterText(index, text.c_str(), back))
                << "parameter " << index << " text \"" << text << "\" under " << locale;
            EXPECT_EQ(text, textOf(index, back))
                << "parameter " << index << " text \"" << text << "\" read back as "
                << reference::hexBits(back) << " under " << locale;
        }
    }
}

TEST(ParameterText, EveryDisplayTextReadsBackToItself) { expectRoundTrips("the C locale"); }

// A host may run under a locale whose decimal separator is a comma; the
// texts and their reading stay the same.
TEST(ParameterText, ALocaleWithADecimalCommaChangesNothing) {
    const char* chosen = nullptr;
    for (const char* locale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_ALL, locale) != nullptr) {
            chosen = locale;
            break;
        }
    }
    if (chosen == nullptr) {
        GTEST_SKIP() << "missing package: locales (no de_DE.UTF-8 or fr_FR.UTF-8 locale)";
    }
    ASSERT_STREQ(",", std::localeconv()->decimal_point) << chosen;
    expectRoundTrips(chosen);
    EXPECT_EQ("0.500000", textOf(kShape1, 0.5f));
    float value = 0.0f;
    EXPECT_TRUE(parseParameterText(kShape1, "0.250000", value));
    EXPECT_EQ(0.25f, value);
    EXPECT_FALSE(parseParameterText(kShape1, "0,250000", value));
    std::setlocale(LC_ALL, "C");
}

struct Reading {
    int32_t index;
    const char* text;
    bool accepted;
    float value;  // when accepted: the value the text must display as
};

TEST(ParameterText, ReadsLabelsBlanksAndRefusesWhatIsNoNumber) {
    const Reading readings[] = {
        {kShape1, "0.500000", true, 0.5f},
        {kShape1, " 0.5 ", true, 0.5f},
        {kShape1, "0.5 Shape1", true, 0.5f},
        {kShape1, "+0.25", true, 0.25f},
        {kShape1, ".75", true, 0.75f},
        {kShape1, "1", true, 1.0f},
        {kWet, "50 %", true, 0.5f},
        {kWet, "100.0000", true, 1.0f},
        {kShapeMix, "25.00000 % Shape1", true, 0.25f},
        {kGainIn, "0.000000 dB", true, 0.5f},
        {kGainIn, "-6.02059", true, 0.25f},
        {kGainOut, "-oo", true, 0.0f},
        {kGainOut, "-oo dB", true, 0.0f},
        {kShape1, "-oo", false, 0.0f},
        {kShape1, "", false, 0.0f},
        {kShape1, "   ", false, 0.0f},
        {kShape1, "abc", false, 0.0f},
        {kShape1, "0,5", false, 0.0f},
        {kShape1, "1.2.3", false, 0.0f},
        {kShape1, "Huge!", false, 0.0f},
        {kShape1, "NaN", false, 0.0f},
        {kShape1, "0.5 dB", false, 0.0f},
        {kShape1, "1e3", false, 0.0f},
        {kShape1, "-", false, 0.0f},
        {kShape1, ".", false, 0.0f},
    };
    for (const Reading& reading : readings) {
        float value = -7.0f;
        EXPECT_EQ(reading.accepted, parseParameterText(reading.index, reading.text, value))
            << "\"" << reading.text << "\" for parameter " << reading.index;
        if (reading.accepted) {
            EXPECT_EQ(textOf(reading.index, reading.value), textOf(reading.index, value))
                << "\"" << reading.text << "\" read as " << reference::hexBits(value);
        } else {
            EXPECT_EQ(-7.0f, value) << "\"" << reading.text << "\" changed the value";
        }
    }
    float value = 0.0f;
    EXPECT_FALSE(parseParameterText(kShape1, nullptr, value));
}

// A number between two display steps gives the nearer shown value.
TEST(ParameterText, ANumberNoValueShowsGivesTheNearest) {
    float value = 0.0f;
    ASSERT_TRUE(parseParameterText(kShape1, "0.1234567", value));
    EXPECT_EQ("0.123457", textOf(kShape1, value));
    ASSERT_TRUE(parseParameterText(kWet, "12.3456789", value));
    EXPECT_EQ("12.34568", textOf(kWet, value));
    // Beyond what any value shows: the largest shown number.
    ASSERT_TRUE(parseParameterText(kGainIn, "100000", value));
    EXPECT_EQ("770.6367", textOf(kGainIn, value));
}

}  // namespace
