// The wide kernels called directly: the AVX-512 one, the AVX + FMA one and
// the portable one must give the same bits for any input bits, any
// coefficients and any block count, and must be the reference's wide path;
// each kernel's tail, and the scalar sample function, the reference's
// scalar path.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "effect/ShapingKernels.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/support/SharedCoefficients.h"
#include "tests/support/WideKernels.h"

using namespace ostrel;

namespace {

using testing_support::Layout;

using reference::bitsOf;
using reference::floatOf;
using reference::hexBits;

constexpr uint32_t kGuardBits = 0x7FBADBADu;

ShapingCoefficients toKernel(const reference::Coefficients& c) {
    return ShapingCoefficients{c.inputGain, c.knee, c.scale, c.crossfade, c.wet, c.outputGain};
}

struct NamedCoefficients {
    std::string name;
    reference::Coefficients coefficients;
};

// The factory programs, random parameter values in and out of range, and
// coefficients of arbitrary bits (NaN, infinities, subnormals).
std::vector<NamedCoefficients> coefficientCases() {
    std::vector<NamedCoefficients> cases;
    for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
        cases.push_back({program.name, reference::coefficientsFor(program.values)});
    }
    std::mt19937 random(41u);
    std::uniform_real_distribution<float> values(-0.6f, 1.8f);
    for (int n = 0; n < 12; ++n) {
        reference::ParameterValues parameters{};
        for (float& value : parameters) {
            value = values(random);
        }
        cases.push_back(
            {"random values " + std::to_string(n), reference::coefficientsFor(parameters)});
    }
    for (int n = 0; n < 12; ++n) {
        reference::Coefficients c{};
        for (float* field :
             {&c.inputGain, &c.knee, &c.scale, &c.crossfade, &c.wet, &c.outputGain}) {
            *field = floatOf(static_cast<uint32_t>(random()));
        }
        cases.push_back({"arbitrary bits " + std::to_string(n), c});
    }
    // A NaN gain meets NaN inputs: whose sign the gained sample keeps decides
    // the sign of the output.
    reference::Coefficients nanGain =
        reference::coefficientsFor(reference::factoryPrograms()[0].values);
    nanGain.inputGain = floatOf(0xFFC00001u);
    cases.push_back({"negative NaN gain", nanGain});
    nanGain.inputGain = floatOf(0x7FC00002u);
    cases.push_back({"positive NaN gain", nanGain});
    return cases;
}

std::vector<float> arbitraryBits(std::mt19937& random, size_t count) {
    std::vector<float> samples(count);
    for (float& sample : samples) {
        sample = floatOf(static_cast<uint32_t>(random()));
    }
    return samples;
}

// Runs one kernel's piece function over frames samples per channel, its
// whole blocks and its tail, as the engine does, with a guard behind, and
// returns both channels including the guard.
std::vector<float> runKernel(const testing_support::KernelCase& kernel,
                             const ShapingCoefficients& c, const std::vector<float>& input0,
                             const std::vector<float>& input1, int32_t frames, Layout layout) {
    const bool inPlace = layout == Layout::inPlace;
    const size_t stride = static_cast<size_t>(frames) + 9;  // one float of offset, eight of guard
    std::vector<float> storage(4 * stride, floatOf(kGuardBits));
    float* in0 = storage.data() + 1;
    float* in1 = storage.data() + stride + 1;
    std::copy(input0.begin(), input0.begin() + frames, in0);
    std::copy(input1.begin(), input1.begin() + frames, in1);
    float* out0 = inPlace ? in0 : storage.data() + 2 * stride + 1;
    float* out1 = inPlace ? in1 : storage.data() + 3 * stride + 1;
    const testing_support::SharedCoefficientValues shared(c);
    if (frames > 0) {
        kernel.piece(shared.cells(), in0, in1, out0, out1, frames);
    }
    std::vector<float> result(out0 - 1, out0 + stride - 1);
    result.insert(result.end(), out1 - 1, out1 + stride - 1);
    return result;
}

