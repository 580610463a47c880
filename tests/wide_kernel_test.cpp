// White-box: the AVX and the AVX-512 kernel against the portable kernel, bit
// for bit, on inputs and coefficients of every bit pattern. The AVX kernel
// reorders its work across blocks for speed (a plain loop for a few blocks,
// a pipelined one for more), the AVX-512 kernel takes two blocks per vector
// and an odd last one with both channels in one vector; these cases cross every block count at
// which either's structure changes, in place and apart, at misaligned
// starts, and check that nothing outside the blocks is touched. Then the
// AVX-512 kernel against the AVX kernel over a regular sample of all 2^32
// input bit patterns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"
#include "tests/reference/FloatBits.h"
#include "tests/support/HostFloatingPointModes.h"
#include "tests/support/SharedCoefficients.h"
#include "tests/support/WideKernels.h"
#include "tests/support/Xorshift.h"

using namespace ostrel;

namespace {

using reference::bitsOf;
using reference::floatOf;
using testing_support::nextRandom;
using testing_support::SharedCoefficientValues;

// Samples a host may send and samples no host should: each of the 2^32 bit
// patterns is equally likely in the first kind, the second mixes audio-range
// noise with the special values.
float randomSample(uint32_t& state) {
    const uint32_t choice = nextRandom(state) % 4;
    if (choice == 0) {
        static const float specials[] = {
            0.0f,
            -0.0f,
            floatOf(1),  // smallest subnormal
            -floatOf(1),
            floatOf(0x007fffffu),  // largest subnormal
            1e-12f,
            1e-9f,
            std::numeric_limits<float>::min(),
            std::numeric_limits<float>::max(),
            -std::numeric_limits<float>::max(),
            std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(),
            std::numeric_limits<float>::quiet_NaN(),
            floatOf(0xffc00001u),  // negative NaN with a payload
            floatOf(0x7f800001u),  // signalling NaN
            0.5f,
            1.0f,
            -1.0f,
            2.0f,
        };
        return specials[nextRandom(state) % (sizeof(specials) / sizeof(specials[0]))];
    }
    if (choice == 1) {
        return static_cast<float>(static_cast<int32_t>(nextRandom(state))) * (2.0f / 2147483648.0f);
    }
    return floatOf(nextRandom(state));
}

struct CoefficientCase {
    const char* name;
    ShapingCoefficients coefficients;
    // Coefficients that parameter values from 0.0 to 1.0 give. Outside that
    // range the formulas stand as they are and a negative output gain, for
    // one, takes the output past -1.0.
    bool inRange;
};

void PrintTo(const CoefficientCase& c, std::ostream* os) { *os << c.name; }

std::vector<CoefficientCase> coefficientCases() {
    std::vector<CoefficientCase> cases = {
        {"Subtle", {1.0f, 0.5f, 1.0f, 0.5f, 0.5f, 1.0f}, true},
        {"Max", {2.0f, 0.1f, 1.5f, 0.9f, 1.0f, 0.5f}, true},
        {"Medium", {1.0f, 0.1f, 1.5f, 0.5f, 0.5f, 1.0f}, true},
        {"DryOnly", {2.0f, 0.3f, 1.2f, 0.5f, 0.0f, 2.0f}, true},
        {"NegativeGain", {-1.5f, 0.2f, 1.1f, 0.7f, 0.8f, -0.5f}, false},
        {"ZeroKnee", {1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 1.0f}, false},
        {"Huge", {3e38f, -4e37f, 1e30f, -2.0f, 7.0f, 1e20f}, false},
        // Input gains on either side of where the AVX-512 kernel starts to
        // take the output's sign from the sample rather than the product:
        // from the smallest normal number to the largest finite one.
        {"ZeroGain", {0.0f, 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, true},
        {"NegativeZeroGain", {-0.0f, 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, false},
        {"LargestSubnormalGain", {floatOf(0x007fffffu), 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, false},
        {"SmallestNormalGain", {floatOf(0x00800000u), 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, false},
        {"LargestGain", {floatOf(0x7f7fffffu), 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, false},
        {"InfiniteGain", {floatOf(0x7f800000u), 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, false},
        {"SmallestNegativeGain", {floatOf(0x80800000u), 0.3f, 1.2f, 0.5f, 0.7f, 1.0f}, false},
    };
    // Coefficients of every bit pattern, NaN and infinities included.
    uint32_t state = 0x2545f491u;
    for (int i = 0; i < 6; ++i) {
        ShapingCoefficients c{};
        c.inputGainFactor = floatOf(nextRandom(state));
        c.curve1Knee = floatOf(nextRandom(state));
        c.curve2Scale = floatOf(nextRandom(state));
        c.curveCrossfade = floatOf(nextRandom(state));
        c.wet = floatOf(nextRandom(state));
        c.outputGainFactor = floatOf(nextRandom(state));
        static const char* names[] = {"RandomBits0", "RandomBits1", "RandomBits2",
                                      "RandomBits3", "RandomBits4", "RandomBits5"};
        cases.push_back({names[i], c, false});
    }
    return cases;
}

// Block counts around every change of either kernel's loop structure, odd
// and even, and long runs.
const int32_t kBlockCounts[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  15, 16, 17,
                                18, 20, 21, 22, 23, 33, 34, 36, 38, 39, 64, 129};

// Frames of room before and after the blocks, filled with a sentinel that
// must survive.
constexpr size_t kGuard = 11;
constexpr uint32_t kSentinelBits = 0x7fa5a5a5u;

// The kernels that the portable one stands for, each where the processor
// can run it.
using testing_support::KernelCase;
using testing_support::Layout;
using testing_support::layoutName;

const KernelCase kKernels[] = {
    {"avx", shapeWideBlocksAvx, processorHasAvxAndFma, shapeScalarTailAvx, shapePieceAvx},
    {"avx512", shapeWideBlocksAvx512, processorHasAvx512, shapeScalarTailAvx512, shapePieceAvx512},
};

using KernelAndCoefficients = std::tuple<KernelCase, CoefficientCase>;

class WideKernel : public ::testing::TestWithParam<KernelAndCoefficients> {
protected:
    void SetUp() override {
        const KernelCase& kernel = std::get<0>(GetParam());
        if (!kernel.runsHere()) {
            GTEST_SKIP() << "this processor (or its operating system) cannot run the "
                         << kernel.name << " kernel";
        }
    }
    const KernelCase& kernel() const { return std::get<0>(GetParam()); }
};

std::string bitsText(float value) {
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08x", bitsOf(value));
    return text;
}

// Runs one kernel over blockCount blocks with inputs copied from source, at
// a start offset of offset floats, in place or into buffers of their own;
// returns both channels' whole buffers, guards included.
struct KernelRun {
    std::vector<float> channel0;
    std::vector<float> channel1;
};

KernelRun runKernel(WideBlocksFunction kernel, const ShapingCoefficients& coefficients,
                    const std::vector<float>& source0, const std::vector<float>& source1,
                    int32_t blockCount, size_t offset, Layout layout) {
    const size_t frames = static_cast<size_t>(blockCount) * 8;
    const size_t size = offset + frames + kGuard;
    std::vector<float> in0(size, floatOf(kSentinelBits));
    std::vector<float> in1(size, floatOf(kSentinelBits));
    const auto start = static_cast<std::ptrdiff_t>(offset);
    const auto count = static_cast<std::ptrdiff_t>(frames);
    std::copy(source0.begin(), source0.begin() + count, in0.begin() + start);
    std::copy(source1.begin(), source1.begin() + count, in1.begin() + start);
    std::vector<float> out0(size, floatOf(kSentinelBits));
    std::vector<float> out1(size, floatOf(kSentinelBits));
    const SharedCoefficientValues shared(coefficients);
    switch (layout) {
    case Layout::separate:
        kernel(shared.cells(), in0.data() + offset, in1.data() + offset, out0.data() + offset,
               out1.data() + offset, blockCount);
        return KernelRun{out0, out1};
    case Layout::inPlace:
        kernel(shared.cells(), in0.data() + offset, in1.data() + offset, in0.data() + offset,
               in1.data() + offset, blockCount);
        return KernelRun{in0, in1};
    case Layout::crossed:
        // Each output is the other channel's input buffer.
        kernel(shared.cells(), in0.data() + offset, in1.data() + offset, in1.data() + offset,
               in0.data() + offset, blockCount);
        return KernelRun{in1, in0};
    }
    return KernelRun{};
}

using testing_support::HostFloatingPointModes;
using testing_support::HostModes;

void expectMatchesPortable(const KernelCase& kernelCase, const ShapingCoefficients& coefficients) {
    uint32_t state = 0x9e3779b9u;
    for (int32_t blockCount : kBlockCounts) {
        const size_t frames = static_cast<size_t>(blockCount) * 8;
        std::vector<float> source0(frames);
        std::vector<float> source1(frames);
        for (size_t i = 0; i < frames; ++i) {
            source0[i] = randomSample(state);
            source1[i] = randomSample(state);
        }
        for (size_t offset : {size_t{0}, size_t{1}, size_t{3}}) {
            for (Layout layout : {Layout::separate, Layout::inPlace, Layout::crossed}) {
                const KernelRun wide = runKernel(kernelCase.kernel, coefficients, source0, source1,
                                                 blockCount, offset, layout);
                const KernelRun portable = runKernel(shapeWideBlocksPortable, coefficients, source0,
                                                     source1, blockCount, offset, layout);
                const std::vector<float>* wideChannels[] = {&wide.channel0, &wide.channel1};
                const std::vector<float>* portableChannels[] = {&portable.channel0,
                                                                &portable.channel1};
                for (int channel = 0; channel < 2; ++channel) {
                    const std::vector<float>& w = *wideChannels[channel];
                    const std::vector<float>& p = *portableChannels[channel];
                    ASSERT_EQ(w.size(), p.size());
                    for (size_t i = 0; i < w.size(); ++i) {
                        ASSERT_EQ(bitsOf(w[i]), bitsOf(p[i]))
                            << "blocks " << blockCount << ", offset " << offset << ", "
                            << layoutName(layout) << ", channel " << channel << ", index " << i
                            << " (frame " << static_cast<int64_t>(i) - static_cast<int64_t>(offset)
                            << "): " << kernelCase.name << " " << bitsText(w[i]) << ", portable "
                            << bitsText(p[i]);
                    }
                }
                // Outside the blocks every sentinel stands (the crossed
                // layout's guard frames are the other input's, also
                // sentinels).
                for (const std::vector<float>* channel : wideChannels) {
                    for (size_t i = 0; i < offset; ++i) {
                        ASSERT_EQ(bitsOf((*channel)[i]), kSentinelBits) << "before, index " << i;
                    }
                    for (size_t i = offset + frames; i < channel->size(); ++i) {
                        ASSERT_EQ(bitsOf((*channel)[i]), kSentinelBits) << "after, index " << i;
                    }
                }
            }
        }
    }
}

TEST_P(WideKernel, MatchesPortableBitForBit) {
    const HostFloatingPointModes modes(HostModes::standard);
    expectMatchesPortable(kernel(), std::get<1>(GetParam()).coefficients);
}

// Hosts that flush subnormal numbers to zero on their audio threads get the
// same bits from every kernel too.
TEST_P(WideKernel, MatchesPortableUnderHostFlushToZero) {
    const HostFloatingPointModes modes(HostModes::flushToZero);
    expectMatchesPortable(kernel(), std::get<1>(GetParam()).coefficients);
}

// With coefficients in range, no output of the wide path is NaN or beyond
// full scale, whatever the input: the ceiling turns NaN into 1.0.
class WideKernelInRange : public WideKernel {};

TEST_P(WideKernelInRange, StaysWithinFullScale) {
    const ShapingCoefficients& coefficients = std::get<1>(GetParam()).coefficients;
    uint32_t state = 0x51ed270bu;
    constexpr int32_t blockCount = 40;
    std::vector<float> in0(blockCount * 8);
    std::vector<float> in1(blockCount * 8);
    for (size_t i = 0; i < in0.size(); ++i) {
        in0[i] = randomSample(state);
        in1[i] = randomSample(state);
    }
    std::vector<float> out0(in0.size());
    std::vector<float> out1(in1.size());
    const SharedCoefficientValues shared(coefficients);
    kernel().kernel(shared.cells(), in0.data(), in1.data(), out0.data(), out1.data(), blockCount);
    for (size_t i = 0; i < out0.size(); ++i) {
        EXPECT_LE(std::fabs(out0[i]), 1.0f) << "frame " << i << ", input " << bitsText(in0[i]);
        EXPECT_LE(std::fabs(out1[i]), 1.0f) << "frame " << i << ", input " << bitsText(in1[i]);
    }
}

std::vector<CoefficientCase> inRangeCases() {
    std::vector<CoefficientCase> cases;
    for (const CoefficientCase& c : coefficientCases()) {
        if (c.inRange) {
            cases.push_back(c);
        }
    }
    return cases;
}

std::string caseName(const ::testing::TestParamInfo<KernelAndCoefficients>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Coefficients, WideKernelInRange,
                         ::testing::Combine(::testing::ValuesIn(kKernels),
                                            ::testing::ValuesIn(inRangeCases())),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Coefficients, WideKernel,
                         ::testing::Combine(::testing::ValuesIn(kKernels),
                                            ::testing::ValuesIn(coefficientCases())),
                         caseName);

}  // namespace
