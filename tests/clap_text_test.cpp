// Parameter texts through the params extension: value_to_text gives the VST 2
// module's display of the same value, text_to_value reads every such text
// (and the text followed by its label) back to a value that shows the same
// text, both for the value given and not the current one, cut to the
// host's buffer; and a decimal-comma locale changes nothing.
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "host/EffectInstance.h"
#include "tests/clap_harness.h"
#include "tests/processing_harness.h"
#include "tests/reference/ShapingReference.h"
#include "tests/support/TestModule.h"

namespace {

using namespace clap_testing;

class ClapText : public ::testing::TestWithParam<BinaryUnderTest> {};

// Values 0 to 1 in steps of 1/400, the factory programs' values, and a few
// beyond the range.
std::vector<float> displayedValues() {
    std::vector<float> values;
    for (int step = 0; step <= 400; ++step) {
        values.push_back(static_cast<float>(step) / 400.0f);
    }
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        values.insert(values.end(), program.values.begin(), program.values.end());
    }
    for (float value : {1e-7f, 1e-3f, 0.0005f, 0.9999f, 1.25f, 2.0f}) {
        values.push_back(value);
    }
    return values;
}

const char* const kLabels[] = {"dB", "Shape1", "Shape2", "% Shape1", "%", "dB"};

TEST_P(ClapText, ValueTextsAreTheVst2DisplaysOfTheValueGiven) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    ostrel::host::EffectInstance vst2 = testing_support::newEffect(GetParam().vst2Path);
    ASSERT_TRUE(vst2);
    const std::vector<double> current = plugin.values();
    for (int32_t index = 0; index < 6; ++index) {
        for (float value : displayedValues()) {
            // A value beyond 0 to 1 is shown as the one it is held to.
            vst2.setParameter(index, processing::heldToRange(value));
            const std::string display = vst2.parameterDisplay(index);
            ASSERT_FALSE(display.empty());
            EXPECT_EQ(plugin.valueText(static_cast<clap_id>(index), value), display)
                << "parameter " << index << ", value " << reference::hexBits(value);
        }
    }
    // Formatting a value changes no parameter.
    EXPECT_EQ(plugin.values(), current);
}

TEST_P(ClapText, EveryTextReadsBackToAValueShowingTheSameText) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin_params* params = plugin.params();
    int texts = 0;
    for (clap_id id = 0; id < 6; ++id) {
        std::string previous;
        for (float value : displayedValues()) {
            const std::string text = plugin.valueText(id, value);
            if (text == previous) {
                continue;
            }
            previous = text;
            ++texts;
            double back = -1.0;
            ASSERT_TRUE(params->text_to_value(plugin.raw(), id, text.c_str(), &back))
                << "parameter " << id << " text \"" << text << "\"";
            EXPECT_EQ(plugin.valueText(id, back), text) << "parameter " << id;
            // Followed by the label, as a user may type it.
            const std::string labelled = text + " " + kLabels[id];
            double labelledBack = -1.0;
            ASSERT_TRUE(params->text_to_value(plugin.raw(), id, labelled.c_str(), &labelledBack))
                << "\"" << labelled << "\"";
            EXPECT_EQ(labelledBack, back) << "\"" << labelled << "\"";
        }
    }
    EXPECT_GT(texts, 600) << "too few distinct texts: the sweep shows nothing";
}

