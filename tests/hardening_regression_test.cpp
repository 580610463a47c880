// Faults that the fuzzer and the sanitizers found, each pinned by the input
// that showed it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/reference/FloatBits.h"
#include "tests/support/TestModule.h"

namespace {

using reference::bitsOf;
using reference::floatOf;

using testing_support::ModuleUnderTest;

class Regression : public ::testing::TestWithParam<ModuleUnderTest> {};

// A NaN gain with a NaN sample: the wide path multiplies the sample by G and
// keeps the product's sign; on x86 the product of two NaNs is the first
// operand's, the sample's. The AVX kernel had its operands swapped by the
// compiler and put out the gain's sign, +1.0 where the portable kernel gave
// -1.0.
TEST_P(Regression, WidePathKeepsTheSignOfANanSampleUnderANanGain) {
    struct Case {
        const char* name;
        uint32_t gain;
        uint32_t sample;
        uint32_t expected;
    };
    const Case cases[] = {
        {"negative sample, positive gain", 0x7FC00001u, 0xFFC00000u, 0xBF800000u},
        {"positive sample, negative gain", 0xFFC00001u, 0x7FC00000u, 0x3F800000u},
        {"negative signalling sample, positive gain", 0x7FC00000u, 0xFF800001u, 0xBF800000u},
        {"positive sample, positive gain", 0x7FC00000u, 0x7FC00001u, 0x3F800000u},
    };
    ostrel::host::EffectInstance effect = testing_support::newEffect(GetParam().path);
    // A short block and a long one: the wide kernel runs them in loops of
    // their own.
    for (int32_t frames : {16, 136}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(frames) + " frames");
            // Parameter 0 is half the gain factor; half a NaN is that NaN.
            effect.setParameter(0, floatOf(c.gain));
            const size_t count = static_cast<size_t>(frames);
            std::vector<float> input(count, floatOf(c.sample));
            std::vector<float> output0(count, 0.0f);
            std::vector<float> output1(count, 0.0f);
            float* inputs[2] = {input.data(), input.data()};
            float* outputs[2] = {output0.data(), output1.data()};
            effect.processReplacing(inputs, outputs, frames);
            for (size_t frame = 0; frame < count; ++frame) {
                EXPECT_EQ(bitsOf(output0[frame]), c.expected) << "channel 0 frame " << frame;
                EXPECT_EQ(bitsOf(output1[frame]), c.expected) << "channel 1 frame " << frame;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, Regression,
                         ::testing::ValuesIn(testing_support::modulesUnderTest()),
                         [](const ::testing::TestParamInfo<ModuleUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
