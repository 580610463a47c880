// The bank of four factory programs as a host meets it: selection, names by
// index and of the current program, renaming, the numbering of "Init", and
// the factory values that a selection restores.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "tests/frame_blackbox_helpers.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/TextReference.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using frame_test::escaped;
using frame_test::FrameHostTest;
using frame_test::GuardedBuffer;
using frame_test::ObservableState;
using frame_test::observe;
using reference::bitsOf;
using reference::paddedBytes;

// Stored program names hold at most 23 characters and the terminator.
constexpr int32_t kNameLimit = 23;
// A full name fills positions 0 to 22 and its terminator position 23, so these 24 bytes are both
// the span compared and the position from which the guard must be intact.
constexpr size_t kNameBytes = kNameLimit + 1;

struct FactoryProgram {
    const char* name;
    // Values are kept as bit patterns so that comparisons are exact: 0.0f and -0.0f compare equal
    // as floats but differ here. The position in the array is the parameter index.
    uint32_t valueBits[6];
};

// The order is the contract: an entry's position is the number sent with effSetProgram and the
// index of the indexed name query.
const FactoryProgram kFactory[4] = {
    {"Subtle",
     {bitsOf(0.5f), bitsOf(0.0f), bitsOf(0.0f), bitsOf(0.5f), bitsOf(0.5f), bitsOf(0.5f)}},
    {"Max", {bitsOf(1.0f), bitsOf(1.0f), bitsOf(1.0f), bitsOf(1.0f), bitsOf(1.0f), bitsOf(0.25f)}},
    {"Medium",
     {bitsOf(0.5f), bitsOf(1.0f), bitsOf(1.0f), bitsOf(0.5f), bitsOf(0.5f), bitsOf(0.5f)}},
    // The gain of "Default" is the single-precision number nearest 0.1250125.
    {"Default",
     {0x3E000347u, bitsOf(0.75f), bitsOf(0.25f), bitsOf(0.75f), bitsOf(1.0f), bitsOf(0.5f)}},
};

// Compares the name together with its padding. For "Max", positions 0 to 2 hold the letters, 3 to
// 23 must be NUL, and from 24 on the guard must remain. The answer to this query is 0 even though
// a name is written, unlike the indexed query, which answers 1.
void expectCurrentName(const ostrel::host::EffectInstance& effect, const std::string& expected) {
    intptr_t answer = -1;
    GuardedBuffer buffer = frame_test::queryGuarded(effect, effGetProgramName, 0, 0, &answer);
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(buffer.bytes(kNameBytes), paddedBytes(expected, kNameLimit))
        << "got \"" << escaped(buffer.bytes(kNameBytes)) << "\"";
    EXPECT_TRUE(buffer.untouchedFrom(kNameBytes)) << "wrote past position 23";
}

// The program index travels in the index argument and the category in the value argument. The
// answer starts at -1, which is neither the 1 expected here nor the 0 of a refusal, so an answer
// left unset cannot pass.
void expectIndexedName(const ostrel::host::EffectInstance& effect, int32_t index,
                       const std::string& expected, intptr_t category = 0) {
    intptr_t answer = -1;
    GuardedBuffer buffer =
        frame_test::queryGuarded(effect, effGetProgramNameIndexed, index, category, &answer);
    EXPECT_EQ(answer, 1) << "index " << index;
    EXPECT_EQ(buffer.bytes(kNameBytes), paddedBytes(expected, kNameLimit))
        << "index " << index << " category " << category << ": got \""
        << escaped(buffer.bytes(kNameBytes)) << "\"";
    EXPECT_TRUE(buffer.untouchedFrom(kNameBytes)) << "wrote past position 23";
}

// The name is taken by value because the request needs a writable char pointer; the copy stays
// alive until dispatch has returned.
void rename(const ostrel::host::EffectInstance& effect, std::string name) {
    EXPECT_EQ(effect.dispatch(effSetProgramName, 0, 0, name.data()), 0);
}

