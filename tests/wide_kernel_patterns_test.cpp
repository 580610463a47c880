// White-box: the AVX-512 kernel against the AVX kernel, bit for bit, over a
// regular sample of all 2^32 input bit patterns (every 257th, and the
// special values), each with both signs, for a table of coefficient sets;
// and every kernel's scalar tail against the reference's scalar path over
// the same patterns, under the default modes and the host's flush-to-zero.
// Channel 0 carries each pattern, channel 1 the same pattern with its sign
// flipped. The calls take an odd number of blocks, so every call also runs
// the AVX-512 kernel's step for an odd last block, both channels in one
// vector.
//
// OSTREL_PATTERN_STRIDE sets the stride (default 257): scripts/exhaustive.sh
// runs this test with 1, over every pattern, which takes minutes, not
// seconds, and is no part of the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/support/FloatPatterns.h"
#include "tests/support/HostFloatingPointModes.h"
#include "tests/support/SharedCoefficients.h"
#include "tests/support/WideKernels.h"

using namespace ostrel;

namespace {

using reference::bitsOf;
using reference::floatOf;
using testing_support::kDefaultPatternStride;
using testing_support::patternStride;
using Patterns = testing_support::FloatPatterns;

constexpr uint32_t kGuardBits = 0x7FBADBADu;
// Blocks per kernel call: odd, so the AVX-512 kernel's last block is its
// odd-block step in every call.
constexpr int32_t kBlocksPerCall = 4097;
constexpr size_t kFramesPerCall = static_cast<size_t>(kBlocksPerCall) * 8;

struct CoefficientSet {
    const char* name;
    ShapingCoefficients coefficients;
};

void PrintTo(const CoefficientSet& set, std::ostream* os) { *os << set.name; }

// G, k, s, c, w, H.
const CoefficientSet kCoefficientSets[] = {
    {"Subtle", {1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f}},
    {"Max", {2.0f, 0.1f, 1.5f, 0.9f, 1.0f, 0.5f}},
    {"Medium", {1.0f, 0.1f, 1.5f, 0.5f, 0.5f, 1.0f}},
    {"DryOnly", {2.0f, 0.3f, 1.2f, 0.5f, 0.0f, 2.0f}},
    {"ZeroGain", {0.0f, 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}},
    {"NegativeGain", {-1.5f, 0.2f, 1.1f, 0.7f, 0.8f, -0.5f}},
    // Every coefficient outside the range parameter values 0 to 1 give.
    {"OutOfRange", {2.5f, -0.2f, 0.0f, 1.7f, -0.6f, 3.0f}},
    {"ZeroKnee", {1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f}},
    {"Huge", {3e38f, -4e37f, 1e30f, -2.0f, 7.0f, 1e20f}},
    {"SubnormalCoefficients",
     {floatOf(0x00000001u), floatOf(0x007fffffu), floatOf(0x80400000u), 0.5f, floatOf(0x00000003u),
      1.0f}},
    {"InfiniteGain", {std::numeric_limits<float>::infinity(), 0.5f, 1.0f, 0.5f, 0.5f, 1.0f}},
    // A NaN gain takes the sample-first product in both kernels.
    {"NegativeNaNGain", {floatOf(0xFFC00001u), 0.5f, 1.0f, 0.5f, 0.5f, 1.0f}},
    // NaNs of different payloads meet in every addition and multiplication
    // of the scalar path, where the first operand's passes on.
    {"NaNCoefficients",
     {floatOf(0x7FC00011u), floatOf(0xFFC00012u), floatOf(0x7FA00013u), floatOf(0xFFC00014u),
      floatOf(0x7FC00015u), floatOf(0xFF800016u)}},
};

std::string bitsText(uint32_t bits) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", bits);
    return text;
}

class WideKernelPatterns : public ::testing::TestWithParam<CoefficientSet> {
protected:
    void SetUp() override {
        if (!processorHasAvx512()) {
            GTEST_SKIP() << "this processor (or its operating system) has no AVX-512F and VL: "
                            "the AVX-512 kernel is not run";
        }
    }
};

