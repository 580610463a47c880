// Every opcode a host can send, through the descriptor's dispatcher: the
// answer of each, with neutral and with arbitrary arguments, that none of
// them calls the host or changes what the host can see, and the argument
// edge cases of the opcodes that read their arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/frame_blackbox_helpers.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/TextReference.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using frame_test::FrameHostTest;
using frame_test::GuardedBuffer;
using frame_test::ObservableState;
using frame_test::observe;
using ostrel::host::HostCallback;
using reference::paddedBytes;

// The expected answer in the effIdentify row of kOpcodes. IdentifyAnswersNvEfWhateverTheArguments
// spells the same number out again, so a change here has to be made there too.
constexpr intptr_t kIdentify = 0x4E764566;  // NvEf

// An instance held by the test itself, for sending effClose by hand.
AEffect* newRawEffect() {
    // The entry point receives the recording host callback and returns a bare descriptor. No
    // EffectInstance wraps it, so nothing here sends effClose for the caller: the test that takes
    // the pointer must send it once and not use the pointer afterwards.
    return testing_support::loadedModule(testing_support::shippedModulePath())
        .entry()(HostCallback::callback);
}

// One row is one test case. The row's name becomes part of the GoogleTest case name through
// rowName, so it may hold only letters, digits and underscores, and the pair of opcode and name
// must not occur twice in the table.
struct OpcodeRow {
    int32_t opcode;
    const char* name;
    intptr_t answer;  // with index 0, value 0, ptr null, opt 0
    // Reads or writes ptr as a text; such opcodes have tests of their own.
    bool textOpcode;
};

// Rows print as their name in test listings.
void PrintTo(const OpcodeRow& row, std::ostream* out) { *out << row.name; }

// The answer of every opcode of both dispatch tables, and of opcodes outside
// them, to a new instance.
const OpcodeRow kOpcodes[] = {
    {0, "effOpen", 0, false},
    {1, "effClose", 1, false},
    {2, "effSetProgram", 0, false},
    {3, "effGetProgram", 0, false},
    {4, "effSetProgramName", 0, true},
    {5, "effGetProgramName", 0, true},
    {6, "effGetParamLabel", 0, true},
    {7, "effGetParamDisplay", 0, true},
    {8, "effGetParamName", 0, true},
    {9, "effGetVu", 0, false},
    {10, "effSetSampleRate", 0, false},
    {11, "effSetBlockSize", 0, false},
    {12, "effMainsChanged", 0, false},
    {13, "effEditGetRect", 0, false},
    {14, "effEditOpen", 0, false},
    {15, "effEditClose", 0, false},
    {16, "effEditDraw", 0, false},
    {17, "effEditMouse", 0, false},
    {18, "effEditKey", 0, false},
    {19, "effEditIdle", 0, false},
    {20, "effEditTop", 0, false},
    {21, "effEditSleep", 0, false},
    {22, "effIdentify", kIdentify, false},
    {23, "effGetChunk", 0, false},
    {24, "effSetChunk", 0, false},
    {25, "effProcessEvents", 0, false},
    {26, "effCanBeAutomated", 1, false},
    {27, "effString2Parameter", 0, false},
    {28, "effGetNumProgramCategories", 0, false},
    {29, "effGetProgramNameIndexed", 0, true},
    {30, "effCopyProgram", 0, false},
    {31, "effConnectInput", 0, false},
    {32, "effConnectOutput", 0, false},
    {33, "effGetInputProperties", 0, false},
    {34, "effGetOutputProperties", 0, false},
    {35, "effGetPlugCategory", 0, false},
    {36, "effGetCurrentPosition", 0, false},
    {37, "effGetDestinationBuffer", 0, false},
    {38, "effOfflineNotify", 0, false},
    {39, "effOfflinePrepare", 0, false},
    {40, "effOfflineRun", 0, false},
    {41, "effProcessVarIo", 0, false},
    {42, "effSetSpeakerArrangement", 0, false},
    {43, "effSetBlockSizeAndSampleRate", 0, false},
    {44, "effSetBypass", 0, false},
    {45, "effGetEffectName", 0, true},
    {46, "effGetErrorText", 0, false},
    {47, "effGetVendorString", 0, true},
    {48, "effGetProductString", 0, true},
    {49, "effGetVendorVersion", 1, false},
    {50, "effVendorSpecific", 0, false},
    {51, "effCanDo", 0, false},
    {52, "effGetTailSize", 0, false},
    {53, "effIdle", 0, false},
    {54, "effGetIcon", 0, false},
    {55, "effSetViewPosition", 0, false},
    {56, "effGetParameterProperties", 0, false},
    {57, "effKeysRequired", 0, false},
    {58, "effGetVstVersion", 2400, false},
    {59, "effEditKeyDown", 0, false},
    {60, "effEditKeyUp", 0, false},
    {61, "effSetEditKnobMode", 0, false},
    {62, "effGetMidiProgramName", 0, false},
    {63, "effGetCurrentMidiProgram", -1, false},
    {64, "effGetMidiProgramCategory", 0, false},
    {65, "effHasMidiProgramsChanged", 0, false},
    {66, "effGetMidiKeyName", 0, false},
    {67, "effBeginSetProgram", 0, false},
    {68, "effEndSetProgram", 0, false},
    {69, "effGetSpeakerArrangement", 0, false},
    {70, "effShellGetNextPlugin", 0, false},
    {71, "effStartProcess", 0, false},
    {72, "effStopProcess", 0, false},
    {73, "effSetTotalSampleToProcess", 0, false},
    {74, "effSetPanLaw", 0, false},
    {75, "effBeginLoadBank", 0, false},
    {76, "effBeginLoadProgram", 0, false},
    {77, "effSetProcessPrecision", 0, false},
    {78, "effGetNumMidiInputChannels", 0, false},
    {79, "effGetNumMidiOutputChannels", 0, false},
    {80, "beyondTheTable80", 0, false},
    {100, "unknown100", 0, false},
    {1000000, "large1000000", 0, false},
    {std::numeric_limits<int32_t>::max(), "int32Max", 0, false},
    {-1, "minusOne", 0, false},
    {-25, "minus25", 0, false},
    {std::numeric_limits<int32_t>::min(), "int32Min", 0, false},
};

