// The same module on every platform: what ostrel.so reports and computes on
// Linux, ostrel.dll reports and computes on Windows (this program is built for
// both and runs under Wine against the DLL).
//
// Two transcripts are checked against an independent reference: every text
// and number a host reads (identity, descriptor, parameters, programs, display
// texts over a sweep of values), and the output bits of a fixed input vector
// under several settings. Each is also reduced to an FNV-1a checksum stored
// below. The stored values are the reference's own checksums: the tests
// *ReferenceMatchesStoredChecksum recompute them from the reference on every
// platform, so a stored value never comes from the module, and a module that
// matches it on Linux and on Windows gives the same answers on both.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "tests/identity_reference.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/reference/SpecialInputs.h"
#include "tests/reference/TextReference.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using identity_reference::Checksum;
using reference::bitsOf;
using reference::floatOf;

// FNV-1a of the reference transcripts; see the header comment.
constexpr uint64_t kReferenceTextChecksum = 0x6d3286ff2fa04475u;
// Taken over the rows of kAudioSettings in table order, channel 0 before channel 1, each sample as
// four bytes. A change to the rows, to kFrames or to the input changes it.
constexpr uint64_t kReferenceAudioChecksum = 0xaa145453d557590fu;

// Lower case, without prefix or leading zeros, so 0x10 gives "10". Sixteen digits and the
// terminator fit the buffer with room to spare.
std::string hex(uint64_t value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%" PRIx64, value);
    return text;
}

// Written as bits, since decimals could hide a difference: 1.0f gives "3f800000", and -0.0f gives
// "80000000" where 0.0f gives "0".
std::string hexFloat(float value) { return hex(bitsOf(value)); }

// The newline after each line, the last included, makes the division into lines count: "ab", "c"
// and "a", "bc" give different byte streams.
uint64_t checksumOf(const std::vector<std::string>& lines) {
    Checksum checksum;
    for (const std::string& line : lines) {
        checksum.addText(line);
        checksum.addText("\n");
    }
    return checksum.value();
}

// ---- Texts and numbers ------------------------------------------------------

struct ParameterText {
    const char* name;
    const char* label;
};

// The position is the parameter index, so index 4, which several audio settings change, is "Wet".
const ParameterText kParameters[6] = {
    {"GainIn", "dB"},         {"Shape1", "Shape1"}, {"Shape2", "Shape2"},
    {"Shape1/2", "% Shape1"}, {"Wet", "%"},         {"GainOut", "dB"},
};

// Callers keep the returned reference past this call, so factoryPrograms() must hand out storage
// that outlives it.
const reference::FactoryProgram& factoryProgram(int index) {
    return reference::factoryPrograms()[static_cast<size_t>(index)];
}

// 109 values: 101 steps from 0 to 1, then eight extras. Both transcripts walk them in this order,
// and the text checksum depends on it.
std::vector<float> sweepValues() {
    std::vector<float> values;
    for (int step = 0; step <= 100; ++step) {
        // Divided afresh at each step rather than summed, so no rounding error builds up: step 50
        // is exactly 0.5f.
        values.push_back(static_cast<float>(step) / 100.0f);
    }
    // These add values off the grid, a negative zero, and values below 0 and above 1, which must
    // be stored as they are.
    for (float extra : {-0.5f, -0.0f, 1e-6f, 1.0f / 3.0f, 0.7f, 0.1250125f, 1.25f, 2.0f}) {
        values.push_back(extra);
    }
    return values;
}

// Both transcripts format through this function, so a difference between them can only come from
// the values. The casts to uint32_t stop hex() from widening a negative field with its sign: -1
// gives "ffffffff", not sixteen digits.
std::string descriptorLine(int32_t magic, int32_t programs, int32_t parameters, int32_t inputs,
                           int32_t outputs, int32_t flags, int32_t delay, int32_t uniqueId,
                           int32_t version, float ioRatio) {
    return "descriptor magic=" + hex(static_cast<uint32_t>(magic)) +
           " programs=" + std::to_string(programs) + " parameters=" + std::to_string(parameters) +
           " inputs=" + std::to_string(inputs) + " outputs=" + std::to_string(outputs) +
           " flags=" + hex(static_cast<uint32_t>(flags)) + " delay=" + std::to_string(delay) +
           " uniqueID=" + hex(static_cast<uint32_t>(uniqueId)) +
           " version=" + std::to_string(version) + " ioRatio=" + hexFloat(ioRatio);
}