TEST_P(ClapText, UnknownIdsTextsAndBuffersAreRefused) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    const clap_plugin_params* params = plugin.params();
    for (const char* text : {"", "Huge!", "NaN", "abc", "--1", "1,5", "0.5.5"}) {
        for (clap_id id : {1u, 4u}) {
            double value = 42.0;
            EXPECT_FALSE(params->text_to_value(plugin.raw(), id, text, &value))
                << id << " \"" << text << "\"";
            EXPECT_EQ(value, 42.0);
        }
    }
    double value = 42.0;
    EXPECT_FALSE(params->text_to_value(plugin.raw(), 1, nullptr, &value));
    for (clap_id id : {7u, 8u, CLAP_INVALID_ID}) {
        EXPECT_FALSE(params->text_to_value(plugin.raw(), id, "0.5", &value)) << id;
        EXPECT_EQ(plugin.valueText(id, 0.5), "<false>") << id;
    }
    EXPECT_EQ(value, 42.0);
    // The bypass reads "On" and "Off" only; truncated, as stepped values are.
    for (const char* text : {"0.5", "on", "ON", "Off ", "", "1"}) {
        EXPECT_FALSE(params->text_to_value(plugin.raw(), 6, text, &value)) << text;
    }
    EXPECT_EQ(value, 42.0);
    ASSERT_TRUE(params->text_to_value(plugin.raw(), 6, "On", &value));
    EXPECT_EQ(value, 1.0);
    ASSERT_TRUE(params->text_to_value(plugin.raw(), 6, "Off", &value));
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(plugin.valueText(6, 1.0), "On");
    EXPECT_EQ(plugin.valueText(6, 5.0), "On");
    EXPECT_EQ(plugin.valueText(6, 0.999), "Off");
    EXPECT_EQ(plugin.valueText(6, -1.0), "Off");
    EXPECT_EQ(plugin.valueText(6, std::nan("")), "<false>");
    // No text for a NaN; a value beyond the range shows as the one it is
    // held to.
    EXPECT_EQ(plugin.valueText(0, std::nan("")), "<false>");
    EXPECT_EQ(plugin.valueText(0, 1e300), plugin.valueText(0, 1.0));
    EXPECT_EQ(plugin.valueText(0, -std::numeric_limits<double>::infinity()),
              plugin.valueText(0, 0.0));
    // The text is cut to the host's buffer and always terminated.
    const std::string whole = plugin.valueText(3, 0.5);
    ASSERT_GE(whole.size(), 3u);
    EXPECT_EQ(plugin.valueText(3, 0.5, 1), "");
    EXPECT_EQ(plugin.valueText(3, 0.5, 3), whole.substr(0, 2));
    char untouched = 'x';
    EXPECT_FALSE(params->value_to_text(plugin.raw(), 3, 0.5, &untouched, 0));
    EXPECT_EQ(untouched, 'x');
    EXPECT_FALSE(params->value_to_text(plugin.raw(), 3, 0.5, nullptr, 16));
}

// A host may run under a locale whose decimal separator is a comma: the texts
// and their reading stay those of the C locale.
TEST_P(ClapText, ADecimalCommaLocaleChangesNothing) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    std::vector<std::string> texts;
    for (clap_id id = 0; id < 6; ++id) {
        for (float value : displayedValues()) {
            texts.push_back(plugin.valueText(id, value));
        }
    }
    const char* chosen = nullptr;
    for (const char* locale :
         {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "German_Germany.1252", "German"}) {
        if (std::setlocale(LC_ALL, locale) != nullptr) {
            chosen = locale;
            break;
        }
    }
    if (chosen == nullptr) {
        GTEST_SKIP() << "missing locale: no de_DE.UTF-8 or other decimal-comma locale";
    }
    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.1f", 0.5);
    const std::string shown = probe;
    const bool comma = std::strcmp(std::localeconv()->decimal_point, ",") == 0;
    size_t at = 0;
    std::vector<std::string> failures;
    for (clap_id id = 0; id < 6; ++id) {
        for (float value : displayedValues()) {
            const std::string text = plugin.valueText(id, value);
            if (text != texts[at]) {
                failures.push_back(text + " instead of " + texts[at]);
            }
            ++at;
            double back = -1.0;
            if (!plugin.params()->text_to_value(plugin.raw(), id, text.c_str(), &back) ||
                plugin.valueText(id, back) != text) {
                failures.push_back("\"" + text + "\" does not read back");
            }
        }
    }
    std::setlocale(LC_ALL, "C");
    ASSERT_TRUE(comma) << chosen << " has no decimal comma";
    EXPECT_EQ(shown, "0,5") << "the C library does not format under " << chosen;
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures under " << chosen
                                  << ", the first: " << failures.front();
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapText, ::testing::ValuesIn(binariesUnderTest()), kernelName);

}  // namespace
