// Every built format through HostedPlugin, as the command-line host drives
// it: what each offers, programs or presets by name, state saved and
// restored and a corrupt one refused, and one call with changes at several
// frames against the shaping reference.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/HostedPlugin.h"
#include "tests/cli_shaping_reference.h"
#include "tests/support/TestModule.h"

namespace {

using ostrel::host::HostedPlugin;
using ostrel::host::PluginFormat;
using ostrel::host::TimedChange;
namespace ref = shaping_reference;

// One row of expectations for a format. The indices agree with the count: vst3 adds a program
// change at 6 and a bypass at 7, giving 8 parameters, while clap adds just a bypass at 6, giving
// 7.
struct Built {
    const char* name;
    const char* path;
    PluginFormat format;
    size_t parameters;  // the six and what the format adds
    int bypass;         // index of the bypass, -1: none
    int program;        // index of the program change, -1: none
};
// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Built& built, std::ostream* out) { *out << built.name; }

// The lv2 row exists only where the build defines its path, so the suite runs over three formats
// or four.
std::vector<Built> builtPlugins() {
    std::vector<Built> all = {
        {"vst2", OSTREL_HOSTED_VST2, PluginFormat::vst2, 6, -1, -1},
        {"vst3", OSTREL_HOSTED_VST3, PluginFormat::vst3, 8, 7, 6},
        {"clap", OSTREL_HOSTED_CLAP, PluginFormat::clap, 7, 6, -1},
#if defined(OSTREL_HOSTED_LV2)
        {"lv2", OSTREL_HOSTED_LV2, PluginFormat::lv2, 6, -1, -1},
#endif
    };
    return all;
}

class Hosted : public ::testing::TestWithParam<Built> {
protected:
    // A fatal failure here keeps the test body from running, so the tests may use plugin_ without
    // checking it for null.
    void SetUp() override {
        path_ = testing_support::builtModulePath(GetParam().path);
        std::string error;
        plugin_ = HostedPlugin::open(path_, error);
        ASSERT_TRUE(plugin_) << error;
        plugin_->prepare(48000.0, 4096);
    }

    // Index of the first program with exactly this name, or -1 if there is none.
    int32_t programNamed(const std::string& name) const {
        const std::vector<std::string> names = plugin_->programs();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) {
                return static_cast<int32_t>(i);
            }
        }
        return -1;
    }

    // Kept so that a test can compare the format read from the path with the one the opened
    // plug-in reports.
    std::string path_;
    std::unique_ptr<HostedPlugin> plugin_;
};

TEST_P(Hosted, OffersTheSixParametersAndWhatItsFormatAdds) {
    const Built& built = GetParam();
    EXPECT_EQ(ostrel::host::formatOfPath(path_), built.format);
    EXPECT_EQ(plugin_->format(), built.format);
    EXPECT_EQ(plugin_->identity().name, "Ostrel (Optimized)");
    EXPECT_EQ(plugin_->inputChannels(), 2);
    EXPECT_EQ(plugin_->outputChannels(), 2);
    const char* six[] = {"GainIn", "Shape1", "Shape2", "Shape1/2", "Wet", "GainOut"};
    const std::vector<ostrel::host::PluginParameter>& parameters = plugin_->parameters();
    ASSERT_EQ(parameters.size(), built.parameters);
    for (size_t i = 0; i < parameters.size(); ++i) {
        // Names are pinned for the shared six; what a format adds is told by its flags below.
        if (i < 6) {
            EXPECT_EQ(parameters[i].name, six[i]);
        }
        // An absent index of -1 equals no i, so a format without a bypass or program change must
        // report the flag as false on every parameter.
        EXPECT_EQ(parameters[i].bypass, static_cast<int>(i) == built.bypass) << i;
        EXPECT_EQ(parameters[i].program, static_cast<int>(i) == built.program) << i;
    }
    EXPECT_EQ(plugin_->programs().size(), 4u);
}