// Builds the case name from the number and the name, since GoogleTest rejects duplicate names and
// characters such as a minus sign. Opcode 22 becomes op22_effIdentify, and opcode -25 becomes
// opm25_minus25.
std::string rowName(const ::testing::TestParamInfo<OpcodeRow>& info) {
    // The opcode is widened to 64 bits before it is negated. The lowest int32_t, -2147483648, has
    // no positive counterpart in 32 bits, so negating it there would overflow; widened, it gives
    // m2147483648.
    std::string opcode = info.param.opcode < 0
                             ? "m" + std::to_string(-static_cast<int64_t>(info.param.opcode))
                             : std::to_string(info.param.opcode);
    return "op" + opcode + "_" + info.param.name;
}

// Joins the host record reset of FrameHostTest with GetParam. The second suite derives from this
// class to get both under a suite name of its own, so the two suites can use the same case names
// without a clash.
class EveryOpcode : public FrameHostTest, public ::testing::WithParamInterface<OpcodeRow> {};

TEST_P(EveryOpcode, NeutralArgumentsGiveTheTableAnswerAndChangeNothing) {
    const OpcodeRow& row = GetParam();
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    ASSERT_TRUE(effect);
    // SetUp has already reset the record, but that was before the instance existed. Resetting
    // again here drops whatever the effect asked the host while it was being created, so the
    // checks below count only later calls.
    HostCallback::reset(ostrel::host::Recording::on);
    // The snapshot is itself taken by sending requests, after the reset. The check for an empty
    // call record therefore covers these queries as well as the opcode under test.
    const ObservableState before = observe(effect);

    // Closing ends the instance, so no snapshot can be taken afterwards to compare with the first.
    // This row goes through close() and returns before the general path; its expected 1 is written
    // here as well as in the table.
    if (row.opcode == effClose) {
        EXPECT_EQ(effect.close(), 1);
        EXPECT_TRUE(HostCallback::calls().empty());
        return;
    }
    // Text opcodes given a null ptr write nothing and answer 0.
    const intptr_t answer = effect.dispatch(row.opcode, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(answer, row.answer);
    EXPECT_TRUE(HostCallback::calls().empty()) << "the host was called";
    // Parameters are compared by their bits, not as floats, so even a change from 0.0 to -0.0
    // would show, and a NaN would equal itself. The comparison also takes in the copied descriptor
    // bytes, which covers fields no opcode reports.
    EXPECT_EQ(observe(effect), before);
}

// The index, value and opt of one request. The ptr argument is not part of the set, because the
// tests supply a guarded buffer of their own for it.
struct ArgumentSet {
    const char* name;
    int32_t index;
    intptr_t value;  // kValueIsAddress: the address of a second guarded buffer
    float opt;
};

// A marker, not an argument in its own right: the address of a buffer is known only at run time,
// so the table holds this number and the test swaps it for the address. A set that wanted to send
// 0x5A5A itself could not do so in that test.
constexpr intptr_t kValueIsAddress = 0x5A5A;

// The sets mix valid and invalid input. Index 3 lies inside the six parameters and four programs,
// 6 is the first index past the parameters, and -1 is below both. The wide value has 5 in its low
// 32 bits and other bits above them, so an answer cut to 32 bits differs from one in full width.
// The shifts need a 64-bit intptr_t.
const ArgumentSet kArgumentSets[] = {
    {"addresses", 3, kValueIsAddress, 0.75f},
    {"allOnes", -1, -1, std::numeric_limits<float>::quiet_NaN()},
    {"extremes", std::numeric_limits<int32_t>::max(), std::numeric_limits<intptr_t>::min(),
     -std::numeric_limits<float>::infinity()},
    {"wideValue", 6, (intptr_t{0x12345678} << 32) | 5, 48000.0f},
};

// Arbitrary arguments, with ptr at a guarded buffer: the answers stay those of
// the table (effSetTotalSampleToProcess answers its value's low 32 bits) and
// nothing reads or writes the host's memory. The text opcodes and
// effGetSpeakerArrangement, which write through their addresses by design,
// are tested on their own below.
class EveryOpcodeThatTouchesNoMemory : public EveryOpcode {};

// Each set is sent to the opcode with ptr at one guarded buffer and, for the marker set, value at
// a second. Both buffers are checked after the request, so a stray write through either argument
// is reported separately.
TEST_P(EveryOpcodeThatTouchesNoMemory, ArbitraryArgumentsGiveTheSameAnswersAndTouchNoMemory) {
    const OpcodeRow& row = GetParam();
    for (const ArgumentSet& arguments : kArgumentSets) {
        SCOPED_TRACE(arguments.name);
        // A new instance for each set keeps one set's effects out of the next. It also matters for
        // effSetProgram: the lowest intptr_t passes the guard and selects program 0 from its low
        // bits, which changes nothing only because a new instance is already on program 0 with no
        // edits.
        ostrel::host::EffectInstance effect = testing_support::newEffect();
        ASSERT_TRUE(effect);
        HostCallback::reset(ostrel::host::Recording::on);
        const ObservableState before = observe(effect);
        GuardedBuffer record;
        GuardedBuffer second;
        const intptr_t value = arguments.value == kValueIsAddress
                                   ? reinterpret_cast<intptr_t>(second.data())
                                   : arguments.value;
        const intptr_t answer =
            effect.dispatch(row.opcode, arguments.index, value, record.data(), arguments.opt);
        intptr_t expected = row.answer;
        if (row.opcode == effSetTotalSampleToProcess) {
            // The casts drop the high half, then read the rest as signed, and the assignment
            // widens it with its sign. A value of -1 stays -1, the wide value 0x1234567800000005
            // gives 5, and the lowest intptr_t gives 0. The expectation is computed because a
            // buffer's address differs between runs.
            expected = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uintptr_t>(value)));
        }
        EXPECT_EQ(answer, expected);
        EXPECT_TRUE(record.untouched()) << "ptr's memory changed";
        EXPECT_TRUE(second.untouched()) << "value's memory changed";
        EXPECT_TRUE(HostCallback::calls().empty()) << "the host was called";
        EXPECT_EQ(observe(effect), before);
    }
}

