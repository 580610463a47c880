// What the module does with every kind of bad input a host can send, through
// the descriptor. Each test backs one row of the table in docs/bad-input.md.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"
#include "host/EffectInstance.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using reference::bitsOf;
using reference::Coefficients;
using reference::coefficientsFor;
using reference::floatOf;
using reference::ParameterValues;
using reference::scalarSample;
using reference::wideLane;
using testing_support::ModuleUnderTest;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint8_t kUntouched = 0xA5;

// A text buffer of exactly limit + 1 bytes inside a larger block; the bytes
// around it show a write beyond it.
class TextBuffer {
public:
    static constexpr size_t kGuard = 32;
    explicit TextBuffer(size_t limit)
        : limit_(limit), bytes_(kGuard + limit + 1 + kGuard, kUntouched) {}
    char* data() { return reinterpret_cast<char*>(bytes_.data() + kGuard); }
    bool untouched() const {
        for (uint8_t byte : bytes_) {
            if (byte != kUntouched) {
                return false;
            }
        }
        return true;
    }
    bool guardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i) {
            if (bytes_[i] != kUntouched || bytes_[kGuard + limit_ + 1 + i] != kUntouched) {
                return false;
            }
        }
        return true;
    }
    // The text, which must end within the buffer.
    std::string text() {
        const void* end = std::memchr(data(), '\0', limit_ + 1);
        EXPECT_NE(end, nullptr) << "text not terminated within " << limit_ + 1 << " bytes";
        return end != nullptr ? std::string(data()) : std::string();
    }

private:
    size_t limit_;
    std::vector<uint8_t> bytes_;
};

// The values of the factory program "Subtle", which a new instance holds.
const ParameterValues& subtleValues() { return reference::factoryPrograms()[0].values; }

class BadInput : public ::testing::TestWithParam<ModuleUnderTest> {
protected:
    void SetUp() override { effect_ = testing_support::newEffect(GetParam().path); }

    // Processes nine frames of sample on both channels: frames 0 to 7 take
    // the wide path, frame 8 the scalar path.
    std::vector<float> processNine(float sample) {
        std::vector<float> input(9, sample);
        std::vector<float> output0(9, 0.0f);
        std::vector<float> output1(9, 0.0f);
        float* inputs[2] = {input.data(), input.data()};
        float* outputs[2] = {output0.data(), output1.data()};
        effect_.processReplacing(inputs, outputs, 9);
        EXPECT_EQ(std::memcmp(output0.data(), output1.data(), 9 * sizeof(float)), 0);
        return output0;
    }

    std::string display(int32_t index) {
        TextBuffer buffer(8);
        effect_.dispatch(effGetParamDisplay, index, 0, buffer.data());
        EXPECT_TRUE(buffer.guardsIntact());
        return buffer.text();
    }

    std::vector<uint32_t> parameterBits() {
        std::vector<uint32_t> bits;
        for (int32_t index = 0; index < 6; ++index) {
            bits.push_back(bitsOf(effect_.getParameter(index)));
        }
        return bits;
    }

    // A parameter index outside 0 to 5: setting changes nothing, getting
    // yields +0.0, the three text queries write nothing, and the host may
    // still automate it.
    void expectIgnoredParameterIndex(int32_t index) {
        effect_.setParameter(4, 0.3f);
        const std::vector<uint32_t> before = parameterBits();
        effect_.setParameter(index, 0.9f);
        EXPECT_EQ(parameterBits(), before);
        EXPECT_EQ(bitsOf(effect_.getParameter(index)), 0u);
        for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            TextBuffer buffer(8);
            EXPECT_EQ(effect_.dispatch(opcode, index, 0, buffer.data()), 0);
            EXPECT_TRUE(buffer.untouched()) << "opcode " << opcode << " wrote";
        }
        EXPECT_EQ(effect_.dispatch(effCanBeAutomated, index), 1);
        // The value did not reach the shaping either.
        const std::vector<float> out = processNine(0.5f);
        const Coefficients c = coefficientsFor({0.5f, 0.0f, 0.0f, 0.5f, 0.3f, 0.5f});
        EXPECT_EQ(bitsOf(out[0]), bitsOf(wideLane(c, 0.5f)));
    }

    ostrel::host::EffectInstance effect_{nullptr};
};