// Reads the parameters of whichever program is current, so the caller must have selected the given
// program first. The number also indexes kFactory and must be 0 to 3.
void expectFactoryValues(const ostrel::host::EffectInstance& effect, int32_t program) {
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(bitsOf(effect.getParameter(i)), kFactory[program].valueBits[i])
            << "program " << program << " parameter " << i;
    }
}

// No selection is sent before the checks, so the values of program 0 must already be in place when
// the effect is created.
TEST_F(FrameHostTest, NewEffectHasTheFactoryBankWithProgramZeroCurrent) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    EXPECT_EQ(effect.dispatch(effGetProgram), 0);
    expectCurrentName(effect, "Subtle");
    for (int32_t i = 0; i < 4; ++i) {
        expectIndexedName(effect, i, kFactory[i].name);
    }
    expectFactoryValues(effect, 0);
}

TEST_F(FrameHostTest, SelectingAProgramAppliesItsFactoryValues) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // Program 0 is current at the start, so the sequence leaves it first and returns to it later.
    // Programs 3 and 1 come up twice, each time after a different predecessor, so a result that
    // depended on the previous program would show.
    for (int32_t program : {1, 2, 3, 0, 3, 1}) {
        EXPECT_EQ(effect.dispatch(effSetProgram, 0, program), 0);
        EXPECT_EQ(effect.dispatch(effGetProgram), program);
        expectCurrentName(effect, kFactory[program].name);
        expectFactoryValues(effect, program);
    }
}

// What the displays of each factory program show, from the reference
// formats: the gains as the decibels of twice their value.
TEST_F(FrameHostTest, FactoryProgramDisplays) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    for (int32_t program = 0; program < 4; ++program) {
        effect.dispatch(effSetProgram, 0, program);
        for (int32_t i = 0; i < 6; ++i) {
            // Going back from the stored bits gives the reference exactly the float the program
            // holds, including the odd input gain of "Default".
            const float value = reference::floatOf(kFactory[program].valueBits[i]);
            EXPECT_EQ(effect.parameterDisplay(i), reference::parameterDisplay(i, value))
                << "program " << program << " parameter " << i;
        }
    }
    // "Default" is about -12.04 dB at the input.
    effect.dispatch(effSetProgram, 0, 3);
    // Twice 0.1250125 is 0.250025, and 20 * log10 of that is about -12.0403. Six characters cover
    // the sign, two digits, the point and two decimals.
    EXPECT_EQ(effect.parameterDisplay(0).substr(0, 6), "-12.04");
    EXPECT_EQ(effect.parameterDisplay(5), "0.000000");
    effect.dispatch(effSetProgram, 0, 1);
    // A gain of 1.0 stands for the factor 2, about 6.0206 dB; the last digit shown is cut, not
    // rounded.
    EXPECT_EQ(effect.parameterDisplay(0), "6.020599");
    // Here 0.25 doubles to 0.5, about -6.0206 dB. The minus sign uses one of the eight characters,
    // so one decimal fewer fits than in the line for parameter 0.
    EXPECT_EQ(effect.parameterDisplay(5), "-6.02059");
}

TEST_F(FrameHostTest, IndexedNamesIgnoreTheCategory) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // The value (1 << 32) | 3 becomes 3 when narrowed to 32 bits, so it would expose a category
    // that is truncated and then used. The shift needs a 64-bit intptr_t.
    for (intptr_t category : {intptr_t{0}, intptr_t{1}, intptr_t{-1}, intptr_t{7},
                              intptr_t{std::numeric_limits<int32_t>::min()},
                              (intptr_t{1} << 32) | 3, std::numeric_limits<intptr_t>::min()}) {
        for (int32_t i = 0; i < 4; ++i) {
            expectIndexedName(effect, i, kFactory[i].name, category);
        }
    }
}

