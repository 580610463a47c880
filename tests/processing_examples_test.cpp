// The processor's documented examples and special inputs, pinned by exact
// bits, each run through the wide path (a whole block of eight frames) and
// the scalar path (the frame after it).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>

#include "tests/processing_harness.h"
#include "tests/support/ValuesInRange.h"

namespace {

using processing::CoefficientSet;
using processing::hexBits;
using reference::bitsOf;
using reference::floatOf;
using testing_support::ModuleUnderTest;

// Both numbers are arguments to processing::factoryProgram, so the expected bits below hold only
// while programs 0 and 1 keep their present coefficients.
constexpr int32_t kSubtle = 0;
constexpr int32_t kMax = 1;

// The float nearest a decimal text.
float decimal(const char* text) { return std::strtof(text, nullptr); }

// For a tiny positive magnitude m, with the "Subtle" coefficients, m + 0.5
// rounds to 0.5, so both curves give exactly 2m, their crossfade 2m, and the
// wet blend (2m - m) * 0.5 + m = 1.5m is rounded once in either path.
float threeHalves(float m) { return static_cast<float>(1.5 * static_cast<double>(m)); }

// GoogleTest puts this text into the name of each instantiated test, so the kernel strings must be
// unique and made of letters, digits and underscores.
std::string kernelName(const ::testing::TestParamInfo<ModuleUnderTest>& info) {
    return info.param.kernel;
}

// Nine frames of x on both channels: frames 0 to 7 go through the wide path,
// frame 8 through the scalar path. Returns channel 0; channel 1 must agree.
std::vector<float> nineFramesOf(const ostrel::host::EffectInstance& effect, float x) {
    std::vector<float> channel0(9, x);
    std::vector<float> channel1(9, x);
    // 777 lies outside the limiter's range of -1 to 1, so a frame the effect leaves unwritten
    // cannot pass for a result.
    std::vector<float> outputs0(9, 777.0f);
    std::vector<float> outputs1(9, 777.0f);
    float* inputs[2] = {channel0.data(), channel1.data()};
    float* outputs[2] = {outputs0.data(), outputs1.data()};
    effect.processReplacing(inputs, outputs, 9);
    // A mismatch here is reported without stopping the caller, which still gets channel 0 to check
    // against its own expectation.
    EXPECT_TRUE(processing::sameBits("channel 1 against channel 0", channel0, outputs0, outputs1));
    return outputs0;
}

::testing::AssertionResult hasBits(float actual, float expected) {
    // Comparing bits is stricter than == for zeros and looser for NaNs: +0 and -0 count as
    // different, while two NaNs with the same sign and payload count as equal. The special inputs
    // need both.
    if (bitsOf(actual) == bitsOf(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "got " << hexBits(actual) << ", expected " << hexBits(expected);
}

class ProcessingExamples : public processing::KernelModuleTest<ModuleUnderTest> {
protected:
    // The coefficients are applied before the effect is handed out, so a test can process audio at
    // once. A test that wants no carry-over between cases calls this again for each case.
    ostrel::host::EffectInstance effectWith(const CoefficientSet& set) const {
        ostrel::host::EffectInstance effect = testing_support::newEffect(GetParam().path);
        set.applyTo(effect);
        return effect;
    }
};

// ---- the literal examples

struct LiteralExample {
    const char* name;
    int32_t program;
    float input;
    // The value expected in frames 0 to 7; the one after it is for frame 8. They are separate
    // because the two paths may round differently, as the "Max" row shows.
    float wide;
    float scalar;
};

TEST_P(ProcessingExamples, LiteralExamplesOfSubtleAndMax) {
    const float largest = std::numeric_limits<float>::max();
    const LiteralExample examples[] = {
        {"Subtle 0.5", kSubtle, 0.5f, 0.5f, 0.5f},
        // The last addition falls halfway between two floats; ties to even.
        {"Subtle 1.0", kSubtle, 1.0f, decimal("0.833333373"), decimal("0.833333373")},
        {"Subtle -1.0", kSubtle, -1.0f, decimal("-0.833333373"), decimal("-0.833333373")},
        {"Subtle 0.1", kSubtle, 0.1f, decimal("0.133333325"), decimal("0.133333325")},
        {"Subtle 2.0", kSubtle, 2.0f, 1.0f, 1.0f},
        {"Subtle 3.0", kSubtle, 3.0f, 1.0f, 1.0f},
        {"Subtle 1e6", kSubtle, 1e6f, 1.0f, 1.0f},
        {"Subtle largest finite", kSubtle, largest, 1.0f, 1.0f},
        {"Subtle -4.0", kSubtle, -4.0f, -1.0f, -1.0f},
        {"Subtle -largest finite", kSubtle, -largest, -1.0f, -1.0f},
        {"Max 0.1", kMax, 0.1f, decimal("0.321428567"), decimal("0.321428537")},
    };
    // The decimal texts above name the exact floats meant.
    EXPECT_EQ(bitsOf(decimal("0.833333373")), 0x3F555556u);
    EXPECT_EQ(bitsOf(decimal("0.321428537")) + 1, bitsOf(decimal("0.321428567")));
    for (const LiteralExample& example : examples) {
        SCOPED_TRACE(example.name);
        ostrel::host::EffectInstance effect =
            effectWith(processing::factoryProgram(example.program));
        const std::vector<float> result = nineFramesOf(effect, example.input);
        for (int32_t frame = 0; frame < 8; ++frame) {
            EXPECT_TRUE(hasBits(result[static_cast<size_t>(frame)], example.wide))
                << "wide path, frame " << frame;
        }
        EXPECT_TRUE(hasBits(result[8], example.scalar)) << "scalar path";
    }
}

// Frames 0 to 8k-1 take the wide path, the rest the scalar path, and nothing
// past the frame count is touched; "Max" on 0.1 tells the two paths apart.
TEST_P(ProcessingExamples, WholeBlocksOfEightGoWideAndTheRestScalar) {
    ostrel::host::EffectInstance effect = effectWith(processing::factoryProgram(kMax));
    const float wide = decimal("0.321428567");
    const float scalar = decimal("0.321428537");
    // Lengths 1 to 41 cover zero to five whole blocks and every remainder from 0 to 7. Below 8
    // frames there is no wide block at all.
    for (int32_t frames = 1; frames <= 41; ++frames) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        processing::GuardedChannel channel0(frames, 1);
        processing::GuardedChannel channel1(frames, 3);
        channel0.fill(std::vector<float>(static_cast<size_t>(frames), 0.1f));
        // The opposite sign in channel 1 makes swapped or mixed channels visible and shows that
        // both paths treat the two signs alike.
        channel1.fill(std::vector<float>(static_cast<size_t>(frames), -0.1f));
        float* channels[2] = {channel0.frames(), channel1.frames()};
        // Input and output are the same buffers here, so the effect must read a frame before it
        // overwrites it.
        effect.processReplacing(channels, channels, frames);
        // Integer division drops the remainder: 13 frames give 13 / 8 * 8 = 8, so frames 8 to 12
        // are expected from the scalar path, and 7 frames give 0.
        const int32_t wideFrames = frames / 8 * 8;
        for (int32_t frame = 0; frame < frames; ++frame) {
            const float expected = frame < wideFrames ? wide : scalar;
            EXPECT_TRUE(hasBits(channel0.frames()[frame], expected)) << "frame " << frame;
            EXPECT_TRUE(hasBits(channel1.frames()[frame], -expected)) << "frame " << frame;
        }
        EXPECT_TRUE(channel0.guardsIntact("channel 0"));
        EXPECT_TRUE(channel1.guardsIntact("channel 1"));
    }
}

TEST_P(ProcessingExamples, NineTinyFramesOfSubtleGiveOneAndAHalfTimesThenZero) {
    ostrel::host::EffectInstance effect = effectWith(processing::factoryProgram(kSubtle));
    const std::vector<float> result = nineFramesOf(effect, 1e-12f);
    for (int32_t frame = 0; frame < 8; ++frame) {
        // This ties the result to the plain number 1.5e-12, with a tolerance of about nine float
        // steps at that size. The next check then demands the exact bits, using a value computed
        // by threeHalves.
        EXPECT_NEAR(result[static_cast<size_t>(frame)], 1.5e-12f, 1e-18f) << "frame " << frame;
        EXPECT_TRUE(hasBits(result[static_cast<size_t>(frame)], threeHalves(1e-12f)));
    }
    // The scalar path zeroes magnitudes below 1e-9, which the wide path does not do. For a
    // positive input the zero must be +0, as the bits are compared.
    EXPECT_TRUE(hasBits(result[8], 0.0f));
}

// ---- special inputs by their bits, with the "Subtle" coefficients

// On x86 an operation on a NaN returns that NaN, quieted; an invalid one
// (infinity over infinity) returns the default NaN, sign bit set.
constexpr uint32_t kQuietBit = 0x00400000u;
// The negative_nan row below uses this same pattern as its input, so it is the rows with other NaN
// patterns that tell a NaN passed through from one newly made.
constexpr uint32_t kDefaultNaN = 0xFFC00000u;

struct SpecialInput {
    const char* name;
    // Patterns are stored as integers so that NaN payloads and the sign of zero can be written
    // down exactly.
    uint32_t bits;
    uint32_t wide;
    uint32_t scalar;
};

// In the scalar column a magnitude under the threshold becomes a zero with the input's sign,
// except that -0 gives +0 because it is not less than zero. The wide column keeps -0, and turns
// NaNs and infinities into 1 or -1 according to the input's sign bit.
std::vector<SpecialInput> specialInputs() {
    const float justBelow1e9 = 1e-9f;  // 0x3089705F, less than 1e-9 in double
    // The floats directly above and below pin the threshold to a single step: the scalar path must
    // give zero up to 1e-9f and 1.5 times the input from the next float on.
    const float above1e9 = std::nextafter(justBelow1e9, 1.0f);
    const float below1e9 = std::nextafter(justBelow1e9, 0.0f);
    // For this input 1.5 units is a tie that rounds to the even 2 units, so the wide path must
    // give the pattern 0x00000002. Rounding the half unit by itself first would give 0 and leave 1
    // unit, and flushing subnormals to zero would fail the row too.
    const float smallest = std::numeric_limits<float>::denorm_min();
    const float largestSubnormal = floatOf(0x007FFFFFu);
    const uint32_t one = bitsOf(1.0f);
    const uint32_t minusOne = bitsOf(-1.0f);
    const uint32_t minusZero = 0x80000000u;
    return {
        {"plus_zero", 0x00000000u, 0x00000000u, 0x00000000u},
        {"minus_zero", minusZero, minusZero, 0x00000000u},
        {"smallest_subnormal", bitsOf(smallest), bitsOf(threeHalves(smallest)), 0u},
        {"minus_smallest_subnormal", bitsOf(-smallest), bitsOf(-threeHalves(smallest)), minusZero},
        {"largest_subnormal", bitsOf(largestSubnormal), bitsOf(threeHalves(largestSubnormal)), 0u},
        {"smallest_normal", 0x00800000u, bitsOf(threeHalves(floatOf(0x00800000u))), 0u},
        {"1e-12", bitsOf(1e-12f), bitsOf(threeHalves(1e-12f)), 0u},
        {"minus_1e-12", bitsOf(-1e-12f), bitsOf(-threeHalves(1e-12f)), minusZero},
        {"1e-9", bitsOf(justBelow1e9), bitsOf(threeHalves(justBelow1e9)), 0u},
        {"below_1e-9", bitsOf(below1e9), bitsOf(threeHalves(below1e9)), 0u},
        {"above_1e-9", bitsOf(above1e9), bitsOf(threeHalves(above1e9)),
         bitsOf(threeHalves(above1e9))},
        {"minus_above_1e-9", bitsOf(-above1e9), bitsOf(-threeHalves(above1e9)),
         bitsOf(-threeHalves(above1e9))},
        {"one", one, bitsOf(decimal("0.833333373")), bitsOf(decimal("0.833333373"))},
        {"largest_finite", 0x7F7FFFFFu, one, one},
        {"minus_largest_finite", 0xFF7FFFFFu, minusOne, minusOne},
        {"1e30", bitsOf(1e30f), one, one},
        {"minus_1e30", bitsOf(-1e30f), minusOne, minusOne},
        {"plus_infinity", 0x7F800000u, one, kDefaultNaN},
        {"minus_infinity", 0xFF800000u, minusOne, kDefaultNaN},
        {"quiet_nan", 0x7FC00000u, one, 0x7FC00000u},
        {"negative_nan", 0xFFC00000u, minusOne, 0xFFC00000u},
        {"nan_with_payload", 0x7FC12345u, one, 0x7FC12345u},
        {"negative_nan_with_payload", 0xFFE00001u, minusOne, 0xFFE00001u},
        {"signalling_nan", 0x7F800001u, one, 0x7F800001u | kQuietBit},
    };
}

TEST_P(ProcessingExamples, SpecialInputsOfSubtleByTheirBits) {
    // The threshold compares in double: the float nearest 1e-9 lies below it.
    ASSERT_LT(static_cast<double>(1e-9f), 1e-9);
    // With the assertion before it, this places the threshold between two adjacent floats. The
    // 1e-9 and above_1e-9 rows rest on that, so the test stops here if it does not hold.
    ASSERT_GT(static_cast<double>(std::nextafter(1e-9f, 1.0f)), 1e-9);
    // One effect serves all the rows, so a NaN or infinity that left a trace in it would spoil the
    // rows that follow.
    ostrel::host::EffectInstance effect = effectWith(processing::factoryProgram(kSubtle));
    for (const SpecialInput& special : specialInputs()) {
        SCOPED_TRACE(special.name);
        const std::vector<float> result = nineFramesOf(effect, floatOf(special.bits));
        for (int32_t frame = 0; frame < 8; ++frame) {
            EXPECT_TRUE(hasBits(result[static_cast<size_t>(frame)], floatOf(special.wide)))
                << "wide path, frame " << frame;
        }
        EXPECT_TRUE(hasBits(result[8], floatOf(special.scalar))) << "scalar path";
    }
}

// Huge inputs with "Max" (G 2, s 1.5, w 1, H 0.5), worked out from the steps.
// For m = 2e8, y is about 1.05, less than half a unit in the last place of m,
// so y - m rounds to -m and the wet blend (y - m) * 1 + m gives exactly 0 in
// either path. For m = 4e38 the gained magnitude overflows: the curves give
// infinity over infinity, a NaN, which both paths turn into full scale with
// the sample's sign (the scalar path passes a NaN only for a NaN or infinite
// sample; a finite one never comes out as NaN).
TEST_P(ProcessingExamples, HugeInputsOfMaxCancelOrOverflow) {
    const SpecialInput rows[] = {
        {"1e8", bitsOf(1e8f), 0x00000000u, 0x00000000u},
        {"minus_1e8", bitsOf(-1e8f), 0x80000000u, 0x80000000u},
        {"2e38", bitsOf(2e38f), bitsOf(1.0f), bitsOf(1.0f)},
        {"minus_2e38", bitsOf(-2e38f), bitsOf(-1.0f), bitsOf(-1.0f)},
    };
    ostrel::host::EffectInstance effect = effectWith(processing::factoryProgram(kMax));
    for (const SpecialInput& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<float> result = nineFramesOf(effect, floatOf(row.bits));
        for (int32_t frame = 0; frame < 8; ++frame) {
            EXPECT_TRUE(hasBits(result[static_cast<size_t>(frame)], floatOf(row.wide)))
                << "wide path, frame " << frame;
        }
        EXPECT_TRUE(hasBits(result[8], floatOf(row.scalar))) << "scalar path";
    }
}

// Every special input against the reference with every factory program and
// random coefficient sets, out-of-range ones included.
TEST_P(ProcessingExamples, SpecialInputsMatchReferenceForManyCoefficientSets) {
    std::vector<float> specials;
    for (const SpecialInput& special : specialInputs()) {
        specials.push_back(floatOf(special.bits));
    }
    // Each special once in every lane position and in the scalar frames.
    std::vector<float> content0;
    std::vector<float> content1;
    for (size_t shift = 0; shift < 9; ++shift) {
        for (size_t i = 0; i < specials.size(); ++i) {
            // Each pass starts one special later, which moves a given special to another lane.
            // Channel 1 runs shift + 1 places ahead of channel 0, so a frame never has the same
            // special in both channels and the pairs change from pass to pass.
            content0.push_back(specials[(i + shift) % specials.size()]);
            content1.push_back(specials[(i + 2 * shift + 1) % specials.size()]);
        }
    }
    // The 24 specials times 9 passes make 216 frames, which is 27 whole blocks. Length 7 is scalar
    // throughout, and 15 is one block followed by seven scalar frames.
    for (const int32_t frames : {static_cast<int32_t>(content0.size()), 7, 15}) {
        const std::vector<float> part0(content0.begin(), content0.begin() + frames);
        const std::vector<float> part1(content1.begin(), content1.begin() + frames);
        for (const CoefficientSet& set : processing::coefficientSets(16, 11u)) {
            SCOPED_TRACE(set.name + ", " + std::to_string(frames) + " frames");
            ostrel::host::EffectInstance effect = effectWith(set);
            // The expectation is computed from the set's own coefficients, not from anything read
            // back from the effect.
            processing::expectProcessedLikeReference(effect, set.coefficients(),
                                                     processing::allLayouts()[1], part0, part1);
        }
    }
}

// ---- particular coefficients

TEST_P(ProcessingExamples, WetZeroGivesTheInputTimesBothGainsLimited) {
    std::mt19937 random(12u);
    std::uniform_real_distribution<float> audio(-3.0f, 3.0f);
    std::uniform_real_distribution<float> tiny(-2e-9f, 2e-9f);
    // Position 0 is the gain in, 4 the wet amount and 5 the gain out. With wet at 0 the blend (y -
    // m) * 0 + m leaves m, so the curve settings in positions 1 to 3 vary to show that they no
    // longer matter.
    const reference::ParameterValues valueSets[] = {
        {0.5f, 0.0f, 0.0f, 0.5f, 0.0f, 0.5f},
        {0.75f, 0.3f, 0.9f, 0.1f, 0.0f, 0.3f},
        {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f},
        {0.2f, 0.6f, 0.4f, 0.8f, 0.0f, 0.9f},
    };
    for (const reference::ParameterValues& values : valueSets) {
        const CoefficientSet set = processing::parameterValues("wet 0", values);
        SCOPED_TRACE("gain in " + std::to_string(values[0]) + ", gain out " +
                     std::to_string(values[5]));
        ostrel::host::EffectInstance effect = effectWith(set);
        // A gain parameter p stands for the factor 2p: 0.5 leaves the level alone and 0.2 gives
        // 0.4.
        const float inputGain = values[0] * 2.0f;
        const float outputGain = values[5] * 2.0f;
        const int32_t frames = 203;
        std::vector<float> content(frames);
        for (size_t i = 0; i < content.size(); ++i) {
            // Every fifth frame is tiny, on either side of the threshold. Of the 203 frames the
            // last three are scalar, and frame 200, the first of them, is one of the tiny ones.
            content[i] = i % 5 == 0 ? tiny(random) : audio(random);
        }
        std::vector<float> channels[2] = {content, content};
        float* inputs[2] = {channels[0].data(), channels[1].data()};
        effect.processReplacing(inputs, inputs, frames);
        for (int32_t frame = 0; frame < frames; ++frame) {
            const float x = content[static_cast<size_t>(frame)];
            // The two gains are multiplied in one after the other, each product rounded to float.
            // A single combined factor could differ in the last bit and fail the exact comparison.
            const float gained = x * inputGain;
            float expected = std::fmax(-1.0f, std::fmin(gained * outputGain, 1.0f));
            const bool scalarPath = frame >= frames / 8 * 8;
            // The threshold applies to the magnitude after the input gain. An input of 1.5e-9 is
            // silenced at a gain parameter of 0.2, where it becomes 6e-10, but passes at 1.0,
            // where it becomes 3e-9.
            if (scalarPath && std::fabs(static_cast<double>(gained)) < 1e-9) {
                expected = x < 0.0f ? -0.0f : 0.0f;
            }
            EXPECT_TRUE(hasBits(channels[0][static_cast<size_t>(frame)], expected))
                << "frame " << frame << ", input " << hexBits(x);
        }
    }
}

TEST_P(ProcessingExamples, GainZeroGivesZeroForEveryFiniteInput) {
    std::mt19937 random(13u);
    for (const CoefficientSet& base : processing::coefficientSets(4, 14u)) {
        reference::ParameterValues values = base.values;
        values[0] = 0.0f;
        const CoefficientSet set = processing::parameterValues(base.name + ", gain in 0", values);
        SCOPED_TRACE(set.name);
        ostrel::host::EffectInstance effect = effectWith(set);
        const int32_t frames = 45;
        std::vector<float> content = processing::arbitraryBits(random, frames);
        for (float& x : content) {
            // Infinity times a gain of zero is a NaN, not zero, so infinities and NaNs are
            // replaced by an ordinary value.
            if (!std::isfinite(x)) {
                x = 0.25f;
            }
        }
        std::vector<float> channels[2] = {content, content};
        float* inputs[2] = {channels[0].data(), channels[1].data()};
        effect.processReplacing(inputs, inputs, frames);
        for (int32_t frame = 0; frame < frames; ++frame) {
            // This comparison accepts +0 and -0 alike. The comparison with the reference after the
            // loop settles which of the two each frame must have.
            EXPECT_EQ(channels[0][static_cast<size_t>(frame)], 0.0f)
                << "frame " << frame << ", input " << hexBits(content[static_cast<size_t>(frame)]);
        }
        std::vector<float> expected(content.size());
        std::vector<float> unused(content.size());
        reference::process(set.coefficients(), content.data(), content.data(), expected.data(),
                           unused.data(), frames);
        EXPECT_TRUE(processing::sameBits("channel 0", content, expected, channels[0]));
    }
}

// A negative input gain inverts the wide path's polarity and silences the
// scalar path, whose negative magnitude falls under the threshold.
TEST_P(ProcessingExamples, NegativeGainInvertsWideAndSilencesScalar) {
    std::mt19937 random(15u);
    const int32_t frames = 61;
    std::vector<float> content = processing::mixedContent(random, frames);
    for (float& x : content) {
        // A NaN is not below the threshold, so the scalar path would let it through and the check
        // for zero below would fail.
        if (std::isnan(x)) {
            x = -0.7f;
        }
    }
    for (const float gainIn : {0.3f, 0.5f, 1.0f, 0.0625f}) {
        SCOPED_TRACE("gain in -" + std::to_string(gainIn));
        ostrel::host::EffectInstance positive = effectWith(
            processing::parameterValues("positive", {gainIn, 0.3f, 0.6f, 0.4f, 0.7f, 0.5f}));
        // The negative parameter has to reach the gain unclamped: -0.3 must act as a factor of
        // -0.6. If it were clamped to 0, the wide path would give zeros, not the inverted signal.
        ostrel::host::EffectInstance negative = effectWith(
            processing::parameterValues("negative", {-gainIn, 0.3f, 0.6f, 0.4f, 0.7f, 0.5f}));
        std::vector<float> positiveOut[2] = {content, content};
        std::vector<float> negativeOut[2] = {content, content};
        float* positiveChannels[2] = {positiveOut[0].data(), positiveOut[1].data()};
        float* negativeChannels[2] = {negativeOut[0].data(), negativeOut[1].data()};
        positive.processReplacing(positiveChannels, positiveChannels, frames);
        negative.processReplacing(negativeChannels, negativeChannels, frames);
        for (int32_t frame = 0; frame < frames; ++frame) {
            const size_t at = static_cast<size_t>(frame);
            if (frame < frames / 8 * 8) {
                // The exclusive or flips the sign bit alone, so the magnitudes must agree to the
                // last bit, and a +0 in one output must face a -0 in the other.
                EXPECT_EQ(bitsOf(negativeOut[0][at]), bitsOf(positiveOut[0][at]) ^ 0x80000000u)
                    << "wide frame " << frame << ", input " << hexBits(content[at]);
            } else {
                EXPECT_EQ(negativeOut[0][at], 0.0f)
                    << "scalar frame " << frame << ", input " << hexBits(content[at]);
            }
        }
    }
}

// The curve coefficients are mapped in double precision. Where single
// precision would give the neighbouring coefficient, the outputs show which
// one the module used.
TEST_P(ProcessingExamples, CurveCoefficientsComeFromDoublePrecisionMapping) {
    struct Case {
        const char* name;
        reference::ParameterValues values;
        // The same coefficients except for one, which is worked out in float arithmetic; any
        // difference in the outputs therefore comes from that one.
        reference::Coefficients singlePrecision;
    };
    const reference::ParameterValues shape1 = {0.5f, 0.4f, 0.0f, 0.5f, 0.8f, 0.5f};
    const reference::ParameterValues shapeMix = {0.5f, 0.7f, 0.3f, 0.2f, 0.8f, 0.5f};
    reference::Coefficients kneeInSingle = reference::coefficientsFor(shape1);
    // This is the value near 0.34 for shape 1 at 0.4, computed in float throughout. The crossfade
    // below is the same for shape mix at 0.2, near 0.26.
    kneeInSingle.knee = 0.5f - 0.4f * 0.4f;
    reference::Coefficients crossfadeInSingle = reference::coefficientsFor(shapeMix);
    crossfadeInSingle.crossfade = 0.8f * 0.2f + 0.1f;
    const Case cases[] = {
        {"shape 1 at 0.4", shape1, kneeInSingle},
        {"shape mix at 0.2", shapeMix, crossfadeInSingle},
    };
    std::mt19937 random(16u);
    std::uniform_real_distribution<float> audio(-1.5f, 1.5f);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const CoefficientSet set = processing::parameterValues(test.name, test.values);
        ostrel::host::EffectInstance effect = effectWith(set);
        // Coefficients one step apart change the output bits for some inputs only, so many random
        // frames are used to make a difference show. The count is 512 blocks and three scalar
        // frames.
        const int32_t frames = 4099;
        std::vector<float> content(frames);
        for (float& x : content) {
            x = audio(random);
        }
        std::vector<float> expected(content.size()), expected1(content.size());
        std::vector<float> single(content.size()), single1(content.size());
        reference::process(set.coefficients(), content.data(), content.data(), expected.data(),
                           expected1.data(), frames);
        reference::process(test.singlePrecision, content.data(), content.data(), single.data(),
                           single1.data(), frames);
        // Without a difference here the final comparison would pass for either mapping and prove
        // nothing, so the test stops.
        ASSERT_NE(expected, single) << "these inputs cannot tell the two mappings apart";
        std::vector<float> channels[2] = {content, content};
        float* inputs[2] = {channels[0].data(), channels[1].data()};
        effect.processReplacing(inputs, inputs, frames);
        EXPECT_TRUE(processing::sameBits("channel 0", content, expected, channels[0]));
    }
}

// With every value in 0 to 1 and any finite input, whatever the call's
// length, no sample is NaN, infinite or beyond full scale; a VST 2 host that
// keeps to the values' convention gets that too.
TEST_P(ProcessingExamples, InRangeValuesNeverGiveASampleBeyondFullScale) {
    std::mt19937 random(0x2400u);
    ostrel::host::EffectInstance effect = effectWith(processing::factoryProgram(kSubtle));
    for (int round = 0; round < 300; ++round) {
        for (int32_t index = 0; index < 6; ++index) {
            effect.setParameter(index, testing_support::valueInRangeWithEnds<float>(random, 8));
        }
        const int32_t frames = static_cast<int32_t>(random() % 300);
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(frames) + " frames");
        std::vector<float> in0 = processing::anyFiniteSamples(random, frames);
        std::vector<float> in1 = processing::anyFiniteSamples(random, frames);
        std::vector<float> out0(in0.size(), 9.0f);
        std::vector<float> out1(in1.size(), -9.0f);
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        effect.processReplacing(inputs, outputs, frames);
        ASSERT_TRUE(processing::withinFullScale("left", out0));
        ASSERT_TRUE(processing::withinFullScale("right", out1));
    }
}

// Each test above runs once for every module in this list, with the module's path as the one
// newEffect loads.
INSTANTIATE_TEST_SUITE_P(Kernels, ProcessingExamples,
                         ::testing::ValuesIn(testing_support::kernelModulesUnderTest()),
                         kernelName);

}  // namespace