// The identify answer keeps its full width here, unlike the descriptor's 32-bit fields, so stray
// high bits in it would show.
std::string answersLine(intptr_t identify, intptr_t vstVersion, intptr_t category,
                        intptr_t vendorVersion, intptr_t tailSize) {
    return "identify=" + hex(static_cast<uint64_t>(identify)) +
           " vstVersion=" + std::to_string(vstVersion) + " category=" + std::to_string(category) +
           " vendorVersion=" + std::to_string(vendorVersion) +
           " tailSize=" + std::to_string(tailSize);
}

// Both values and displays must point to six entries. Each becomes the value's bits and its text,
// so 0.5f starts with "3f000000["; the brackets make an empty text or a trailing space visible.
std::string programLine(int program, const std::string& name, intptr_t current, const float* values,
                        const std::string* displays) {
    std::string line = "program " + std::to_string(program) + " name=" + name +
                       " current=" + std::to_string(current);
    for (int i = 0; i < 6; ++i) {
        line += " " + hexFloat(values[i]) + "[" + displays[i] + "]";
    }
    return line;
}

// The first number is the value set and the last the value read back, so a parameter that was
// clamped or rounded on the way differs even if its text agrees.
std::string displayLine(int index, float value, const std::string& text, float stored) {
    return "display " + std::to_string(index) + " " + hexFloat(value) + " [" + text + "] " +
           hexFloat(stored);
}

// Builds the expected transcript without touching a module. Its order must stay in step with
// moduleTexts, as the lines are compared by position: 3 + 6 + 4 * 5 + 6 * 109 = 683 lines.
std::vector<std::string> referenceTexts() {
    std::vector<std::string> lines;
    // Plain literals rather than the frame's own constants, so that changing a constant in the
    // module does not change the expectation with it.
    lines.push_back(descriptorLine(0x56737450, 4, 6, 2, 2, 0x10, 0, 0x514F5854, 1, 1.0f));
    lines.push_back(answersLine(0x4E764566, 2400, 0, 1, 0));
    lines.push_back("effectName=Ostrel (Optimized) vendor=Tarnwick product=Ostrel (Optimized)");
    for (int i = 0; i < 6; ++i) {
        lines.push_back("parameter " + std::to_string(i) + " name=" + kParameters[i].name +
                        " label=" + kParameters[i].label);
    }
    for (int program = 0; program < 4; ++program) {
        const reference::ParameterValues& values = factoryProgram(program).values;
        std::string displays[6];
        for (int i = 0; i < 6; ++i) {
            displays[i] = reference::parameterDisplay(i, values[static_cast<size_t>(i)]);
        }
        // The program number is passed twice: once to label the line, once as the answer expected
        // from effGetProgram after selecting it.
        lines.push_back(
            programLine(program, factoryProgram(program).name, program, values.data(), displays));
        for (int indexed = 0; indexed < 4; ++indexed) {
            lines.push_back("indexed " + std::to_string(indexed) + "=" +
                            factoryProgram(indexed).name);
        }
    }
    for (int i = 0; i < 6; ++i) {
        for (float value : sweepValues()) {
            // The value also stands as the stored one: 2.0f and -0.5f must read back unclamped,
            // and -0.0f must keep its sign.
            lines.push_back(displayLine(i, value, reference::parameterDisplay(i, value), value));
        }
    }
    return lines;
}

