// Real-time safety of the CLAP file as a host sees it: everything the audio
// thread calls (process with events of every kind, flush while active,
// start_processing, stop_processing, reset, the tail) takes nothing from the
// heap and no lock. The program counts every heap call and lock made on its
// thread while a window is open (host/RealtimeCounting.h); creation is counted
// too, so that a zero means something.
#include <gtest/gtest.h>

#include <vector>

#include "host/RealtimeCounting.h"
#include "tests/clap_harness.h"

namespace {

using namespace clap_testing;
using ostrel::realtime::CountingWindow;
using ostrel::realtime::Counts;

class ClapRealtime : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(ClapRealtime, CreationIsCounted) {
    ASSERT_NE(pluginFactoryOf(GetParam().path), nullptr);
    TestHost host;
    CountingWindow window;
    {
        Plugin plugin(GetParam().path, host);
        ASSERT_TRUE(plugin);
    }
    const Counts counts = window.stop();
    EXPECT_GE(counts.allocations(), 1);
    EXPECT_GE(counts.releases(), 1);
}

TEST_P(ClapRealtime, AudioThreadCallsTakeNoHeapAndNoLock) {
    TestHost host;
    Plugin plugin(GetParam().path, host);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin.activate(48000.0, 1, 65536));
    const auto* tail = plugin.extension<clap_plugin_tail>(CLAP_EXT_TAIL);
    std::vector<float> in0(65536, 0.3f);
    std::vector<float> in1(65536, -0.7f);
    std::vector<float> out0(65536);
    std::vector<float> out1(65536);
    for (uint32_t frames : {0u, 1u, 7u, 8u, 13u, 64u, 256u, 1024u, 4096u, 65536u}) {
        for (bool packed : {false, true}) {
            // Built before the window: the list is the host's memory.
            EventList events(packed);
            events.addGesture(0, 1, true);
            events.addValue(0, 0, 0.9);
            events.addTransport(1);
            events.addValue(frames / 2, 1, 0.4);
            events.addModulation(frames / 2, 2, 0.1);
            events.addNote(frames / 3, CLAP_EVENT_NOTE_ON);
            events.addMidi(frames / 3);
            events.addValue(frames, 5, 0.3);
            events.addValue(frames + 9, 4, 0.7);
            events.addValue(1, 99, 0.7);
            events.addGesture(frames, 1, false);
            const float* inputs[2] = {in0.data(), in1.data()};
            float* outputs[2] = {out0.data(), out1.data()};
            float* inPlace[2] = {in0.data(), in1.data()};
            CountingWindow window;
            plugin.flush(events);
            EXPECT_TRUE(plugin.startProcessing());
            plugin.process(inputs, outputs, frames, &events);
            plugin.process(inputs, inPlace, frames, &events);
            tail->get(plugin.raw());
            plugin.raw()->reset(plugin.raw());
            plugin.stopProcessing();
            const Counts counts = window.stop();
            EXPECT_EQ(counts.total(), 0)
                << frames << " frames, " << (packed ? "packed" : "aligned");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ClapRealtime, ::testing::ValuesIn(binariesUnderTest()),
                         kernelName);

}  // namespace