// Derives the second suite's rows from kOpcodes, so a new row joins both suites without further
// work. A new opcode that writes through ptr or value must be marked as a text opcode or excluded
// here, or the guarded buffers will report it.
std::vector<OpcodeRow> opcodesThatTouchNoMemory() {
    std::vector<OpcodeRow> rows;
    for (const OpcodeRow& row : kOpcodes) {
        // effClose is left out for another reason than memory: the instance would be gone when the
        // test takes its second snapshot. CloseWithArbitraryArgumentsAnswersOne covers it instead.
        if (!row.textOpcode && row.opcode != effGetSpeakerArrangement && row.opcode != effClose) {
            rows.push_back(row);
        }
    }
    return rows;
}

// The neutral suite takes the whole table, text opcodes included, because with a null ptr they
// have nowhere to write.
INSTANTIATE_TEST_SUITE_P(Opcodes, EveryOpcode, ::testing::ValuesIn(kOpcodes), rowName);
INSTANTIATE_TEST_SUITE_P(Opcodes, EveryOpcodeThatTouchesNoMemory,
                         ::testing::ValuesIn(opcodesThatTouchNoMemory()), rowName);

// A host may send effClose with any arguments; the answer is still 1.
TEST_F(FrameHostTest, CloseWithArbitraryArgumentsAnswersOne) {
    GuardedBuffer record;
    for (const ArgumentSet& arguments : kArgumentSets) {
        // Each round needs its own instance, since the effClose below ends it. The record is reset
        // after creation, so only calls made during the close are counted.
        AEffect* effect = newRawEffect();
        ASSERT_NE(effect, nullptr);
        HostCallback::reset(ostrel::host::Recording::on);
        // The sets are passed on as they stand, so the marker goes out here as the plain number
        // 0x5A5A and not as a buffer's address. Only ptr refers to guarded memory, and that one
        // buffer is checked after the last close.
        EXPECT_EQ(effect->dispatcher(effect, effClose, arguments.index, arguments.value,
                                     record.data(), arguments.opt),
                  1)
            << arguments.name;
        EXPECT_TRUE(HostCallback::calls().empty());
    }
    EXPECT_TRUE(record.untouched());
}