// When both the gain and the sample are NaN, IEEE 754 leaves open which of
// the two NaNs the product carries; both kernels take the sample's (the AVX
// kernel puts the sample in the multiplication's first operand explicitly),
// so a NaN sample keeps its own sign and every output bit is exact, NaN
// gains included. Output layout of runKernel: [offset float, frames...,
// guard] per channel.
::testing::AssertionResult matchesReference(const std::vector<float>& result,
                                            const reference::Coefficients& c,
                                            const std::vector<float>& input0,
                                            const std::vector<float>& input1, int32_t frames) {
    const size_t stride = static_cast<size_t>(frames) + 9;
    const int32_t wideFrames = frames / 8 * 8;
    for (size_t channel = 0; channel < 2; ++channel) {
        const std::vector<float>& input = channel == 0 ? input0 : input1;
        for (size_t i = 0; i < stride; ++i) {
            const float actual = result[channel * stride + i];
            const long frame = static_cast<long>(i) - 1;
            float expected = floatOf(kGuardBits);
            bool matches = false;
            if (frame >= 0 && frame < wideFrames) {
                const float x = input[static_cast<size_t>(frame)];
                expected = reference::wideLane(c, x);
            } else if (frame >= 0 && frame < frames) {
                expected = reference::scalarSample(c, input[static_cast<size_t>(frame)]);
            }
            matches = bitsOf(actual) == bitsOf(expected);
            if (!matches) {
                ::testing::AssertionResult failure = ::testing::AssertionFailure();
                failure << "channel " << channel << ", frame " << frame << ": got "
                        << hexBits(actual) << ", expected " << hexBits(expected);
                if (frame >= 0 && frame < frames) {
                    failure << ", input " << hexBits(input[static_cast<size_t>(frame)]);
                }
                return failure;
            }
        }
    }
    return ::testing::AssertionSuccess();
}

using testing_support::KernelCase;

class WideKernels : public ::testing::TestWithParam<std::tuple<KernelCase, Layout>> {
protected:
    void SetUp() override {
        const KernelCase& kernel = std::get<0>(GetParam());
        if (!kernel.runsHere()) {
            GTEST_SKIP() << "this processor cannot run the " << kernel.name << " kernel";
        }
    }
};

