// The interface's thread rules, as a host with an audio thread exercises
// them: process calls with parameter events on one thread while the main
// thread reads values and texts, saves and loads states and loads presets.
// Each value a thread reads is one some thread set; every output sample is
// within full scale. Under ThreadSanitizer (stage 20-tsan) any race fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <set>
#include <thread>
#include <vector>

#include "tests/clap_harness.h"
#include "tests/reference/ShapingReference.h"

namespace {

using namespace clap_testing;

class ClapThreads : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(ClapThreads, AudioAndMainThreadsShareOneInstance) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    Plugin donor(GetParam().path, host);
    ASSERT_TRUE(plugin && donor);
    // Every value any thread sets: the programs' and the events'.
    std::set<float> possible;
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        possible.insert(program.values.begin(), program.values.end());
    }
    const std::vector<float> eventValues = {0.05f, 0.35f, 0.65f, 0.95f};
    possible.insert(eventValues.begin(), eventValues.end());
    donor.flushValues({0.05f, 0.35f, 0.65f, 0.95f, 0.35f, 0.65f});
    const std::vector<uint8_t> blob = donor.saveState();
    ASSERT_TRUE(plugin.activate(48000.0, 1, 512));

    std::atomic<bool> audioDone{false};
    std::atomic<int> outOfRange{0};
    // Both threads go on until each has done its share while the other ran.
    std::atomic<int> rounds{0};
    std::thread audio([&] {
        if (!plugin.startProcessing()) {
            outOfRange = -1;
            audioDone = true;
            return;
        }
        std::vector<float> in0(256), in1(256), out0(256), out1(256);
        for (size_t frame = 0; frame < 256; ++frame) {
            in0[frame] = std::sin(static_cast<float>(frame) * 0.05f);
            in1[frame] = -in0[frame];
        }
        for (int call = 0; call < 2000 || rounds.load() < 200; ++call) {
            EventList events(call % 2 == 0);
            for (uint32_t change = 0; change < 6; ++change) {
                events.addValue(change * 37u, (change + static_cast<uint32_t>(call)) % 6,
                                eventValues[(change + static_cast<uint32_t>(call)) % 4]);
            }
            const float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            plugin.process(inputs, outputs, 256, &events);
            for (size_t frame = 0; frame < 256; ++frame) {
                if (!(std::fabs(out0[frame]) <= 1.0f) || !(std::fabs(out1[frame]) <= 1.0f)) {
                    ++outOfRange;
                }
            }
        }
        plugin.stopProcessing();
        audioDone = true;
    });

    const auto* presets = plugin.extension<clap_plugin_preset_load>(CLAP_EXT_PRESET_LOAD);
    int impossible = 0;
    while (!audioDone) {
        for (clap_id id = 0; id < 6; ++id) {
            const double value = plugin.value(id);
            if (possible.count(static_cast<float>(value)) == 0) {
                ++impossible;
            }
            plugin.valueText(id, value);
        }
        const std::vector<uint8_t> saved = plugin.saveState();
        EXPECT_EQ(saved.size(), 136u);
        EXPECT_TRUE(plugin.loadState(rounds.load() % 2 == 0 ? blob : saved, 7));
        const char key[2] = {static_cast<char>('0' + rounds.load() % 4), '\0'};
        EXPECT_TRUE(presets->from_location(plugin.raw(), 1, nullptr, key));
        ++rounds;
    }
    audio.join();
    EXPECT_EQ(outOfRange.load(), 0);
    EXPECT_EQ(impossible, 0);
    EXPECT_GE(rounds.load(), 200);
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapThreads, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