// Asks one fresh instance for everything. The sweep comes last because it overwrites parameters,
// while the program lines must show the factory values.
std::vector<std::string> moduleTexts(const std::string& path) {
    std::vector<std::string> lines;
    ostrel::host::EffectInstance effect = testing_support::newEffect(path);
    const AEffect* d = effect.descriptor();
    lines.push_back(descriptorLine(d->magic, d->numPrograms, d->numParams, d->numInputs,
                                   d->numOutputs, d->flags, d->initialDelay, d->uniqueID,
                                   d->version, d->ioRatio));
    lines.push_back(answersLine(effect.dispatch(effIdentify), effect.dispatch(effGetVstVersion),
                                effect.dispatch(effGetPlugCategory),
                                effect.dispatch(effGetVendorVersion),
                                effect.dispatch(effGetTailSize)));
    lines.push_back("effectName=" + effect.effectName() + " vendor=" + effect.vendorString() +
                    " product=" + effect.productString());
    for (int i = 0; i < 6; ++i) {
        lines.push_back("parameter " + std::to_string(i) + " name=" + effect.parameterName(i) +
                        " label=" + effect.parameterLabel(i));
    }
    for (int program = 0; program < 4; ++program) {
        // The program number travels in the value argument, not the index. It must be selected
        // before the name, values and displays below are read.
        effect.dispatch(effSetProgram, 0, program);
        float values[6];
        std::string displays[6];
        for (int i = 0; i < 6; ++i) {
            values[i] = effect.getParameter(i);
            displays[i] = effect.parameterDisplay(i);
        }
        lines.push_back(programLine(program, effect.programName(), effect.dispatch(effGetProgram),
                                    values, displays));
        // All four names are read again under each selected program, so a lookup that followed the
        // current program instead of the index would show.
        for (int indexed = 0; indexed < 4; ++indexed) {
            lines.push_back("indexed " + std::to_string(indexed) + "=" +
                            effect.programNameIndexed(indexed));
        }
    }
    for (int i = 0; i < 6; ++i) {
        for (float value : sweepValues()) {
            // Once swept, a parameter stays at 2.0f, the last extra, while the next ones are
            // swept. The reference text depends on the index and its own value alone, so any
            // influence from another parameter shows as a difference.
            effect.setParameter(i, value);
            lines.push_back(
                displayLine(i, value, effect.parameterDisplay(i), effect.getParameter(i)));
        }
    }
    return lines;
}

// ---- Audio ------------------------------------------------------------------

// 40 whole blocks of eight frames and seven frames for the scalar path.
constexpr int32_t kFrames = 8 * 40 + 7;

// Settings of the audio transcript: a factory program, then optional changes.
struct AudioSetting {
    // Used only to label failures.
    const char* name;
    // Selects the same program in the reference's bank and, through effSetProgram, in the module.
    int program;
    int changedIndex;  // -1: none
    // Ignored when changedIndex is -1.
    float changedValue;
};

using reference::kHardWetA;
using reference::kHardWetB;

// Eight rows of 2 * 327 samples make 5232 floats under the checksum. Adding, removing or
// reordering a row needs a new kReferenceAudioChecksum from the reference.
const AudioSetting kAudioSettings[] = {
    {"Subtle", 0, -1, 0.0f},     {"Max", 1, -1, 0.0f},          {"Medium", 2, -1, 0.0f},
    {"Default", 3, -1, 0.0f},    {"HardWetA", 0, 4, kHardWetA}, {"HardWetB", 0, 4, kHardWetB},
    {"QuietInput", 0, 0, 0.01f}, {"NoWet", 3, 4, 0.0f},
};

// Both sides, and the failure message, generate the input anew, so identityInput must return the
// same samples for the same arguments.
std::vector<float> inputChannel(int channel) {
    return reference::identityInput(channel, static_cast<size_t>(kFrames));
}

// Works on a copy, leaving the factory bank as it is. "QuietInput" gives program 0 with parameter
// 0 at 0.01f and the rest untouched.
reference::ParameterValues settingValues(const AudioSetting& setting) {
    reference::ParameterValues values = factoryProgram(setting.program).values;
    if (setting.changedIndex >= 0) {
        values[static_cast<size_t>(setting.changedIndex)] = setting.changedValue;
    }
    return values;
}

// The output channels of one setting, channel 0 then channel 1.
std::vector<float> referenceAudio(const AudioSetting& setting) {
    const reference::Coefficients c = reference::coefficientsFor(settingValues(setting));
    const std::vector<float> in0 = inputChannel(0);
    const std::vector<float> in1 = inputChannel(1);
    std::vector<float> out(2 * static_cast<size_t>(kFrames));
    // One buffer holds both channels end to end: index 326 is the last frame of channel 0, index
    // 327 the first of channel 1.
    reference::process(c, in0.data(), in1.data(), out.data(), out.data() + kFrames, kFrames);
    return out;
}

