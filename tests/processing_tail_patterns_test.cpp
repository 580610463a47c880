// The frames after a call's last block of eight, through the module as a
// host drives it: every 257th float bit pattern and the special values
// (NaN, infinity, negative zero, subnormals, the 1e-9 threshold), each
// sample in every tail length and lane, alone and after a block, with the
// host's default floating-point modes and with subnormals flushed, against
// the reference's scalar path. The only sweep of the NEON kernel's tails,
// which have no white-box test (the arm64 stage runs this under qemu).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "tests/processing_harness.h"
#include "tests/support/FloatPatterns.h"
#include "tests/support/HostFloatingPointModes.h"

namespace {

using processing::CoefficientSet;
using reference::bitsOf;
using testing_support::HostModes;
using testing_support::ModuleUnderTest;

// Parameter values as a VST 2 host may send them, unclamped: a factory
// program, gains below zero (negative G and H), and every value outside 0
// to 1.
std::vector<CoefficientSet> tailSets() {
    return {
        processing::factoryProgram(1),
        processing::parameterValues("negative gains", {-0.75f, 0.2f, 0.3f, 0.7f, 0.8f, -0.25f}),
        processing::parameterValues("out of range", {1.25f, -0.2f, 0.0f, 1.7f, -0.6f, 1.5f}),
    };
}

class ProcessingTailPatterns
    : public processing::KernelModuleTest<std::tuple<ModuleUnderTest, HostModes>> {};

TEST_P(ProcessingTailPatterns, EveryTailFrameGivesTheScalarPathsBits) {
    const ModuleUnderTest& module = std::get<0>(GetParam());
    const uint64_t stride = testing_support::patternStride();
    // Tails of 1, 2, ... 7 frames in turn, 1024 times a chunk.
    constexpr size_t kChunk = 28 * 1024;
    std::vector<float> input0(kChunk), input1(kChunk), output0(kChunk), output1(kChunk);
    for (const CoefficientSet& set : tailSets()) {
        SCOPED_TRACE(set.name);
        ostrel::host::EffectInstance effect = testing_support::newEffect(module.path);
        ASSERT_TRUE(effect);
        set.applyTo(effect);
        const reference::Coefficients coefficients = set.coefficients();
        // The host's modes around its calls, and around the reference's.
        const testing_support::HostFloatingPointModes modes(std::get<1>(GetParam()));
        for (const bool afterBlock : {false, true}) {
            SCOPED_TRACE(afterBlock ? "after a block" : "alone");
            testing_support::FloatPatterns patterns(stride);
            uint64_t compared = 0;
            uint64_t mismatches = 0;
            // A block of eight frames, then the tail, in buffers of their own.
            float piece[2][15];
            std::fill_n(piece[0], 8, 0.5f);
            std::fill_n(piece[1], 8, -0.25f);
            bool more = true;
            while (more) {
                const size_t frames = patterns.fill(input0, input1, kChunk, more);
                size_t tail = 1;
                for (size_t done = 0; done < frames; tail = tail % 7 + 1) {
                    const size_t count = std::min(tail, frames - done);
                    const int32_t length = static_cast<int32_t>(count);
                    if (afterBlock) {
                        std::copy_n(input0.data() + done, count, piece[0] + 8);
                        std::copy_n(input1.data() + done, count, piece[1] + 8);
                        float* channels[2] = {piece[0], piece[1]};
                        effect.processReplacing(channels, channels, 8 + length);
                        std::copy_n(piece[0] + 8, count, output0.data() + done);
                        std::copy_n(piece[1] + 8, count, output1.data() + done);
                    } else {
                        float* inputs[2] = {input0.data() + done, input1.data() + done};
                        float* outputs[2] = {output0.data() + done, output1.data() + done};
                        effect.processReplacing(inputs, outputs, length);
                    }
                    done += count;
                }
                for (size_t i = 0; i < frames; ++i) {
                    const float* channels[2][2] = {{input0.data(), output0.data()},
                                                   {input1.data(), output1.data()}};
                    for (int channel = 0; channel < 2; ++channel) {
                        const float x = channels[channel][0][i];
                        const uint32_t expected = bitsOf(reference::scalarSample(coefficients, x));
                        const uint32_t actual = bitsOf(channels[channel][1][i]);
                        if (expected != actual && ++mismatches <= 8) {
                            ADD_FAILURE()
                                << module.kernel << ", input " << reference::hexBits(x) << ": got "
                                << reference::hexBits(channels[channel][1][i]) << ", expected "
                                << reference::hexBits(reference::scalarSample(coefficients, x));
                        }
                    }
                }
                compared += 2 * frames;
            }
            EXPECT_EQ(mismatches, 0u) << "of " << compared << " samples";
            EXPECT_EQ(compared, testing_support::patternSamples(stride));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ProcessingTailPatterns,
    ::testing::Combine(::testing::ValuesIn(testing_support::kernelModulesUnderTest()),
                       ::testing::Values(HostModes::standard, HostModes::flushToZero)),
    [](const ::testing::TestParamInfo<std::tuple<ModuleUnderTest, HostModes>>& info) {
        return std::string(std::get<0>(info.param).kernel) +
               (std::get<1>(info.param) == HostModes::standard ? "_default_modes" : "_ftz_daz");
    });

}  // namespace