TEST_F(FrameHostTest, DeprecatedExtendedOpcodesAnswerZero) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // These numbers also have rows in kOpcodes with the answer 0. Here the index, value and opt
    // are all 1 and ptr is not null, so an opcode that acted on ordinary, plausible arguments
    // would show up.
    for (int32_t opcode : {28, 30, 31, 32, 36, 37, 43, 46, 53, 54, 55, 57}) {
        GuardedBuffer buffer;
        EXPECT_EQ(effect.dispatch(opcode, 1, 1, buffer.data(), 1.0f), 0) << "opcode " << opcode;
        EXPECT_TRUE(buffer.untouched()) << "opcode " << opcode;
    }
}

TEST_F(FrameHostTest, IdentifyAnswersNvEfWhateverTheArguments) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    GuardedBuffer buffer;
    struct Arguments {
        int32_t index;
        intptr_t value;
        void* ptr;
        float opt;
    };
    // The cases vary the four arguments together, from neutral through ordinary to extreme ones,
    // with and without a ptr. The buffer is shared and checked once after the loop.
    const Arguments cases[] = {
        {0, 0, nullptr, 0.0f},
        {1, 1, buffer.data(), 1.0f},
        {-1, -1, buffer.data(), -1.0f},
        {std::numeric_limits<int32_t>::min(), std::numeric_limits<intptr_t>::max(), nullptr,
         std::numeric_limits<float>::quiet_NaN()},
    };
    for (const Arguments& arguments : cases) {
        EXPECT_EQ(effect.dispatch(effIdentify, arguments.index, arguments.value, arguments.ptr,
                                  arguments.opt),
                  0x4E764566);
    }
    EXPECT_TRUE(buffer.untouched());
}

// One effSetProgram request and the program expected after it. A programAfter of 1 means the value
// was refused, except in the row whose value is 1, which selects the current program again.
struct ProgramSelection {
    const char* name;
    intptr_t value;
    intptr_t programAfter;  // starting from program 1 with an edit
};

// Rows print as their name in test listings.
void PrintTo(const ProgramSelection& row, std::ostream* out) { *out << row.name; }

class SetProgramValue : public FrameHostTest,
                        public ::testing::WithParamInterface<ProgramSelection> {};

// The guard compares the whole value, signed, with the four programs; what
// passes it goes on as its low 32 bits, and the effect refuses negative ones.
TEST_P(SetProgramValue, ComparesInFullWidth) {
    const ProgramSelection& row = GetParam();
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // Starting from program 1 and not from 0 keeps the outcomes apart: a refused value leaves 1,
    // while a value wrongly cut down to 0 would move to program 0.
    effect.dispatch(effSetProgram, 0, 1);
    // An edit that a reselection of program 1 would undo.
    effect.setParameter(0, 0.9f);
    // Taken after the edit, so that a refused selection must keep the edited 0.9 as well as the
    // program number.
    const ObservableState before = observe(effect);
    HostCallback::reset(ostrel::host::Recording::on);

    // The answer is 0 whether or not the program was accepted, so the result has to be read back
    // with effGetProgram.
    EXPECT_EQ(effect.dispatch(effSetProgram, 0, row.value), 0);
    EXPECT_EQ(effect.dispatch(effGetProgram), row.programAfter);
    // Value 4 leaves program 1 and takes this branch: the snapshot must match, edit included.
    // Value 1 also ends on program 1 but takes the other branch, because reselecting applies the
    // factory values again. That check needs a factory value other than 0.9 for parameter 0 in
    // each program the rows select.
    if (row.programAfter == 1 && row.value != 1) {
        EXPECT_EQ(observe(effect), before) << "a refused selection changed something";
    } else {
        // A selection applies the factory values, which undoes the edit.
        EXPECT_NE(reference::bitsOf(effect.getParameter(0)), reference::bitsOf(0.9f));
    }
    EXPECT_TRUE(HostCallback::calls().empty());
}