// Uses a new instance for each setting, so no parameter change carries over into the next one.
std::vector<float> moduleAudio(const std::string& path, const AudioSetting& setting) {
    ostrel::host::EffectInstance effect = testing_support::newEffect(path);
    // Program first, then the single change, the order in which settingValues builds the
    // reference's values.
    effect.dispatch(effSetProgram, 0, setting.program);
    if (setting.changedIndex >= 0) {
        effect.setParameter(setting.changedIndex, setting.changedValue);
    }
    std::vector<float> in0 = inputChannel(0);
    std::vector<float> in1 = inputChannel(1);
    // 7.0f lies beyond full scale, so a frame the module leaves unwritten, or adds to instead of
    // replacing, cannot pass for a result.
    std::vector<float> out0(static_cast<size_t>(kFrames), 7.0f);
    std::vector<float> out1(static_cast<size_t>(kFrames), 7.0f);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    effect.processReplacing(inputs, outputs, kFrames);
    // Appending channel 1 gives the layout of referenceAudio, so the two can be compared index by
    // index.
    out0.insert(out0.end(), out1.begin(), out1.end());
    return out0;
}

uint64_t audioChecksum(const std::vector<std::vector<float>>& settings) {
    Checksum checksum;
    for (const std::vector<float>& samples : settings) {
        for (float sample : samples) {
            const uint32_t bits = bitsOf(sample);
            // Taking the bytes by shifts, low byte first, keeps the checksum independent of the
            // machine's byte order: 1.0f goes in as 00 00 80 3f.
            const unsigned char bytes[4] = {
                static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
                static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
            checksum.addBytes(bytes, sizeof(bytes));
        }
    }
    return checksum.value();
}

// Follows the table's order, as ProducesTheReferenceOutputBits does when it collects the module's
// samples; both must reach the same checksum.
std::vector<std::vector<float>> referenceAudioTranscript() {
    std::vector<std::vector<float>> settings;
    for (const AudioSetting& setting : kAudioSettings) {
        settings.push_back(referenceAudio(setting));
    }
    return settings;
}

// ---- Tests ------------------------------------------------------------------

// The reference's formatting against the documented examples, so that its
// checksum rests on more than agreement with the module.
TEST(Identity, ReferenceFormatsTheDocumentedExamples) {
    // Texts fill at most eight characters, sign and point included, and are cut, not rounded: 0.7f
    // is slightly below 0.7 and gives "0.699999". A whole part that needs more than eight, such as
    // -10000000 with its sign, gives "Huge!".
    const struct {
        float value;
        const char* text;
    } floats[] = {{0.0f, "0.000000"},       {0.5f, "0.500000"},       {0.7f, "0.699999"},
                  {1.0f, "1.000000"},       {12.5f, "12.50000"},      {100.0f, "100.0000"},
                  {1234567.0f, "1234567."}, {1e-7f, "0.000000"},      {-0.5f, "-0.50000"},
                  {-12.5f, "-12.5000"},     {-123456.0f, "-123456."}, {100000000.0f, "Huge!"},
                  {-10000000.0f, "Huge!"}};
    for (const auto& row : floats) {
        EXPECT_EQ(reference::floatText(row.value, 8), row.text) << row.value;
    }
    // 20 * log10(value), cut the same way: 0.25f is about -12.04120 dB and gives "-12.0411". Zero
    // has no logarithm and gives "-oo".
    const struct {
        float value;
        const char* text;
    } decibels[] = {{2.0f, "6.020599"},  {1.5f, "3.521825"}, {1.0f, "0.000000"}, {0.5f, "-6.02059"},
                    {0.25f, "-12.0411"}, {0.1f, "-20.0000"}, {0.0f, "-oo"}};
    for (const auto& row : decibels) {
        EXPECT_EQ(reference::decibelText(row.value, 8), row.text) << row.value;
    }
}

// The documented results of the two paths under "Subtle" and "Max".
TEST(Identity, ReferenceShapesTheDocumentedExamples) {
    const reference::Coefficients subtle = reference::coefficientsFor(factoryProgram(0).values);
    // Under these coefficients both paths must give identical floats, hence exact comparison
    // instead of a tolerance. The last two inputs reach the ceiling of 1 on either side.
    for (auto shape : {reference::wideLane, reference::scalarSample}) {
        EXPECT_EQ(shape(subtle, 0.5f), 0.5f);
        EXPECT_EQ(shape(subtle, 1.0f), 0.833333373f);
        EXPECT_EQ(shape(subtle, -1.0f), -0.833333373f);
        EXPECT_EQ(shape(subtle, 0.1f), 0.133333325f);
        EXPECT_EQ(shape(subtle, 2.0f), 1.0f);
        EXPECT_EQ(shape(subtle, -4.0f), -1.0f);
    }
    const reference::Coefficients max = reference::coefficientsFor(factoryProgram(1).values);
    // Here the paths differ by one step of single precision, so the reference has to use the
    // matching path for each frame to agree with a module bit for bit.
    EXPECT_EQ(reference::wideLane(max, 0.1f), 0.321428567f);
    EXPECT_EQ(reference::scalarSample(max, 0.1f), 0.321428537f);
}

// Loads no module: a failure here means the reference or the transcript's layout changed.
// Comparing hex strings makes the message show the value in the form of the constant.
TEST(Identity, ReferenceTextsMatchStoredChecksum) {
    EXPECT_EQ(hex(checksumOf(referenceTexts())), hex(kReferenceTextChecksum));
}

TEST(Identity, ReferenceAudioMatchesStoredChecksum) {
    EXPECT_EQ(hex(audioChecksum(referenceAudioTranscript())), hex(kReferenceAudioChecksum));
}

// Runs each test below once for every module that modulesUnderTest() lists.
class IdentityOfModule : public testing::TestWithParam<testing_support::ModuleUnderTest> {};

TEST_P(IdentityOfModule, ReportsTheReferenceTexts) {
    const std::vector<std::string> expected = referenceTexts();
    const std::vector<std::string> actual = moduleTexts(GetParam().path);
    // Stops here on a different count, because the loop indexes both lists up to the expected
    // size.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t line = 0; line < expected.size(); ++line) {
        EXPECT_EQ(actual[line], expected[line]) << "line " << line;
    }
    // Ties the module to the stored value as well, so a change made alike in module and reference
    // still fails.
    EXPECT_EQ(hex(checksumOf(actual)), hex(kReferenceTextChecksum));
}