TEST_P(BadInput, ParameterIndexAboveRange) {
    for (int32_t index : {6, 7, 64, 1 << 16, INT32_MAX}) {
        SCOPED_TRACE("index " + std::to_string(index));
        expectIgnoredParameterIndex(index);
    }
}

TEST_P(BadInput, NegativeParameterIndex) {
    for (int32_t index : {-1, -2, -6, INT32_MIN + 1, INT32_MIN}) {
        SCOPED_TRACE("index " + std::to_string(index));
        expectIgnoredParameterIndex(index);
    }
}

TEST_P(BadInput, ProgramOutOfRange) {
    effect_.dispatch(effSetProgram, 0, 2);
    effect_.setParameter(0, 0.9f);  // an edit that reselecting would undo
    struct Case {
        const char* name;
        intptr_t value;
    };
    const Case refused[] = {
        {"4", 4},
        {"5", 5},
        {"2^32 + 1 (full width)", (intptr_t{1} << 32) + 1},
        {"largest", INTPTR_MAX},
        {"-1", -1},
        {"-2^31", intptr_t{INT32_MIN}},
        {"low 32 bits -1", (intptr_t{5} << 32) | intptr_t{0xFFFFFFFF}},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(effect_.dispatch(effSetProgram, 0, c.value), 0);
        EXPECT_EQ(effect_.dispatch(effGetProgram), 2);
        EXPECT_EQ(effect_.getParameter(0), 0.9f);
    }
    // A negative value passes the guard, and its low 32 bits are the program.
    EXPECT_EQ(effect_.dispatch(effSetProgram, 0, -(intptr_t{1} << 32) + 3), 0);
    EXPECT_EQ(effect_.dispatch(effGetProgram), 3);
    EXPECT_EQ(effect_.programName(), "Default");

    for (int32_t index : {4, 5, -1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE("indexed name " + std::to_string(index));
        TextBuffer buffer(23);
        EXPECT_EQ(effect_.dispatch(effGetProgramNameIndexed, index, 0, buffer.data()), 0);
        EXPECT_TRUE(buffer.untouched());
    }
}

TEST_P(BadInput, ValuesOutsideZeroToOne) {
    // Stored as given and mapped by the same formulas: a stored 1.5 is an
    // input gain of 3.0, shown as 20 log10(3) dB.
    effect_.setParameter(0, 1.5f);
    EXPECT_EQ(effect_.getParameter(0), 1.5f);
    EXPECT_EQ(display(0), "9.542425");
    effect_.setParameter(1, 2.0f);
    EXPECT_EQ(display(1), "2.000000");
    effect_.setParameter(3, 1e6f);
    EXPECT_EQ(display(3), "Huge!");
    effect_.setParameter(4, -1.0f);
    EXPECT_EQ(display(4), "-100.000");
    ParameterValues parameters = {1.5f, 2.0f, 0.0f, 1e6f, -1.0f, 0.5f};
    for (float x : {0.1f, -0.7f, 3.0f}) {
        SCOPED_TRACE(x);
        const std::vector<float> out = processNine(x);
        EXPECT_EQ(bitsOf(out[0]), bitsOf(wideLane(coefficientsFor(parameters), x)));
        EXPECT_EQ(bitsOf(out[8]), bitsOf(scalarSample(coefficientsFor(parameters), x)));
    }

    // A negative input gain: the wide path inverts the polarity, the scalar
    // path puts out zeros (the negative magnitude falls under its threshold).
    effect_.dispatch(effSetProgram, 0, 0);
    effect_.setParameter(0, -0.5f);
    EXPECT_EQ(display(0), "-oo");
    std::vector<float> out = processNine(0.5f);
    EXPECT_EQ(out[0], -0.5f);
    EXPECT_EQ(bitsOf(out[8]), bitsOf(0.0f));
    out = processNine(-0.5f);
    EXPECT_EQ(out[0], 0.5f);
    EXPECT_EQ(bitsOf(out[8]), bitsOf(-0.0f));

    // Nothing clamps, so full scale is no longer a bound: a negative output
    // gain makes the ceiling a floor.
    effect_.dispatch(effSetProgram, 0, 0);
    effect_.setParameter(5, -1.0f);
    parameters[0] = 0.5f, parameters[1] = 0.0f, parameters[3] = 0.5f, parameters[4] = 0.5f;
    parameters[5] = -1.0f;
    out = processNine(1.0f);
    EXPECT_EQ(bitsOf(out[0]), bitsOf(wideLane(coefficientsFor(parameters), 1.0f)));
    EXPECT_GT(std::fabs(out[0]), 1.0f);
}

TEST_P(BadInput, NanAndInfiniteParameterValues) {
    struct Case {
        const char* name;
        uint32_t bits;
        const char* gainDisplay;   // index 0: dB of twice the value
        const char* valueDisplay;  // index 1: the value itself
    };
    const Case cases[] = {
        {"NaN", 0x7FC00000u, "NaN", "NaN"},
        {"NaN with payload", 0x7FC12345u, "NaN", "NaN"},
        {"negative NaN", 0xFFC00000u, "NaN", "NaN"},
        {"infinity", 0x7F800000u, "Huge!", "Huge!"},
        {"minus infinity", 0xFF800000u, "-oo", "Huge!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        effect_.dispatch(effSetProgram, 0, 0);
        for (int32_t index = 0; index < 6; ++index) {
            effect_.setParameter(index, floatOf(c.bits));
            EXPECT_EQ(bitsOf(effect_.getParameter(index)), c.bits) << "index " << index;
            effect_.setParameter(index, subtleValues()[static_cast<size_t>(index)]);
        }
        effect_.setParameter(0, floatOf(c.bits));
        effect_.setParameter(1, floatOf(c.bits));
        EXPECT_EQ(display(0), c.gainDisplay);
        EXPECT_EQ(display(1), c.valueDisplay);
        effect_.setParameter(1, 0.0f);
        // A gain of no number or of infinity: both paths put out full scale
        // with a sign (a finite sample never comes out as NaN); the scalar
        // path zero for minus infinity, whose negative magnitudes fall under
        // its threshold, but for a zero sample, where 0 times infinity is no
        // number either.
        ParameterValues parameters = {floatOf(c.bits), 0.0f, 0.0f, 0.5f, 0.5f, 0.5f};
        for (float x : {0.5f, -0.25f, 0.0f}) {
            SCOPED_TRACE(x);
            const std::vector<float> out = processNine(x);
            EXPECT_EQ(std::fabs(out[0]), 1.0f);
            EXPECT_EQ(bitsOf(out[0]), bitsOf(wideLane(coefficientsFor(parameters), x)));
            const float scalar = scalarSample(coefficientsFor(parameters), x);
            EXPECT_EQ(bitsOf(out[8]), bitsOf(scalar)) << out[8];
            const float expected =
                c.bits == 0xFF800000u && x != 0.0f ? 0.0f : (x < 0.0f ? -1.0f : 1.0f);
            EXPECT_EQ(out[8], expected);
        }
    }
}

TEST_P(BadInput, NullPointers) {
    // Text opcodes given no buffer or no text write nothing and answer 0.
    for (int32_t opcode : {effSetProgramName, effGetProgramName, effGetParamLabel,
                           effGetParamDisplay, effGetParamName, effGetProgramNameIndexed,
                           effGetEffectName, effGetVendorString, effGetProductString}) {
        SCOPED_TRACE("opcode " + std::to_string(opcode));
        EXPECT_EQ(effect_.dispatch(opcode, 0, 0, nullptr), 0);
    }
    EXPECT_EQ(effect_.programName(), "Subtle");
    // Both arrangement pointers are written only when both addresses are given.
    void* input = &input;
    void* output = &output;
    EXPECT_EQ(effect_.dispatch(effGetSpeakerArrangement, 0, 0, &output), 0);
    EXPECT_EQ(output, &output);
    EXPECT_EQ(
        effect_.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), nullptr),
        0);
    EXPECT_EQ(input, &input);
    // Opcodes whose defaults never look at ptr answer as always.
    const struct {
        int32_t opcode;
        intptr_t answer;
    } defaults[] = {
        {effGetChunk, 0},
        {effSetChunk, 0},
        {effProcessEvents, 0},
        {effString2Parameter, 0},
        {effGetInputProperties, 0},
        {effGetOutputProperties, 0},
        {effProcessVarIo, 0},
        {effSetSpeakerArrangement, 0},
        {effCanDo, 0},
        {effGetParameterProperties, 0},
        {effGetMidiProgramName, 0},
        {effGetCurrentMidiProgram, -1},
        {effGetMidiProgramCategory, 0},
        {effGetMidiKeyName, 0},
        {effShellGetNextPlugin, 0},
        {effBeginLoadBank, 0},
        {effBeginLoadProgram, 0},
        {effEditGetRect, 0},
        {effEditOpen, 0},
        {effVendorSpecific, 0},
    };
    for (const auto& d : defaults) {
        SCOPED_TRACE("opcode " + std::to_string(d.opcode));
        EXPECT_EQ(effect_.dispatch(d.opcode, 0, 0, nullptr), d.answer);
    }
    // No audio buffers: the block is not processed and nothing is written.
    std::vector<float> channel(16, 0.5f);
    std::vector<float> output0(16, 7.0f), output1(16, 7.0f);
    float* inputs[2] = {channel.data(), channel.data()};
    float* outputs[2] = {output0.data(), output1.data()};
    effect_.processReplacing(nullptr, outputs, 16);
    effect_.processReplacing(inputs, nullptr, 16);
    effect_.processReplacing(nullptr, nullptr, 0);
    for (int missing = 0; missing < 4; ++missing) {
        SCOPED_TRACE("channel pointer " + std::to_string(missing) + " null");
        float* in[2] = {channel.data(), channel.data()};
        float* out[2] = {output0.data(), output1.data()};
        (missing < 2 ? in : out)[missing % 2] = nullptr;
        effect_.processReplacing(in, out, 16);
    }
    EXPECT_EQ(output0, std::vector<float>(16, 7.0f));
    EXPECT_EQ(output1, std::vector<float>(16, 7.0f));
    EXPECT_EQ(channel, std::vector<float>(16, 0.5f));
    // The effect still processes a proper block afterwards.
    effect_.processReplacing(inputs, outputs, 16);
    EXPECT_EQ(output0[0], 0.5f);
}