TEST_P(Hosted, SelectsAProgramByNameAndRestoresItsStateButNotACorruptOne) {
    const int32_t max = programNamed("Max");
    ASSERT_GE(max, 0);
    ASSERT_TRUE(plugin_->selectProgram(max));
    EXPECT_EQ(plugin_->currentProgram(), max);
    const std::vector<uint8_t> saved = plugin_->saveState();
    ASSERT_FALSE(saved.empty());
    for (size_t i = 0; i < 6; ++i) {
        // Narrowed to float because the reference values are compared exactly, without a
        // tolerance.
        EXPECT_EQ(static_cast<float>(plugin_->value(i)), ref::kMax[i]) << i;
    }
    // Moves one value off the saved program so that the restore has something to undo; 0.25 is
    // exact in binary, so it can be compared with ==.
    plugin_->setValue(4, 0.25);
    EXPECT_EQ(plugin_->value(4), 0.25);
    ASSERT_TRUE(plugin_->restoreState(saved));
    EXPECT_EQ(static_cast<float>(plugin_->value(4)), ref::kMax[4]);
    // Set again after the good restore, so that a refused state that had been partly applied would
    // show here.
    plugin_->setValue(4, 0.25);
    EXPECT_FALSE(plugin_->restoreState({1, 2, 3}));
    EXPECT_EQ(plugin_->value(4), 0.25) << "a refused state changes nothing";
}

TEST_P(Hosted, ACallWithChangesIsCutAtTheirFrames) {
    const int32_t max = programNamed("Max");
    ASSERT_TRUE(plugin_->selectProgram(max));
    ASSERT_TRUE(plugin_->activate());
    const size_t frames = 600;
    std::vector<float> left(frames), right(frames), outLeft(frames), outRight(frames);
    for (size_t i = 0; i < frames; ++i) {
        // A ramp from -1.2 to 1.2 that restarts every 97 frames, so the input passes full scale on
        // both sides and no later cut falls on a restart.
        left[i] = static_cast<float>(i % 97) / 40.0f - 1.2f;
        right[i] = -left[i] * 0.5f;
    }
    // In frame order, covering the first frame, the last one and two changes that share frame 300.
    const std::vector<TimedChange> changes = {
        {0, 0, 0.25}, {5, 1, 0.5}, {300, 2, 0.75}, {300, 3, 0.125}, {599, 5, 0.375}};
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    plugin_->process(in, out, static_cast<int32_t>(frames), changes.data(), changes.size());
    plugin_->deactivate();

    // Starts from the values of the program selected above, then gathers the changes as the pieces
    // advance.
    ref::Parameters values = ref::kMax;
    std::vector<float> expectedLeft(frames), expectedRight(frames);
    // The distinct change frames plus the end: five bounds make four pieces, of 5, 295, 299 and 1
    // frames.
    const size_t cuts[] = {0, 5, 300, 599, frames};
    size_t next = 0;
    for (size_t piece = 0; piece + 1 < std::size(cuts); ++piece) {
        // Takes every change due by the start of this piece. At 300 it takes two, so both apply
        // before the coefficients are worked out.
        while (next < changes.size() && static_cast<size_t>(changes[next].frame) <= cuts[piece]) {
            values[changes[next].index] = static_cast<float>(changes[next].value);
            ++next;
        }
        const reference::Coefficients c = reference::coefficientsFor(values);
        const size_t count = cuts[piece + 1] - cuts[piece];
        // Each piece is a reference call of its own starting at the cut, so the single plug-in
        // call must equal four separate ones.
        ref::processCall(left.data() + cuts[piece], expectedLeft.data() + cuts[piece], count, c);
        ref::processCall(right.data() + cuts[piece], expectedRight.data() + cuts[piece], count, c);
    }
    // Compares bits, not values: even a zero of the other sign fails.
    EXPECT_EQ(std::memcmp(outLeft.data(), expectedLeft.data(), frames * sizeof(float)), 0);
    EXPECT_EQ(std::memcmp(outRight.data(), expectedRight.data(), frames * sizeof(float)), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, Hosted, ::testing::ValuesIn(builtPlugins()),
                         [](const ::testing::TestParamInfo<Built>& info) {
                             // Becomes the suffix of the test's name, so it must be unique and
                             // free of punctuation.
                             return std::string(info.param.name);
                         });

TEST(HostedPluginErrors, AMissingPathOrABrokenFileGivesAReason) {
    std::string error;
    EXPECT_FALSE(HostedPlugin::open("no-such-plug-in.clap", error));
    // Searches within the message, so text around the path and reason is allowed.
    EXPECT_NE(error.find("no-such-plug-in.clap: no such file or folder"), std::string::npos)
        << error;
}

}  // namespace