TEST_F(FrameHostTest, IndexedNamesOutsideTheBankAnswerZeroAndWriteNothing) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // 4 is the first index past the bank and -1 the last one before it. 4, 100 and -4 are
    // multiples of four, so an index wrapped into the bank would wrongly find program 0.
    for (int32_t index : {4, 5, 100, -1, -4, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
        for (intptr_t category : {intptr_t{0}, intptr_t{1}, intptr_t{-1}, intptr_t{4}}) {
            intptr_t answer = -1;
            GuardedBuffer buffer = frame_test::queryGuarded(effect, effGetProgramNameIndexed, index,
                                                            category, &answer);
            EXPECT_EQ(answer, 0) << "index " << index;
            // Not even a terminator may be written: the whole buffer must still hold the guard, so
            // a host has to look at the answer before it reads the text.
            EXPECT_TRUE(buffer.untouched()) << "index " << index << " category " << category;
        }
    }
}

// A rename to test: given is sent to the effect, stored is what both name queries must show
// afterwards.
struct RenameRow {
    const char* name;
    const char* given;
    const char* stored;
};

// Rows print as their name in test listings.
void PrintTo(const RenameRow& row, std::ostream* out) { *out << row.name; }

// FrameHostTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second testing::Test base.
class Renaming : public FrameHostTest, public ::testing::WithParamInterface<RenameRow> {};

TEST_P(Renaming, StoresAtMost23Characters) {
    const RenameRow& row = GetParam();
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // A rename acts on the current program, so program 3 is selected first; the indexed queries
    // below then look for the new name at index 3.
    effect.dispatch(effSetProgram, 0, 3);
    rename(effect, row.given);
    expectCurrentName(effect, row.stored);
    for (intptr_t category : {intptr_t{0}, intptr_t{9}, intptr_t{-1}}) {
        expectIndexedName(effect, 3, row.stored, category);
    }
    // The other programs keep their names.
    for (int32_t i = 0; i < 3; ++i) {
        expectIndexedName(effect, i, kFactory[i].name);
    }
    // Selecting the program again restores its factory name.
    effect.dispatch(effSetProgram, 0, 3);
    expectCurrentName(effect, "Default");
}

// The rows around "Init" are near misses in case, a trailing space, a number or more letters. They
// must come back without a number added, which shows that the match is exact. "of24" drops its
// last letter, X, to fit 23 characters.
INSTANTIATE_TEST_SUITE_P(
    Names, Renaming,
    ::testing::Values(
        RenameRow{"short", "Crunch", "Crunch"}, RenameRow{"empty", "", ""},
        RenameRow{"exactly23", "ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVW"},
        RenameRow{"of24", "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVW"},
        RenameRow{"of30", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRSTUVW"},
        RenameRow{"lowercaseInit", "init", "init"}, RenameRow{"upperInit", "INIT", "INIT"},
        RenameRow{"initWithSpace", "Init ", "Init "}, RenameRow{"initNumbered", "Init 3", "Init 3"},
        RenameRow{"initialised", "Initial", "Initial"}),
    [](const auto& info) { return std::string(info.param.name); });

// A program named exactly "Init" is shown with its 1-based number; the
// indexed query shows the stored name as it is.
TEST_F(FrameHostTest, InitIsNumberedInTheCurrentName) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    for (int32_t program = 0; program < 4; ++program) {
        effect.dispatch(effSetProgram, 0, program);
        // The rename has to follow the selection, which would otherwise put the factory name back.
        // Program 0 then shows "Init 1" and program 3 "Init 4".
        rename(effect, "Init");
        expectCurrentName(effect, "Init " + std::to_string(program + 1));
        expectIndexedName(effect, program, "Init");
    }
}