TEST_P(IdentityOfModule, ProducesTheReferenceOutputBits) {
    std::vector<std::vector<float>> transcript;
    for (const AudioSetting& setting : kAudioSettings) {
        const std::vector<float> expected = referenceAudio(setting);
        const std::vector<float> actual = moduleAudio(GetParam().path, setting);
        ASSERT_EQ(actual.size(), expected.size());
        // Counts per setting: after five differing samples the loop ends, and the next setting
        // starts again from zero.
        int reported = 0;
        for (size_t i = 0; i < expected.size() && reported < 5; ++i) {
            // Compares bits because == would accept 0.0f for -0.0f and reject a NaN identical to
            // the expected one.
            if (bitsOf(actual[i]) != bitsOf(expected[i])) {
                // The index is split back into channel and frame: i = 330 is channel 1, frame 3.
                // Hexfloat prints the samples exactly, where decimals might look equal.
                ADD_FAILURE() << setting.name << ": channel " << i / kFrames << " frame "
                              << i % kFrames << " input " << std::hexfloat
                              << inputChannel(static_cast<int>(i / kFrames))[i % kFrames]
                              << " gives " << actual[i] << ", expected " << expected[i];
                ++reported;
            }
        }
        // Kept even when samples differed, so the checksum below still covers every setting.
        transcript.push_back(actual);
    }
    EXPECT_EQ(hex(audioChecksum(transcript)), hex(kReferenceAudioChecksum));
}

INSTANTIATE_TEST_SUITE_P(Kernels, IdentityOfModule,
                         testing::ValuesIn(testing_support::modulesUnderTest()),
                         [](const testing::TestParamInfo<testing_support::ModuleUnderTest>& info) {
                             // The kernel becomes the suffix of the test's name, so it must be
                             // unique among the modules and consist of letters, digits and
                             // underscores.
                             return std::string(info.param.kernel);
                         });

}  // namespace
