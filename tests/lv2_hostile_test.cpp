// What a broken host or a damaged session can put on an LV2 plug-in's
// control ports: values beyond their declared 0 to 1, infinities and NaNs.
// Every value is held to its range, a NaN leaves the parameter as it was,
// and with every value in range no output sample is ever beyond full scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/lv2_harness.h"
#include "tests/processing_harness.h"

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
    const reference::ParameterValues defaults = reference::factoryPrograms()[0].values;
    for (const processing::HostileValue& row : processing::hostileValues()) {
        for (int32_t frames : {64, 7}) {
            SCOPED_TRACE(std::string(row.name) + ", " + std::to_string(frames) + " frames");
            Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
            ASSERT_TRUE(instance);
            instance.setControls(defaults);
            const std::vector<float> silence(static_cast<size_t>(frames), 0.0f);
            const std::vector<float> quarter = processing::sine(frames, 0.25f);
            ran(instance, quarter, quarter);
            instance.controls[static_cast<size_t>(row.index)] =
                processing::storedFloatOf(row.value);
            const Output out = ran(instance, silence, quarter);
            reference::ParameterValues expected = defaults;
            if (row.isNumber) {
                expected[static_cast<size_t>(row.index)] = row.held;
            }
            EXPECT_TRUE(processing::withinFullScale("silence", out.left));
            EXPECT_TRUE(processing::withinFullScale("sine", out.right));
            EXPECT_TRUE(processing::sameBits(
                "silence", silence, processing::referenceOutput(expected, silence), out.left));
            EXPECT_TRUE(processing::sameBits(
                "sine", quarter, processing::referenceOutput(expected, quarter), out.right));
        }
    }
}

// With every value in 0 to 1 and any finite input, whatever the run's
// length, no sample is NaN, infinite or beyond full scale.
TEST_P(Lv2Hostile, InRangeValuesNeverGiveASampleBeyondFullScale) {
    std::mt19937 random(0x1F2u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Instance instance(lv2_testing::ostrelDescriptor(GetParam().path));
    ASSERT_TRUE(instance);
    for (int round = 0; round < 300; ++round) {
        for (float& control : instance.controls) {
            control = random() % 8 == 0 ? static_cast<float>(random() % 2) : unit(random);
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