// Traced through the guard: 4294967296 (bit 32 only) is not below 4, so it is refused although its
// low 32 bits are 0. -1 is below 4 and passes, but its low 32 bits are still -1 and the effect
// refuses it. The lowest intptr_t passes too, and its low 32 bits are 0, so program 0 is selected.
INSTANTIATE_TEST_SUITE_P(
    Values, SetProgramValue,
    ::testing::Values(
        ProgramSelection{"zero", 0, 0}, ProgramSelection{"two", 2, 2},
        ProgramSelection{"three", 3, 3}, ProgramSelection{"currentAgain", 1, 1},
        ProgramSelection{"four", 4, 1}, ProgramSelection{"five", 5, 1},
        ProgramSelection{"int32Max", std::numeric_limits<int32_t>::max(), 1},
        ProgramSelection{"bit32Only", intptr_t{1} << 32, 1},
        ProgramSelection{"bit32PlusOne", (intptr_t{1} << 32) + 1, 1},
        ProgramSelection{"int64Max", std::numeric_limits<intptr_t>::max(), 1},
        ProgramSelection{"minusOne", -1, 1}, ProgramSelection{"minusFour", -4, 1},
        ProgramSelection{"int32Min", std::numeric_limits<int32_t>::min(), 1},
        // Negative in full width, so the guard lets it pass; its low 32 bits
        // are a valid program number, and that program is selected.
        ProgramSelection{"negativeWithLowBitsTwo",
                         static_cast<intptr_t>(static_cast<uintptr_t>(0xFFFFFFFF00000002ull)), 2},
        ProgramSelection{"int64MinLowBitsZero", std::numeric_limits<intptr_t>::min(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameHostTest, GetProgramAnswersTheCurrentProgramAtFullWidth) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // A new instance starts on program 0, and each number here differs from the one before it, so
    // each round has to make a real switch to pass. The query carries a stray index, value and opt
    // to show that they do not affect the answer.
    for (intptr_t program : {3, 0, 2, 1}) {
        effect.dispatch(effSetProgram, 0, program);
        EXPECT_EQ(effect.dispatch(effGetProgram, 7, -1, nullptr, 2.0f), program);
    }
}

// Switching off and on reaches the effect's suspend and resume, which do
// nothing a host can see: no host call (no request for MIDI), answer 0.
// A value whose only set bit is bit 32 means resume; a host sees the same.
TEST_F(FrameHostTest, MainsChangedCallsTheHostNotAtAll) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    HostCallback::reset(ostrel::host::Recording::on);
    const ObservableState before = observe(effect);
    // One instance goes through the whole sequence, so switching on twice, or off after on, is
    // covered as well as the single values. The snapshot is compared after the last value.
    for (intptr_t value : {intptr_t{1}, intptr_t{0}, intptr_t{1} << 32, intptr_t{-1},
                           std::numeric_limits<intptr_t>::min(), intptr_t{1}}) {
        EXPECT_EQ(effect.dispatch(effMainsChanged, 0, value), 0) << value;
    }
    EXPECT_TRUE(HostCallback::calls().empty());
    EXPECT_EQ(observe(effect), before);
}

// The sample rate and block size feed nothing that a host can read back from
// this effect (no display depends on them), so all a host can see is the
// answer 0, no host call and no other change. Which argument is taken is
// checked in the frame's white-box tests.
TEST_F(FrameHostTest, SampleRateAndBlockSizeAnswerZeroAndChangeNothingVisible) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    HostCallback::reset(ostrel::host::Recording::on);
    const ObservableState before = observe(effect);
    const float rates[] = {44100.0f, 0.0f, -1.0f, 192000.0f,
                           std::numeric_limits<float>::quiet_NaN()};
    // The rate travels in opt while value holds a plausible 48000, so both places a rate could be
    // read from are filled. Zero, negative and NaN rates must get the same answer as ordinary
    // ones.
    for (float rate : rates) {
        EXPECT_EQ(effect.dispatch(effSetSampleRate, 0, 48000, nullptr, rate), 0);
    }
    for (intptr_t size : {intptr_t{512}, intptr_t{0}, intptr_t{-1}, (intptr_t{1} << 32) | 512}) {
        EXPECT_EQ(effect.dispatch(effSetBlockSize, 0, size), 0);
    }
    EXPECT_TRUE(HostCallback::calls().empty());
    EXPECT_EQ(observe(effect), before);
}

