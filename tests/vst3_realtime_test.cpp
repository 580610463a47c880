// Real-time safety of the VST 3 processor as a host sees it: process calls,
// with audio or as flushes, with parameter changes and program changes in
// their queues, take nothing from the heap and no lock. Creating the
// plug-in is counted too, so that a zero for process means something.
#include <gtest/gtest.h>

#include <vector>

#include "host/RealtimeCounting.h"
#include "tests/vst3_harness.h"

namespace {

using namespace vst3_testing;
using ostrel::realtime::CountingWindow;
using ostrel::realtime::Counts;

class Vst3Realtime : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(Vst3Realtime, CreationIsCounted) {
    IPluginFactory* factory = factoryOf(GetParam().path);
    CountingWindow window;
    {
        Plugin plugin(factory);
        ASSERT_TRUE(plugin);
    }
    const Counts counts = window.stop();
    EXPECT_GE(counts.allocations(), 2);
    EXPECT_GE(counts.releases(), 2);
}

TEST_P(Vst3Realtime, ProcessTakesNoHeapAndNoLock) {
    Plugin plugin(factoryOf(GetParam().path));
    ASSERT_TRUE(plugin);
    std::vector<float> in0(65536, 0.3f);
    std::vector<float> in1(65536, -0.7f);
    std::vector<float> out0(65536);
    std::vector<float> out1(65536);
    // The queues are the host's: filled before the window opens.
    ParameterChanges changes;
    for (ParamID id = 0; id < 6; ++id) {
        for (int32_t point = 0; point < 8; ++point) {
            changes.add(id, point * 5 + static_cast<int32_t>(id), 0.1 * point + 0.05 * id);
        }
    }
    changes.add(6, 3, 1.0 / 3.0);
    changes.add(6, 30, 1.0);
    changes.add(99, 4, 0.5);
    for (int32_t frames : {0, 1, 7, 8, 13, 64, 256, 1024, 4096, 65536}) {
        CountingWindow window;
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        plugin.process(inputs, outputs, frames, &changes);
        plugin.process(inputs, inputs, frames, &changes);
        plugin.process(inputs, outputs, frames, nullptr);
        plugin.flush(&changes);
        plugin.flush(nullptr);
        const Counts counts = window.stop();
        EXPECT_EQ(counts.total(), 0) << frames << " frames";
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Vst3Realtime, ::testing::ValuesIn(binariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
