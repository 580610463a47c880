// Shaping through the module as a host drives it: every buffer layout, frame
// counts around the block size of eight and large ones, factory programs and
// random parameter values, compared bit for bit with the reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>

#include "tests/processing_harness.h"

namespace {

using processing::CoefficientSet;
using processing::GuardedChannel;
using processing::Layout;
using testing_support::ModuleUnderTest;

// Serves as the test name's suffix, so the kernel names must differ from each other and hold only
// letters, digits and underscores.
std::string kernelName(const ::testing::TestParamInfo<ModuleUnderTest>& info) {
    return info.param.kernel;
}

// ---- every layout, every frame count, many coefficient sets

class ProcessingLayouts : public processing::KernelModuleTest<std::tuple<ModuleUnderTest, Layout>> {
};

// Four factory programs plus six random sets, each over 47 frame counts, make 470 calls per module
// and layout. One generator runs through all of them, so each call gets new content, and its fixed
// seed makes a failure repeatable.
TEST_P(ProcessingLayouts, MatchesReferenceBitForBit) {
    const ModuleUnderTest& module = std::get<0>(GetParam());
    const Layout& layout = std::get<1>(GetParam());
    std::mt19937 random(20240611u);
    for (const CoefficientSet& set : processing::coefficientSets(6, 7u)) {
        // One instance serves all frame counts of a set, so anything a call left behind in the
        // effect that altered later results would show up as a mismatch.
        ostrel::host::EffectInstance effect = testing_support::newEffect(module.path);
        ASSERT_TRUE(effect);
        set.applyTo(effect);
        for (int32_t frames : processing::sweptFrameCounts()) {
            SCOPED_TRACE(set.name + ", " + std::to_string(frames) + " frames");
            const std::vector<float> content0 = processing::mixedContent(random, frames);
            const std::vector<float> content1 = processing::mixedContent(random, frames);
            processing::expectProcessedLikeReference(effect, set.coefficients(), layout, content0,
                                                     content1);
            // The checks in the harness record failures without ending this function. Stopping
            // here leaves one failing call in the log rather than hundreds of follow-ups.
            if (HasFailure()) {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ProcessingLayouts,
    ::testing::Combine(::testing::ValuesIn(testing_support::kernelModulesUnderTest()),
                       ::testing::ValuesIn(processing::allLayouts())),
    [](const ::testing::TestParamInfo<std::tuple<ModuleUnderTest, Layout>>& info) {
        return std::string(std::get<0>(info.param).kernel) + "_" + std::get<1>(info.param).name;
    });

// ---- each kernel against the portable one

class ProcessingKernelsAgree : public processing::KernelModuleTest<ModuleUnderTest> {};

// Every module whose kernel is not the portable one, against the module
// forced to the portable kernel, and both against the reference.
std::vector<ModuleUnderTest> hardwareKernelModules() {
    std::vector<ModuleUnderTest> modules;
    for (const ModuleUnderTest& module : testing_support::kernelModulesUnderTest()) {
        if (std::string(module.kernel) != "portable") {
            modules.push_back(module);
        }
    }
    return modules;
}

const ModuleUnderTest& portableModule() {
    for (const ModuleUnderTest& module : testing_support::kernelModulesUnderTest()) {
        if (std::string(module.kernel) == "portable") {
            return module;
        }
    }
    // Ends the whole test program when the list has no portable module, since there is no
    // reference to return and nothing to compare with.
    std::abort();
}

// Sixteen sets times 101 frame counts. Both effects get the same coefficients and their own copies
// of the same content, and the tested one is then held against the portable one and the reference.
TEST_P(ProcessingKernelsAgree, GiveThePortableKernelsBitsForFrameCounts0To100) {
    const ModuleUnderTest& tested = GetParam();
    const ModuleUnderTest& portable = portableModule();
    std::mt19937 random(99u);
    for (const CoefficientSet& set : processing::coefficientSets(12, 31u)) {
        ostrel::host::EffectInstance testedEffect = testing_support::newEffect(tested.path);
        ostrel::host::EffectInstance portableEffect = testing_support::newEffect(portable.path);
        set.applyTo(testedEffect);
        set.applyTo(portableEffect);
        for (int32_t frames = 0; frames <= 100; ++frames) {
            SCOPED_TRACE(set.name + ", " + std::to_string(frames) + " frames");
            // A block is eight frames, so even frame counts have even tails: channel 0 gets
            // arbitrary bits with tails of 0, 2, 4 and 6 and mixed content with 1, 3, 5 and 7.
            // Channel 1 carries arbitrary bits throughout and so covers both.
            const bool anyBits = frames % 2 == 0;
            const std::vector<float> content0 = anyBits ? processing::arbitraryBits(random, frames)
                                                        : processing::mixedContent(random, frames);
            const std::vector<float> content1 = processing::arbitraryBits(random, frames);
            // The calls below work in place, so they get copies; content0 and content1 stay whole
            // for the reference and for the failure messages.
            std::vector<float> tested0(content0), tested1(content1);
            std::vector<float> portable0(content0), portable1(content1);
            float* testedChannels[2] = {tested0.data(), tested1.data()};
            float* portableChannels[2] = {portable0.data(), portable1.data()};
            testedEffect.processReplacing(testedChannels, testedChannels, frames);
            portableEffect.processReplacing(portableChannels, portableChannels, frames);
            EXPECT_TRUE(processing::sameBits("channel 0", content0, portable0, tested0));
            EXPECT_TRUE(processing::sameBits("channel 1", content1, portable1, tested1));
            // And both are the reference's.
            std::vector<float> expected0(content0.size()), expected1(content1.size());
            reference::process(set.coefficients(), content0.data(), content1.data(),
                               expected0.data(), expected1.data(), frames);
            // The tested result alone is compared: once it equals both the portable one and the
            // reference, those two agree as well.
            EXPECT_TRUE(processing::sameBits("channel 0", content0, expected0, tested0));
            EXPECT_TRUE(processing::sameBits("channel 1", content1, expected1, tested1));
            if (HasFailure()) {
                return;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProcessingKernelsAgree,
                         ::testing::ValuesIn(hardwareKernelModules()), kernelName);

// ---- calls that must touch nothing

class ProcessingLeavesBuffers : public processing::KernelModuleTest<ModuleUnderTest> {};

// The channels hold 24 frames, three whole blocks, whatever count is passed, so a kernel that took
// a wrong count and ran for a block or two would change frames or guards that the snapshots cover.
TEST_P(ProcessingLeavesBuffers, FrameCountZeroOrNegativeTouchesNoBuffer) {
    ostrel::host::EffectInstance effect = testing_support::newEffect(GetParam().path);
    std::mt19937 random(5u);
    for (const bool inPlace : {false, true}) {
        // -7, -8 and -9 lie around one block below zero, where rounding to whole blocks could go
        // wrong. The smallest int32_t has no positive counterpart, and converted to unsigned it
        // would be 2147483648 frames.
        for (const int32_t frames : {0, -1, -7, -8, -9, std::numeric_limits<int32_t>::min()}) {
            SCOPED_TRACE(std::string(inPlace ? "in place, " : "separate, ") +
                         std::to_string(frames) + " frames");
            GuardedChannel input0(24, 1), input1(24, 3), output0(24, 0), output1(24, 3);
            input0.fill(processing::mixedContent(random, 24));
            input1.fill(processing::mixedContent(random, 24));
            output0.fill(processing::mixedContent(random, 24));
            output1.fill(processing::mixedContent(random, 24));
            const auto before = std::make_tuple(input0.snapshot(), input1.snapshot(),
                                                output0.snapshot(), output1.snapshot());
            float* inputs[2] = {input0.frames(), input1.frames()};
            float* outputs[2] = {output0.frames(), output1.frames()};
            effect.processReplacing(inputs, inPlace ? inputs : outputs, frames);
            const auto after = std::make_tuple(input0.snapshot(), input1.snapshot(),
                                               output0.snapshot(), output1.snapshot());
            // Compared inside EXPECT_TRUE, a failure does not print the snapshots; the trace names
            // the case.
            EXPECT_TRUE(before == after);
        }
    }
}

// The accumulating entry must be present in the descriptor, but here it has to leave its outputs
// as they are instead of adding to them. The counts stand for a tail alone, one block, a block
// with a five-frame tail, and eight blocks.
TEST_P(ProcessingLeavesBuffers, AccumulatingProcessTouchesNoBuffer) {
    ostrel::host::EffectInstance effect = testing_support::newEffect(GetParam().path);
    ASSERT_NE(effect.descriptor()->process, nullptr);
    std::mt19937 random(6u);
    for (const int32_t frames : {1, 8, 13, 64}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        GuardedChannel input0(frames, 0), input1(frames, 1), output0(frames, 0), output1(frames, 3);
        input0.fill(processing::mixedContent(random, frames));
        input1.fill(processing::mixedContent(random, frames));
        output0.fill(processing::mixedContent(random, frames));
        output1.fill(processing::mixedContent(random, frames));
        const auto before = std::make_tuple(input0.snapshot(), input1.snapshot(),
                                            output0.snapshot(), output1.snapshot());
        float* inputs[2] = {input0.frames(), input1.frames()};
        float* outputs[2] = {output0.frames(), output1.frames()};
        effect.process(inputs, outputs, frames);
        const auto after = std::make_tuple(input0.snapshot(), input1.snapshot(), output0.snapshot(),
                                           output1.snapshot());
        EXPECT_TRUE(before == after);
    }
}

// Works on 64-bit words instead of GuardedChannel, which holds floats. Random integers fill frames
// and guards alike, and compared as integers they need no care for NaN.
TEST_P(ProcessingLeavesBuffers, DoubleReplacingTouchesNoBuffer) {
    ostrel::host::EffectInstance effect = testing_support::newEffect(GetParam().path);
    ASSERT_NE(effect.descriptor()->processDoubleReplacing, nullptr);
    std::mt19937_64 random(7u);
    for (const int32_t frames : {1, 8, 13, 64}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        // Eight doubles of guard on each side.
        std::vector<std::vector<uint64_t>> buffers(
            4, std::vector<uint64_t>(static_cast<size_t>(frames) + 16));
        for (auto& buffer : buffers) {
            for (uint64_t& word : buffer) {
                word = random();
            }
        }
        const auto before = buffers;
        double* channels[4];
        for (size_t i = 0; i < 4; ++i) {
            // With 13 frames a buffer has 29 words: 0 to 7 lie before the frames, 8 to 20 are the
            // frames and 21 to 28 lie after them.
            channels[i] = reinterpret_cast<double*>(buffers[i].data() + 8);
        }
        double* inputs[2] = {channels[0], channels[1]};
        double* outputs[2] = {channels[2], channels[3]};
        effect.processDoubleReplacing(inputs, outputs, frames);
        EXPECT_TRUE(before == buffers);
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProcessingLeavesBuffers,
                         ::testing::ValuesIn(testing_support::kernelModulesUnderTest()),
                         kernelName);

// ---- the two channels

class ProcessingChannels : public processing::KernelModuleTest<ModuleUnderTest> {};

// Whatever one channel carries, the other's results stay the same.
TEST_P(ProcessingChannels, NeverInfluenceEachOther) {
    // Four whole blocks and a tail of five, so both the wide and the scalar path take part.
    const int32_t frames = 37;
    std::mt19937 random(8u);
    const std::vector<float> content = processing::mixedContent(random, frames);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<std::pair<const char*, std::vector<float>>> others = {
        {"silence", std::vector<float>(frames, 0.0f)},
        {"other audio", processing::mixedContent(random, frames)},
        {"NaN", std::vector<float>(frames, nan)},
        {"infinity", std::vector<float>(frames, -inf)},
        {"the same content", content},
    };
    for (const CoefficientSet& set : processing::coefficientSets(3, 9u)) {
        ostrel::host::EffectInstance effect = testing_support::newEffect(GetParam().path);
        set.applyTo(effect);
        for (const int32_t channel : {0, 1}) {
            // Holds the result beside silence, the first entry of others, and is compared with the
            // rest. It comes from the effect itself, so this test shows independence, not right
            // values; those are the business of the tests above.
            std::vector<float> firstResult;
            for (const auto& other : others) {
                SCOPED_TRACE(set.name + ", channel " + std::to_string(channel) + " beside " +
                             other.first);
                // Fresh copies each round, because the call overwrites them.
                std::vector<float> buffers[2] = {content, other.second};
                // The content under test goes to the index in channel: for channel 1 the swap
                // moves it to buffers[1] and the neighbour to buffers[0].
                if (channel == 1) {
                    std::swap(buffers[0], buffers[1]);
                }
                float* inputs[2] = {buffers[0].data(), buffers[1].data()};
                effect.processReplacing(inputs, inputs, frames);
                const std::vector<float>& result = buffers[channel];
                // Empty means no result has been kept yet, which works because frames is not zero.
                if (firstResult.empty()) {
                    firstResult = result;
                } else {
                    EXPECT_TRUE(processing::sameBits("result", content, firstResult, result));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Kernels, ProcessingChannels,
                         ::testing::ValuesIn(testing_support::kernelModulesUnderTest()),
                         kernelName);

}  // namespace
