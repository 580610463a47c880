// What a broken host or a damaged session can put on an LV2 plug-in's
// control ports: values beyond their declared 0 to 1, infinities and NaNs.
// Every value is held to its range, a NaN leaves the parameter as it was,
// and with every value in range no output sample is ever beyond full scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/hostile_values.h"
#include "tests/lv2_harness.h"
#include "tests/processing_harness.h"
#include "tests/support/ValuesInRange.h"

namespace {

using lv2_testing::BinaryUnderTest;
using lv2_testing::Instance;

class Lv2Hostile : public ::testing::TestWithParam<BinaryUnderTest> {
protected:
    void SetUp() override { OSTREL_SKIP_UNAVAILABLE(GetParam()); }
};

struct Output {
    std::vector<float> left, right;
};

Output ran(const Instance& instance, const std::vector<float>& content0,
           const std::vector<float>& content1) {
    std::vector<float> in0 = content0;
    std::vector<float> in1 = content1;
    Output out{std::vector<float>(in0.size(), 9.0f), std::vector<float>(in1.size(), -9.0f)};
    instance.connectAudio(in0.data(), in1.data(), out.left.data(), out.right.data());
    instance.run(static_cast<uint32_t>(in0.size()));
    return out;
}

TEST_P(Lv2Hostile, ControlValuesAreHeldToTheRangeANaNChangesNothing) {
    testing_support::forEveryHostileValueCall(
        [this](const testing_support::HostileValueCall& call) {
            Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
            ASSERT_TRUE(instance);
            instance.setControls(reference::factoryPrograms()[0].values);
            ran(instance, call.quarter, call.quarter);
            instance.controls[call.index()] = processing::storedFloatOf(call.row.value);
            const Output out = ran(instance, call.silence, call.quarter);
            testing_support::expectHeldValuesOutput(call, out.left, out.right);
        });
}

// With every value in 0 to 1 and any finite input, whatever the run's
// length, no sample is NaN, infinite or beyond full scale.
TEST_P(Lv2Hostile, InRangeValuesNeverGiveASampleBeyondFullScale) {
    std::mt19937 random(0x1F2u);
    Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
    ASSERT_TRUE(instance);
    for (int round = 0; round < 300; ++round) {
        for (float& control : instance.controls) {
            control = testing_support::valueInRangeWithEnds<float>(random, 8);
        }
        const int32_t frames = static_cast<int32_t>(random() % 300);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(frames) + " frames");
        const Output out = ran(instance, processing::anyFiniteSamples(random, frames),
                               processing::anyFiniteSamples(random, frames));
        ASSERT_TRUE(processing::withinFullScale("left", out.left));
        ASSERT_TRUE(processing::withinFullScale("right", out.right));
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, Lv2Hostile,
                         ::testing::ValuesIn(lv2_testing::kernelBinariesUnderTest()),
                         [](const ::testing::TestParamInfo<BinaryUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