TEST_P(BadInput, HostCallbackMissingOrAnsweringZero) {
    ostrel::host::EntryFunction entry = testing_support::loadedModule(GetParam().path).entry();
    EXPECT_EQ(entry(nullptr), nullptr);
    EXPECT_EQ(
        entry([](AEffect*, int32_t, int32_t, intptr_t, void*, float) -> intptr_t { return 0; }),
        nullptr);
}

TEST_P(BadInput, TextsLongerThanTheirLimits) {
    for (size_t length : {24u, 30u, 300u}) {
        SCOPED_TRACE(length);
        const std::string given(length, 'q');
        std::vector<char> text(given.begin(), given.end());
        text.push_back('\0');
        EXPECT_EQ(effect_.dispatch(effSetProgramName, 0, 0, text.data()), 0);
        TextBuffer name(23);
        effect_.dispatch(effGetProgramName, 0, 0, name.data());
        EXPECT_TRUE(name.guardsIntact());
        EXPECT_EQ(name.text(), std::string(23, 'q'));
        TextBuffer indexed(23);
        EXPECT_EQ(effect_.dispatch(effGetProgramNameIndexed, 0, 0, indexed.data()), 1);
        EXPECT_TRUE(indexed.guardsIntact());
        EXPECT_EQ(indexed.text(), std::string(23, 'q'));
    }
    // Texts the module reads but does not keep: any length, answered 0.
    const std::string longText(1000, 'c');
    std::vector<char> text(longText.begin(), longText.end());
    text.push_back('\0');
    EXPECT_EQ(effect_.dispatch(effCanDo, 0, 0, text.data()), 0);
    EXPECT_EQ(effect_.dispatch(effString2Parameter, 0, 0, text.data()), 0);
    EXPECT_EQ(effect_.getParameter(0), 0.5f);
    // Texts the module writes fit buffers of exactly their limit plus one.
    struct Query {
        int32_t opcode;
        int32_t index;
        size_t limit;
        const char* expected;
    };
    const Query queries[] = {
        {effGetParamLabel, 3, 8, "% Shape1"},    {effGetParamName, 3, 8, "Shape1/2"},
        {effGetParamDisplay, 3, 8, "50.00000"},  {effGetEffectName, 0, 32, "Ostrel (Optimized)"},
        {effGetVendorString, 0, 64, "Tarnwick"}, {effGetProductString, 0, 64, "Ostrel (Optimized)"},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.expected);
        TextBuffer buffer(q.limit);
        effect_.dispatch(q.opcode, q.index, 0, buffer.data());
        EXPECT_TRUE(buffer.guardsIntact());
        EXPECT_EQ(buffer.text(), q.expected);
    }
}