TEST_F(FrameHostTest, GetChunkLeavesTheDataPointerAndSetChunkAnswersZero) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    GuardedBuffer chunk;
    for (int32_t isPreset : {0, 1, -1}) {
        // The pointer starts out non-null and off the buffer's start, so it would show if
        // effGetChunk cleared it or pointed it elsewhere. It is set again in each round, and its
        // own address is what the request receives.
        void* data = chunk.data() + 3;
        EXPECT_EQ(effect.dispatch(effGetChunk, isPreset, 0, &data), 0);
        EXPECT_EQ(data, chunk.data() + 3) << "isPreset " << isPreset;
        EXPECT_EQ(effect.dispatch(effSetChunk, isPreset, 100, chunk.data()), 0);
        EXPECT_EQ(effect.dispatch(effSetChunk, isPreset, 0, nullptr), 0);
    }
    EXPECT_TRUE(chunk.untouched());
}

TEST_F(FrameHostTest, CanDoAnswersZeroForEveryText) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    HostCallback::reset(ostrel::host::Recording::on);
    const char* texts[] = {"receiveVstMidiEvent",
                           "receiveVstEvents",
                           "sendVstEvents",
                           "sendVstMidiEvent",
                           "bypass",
                           "plugAsChannelInsert",
                           "offline",
                           "midiProgramNames",
                           "",
                           "no such capability at all, and rather long too"};
    for (const char* text : texts) {
        // The request takes a writable pointer, and a string literal must not be written to. The
        // copy gives it one, and comparing the copy with the literal afterwards shows that the
        // question was only read.
        std::string copy = text;
        EXPECT_EQ(effect.dispatch(effCanDo, 0, 0, copy.data()), 0) << '"' << text << '"';
        EXPECT_EQ(copy, text);
    }
    EXPECT_TRUE(HostCallback::calls().empty()) << "asked the host";
}

TEST_F(FrameHostTest, EveryIndexCanBeAutomated) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // Indexes 0 to 5 are the parameters; the rest lie outside them on both sides. The answer is 1
    // for these too, so a host cannot use this opcode to find out how many parameters there are.
    for (int32_t index : {0, 1, 2, 3, 4, 5, 6, 7, 100, -1, -6, std::numeric_limits<int32_t>::min(),
                          std::numeric_limits<int32_t>::max()}) {
        EXPECT_EQ(effect.dispatch(effCanBeAutomated, index), 1) << "index " << index;
    }
}

TEST_F(FrameHostTest, CurrentMidiProgramAnswersMinusOneAtFullWidth) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    for (int32_t channel : {0, 1, 15, -1}) {
        GuardedBuffer record;
        const intptr_t answer =
            effect.dispatch(effGetCurrentMidiProgram, channel, 0, record.data());
        EXPECT_EQ(answer, -1);
        // The same answer seen as unsigned must have all its bits set. A 32-bit -1 widened without
        // its sign would arrive as 4294967295 and fail on a 64-bit host.
        EXPECT_EQ(static_cast<uintptr_t>(answer), std::numeric_limits<uintptr_t>::max());
        EXPECT_TRUE(record.untouched());
        // The other MIDI program requests get the same buffer, which was checked just before. A
        // failure of the later check therefore points to one of these and not to
        // effGetCurrentMidiProgram.
        EXPECT_EQ(effect.dispatch(effGetMidiProgramName, channel, 0, record.data()), 0);
        EXPECT_EQ(effect.dispatch(effGetMidiProgramCategory, channel, 0, record.data()), 0);
        EXPECT_EQ(effect.dispatch(effHasMidiProgramsChanged, channel), 0);
        EXPECT_EQ(effect.dispatch(effGetMidiKeyName, channel, 0, record.data()), 0);
        EXPECT_TRUE(record.untouched());
    }
}

// A value and the answer expected for it. The rule is the one EveryOpcodeThatTouchesNoMemory
// computes with casts; here the results are written out, so the two check it independently.
struct TotalSamples {
    const char* name;
    intptr_t value;
    intptr_t answer;
};

// Rows print as their name in test listings.
void PrintTo(const TotalSamples& row, std::ostream* out) { *out << row.name; }

class TotalSampleToProcess : public FrameHostTest,
                             public ::testing::WithParamInterface<TotalSamples> {};

TEST_P(TotalSampleToProcess, AnswersTheLow32BitsWithTheirSign) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    EXPECT_EQ(effect.dispatch(effSetTotalSampleToProcess, 0, GetParam().value), GetParam().answer);
}

