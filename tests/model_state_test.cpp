// The saved state through the model's own interface: what a host saves in
// its session, restored into a fresh instance, and the blobs a damaged or
// foreign project file may hand back, every one refused with nothing changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "effect/EffectModel.h"
#include "tests/reference/FloatBits.h"
#include "tests/support/BadStates.h"

using namespace ostrel;
using testing_support::putWord;

namespace {

using Blob = std::vector<uint8_t>;

// States are compared as whole blobs, so a difference in any saved byte fails a test. Customised
// models supply states unlike a fresh one; saving them is checked against a blob built by hand,
// and loading them against values, names, a second save and processed sound. For refusals, one
// valid blob is damaged in a single respect at a time and offered to a customised model, which
// must save the same bytes as before.
Blob saved(const EffectModel& model) {
    Blob blob(kStateSize);
    model.saveState(blob.data());
    return blob;
}

// The array holds one byte more than the name limit, for the terminating null.
std::string nameOf(const EffectModel& model, int32_t program) {
    char name[kProgramNameLimit + 1];
    EXPECT_TRUE(model.programName(program, name));
    return name;
}

std::string currentNameOf(const EffectModel& model) {
    char name[kProgramNameLimit + 1];
    model.currentProgramName(name);
    return name;
}

// An instance as a session leaves it: programs renamed, the current one
// changed, values set by hand after it was chosen.
void customise(EffectModel& model) {
    model.selectProgram(1);
    model.renameCurrentProgram("Crunch");
    model.selectProgram(3);
    model.renameCurrentProgram("A name of exactly 23 ch");
    model.selectProgram(2);
    model.renameCurrentProgram("Init");
    const float values[kParameterCount] = {0.8125f, 0.1f, 0.96875f, 0.25f, 0.0f, 0.333f};
    for (int32_t index = 0; index < kParameterCount; ++index) {
        model.setParameter(index, values[index]);
    }
}

// Runs two ramps through the model in place, left rising from -0.9 to 0.9 and right falling from
// 0.7 to -0.5, and returns left followed by right, 74 samples in all.
std::vector<float> shaped(const EffectModel& model) {
    std::vector<float> left(37), right(37);
    for (size_t frame = 0; frame < left.size(); ++frame) {
        left[frame] = static_cast<float>(frame) / 20.0f - 0.9f;
        right[frame] = 0.7f - static_cast<float>(frame) / 30.0f;
    }
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {left.data(), right.data()};
    model.process(inputs, outputs, 37);
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

void expectSameValues(const EffectModel& expected, const EffectModel& actual) {
    for (int32_t index = 0; index < kParameterCount; ++index) {
        EXPECT_EQ(reference::bitsOf(expected.parameter(index)),
                  reference::bitsOf(actual.parameter(index)))
            << "parameter " << index;
    }
}

TEST(ModelState, TheBlobIsTheDocumentedLayout) {
    EffectModel model;
    customise(model);
    // Written here from the documented layout, byte by byte.
    Blob expected(kStateSize, 0);
    expected[0] = 'O';
    expected[1] = 'S';
    expected[2] = 'T';
    expected[3] = 'R';
    putWord(expected, 4, 2);
    const float values[kParameterCount] = {0.8125f, 0.1f, 0.96875f, 0.25f, 0.0f, 0.333f};
    for (size_t index = 0; index < 6; ++index) {
        putWord(expected, 8 + 4 * index, reference::bitsOf(values[index]));
    }
    putWord(expected, 32, 2);
    const char* names[4] = {"Subtle", "Crunch", "Init", "A name of exactly 23 ch"};
    for (size_t program = 0; program < 4; ++program) {
        std::memcpy(&expected[36 + 24 * program], names[program], std::strlen(names[program]));
    }
    ASSERT_EQ(expected.size(), 136u);
    EXPECT_EQ(expected, saved(model));
    // The bypass is the flags' bit 0.
    model.setBypassed(true);
    putWord(expected, 132, 1);
    EXPECT_EQ(expected, saved(model));
}

// A state saved before the bypass existed: version 1, 132 bytes, the same
// without the flags. It loads with its values, program and names, not
// bypassed; saved again it is version 2.
TEST(ModelState, AVersionOneBlobLoadsAsNotBypassed) {
    EffectModel source;
    customise(source);
    Blob blob = saved(source);
    blob.resize(132);
    putWord(blob, 4, 1);
    EffectModel restored;
    restored.setBypassed(true);
    ASSERT_TRUE(restored.loadState(blob.data(), blob.size()));
    EXPECT_FALSE(restored.bypassed());
    expectSameValues(source, restored);
    EXPECT_EQ(saved(restored), saved(source));
    // A bypassed one comes back bypassed.
    source.setBypassed(true);
    const Blob bypassed = saved(source);
    ASSERT_TRUE(restored.loadState(bypassed.data(), bypassed.size()));
    EXPECT_TRUE(restored.bypassed());
}

TEST(ModelState, ARestoredInstanceIsTheSavedOne) {
    EffectModel original;
    customise(original);
    const Blob blob = saved(original);

    EffectModel restored;
    ASSERT_TRUE(restored.loadState(blob.data(), blob.size()));
    expectSameValues(original, restored);
    EXPECT_EQ(2, restored.currentProgram());
    // The stored name of program 2 is plain "Init", as the layout test shows; the current name is
    // expected with the program's number, counted from one.
    EXPECT_EQ("Init 3", currentNameOf(restored));
    for (int32_t program = 0; program < 4; ++program) {
        EXPECT_EQ(nameOf(original, program), nameOf(restored, program)) << "program " << program;
    }
    EXPECT_EQ(blob, saved(restored));
    EXPECT_EQ(shaped(original), shaped(restored));
    // Parameter changes after the restore go into the restored program.
    restored.setParameter(kWet, 0.625f);
    EXPECT_EQ(0.625f, restored.parameter(kWet));
}

// Every format that saves state holds its values to 0 to 1, so a finite
// value beyond that in a blob comes from elsewhere: it is taken as held to
// the range, as the formats hold what their hosts send.
TEST(ModelState, FiniteValuesOutOfRangeAreHeldToZeroToOne) {
    EffectModel source;
    customise(source);
    Blob blob = saved(source);
    const struct {
        uint32_t stored;
        uint32_t restored;
    } values[kParameterCount] = {
        {reference::bitsOf(3.5f), reference::bitsOf(1.0f)},
        {reference::bitsOf(-1e30f), reference::bitsOf(0.0f)},
        {0x80000000u, reference::bitsOf(0.0f)},  // -0 becomes +0
        {0x3F800001u, reference::bitsOf(1.0f)},  // just above 1
        {0x7F7FFFFFu, reference::bitsOf(1.0f)},  // the largest float
        {0x80000001u, reference::bitsOf(0.0f)},  // the negative subnormal
    };
    for (size_t index = 0; index < 6; ++index) {
        putWord(blob, 8 + 4 * index, values[index].stored);
    }
    EffectModel restored;
    ASSERT_TRUE(restored.loadState(blob.data(), blob.size()));
    Blob expected = blob;
    for (size_t index = 0; index < 6; ++index) {
        EXPECT_EQ(values[index].restored,
                  reference::bitsOf(restored.parameter(static_cast<int32_t>(index))))
            << "parameter " << index;
        putWord(expected, 8 + 4 * index, values[index].restored);
    }
    EXPECT_EQ(expected, saved(restored));
    // Values in range, subnormals and zero among them, come back bit for bit.
    for (uint32_t bits : {0x00000000u, 0x00000001u, 0x3F7FFFFFu, 0x3F800000u, 0x3EAAAAABu}) {
        Blob inRange = blob;
        putWord(inRange, 8 + 4 * kShapeMix, bits);
        ASSERT_TRUE(restored.loadState(inRange.data(), inRange.size()));
        EXPECT_EQ(bits, reference::bitsOf(restored.parameter(kShapeMix)))
            << reference::hexBits(reference::floatOf(bits));
    }
}

TEST(ModelState, ABadBlobIsRefusedAndChangesNothing) {
    EffectModel source;
    source.selectProgram(1);
    const Blob good = saved(source);
    {
        EffectModel check;
        ASSERT_TRUE(check.loadState(good.data(), good.size())) << "the table's base blob is good";
    }

    EffectModel target;
    customise(target);
    const Blob before = saved(target);
    const std::vector<float> soundBefore = shaped(target);
    for (const testing_support::BadState& blob : testing_support::badStates(good)) {
        EXPECT_FALSE(target.loadState(blob.bytes.data(), blob.bytes.size())) << blob.name;
        ASSERT_EQ(before, saved(target)) << blob.name << " changed the state";
    }
    EXPECT_FALSE(target.loadState(nullptr, kStateSize)) << "a null blob";
    EXPECT_EQ(before, saved(target));
    EXPECT_EQ(soundBefore, shaped(target));
}

}  // namespace