TEST_F(FrameHostTest, RenamedProgramKeepsItsNameUntilItIsSelectedAgain) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.dispatch(effSetProgram, 0, 2);
    rename(effect, "Mine");
    // Leaving program 2 must not reset it: the new name stays in the bank and is still found by
    // index while other programs are selected.
    effect.dispatch(effSetProgram, 0, 0);
    expectCurrentName(effect, "Subtle");
    expectIndexedName(effect, 2, "Mine");
    effect.dispatch(effSetProgram, 0, 1);
    expectIndexedName(effect, 2, "Mine");
    effect.dispatch(effSetProgram, 0, 2);
    expectCurrentName(effect, "Medium");
    expectIndexedName(effect, 2, "Medium");
}

TEST_F(FrameHostTest, EditsDoNotSurviveReselection) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.dispatch(effSetProgram, 0, 1);
    effect.setParameter(0, 0.9f);
    effect.setParameter(5, 0.1f);
    rename(effect, "Edited");
    // Proves that the edit took effect; without this the later factory checks would also pass if
    // setParameter did nothing.
    EXPECT_EQ(bitsOf(effect.getParameter(0)), bitsOf(0.9f));
    effect.dispatch(effSetProgram, 0, 2);
    expectFactoryValues(effect, 2);
    effect.dispatch(effSetProgram, 0, 1);
    expectFactoryValues(effect, 1);
    expectCurrentName(effect, "Max");
}

TEST_F(FrameHostTest, EditsSurviveWhileTheProgramStaysCurrent) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.dispatch(effSetProgram, 0, 2);
    // The factory value here is 0.5, so 0.2 can be told apart from a reload.
    effect.setParameter(4, 0.2f);
    // Requests that are not program selections leave the edit alone.
    GuardedBuffer buffer;
    effect.dispatch(effGetProgramName, 0, 0, buffer.data());
    effect.dispatch(effGetProgramNameIndexed, 1, 0, buffer.data());
    effect.dispatch(effGetParamDisplay, 4, 0, buffer.data());
    effect.dispatch(effMainsChanged, 0, 1);
    // The rate travels in the last, floating-point argument of dispatch; index, value and pointer
    // are unused placeholders.
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect.dispatch(effSetProgram, 0, 4);
    effect.dispatch(effSetProgram, 0, -1);
    rename(effect, "Still here");
    EXPECT_EQ(bitsOf(effect.getParameter(4)), bitsOf(0.2f));
    EXPECT_EQ(effect.parameterDisplay(4), reference::floatText(0.2f * 100.0f, 8));
    EXPECT_EQ(effect.dispatch(effGetProgram), 2);
    // Program 0 also has 0.5 for parameter 4, so reading 0.5 rather than 0.2 shows that the
    // selection loaded its own values.
    effect.dispatch(effSetProgram, 0, 0);
    EXPECT_EQ(bitsOf(effect.getParameter(4)), bitsOf(0.5f));
}

// Selecting the current program is not skipped: it reapplies the factory
// values and name.
TEST_F(FrameHostTest, SelectingTheCurrentProgramReappliesIt) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.dispatch(effSetProgram, 0, 1);
    effect.setParameter(0, 0.9f);
    effect.setParameter(3, 0.0f);
    rename(effect, "Changed");
    effect.dispatch(effSetProgram, 0, 1);
    expectFactoryValues(effect, 1);
    expectCurrentName(effect, "Max");
}

TEST_F(FrameHostTest, RefusedSelectionsChangeNothing) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    effect.dispatch(effSetProgram, 0, 3);
    // The edits make the state differ from the factory state of program 3, where parameter 1 is
    // 0.75. A refused selection that reloaded the current program would therefore be noticed.
    effect.setParameter(1, 0.125f);
    rename(effect, "Kept");
    // Taken after the edits and compared after each refusal, so the first value that changes
    // something is the one named in the failure.
    const ObservableState before = observe(effect);
    for (intptr_t value : {intptr_t{4}, intptr_t{-1}, intptr_t{5}, intptr_t{-2}}) {
        effect.dispatch(effSetProgram, 0, value);
        EXPECT_EQ(observe(effect), before) << "value " << value;
    }
}

}  // namespace