TEST_P(BadInput, FrameCountZeroOrNegative) {
    for (int32_t frames : {0, -1, -8, -9, INT32_MIN}) {
        SCOPED_TRACE(frames);
        std::vector<float> input0(16, 0.5f), input1(16, -0.5f);
        std::vector<float> output0(16, 7.0f), output1(16, 7.0f);
        float* inputs[2] = {input0.data(), input1.data()};
        float* outputs[2] = {output0.data(), output1.data()};
        effect_.processReplacing(inputs, outputs, frames);
        EXPECT_EQ(output0, std::vector<float>(16, 7.0f));
        EXPECT_EQ(output1, std::vector<float>(16, 7.0f));
        EXPECT_EQ(input0, std::vector<float>(16, 0.5f));
        EXPECT_EQ(input1, std::vector<float>(16, -0.5f));
        // In place too.
        effect_.processReplacing(inputs, inputs, frames);
        EXPECT_EQ(input0, std::vector<float>(16, 0.5f));
        EXPECT_EQ(input1, std::vector<float>(16, -0.5f));
    }
}

TEST_P(BadInput, NanInfiniteAndSubnormalSamples) {
    struct Case {
        const char* name;
        uint32_t bits;
    };
    const Case cases[] = {
        {"NaN", 0x7FC00000u},
        {"negative NaN", 0xFFC00000u},
        {"signalling NaN", 0x7F800001u},
        {"infinity", 0x7F800000u},
        {"minus infinity", 0xFF800000u},
        {"smallest subnormal", 0x00000001u},
        {"negative smallest subnormal", 0x80000001u},
        {"largest subnormal", 0x007FFFFFu},
        {"negative zero", 0x80000000u},
    };
    const Coefficients subtle = coefficientsFor(subtleValues());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float x = floatOf(c.bits);
        const std::vector<float> out = processNine(x);
        for (size_t frame = 0; frame < 8; ++frame) {
            EXPECT_EQ(bitsOf(out[frame]), bitsOf(wideLane(subtle, x))) << "frame " << frame;
        }
        if (std::isnan(x) || std::isinf(x)) {
            // Full scale with the sample's sign, and NaN from the scalar path.
            EXPECT_EQ(out[0], std::signbit(x) ? -1.0f : 1.0f);
            EXPECT_TRUE(std::isnan(out[8])) << out[8];
        } else {
            // Subnormals are shaped as they are in the wide path and become
            // zero in the scalar path, with the sign of x < 0.
            EXPECT_EQ(bitsOf(out[8]), bitsOf(scalarSample(subtle, x)));
            EXPECT_EQ(out[8], 0.0f);
            EXPECT_EQ(std::signbit(out[8]), x < 0.0f);
        }
    }
    // The smallest subnormal comes out of the wide path as a subnormal, not zero.
    EXPECT_NE(bitsOf(processNine(floatOf(0x00000001u))[0]), 0u);
}