TEST_P(WideKernelPatterns, Avx512GivesTheAvxKernelsBits) {
    const testing_support::SharedCoefficientValues shared(GetParam().coefficients);
    const uint64_t stride = patternStride();
    Patterns patterns(stride);
    std::vector<float> input0(kFramesPerCall), input1(kFramesPerCall);
    std::vector<float> avx0(kFramesPerCall), avx1(kFramesPerCall);
    std::vector<float> wide0(kFramesPerCall), wide1(kFramesPerCall);
    uint64_t compared = 0;
    uint64_t mismatches = 0;
    bool more = true;
    while (more) {
        const size_t frames = patterns.fill(input0, input1, kFramesPerCall, more);
        if (frames == 0) {
            break;
        }
        // The last call fills its last block with zeros and takes an odd
        // number of blocks too.
        size_t blocks = (frames + 7) / 8;
        if (blocks % 2 == 0) {
            ++blocks;
        }
        for (size_t i = frames; i < blocks * 8; ++i) {
            input0[i] = 0.0f;
            input1[i] = -0.0f;
        }
        const int32_t blockCount = static_cast<int32_t>(blocks);
        shapeWideBlocksAvx(shared.cells(), input0.data(), input1.data(), avx0.data(), avx1.data(),
                           blockCount);
        shapeWideBlocksAvx512(shared.cells(), input0.data(), input1.data(), wide0.data(),
                              wide1.data(), blockCount);
        const size_t bytes = blocks * 8 * sizeof(float);
        if (std::memcmp(avx0.data(), wide0.data(), bytes) != 0 ||
            std::memcmp(avx1.data(), wide1.data(), bytes) != 0) {
            for (size_t i = 0; i < blocks * 8; ++i) {
                const std::vector<float>* channels[2][3] = {{&input0, &avx0, &wide0},
                                                            {&input1, &avx1, &wide1}};
                for (int channel = 0; channel < 2; ++channel) {
                    const uint32_t in = bitsOf((*channels[channel][0])[i]);
                    const uint32_t avx = bitsOf((*channels[channel][1])[i]);
                    const uint32_t wide = bitsOf((*channels[channel][2])[i]);
                    if (avx != wide && ++mismatches <= 8) {
                        ADD_FAILURE()
                            << "input " << bitsText(in) << ": AVX " << bitsText(avx) << ", AVX-512 "
                            << bitsText(wide) << " (frame " << i % 16 << " of its 16-frame step)";
                    }
                }
            }
        }
        compared += 2 * frames;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " samples";
    // Every 257th pattern, both signs, and the specials.
    const uint64_t expected = testing_support::patternSamples(stride);
    EXPECT_EQ(compared, expected);
    RecordProperty("samples_compared", std::to_string(compared));
    if (stride != kDefaultPatternStride) {
        std::printf("%s: %llu samples compared with stride %llu, %llu differ\n", GetParam().name,
                    static_cast<unsigned long long>(compared),
                    static_cast<unsigned long long>(stride),
                    static_cast<unsigned long long>(mismatches));
    }
}

INSTANTIATE_TEST_SUITE_P(Coefficients, WideKernelPatterns, ::testing::ValuesIn(kCoefficientSets),
                         [](const ::testing::TestParamInfo<CoefficientSet>& info) {
                             return std::string(info.param.name);
                         });

// Every kernel's tail, called as the engine calls it with 1 to 7 frames in
// turn, so that each pattern meets every lane of every tail length; the
// reference's scalar path computed under the same floating-point modes.
// Channel 1 carries each pattern with its sign flipped. Each tail is shaped
// twice: alone, and as the end of a piece whose block of eight comes
// before it, which the vector kernels shape with loads of their own.
class ScalarTailPatterns
    : public ::testing::TestWithParam<std::tuple<CoefficientSet, testing_support::HostModes>> {};

TEST_P(ScalarTailPatterns, EveryKernelsTailGivesTheReferencesBits) {
    const ShapingCoefficients& c = std::get<0>(GetParam()).coefficients;
    const testing_support::HostFloatingPointModes modes(std::get<1>(GetParam()));
    const reference::Coefficients expectedFor{c.inputGainFactor, c.curve1Knee, c.curve2Scale,
                                              c.curveCrossfade,  c.wet,        c.outputGainFactor};
    const testing_support::SharedCoefficientValues shared(c);
    const uint64_t stride = patternStride();
    Patterns patterns(stride);
    std::vector<testing_support::KernelCase> kernels;
    for (const testing_support::KernelCase& kernel : testing_support::wideKernelCases()) {
        if (kernel.runsHere()) {
            kernels.push_back(kernel);
        }
    }
    ASSERT_FALSE(kernels.empty());
    std::vector<std::pair<testing_support::KernelCase, bool>> routes;
    for (const testing_support::KernelCase& kernel : kernels) {
        routes.emplace_back(kernel, false);
        routes.emplace_back(kernel, true);
    }
    // A block of eight frames, then the tail, in buffers of their own: the
    // tail's outputs are copied out, the block's are left.
    float blockThenTail[4][16] = {};
    auto shapeAfterBlock = [&](const testing_support::KernelCase& kernel, const float* in0,
                               const float* in1, float* out0, float* out1, int32_t count) {
        const size_t tailFrames = static_cast<size_t>(count);
        std::fill_n(blockThenTail[0], 8, 0.5f);
        std::fill_n(blockThenTail[1], 8, -0.25f);
        std::copy_n(in0, tailFrames, blockThenTail[0] + 8);
        std::copy_n(in1, tailFrames, blockThenTail[1] + 8);
        kernel.piece(shared.cells(), blockThenTail[0], blockThenTail[1], blockThenTail[2],
                     blockThenTail[3], 8 + count);
        std::copy_n(blockThenTail[2] + 8, tailFrames, out0);
        std::copy_n(blockThenTail[3] + 8, tailFrames, out1);
    };
    constexpr size_t kChunk = 7 * 6 * 1024;  // 1 + 2 + ... + 7 frames, 1024 times
    std::vector<float> input0(kChunk), input1(kChunk), expected0(kChunk), expected1(kChunk);
    std::vector<float> output0(kChunk + 8), output1(kChunk + 8);
    uint64_t compared = 0;
    uint64_t mismatches = 0;
    bool more = true;
    while (more) {
        const size_t frames = patterns.fill(input0, input1, kChunk, more);
        for (size_t i = 0; i < frames; ++i) {
            expected0[i] = reference::scalarSample(expectedFor, input0[i]);
            expected1[i] = reference::scalarSample(expectedFor, input1[i]);
        }
        for (const auto& [kernel, afterBlock] : routes) {
            // A guard after the chunk: no tail writes past its frames.
            output0[frames] = floatOf(kGuardBits);
            output1[frames] = floatOf(kGuardBits);
            size_t tail = 1;
            for (size_t done = 0; done < frames; tail = tail % 7 + 1) {
                const int32_t count =
                    static_cast<int32_t>(frames - done < tail ? frames - done : tail);
                if (afterBlock) {
                    shapeAfterBlock(kernel, input0.data() + done, input1.data() + done,
                                    output0.data() + done, output1.data() + done, count);
                } else {
                    kernel.tail(shared.cells(), input0.data() + done, input1.data() + done,
                                output0.data() + done, output1.data() + done, count);
                }
                done += static_cast<size_t>(count);
            }
            const std::string route =
                std::string(kernel.name) + (afterBlock ? " after a block" : " alone");
            EXPECT_EQ(bitsOf(output0[frames]), kGuardBits) << route;
            EXPECT_EQ(bitsOf(output1[frames]), kGuardBits) << route;
            for (size_t i = 0; i < frames; ++i) {
                const float* channels[2][3] = {{input0.data(), expected0.data(), output0.data()},
                                               {input1.data(), expected1.data(), output1.data()}};
                for (int channel = 0; channel < 2; ++channel) {
                    const uint32_t expected = bitsOf(channels[channel][1][i]);
                    const uint32_t actual = bitsOf(channels[channel][2][i]);
                    if (expected != actual && ++mismatches <= 8) {
                        ADD_FAILURE()
                            << route << ", input " << bitsText(bitsOf(channels[channel][0][i]))
                            << ": got " << bitsText(actual) << ", expected " << bitsText(expected);
                    }
                }
            }
        }
        compared += 2 * frames;
    }
    EXPECT_EQ(mismatches, 0u) << "of " << compared << " samples per kernel and route";
    const uint64_t expected = testing_support::patternSamples(stride);
    EXPECT_EQ(compared, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Coefficients, ScalarTailPatterns,
    ::testing::Combine(::testing::ValuesIn(kCoefficientSets),
                       ::testing::Values(testing_support::HostModes::standard,
                                         testing_support::HostModes::flushToZero)),
    [](const ::testing::TestParamInfo<std::tuple<CoefficientSet, testing_support::HostModes>>&
           info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == testing_support::HostModes::standard ? "_default_modes"
                                                                                : "_ftz_daz");
    });

}  // namespace
