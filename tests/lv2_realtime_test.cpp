// Real-time safety of the LV2 binary as a host sees it: connecting ports and
// running take nothing from the heap and no lock. The program counts every
// heap call and lock made on its thread while a window is open
// (host/RealtimeCounting.h); instantiation is counted too, so that a zero for
// run means something.
#include <gtest/gtest.h>

#include <vector>

#include "host/RealtimeCounting.h"
#include "tests/lv2_harness.h"
#include "tests/reference/ShapingReference.h"

namespace {

using lv2_testing::BinaryUnderTest;
using ostrel::realtime::CountingWindow;
using ostrel::realtime::Counts;

class Lv2Realtime : public ::testing::TestWithParam<BinaryUnderTest> {};

TEST_P(Lv2Realtime, InstantiationIsCounted) {
    const LV2_Descriptor* descriptor = lv2_testing::ostrelDescriptor(GetParam().path);
    ASSERT_NE(descriptor, nullptr);
    CountingWindow window;
    {
        lv2_testing::Instance instance(descriptor);
        ASSERT_TRUE(instance);
    }
    const Counts counts = window.stop();
    EXPECT_GE(counts.allocations(), 1);
    EXPECT_GE(counts.releases(), 1);
}

TEST_P(Lv2Realtime, ConnectingAndRunningTakeNoHeapAndNoLock) {
    lv2_testing::Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
    ASSERT_TRUE(instance);
    std::vector<float> in0(65536, 0.3f);
    std::vector<float> in1(65536, -0.7f);
    std::vector<float> out0(65536);
    std::vector<float> out1(65536);
    for (uint32_t frames : {0u, 1u, 7u, 8u, 13u, 64u, 256u, 1024u, 4096u, 65536u}) {
        for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
            CountingWindow window;
            instance.setControls(program.values);
            instance.connectAudio(in0.data(), in1.data(), out0.data(), out1.data());
            instance.run(frames);
            instance.connectAudio(in0.data(), in1.data(), in0.data(), in1.data());
            instance.run(frames);
            const Counts counts = window.stop();
            EXPECT_EQ(counts.total(), 0) << frames << " frames, " << program.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Lv2Realtime,
                         ::testing::ValuesIn(lv2_testing::binariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