TEST_P(BadInput, UnknownOpcodes) {
    effect_.dispatch(effSetProgram, 0, 1);
    effect_.setParameter(4, 0.2f);
    const std::vector<uint32_t> before = parameterBits();
    const int32_t opcodes[] = {-1, -2, -100, INT32_MIN, 80, 81, 100, 1000, INT32_MAX, 28, 30,
                               31, 32, 36,   37,        43, 46, 53,  54,   55,        57};
    for (int32_t opcode : opcodes) {
        SCOPED_TRACE("opcode " + std::to_string(opcode));
        for (intptr_t value : {intptr_t{0}, intptr_t{1}, intptr_t{-1}, INTPTR_MAX}) {
            TextBuffer buffer(256);
            EXPECT_EQ(effect_.dispatch(opcode, 3, value, buffer.data(), 1.0f), 0);
            EXPECT_TRUE(buffer.untouched());
            EXPECT_EQ(effect_.dispatch(opcode, -1, value, nullptr, -1.0f), 0);
        }
    }
    EXPECT_EQ(parameterBits(), before);
    EXPECT_EQ(effect_.dispatch(effGetProgram), 1);
    EXPECT_EQ(effect_.programName(), "Max");
}

INSTANTIATE_TEST_SUITE_P(Modules, BadInput,
                         ::testing::ValuesIn(testing_support::modulesUnderTest()),
                         [](const ::testing::TestParamInfo<ModuleUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