// 0xFFFFFFFF is 4294967295 as a full-width value, but its low 32 bits read as signed are -1. In
// the same way 0x80000000 becomes -2147483648, and 7 with any bits set above the low half stays 7.
INSTANTIATE_TEST_SUITE_P(
    Values, TotalSampleToProcess,
    ::testing::Values(
        TotalSamples{"zero", 0, 0}, TotalSamples{"seven", 7, 7}, TotalSamples{"minusFive", -5, -5},
        TotalSamples{"int32Max", std::numeric_limits<int32_t>::max(),
                     std::numeric_limits<int32_t>::max()},
        TotalSamples{"int32Min", std::numeric_limits<int32_t>::min(),
                     std::numeric_limits<int32_t>::min()},
        TotalSamples{"sevenWithBit32", (intptr_t{1} << 32) | 7, 7},
        TotalSamples{"sevenWithHighBits",
                     static_cast<intptr_t>(static_cast<uintptr_t>(0xABCD000000000007ull)), 7},
        TotalSamples{"lowAllOnes", intptr_t{0xFFFFFFFF}, -1},
        TotalSamples{"lowAllOnesWithHighBits", (intptr_t{0x1234} << 32) | intptr_t{0xFFFFFFFF}, -1},
        TotalSamples{"lowBit31", intptr_t{0x80000000}, std::numeric_limits<int32_t>::min()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameHostTest, GetSpeakerArrangementSetsBothPointersToNull) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    GuardedBuffer inputRecord, outputRecord;
    // Both pointers start out non-null, so the nulls expected below can only come from the
    // request. The addresses of these variables are passed, one in value and one in ptr; the
    // buffers they point to must not be written.
    void* input = inputRecord.data();
    void* output = outputRecord.data();
    EXPECT_EQ(
        effect.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&input), &output),
        0);
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
    EXPECT_TRUE(inputRecord.untouched());
    EXPECT_TRUE(outputRecord.untouched());
    // The setter is given the buffers themselves, not addresses of pointers. It answers 0 and
    // leaves them as they were.
    EXPECT_EQ(effect.dispatch(effSetSpeakerArrangement, 0,
                              reinterpret_cast<intptr_t>(inputRecord.data()), outputRecord.data()),
              0);
    EXPECT_TRUE(inputRecord.untouched());
    EXPECT_TRUE(outputRecord.untouched());
}

// A null address for either pointer: nothing is written through the other.
TEST_F(FrameHostTest, GetSpeakerArrangementWithANullAddressWritesNothing) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    GuardedBuffer record;
    void* pointer = record.data();
    // Only ptr is given here, then only value, then neither. Handling each address by itself would
    // set the pointer to null in the first two requests; it must keep its value because both
    // addresses are needed before anything is stored.
    EXPECT_EQ(effect.dispatch(effGetSpeakerArrangement, 0, 0, &pointer), 0);
    EXPECT_EQ(pointer, record.data());
    EXPECT_EQ(
        effect.dispatch(effGetSpeakerArrangement, 0, reinterpret_cast<intptr_t>(&pointer), nullptr),
        0);
    EXPECT_EQ(pointer, record.data());
    EXPECT_EQ(effect.dispatch(effGetSpeakerArrangement, 0, 0, nullptr), 0);
}

TEST_F(FrameHostTest, PropertyRecordsStayUntouched) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    for (int32_t opcode :
         {effGetInputProperties, effGetOutputProperties, effGetParameterProperties}) {
        for (int32_t index : {0, 1, 2, 5, 6, -1, 1000}) {
            // A new buffer for each pair of opcode and index, so a stray write is reported with
            // the pair that caused it.
            GuardedBuffer record(512);
            EXPECT_EQ(effect.dispatch(opcode, index, 0, record.data()), 0)
                << "opcode " << opcode << " index " << index;
            EXPECT_TRUE(record.untouched()) << "opcode " << opcode << " index " << index;
        }
    }
}

// Identity: texts byte for byte, NUL padded to the limit, nothing past it.
struct IdentityText {
    const char* name;
    int32_t opcode;
    const char* text;
    // The last position that may be written, not a count of characters: the effect fills positions
    // 0 to limit, which makes limit + 1 bytes.
    int32_t limit;
};

// Rows print as their name in test listings.
void PrintTo(const IdentityText& row, std::ostream* out) { *out << row.name; }

class IdentityTexts : public FrameHostTest, public ::testing::WithParamInterface<IdentityText> {};