TEST_P(WideKernels, AgreeWithReferenceOnFrameCounts0To100) {
    const KernelCase& kernel = std::get<0>(GetParam());
    const Layout layout = std::get<1>(GetParam());
    std::mt19937 random(42u);
    for (const NamedCoefficients& named : coefficientCases()) {
        const ShapingCoefficients kernelCoefficients = toKernel(named.coefficients);
        for (int32_t frames = 0; frames <= 100; ++frames) {
            SCOPED_TRACE(named.name + ", " + std::to_string(frames) + " frames");
            const std::vector<float> input0 = arbitraryBits(random, static_cast<size_t>(frames));
            const std::vector<float> input1 = arbitraryBits(random, static_cast<size_t>(frames));
            const std::vector<float> result =
                runKernel(kernel, kernelCoefficients, input0, input1, frames, layout);
            ASSERT_TRUE(matchesReference(result, named.coefficients, input0, input1, frames))
                << kernel.name << " kernel";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Buffers, WideKernels,
                         ::testing::Combine(::testing::ValuesIn(testing_support::wideKernelCases()),
                                            ::testing::Values(Layout::separate, Layout::inPlace)),
                         [](const ::testing::TestParamInfo<std::tuple<KernelCase, Layout>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Layout::inPlace ? "_in_place"
                                                                                : "_separate");
                         });

// Every sign and exponent, with the lowest, highest and some random
// mantissas: zeros, subnormals, normals, infinities, quiet and signalling NaNs.
std::vector<float> exponentSweep() {
    std::mt19937 random(43u);
    std::vector<float> samples;
    for (uint32_t sign = 0; sign < 2; ++sign) {
        for (uint32_t exponent = 0; exponent < 256; ++exponent) {
            std::vector<uint32_t> mantissas;
            for (uint32_t m = 0; m < 16; ++m) {
                mantissas.push_back(m);
                mantissas.push_back(0x7FFFFFu - m);
                mantissas.push_back(0x400000u + m);
            }
            for (int n = 0; n < 40; ++n) {
                mantissas.push_back(static_cast<uint32_t>(random()) & 0x7FFFFFu);
            }
            for (uint32_t m : mantissas) {
                samples.push_back(floatOf((sign << 31) | (exponent << 23) | m));
            }
        }
    }
    // Whole blocks only.
    while (samples.size() % 8 != 0) {
        samples.push_back(0.0f);
    }
    return samples;
}

TEST(WideKernelInputs, EverySignAndExponentMatchesReferenceInEveryKernel) {
    const std::vector<float> samples = exponentSweep();
    const int32_t frames = static_cast<int32_t>(samples.size());
    std::vector<float> reversed(samples.rbegin(), samples.rend());
    for (const NamedCoefficients& named : coefficientCases()) {
        SCOPED_TRACE(named.name);
        const ShapingCoefficients c = toKernel(named.coefficients);
        for (const KernelCase& kernel : testing_support::wideKernelCases()) {
            if (kernel.runsHere()) {
                const std::vector<float> result =
                    runKernel(kernel, c, samples, reversed, frames, Layout::separate);
                ASSERT_TRUE(matchesReference(result, named.coefficients, samples, reversed, frames))
                    << kernel.name << " kernel";
            }
        }
    }
}

// A tail shorter than its vectors leaves lanes that stand for no frame.
// They must raise no floating-point exception that the frames themselves do
// not, or a host that unmasks exceptions would trap where the scalar path
// never did. With no knee, a zero sample divides 0 by 0 (invalid); a tail
// of other samples raises nothing but inexact results.
TEST(ScalarTails, RaiseNoExceptionTheirFramesDoNot) {
    const testing_support::SharedCoefficientValues noKnee(
        ShapingCoefficients{1.0f, 0.0f, 1.0f, 0.5f, 1.0f, 1.0f});
    constexpr int kTrapping = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;
    for (const KernelCase& kernel : testing_support::wideKernelCases()) {
        if (!kernel.runsHere()) {
            continue;
        }
        // Alone, and after a block of eight frames in the same piece.
        for (const int32_t before : {0, 8}) {
            for (int32_t frames = 1; frames <= 7; ++frames) {
                SCOPED_TRACE(std::string(kernel.name) + ", " + std::to_string(frames) +
                             " frames after " + std::to_string(before));
                std::vector<float> input(16, 0.5f);
                std::vector<float> output0(16), output1(16);
                auto shape = [&] {
                    if (before == 0) {
                        kernel.tail(noKnee.cells(), input.data(), input.data(), output0.data(),
                                    output1.data(), frames);
                    } else {
                        kernel.piece(noKnee.cells(), input.data(), input.data(), output0.data(),
                                     output1.data(), before + frames);
                    }
                };
                std::feclearexcept(FE_ALL_EXCEPT);
                shape();
                EXPECT_EQ(std::fetestexcept(kTrapping), 0);
                // The flags are seen: a zero sample in the last frame raises invalid.
                input[static_cast<size_t>(before + frames - 1)] = 0.0f;
                std::feclearexcept(FE_ALL_EXCEPT);
                shape();
                EXPECT_EQ(std::fetestexcept(kTrapping), FE_INVALID);
            }
        }
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The scalar path reads the coefficients afresh for every frame, so a
// change made while a tail is shaped may reach some of its frames and not
// others; each frame must still be shaped whole with values it read. While
// another thread switches the knee and the wet blend between two values,
// one store each, every tail frame (alone, and after a block in the same
// piece) must give one of the four outputs the two pairs allow.
TEST(ScalarTails, EachFrameShapesWithTheValuesItRead) {
    const reference::Coefficients base =
        reference::coefficientsFor(reference::factoryPrograms()[1].values);
    const float knees[] = {base.knee, base.knee * 4.0f};
    const float wets[] = {base.wet, 0.25f};
    const float samples[] = {0.3f, -0.7f, 0.05f, -0.9f, 0.6f, -0.15f, 0.45f};
    // expected[knee][wet][frame]: channel 1 carries each sample negated.
    float expected[2][2][7][2];
    for (int knee = 0; knee < 2; ++knee) {
        for (int wet = 0; wet < 2; ++wet) {
            reference::Coefficients c = base;
            c.knee = knees[knee];
            c.wet = wets[wet];
            for (int frame = 0; frame < 7; ++frame) {
                expected[knee][wet][frame][0] = reference::scalarSample(c, samples[frame]);
                expected[knee][wet][frame][1] = reference::scalarSample(c, -samples[frame]);
            }
        }
    }
    testing_support::SharedCoefficientValues shared(toKernel(base));
    std::atomic<bool> stop{false};
    std::atomic<bool> changing{false};
    std::thread changer([&] {
        changing.store(true);
        for (unsigned int n = 0; !stop.load(std::memory_order_relaxed); ++n) {
            shared.store(1, knees[n & 1]);
            shared.store(4, wets[(n >> 1) & 1]);
        }
    });
    while (!changing.load()) {
        std::this_thread::yield();
    }
    // A block of eight frames, then the seven samples.
    float input[2][15];
    for (int frame = 0; frame < 15; ++frame) {
        input[0][frame] = frame < 8 ? 0.5f : samples[frame - 8];
        input[1][frame] = -input[0][frame];
    }
    long mixedCalls = 0;
    long failures = 0;
    for (const KernelCase& kernel : testing_support::wideKernelCases()) {
        if (!kernel.runsHere()) {
            continue;
        }
        // Until the changes have landed inside some tails, or for a while:
        // whether they do is the two threads' timing.
        const long mixedBefore = mixedCalls;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        for (long call = 0;
             failures == 0 && (call < 20000 || (mixedCalls - mixedBefore < 100 &&
                                                std::chrono::steady_clock::now() < until));
             ++call) {
            const bool afterBlock = call % 2 == 1;
            float output[2][15] = {};
            if (afterBlock) {
                kernel.piece(shared.cells(), input[0], input[1], output[0], output[1], 15);
            } else {
                kernel.tail(shared.cells(), input[0] + 8, input[1] + 8, output[0] + 8,
                            output[1] + 8, 7);
            }
            int firstCombination = -1;
            bool mixed = false;
            for (int frame = 0; frame < 7; ++frame) {
                int combination = -1;
                for (int pair = 0; pair < 4 && combination < 0; ++pair) {
                    const float(&out)[2] = expected[pair >> 1][pair & 1][frame];
                    if (bitsOf(output[0][8 + frame]) == bitsOf(out[0]) &&
                        bitsOf(output[1][8 + frame]) == bitsOf(out[1])) {
                        combination = pair;
                    }
                }
                if (combination < 0) {
                    ++failures;
                    ADD_FAILURE() << kernel.name << (afterBlock ? " after a block" : " alone")
                                  << ", frame " << frame << ": " << hexBits(output[0][8 + frame])
                                  << " " << hexBits(output[1][8 + frame])
                                  << " is no output of the values it could read";
                    break;
                }
                if (firstCombination < 0) {
                    firstCombination = combination;
                }
                mixed = mixed || combination != firstCombination;
            }
            mixedCalls += mixed ? 1 : 0;
        }
    }
    stop.store(true);
    changer.join();
    // How often a change landed inside a tail.
    RecordProperty("calls_whose_frames_read_different_values", std::to_string(mixedCalls));
}

TEST(ScalarSample, MatchesReferenceForAnyBits) {
    std::mt19937 random(44u);
    std::vector<float> samples = exponentSweep();
    const std::vector<float> more = arbitraryBits(random, 200000);
    samples.insert(samples.end(), more.begin(), more.end());
    for (const NamedCoefficients& named : coefficientCases()) {
        SCOPED_TRACE(named.name);
        const ShapingCoefficients c = toKernel(named.coefficients);
        int32_t mismatches = 0;
        for (const float x : samples) {
            const float expected = reference::scalarSample(named.coefficients, x);
            const float actual = shapeScalarSample(c, x);
            if (bitsOf(actual) != bitsOf(expected) && ++mismatches <= 5) {
                ADD_FAILURE() << "input " << hexBits(x) << ": got " << hexBits(actual)
                              << ", expected " << hexBits(expected);
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

}  // namespace