TEST_P(IdentityTexts, AreWrittenWholeUnderTheirLimit) {
    const IdentityText& row = GetParam();
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // The index has no meaning for these texts, so a valid one, a higher one and a negative one
    // must give the same bytes.
    for (int32_t index : {0, 3, -1}) {
        intptr_t answer = 0;
        GuardedBuffer buffer = frame_test::queryGuarded(effect, row.opcode, index, 0, &answer);
        EXPECT_EQ(answer, 1);
        // With limit 32, an 18-character name is checked as 33 bytes: the 18 characters and 15
        // NULs. The guard check then starts at position 33.
        const size_t written = static_cast<size_t>(row.limit) + 1;
        EXPECT_EQ(buffer.bytes(written), paddedBytes(row.text, row.limit))
            << frame_test::escaped(buffer.bytes(written));
        EXPECT_TRUE(buffer.untouchedFrom(written)) << "wrote past position " << row.limit;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IdentityTexts,
    ::testing::Values(IdentityText{"effectName", effGetEffectName, "Ostrel (Optimized)", 32},
                      IdentityText{"vendor", effGetVendorString, "Tarnwick", 64},
                      IdentityText{"product", effGetProductString, "Ostrel (Optimized)", 64}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FrameHostTest, IdentityNumbers) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    EXPECT_EQ(effect.dispatch(effGetVendorVersion), 1);
    EXPECT_EQ(effect.dispatch(effGetVstVersion), 2400);
    EXPECT_EQ(effect.dispatch(effGetPlugCategory), 0);
    EXPECT_EQ(effect.dispatch(effGetTailSize), 0);
    EXPECT_EQ(effect.dispatch(effGetNumMidiInputChannels), 0);
    EXPECT_EQ(effect.dispatch(effGetNumMidiOutputChannels), 0);
    // Read straight from the descriptor, not through an opcode. Hosts recognise a VST 2 plug-in in
    // saved projects by this number, so a change would make them fail to find the effect.
    EXPECT_EQ(effect.descriptor()->uniqueID, 0x514F5854);
}

// Text and record opcodes given a null ptr: answer 0, nothing written, no
// crash, whatever the index.
TEST_F(FrameHostTest, TextOpcodesWithANullPointerDoNothing) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    // A program other than the starting one and an edited parameter give the snapshot something to
    // lose: a request that reset the instance would otherwise go unnoticed.
    effect.dispatch(effSetProgram, 0, 2);
    effect.setParameter(4, 0.2f);
    const ObservableState before = observe(effect);
    for (int32_t opcode : {effSetProgramName, effGetProgramName, effGetParamLabel,
                           effGetParamDisplay, effGetParamName, effGetProgramNameIndexed,
                           effGetEffectName, effGetVendorString, effGetProductString}) {
        // The indexes cover both kinds of lookup: 2 is valid for parameters and programs, 5 is the
        // last parameter but past the four programs, and 6 and -1 are outside both.
        for (int32_t index : {0, 2, 5, 6, -1}) {
            EXPECT_EQ(effect.dispatch(opcode, index, 0, nullptr), 0)
                << "opcode " << opcode << " index " << index;
        }
    }
    EXPECT_EQ(observe(effect), before);
}

TEST_F(FrameHostTest, RequestsWithArgumentsAnswerZero) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    GuardedBuffer record;
    // The values include one with only bit 32 set, which is zero in its low half but not as a
    // whole, so the answers must not depend on how much of the value is looked at.
    for (intptr_t value : {intptr_t{0}, intptr_t{1}, intptr_t{-1}, intptr_t{1} << 32}) {
        EXPECT_EQ(effect.dispatch(effSetBypass, 0, value), 0);
        EXPECT_EQ(effect.dispatch(effSetProcessPrecision, 0, value), 0);
        EXPECT_EQ(effect.dispatch(effSetPanLaw, 0, value, nullptr, 0.5f), 0);
        EXPECT_EQ(effect.dispatch(effProcessEvents, 0, value, record.data()), 0);
        EXPECT_EQ(effect.dispatch(effVendorSpecific, 7, value, record.data(), 3.0f), 0);
        EXPECT_EQ(effect.dispatch(effString2Parameter, 0, value, record.data()), 0);
        EXPECT_EQ(effect.dispatch(effOfflineNotify, 1, value, record.data()), 0);
        EXPECT_EQ(effect.dispatch(effBeginLoadBank, 0, value, record.data()), 0);
        EXPECT_EQ(effect.dispatch(effBeginLoadProgram, 0, value, record.data()), 0);
    }
    // One buffer serves all the requests that take a ptr, and it is checked once at the end, so a
    // failure here does not tell which opcode wrote.
    EXPECT_TRUE(record.untouched());
}

}  // namespace
