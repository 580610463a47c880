// The base classes' wrappers around the host callback, against a recording
// host: which host opcode each sends with which index, value, ptr and opt,
// how it turns the host's answer into its result, and what each answers
// without a host.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "frame/ExtendedEffect.h"
#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "tests/frame_test_helpers.h"
#include "tests/reference/FloatBits.h"

using namespace ostrel::frame;

namespace {

using frame_test::GuardedBuffer;
using ostrel::host::HostCallback;
using reference::bitsOf;

// Gives the tests a concrete effect to call the base class wrappers on. Its audio processing does
// nothing, and the callback it is built with decides whether there is a host: the recording
// callback, a test's own lambda, or null.
class ServiceEffect : public AudioEffectX {
public:
    explicit ServiceEffect(audioMasterCallback master) : AudioEffectX(master, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
    void setParameter(int32_t index, float value) override {
        // Each call is kept as text in call order. std::to_string prints a float with six
        // decimals, so index 2 and value 0.75 become "2=0.750000". The index is not range checked
        // here, so -1 is recorded like any other.
        setCalls.push_back(std::to_string(index) + "=" + std::to_string(value));
    }
    std::vector<std::string> setCalls;
};

// As an answer this is not zero at full width, yet its low 32 bits are zero. That tells a wrapper
// testing the whole answer (true) from one that first narrows it to int32_t (0). The shift needs
// an intptr_t wider than 32 bits.
constexpr intptr_t kBit32 = intptr_t{1} << 32;

// Stands for the address the test passes as the service's record or text.
constexpr intptr_t kArgumentAddress = 0x7A7A7A;

// Pairs a raw host answer with the value the wrapper must turn it into. kArgumentAddress in either
// field is a marker which the test swaps for the real buffer address, since that address is not
// known when the table is built.
struct AnswerCase {
    intptr_t hostAnswer;
    intptr_t result;  // kArgumentAddress: the address the test passed
};

// Describes one wrapper call: how to make it, the host call it must produce, and the results
// expected for several host answers and for no host at all.
struct ServiceRow {
    const char* name;
    // Brings every wrapper to one return type so that a single test body can compare them: a bool
    // becomes 1 or 0, a pointer its address, and a void call a fixed 0.
    std::function<intptr_t(ServiceEffect&, void* argument)> call;
    int32_t opcode;
    int32_t index;
    intptr_t value;
    // When this is false the test demands a null ptr, so a wrapper that takes no record or text
    // must not pass a stray pointer to the host.
    bool passesArgument;  // ptr is the argument, else null
    float opt;
    std::vector<AnswerCase> answers;
    // This is not 0 in every row: getMasterVersion and the two pin queries expect 1. For the pins
    // that fits their inverted answer, where a host reply of 0 means connected.
    intptr_t withoutHost;
};

// GoogleTest finds this by argument-dependent lookup. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const ServiceRow& row, std::ostream* out) { *out << row.name; }

// Turns pointer results into integers so that they fit the same result column as numbers and
// flags. A null pointer compares equal to the 0 in the tables.
template <typename T>
intptr_t address(T* pointer) {
    return reinterpret_cast<intptr_t>(pointer);
}

// Answer patterns: yes when the whole answer is not zero; the low 32 bits
// with their sign; an address.
const std::vector<AnswerCase> kYesNo = {{0, 0}, {1, 1}, {-1, 1}, {kBit32, 1}, {2400, 1}};
// The upper half is dropped and bit 31 becomes the sign: kBit32 | 64 gives 64, kBit32 alone gives
// 0, and 0xFFFFFFFF gives -1 although it is positive at full width.
const std::vector<AnswerCase> kLow32 = {{0, 0},      {64, 64},        {-1, -1}, {kBit32 | 64, 64},
                                        {kBit32, 0}, {0xFFFFFFFF, -1}};
// The answer must come back unchanged as a pointer. The -16 case checks that a value with its high
// bits set survives, and nothing here is dereferenced.
const std::vector<AnswerCase> kAddress = {{0, 0}, {kArgumentAddress, kArgumentAddress}, {-16, -16}};
// Used for wrappers that return void. The row's lambda supplies the 0, so these cases show that no
// answer disturbs the call, not that an answer is converted.
const std::vector<AnswerCase> kIgnored = {{0, 0}, {1, 0}, {-1, 0}};

// Builds one row per wrapper call, with fields in the order ServiceRow declares them. Row names
// become test names, so each must be unique and hold letters, digits or underscores. Arguments are
// mostly distinct nonzero numbers, so that an index and a value swapped by mistake would show up.
std::vector<ServiceRow> serviceRows() {
    using E = ServiceEffect;
    // Rows capture this helper by value because their std::function objects outlive this
    // function's locals.
    auto text = [](void* argument) { return static_cast<char*>(argument); };
    return {
        {"getMasterVersion",
         [](E& e, void*) { return e.getMasterVersion(); },
         audioMasterVersion,
         0,
         0,
         false,
         0.0f,
         {{2400, 2400}, {0, 1}, {kBit32, 1}, {kBit32 | 7, 7}, {-1, -1}},
         1},
        {"getCurrentUniqueId",
         [](E& e, void*) { return e.getCurrentUniqueId(); },
         audioMasterCurrentId,
         0,
         0,
         false,
         0.0f,
         {{0x514F5854, 0x514F5854}, {kBit32 | 5, 5}, {0, 0}, {-2, -2}},
         0},
        {"masterIdle",
         [](E& e, void*) {
             // masterIdle has no result to check, so the lambda returns 0 itself. The row then
             // tests the opcode and the arguments sent.
             e.masterIdle();
             return intptr_t{0};
         },
         audioMasterIdle, 0, 0, false, 0.0f, kIgnored, 0},
        {"isInputConnected",
         [](E& e, void*) { return e.isInputConnected(3) ? 1 : 0; },
         audioMasterPinConnected,
         3,
         0,
         false,
         0.0f,
         {{0, 1}, {1, 0}, {-1, 0}, {kBit32, 1}, {kBit32 | 1, 0}},
         1},
        {"isOutputConnected",
         [](E& e, void*) { return e.isOutputConnected(5) ? 1 : 0; },
         audioMasterPinConnected,
         5,
         1,
         false,
         0.0f,
         {{0, 1}, {1, 0}, {-1, 0}, {kBit32, 1}, {kBit32 | 1, 0}},
         1},
        {"beginEdit", [](E& e, void*) { return e.beginEdit(4) ? 1 : 0; }, audioMasterBeginEdit, 4,
         0, false, 0.0f, kYesNo, 0},
        {"endEdit", [](E& e, void*) { return e.endEdit(-2) ? 1 : 0; }, audioMasterEndEdit, -2, 0,
         false, 0.0f, kYesNo, 0},
        {"ioChanged", [](E& e, void*) { return e.ioChanged() ? 1 : 0; }, audioMasterIOChanged, 0, 0,
         false, 0.0f, kYesNo, 0},
        {"getInputLatency", [](E& e, void*) { return e.getInputLatency(); },
         audioMasterGetInputLatency, 0, 0, false, 0.0f, kLow32, 0},
        {"getOutputLatency", [](E& e, void*) { return e.getOutputLatency(); },
         audioMasterGetOutputLatency, 0, 0, false, 0.0f, kLow32, 0},
        {"getTimeInfo", [](E& e, void*) { return address(e.getTimeInfo(0x2F)); },
         audioMasterGetTime, 0, 0x2F, false, 0.0f, kAddress, 0},
        {"getCurrentProcessLevel", [](E& e, void*) { return e.getCurrentProcessLevel(); },
         audioMasterGetCurrentProcessLevel, 0, 0, false, 0.0f, kLow32, 0},
        {"getAutomationState", [](E& e, void*) { return e.getAutomationState(); },
         audioMasterGetAutomationState, 0, 0, false, 0.0f, kLow32, 0},
        {"getHostVendorString",
         [text](E& e, void* a) { return e.getHostVendorString(text(a)) ? 1 : 0; },
         audioMasterGetVendorString, 0, 0, true, 0.0f, kYesNo, 0},
        {"getHostProductString",
         [text](E& e, void* a) { return e.getHostProductString(text(a)) ? 1 : 0; },
         audioMasterGetProductString, 0, 0, true, 0.0f, kYesNo, 0},
        {"getHostVendorVersion", [](E& e, void*) { return e.getHostVendorVersion(); },
         audioMasterGetVendorVersion, 0, 0, false, 0.0f, kLow32, 0},
        {"hostVendorSpecific",
         [](E& e, void* a) { return e.hostVendorSpecific(9, intptr_t{1} << 40, a, 1.5f); },
         audioMasterVendorSpecific,
         9,
         intptr_t{1} << 40,
         true,
         1.5f,
         {{0, 0}, {0x123456789AB, 0x123456789AB}, {-1, -1}, {kBit32, kBit32}},
         0},
        {"canHostDo", [text](E& e, void* a) { return e.canHostDo(text(a)); }, audioMasterCanDo, 0,
         0, true, 0.0f, kYesNo, 0},
        {"getHostLanguage", [](E& e, void*) { return e.getHostLanguage(); }, audioMasterGetLanguage,
         0, 0, false, 0.0f, kLow32, 0},
        {"getDirectory", [](E& e, void*) { return address(e.getDirectory()); },
         audioMasterGetDirectory, 0, 0, false, 0.0f, kAddress, 0},
        {"updateDisplay", [](E& e, void*) { return e.updateDisplay() ? 1 : 0; },
         audioMasterUpdateDisplay, 0, 0, false, 0.0f, kYesNo, 0},
        {"sizeWindow", [](E& e, void*) { return e.sizeWindow(640, 480) ? 1 : 0; },
         audioMasterSizeWindow, 640, 480, false, 0.0f, kYesNo, 0},
        {"openFileSelector",
         [](E& e, void* a) { return e.openFileSelector(static_cast<VstFileSelect*>(a)) ? 1 : 0; },
         audioMasterOpenFileSelector, 0, 0, true, 0.0f, kYesNo, 0},
        {"closeFileSelector",
         [](E& e, void* a) { return e.closeFileSelector(static_cast<VstFileSelect*>(a)) ? 1 : 0; },
         audioMasterCloseFileSelector, 0, 0, true, 0.0f, kYesNo, 0},
        {"offlineReadSource",
         [](E& e, void* a) {
             // The flag travels as the index and the option as the value: true with option 7 must
             // arrive as index 1, value 7.
             return e.offlineRead(static_cast<VstOfflineTask*>(a), 7, true) ? 1 : 0;
         },
         audioMasterOfflineRead, 1, 7, true, 0.0f, kYesNo, 0},
        {"offlineReadDestination",
         [](E& e, void* a) {
             // Same opcode and option as the row before, but false must arrive as index 0. The two
             // rows together pin down the flag's direction.
             return e.offlineRead(static_cast<VstOfflineTask*>(a), 7, false) ? 1 : 0;
         },
         audioMasterOfflineRead, 0, 7, true, 0.0f, kYesNo, 0},
        {"offlineWrite",
         [](E& e, void* a) { return e.offlineWrite(static_cast<VstOfflineTask*>(a), 3) ? 1 : 0; },
         audioMasterOfflineWrite, 0, 3, true, 0.0f, kYesNo, 0},
        {"offlineStart",
         [](E& e, void* a) { return e.offlineStart(static_cast<VstAudioFile*>(a), 4, 2) ? 1 : 0; },
         audioMasterOfflineStart, 2, 4, true, 0.0f, kYesNo, 0},
        {"offlineGetCurrentPass", [](E& e, void*) { return e.offlineGetCurrentPass(); },
         audioMasterOfflineGetCurrentPass, 0, 0, false, 0.0f, kYesNo, 0},
        {"offlineGetCurrentMetaPass", [](E& e, void*) { return e.offlineGetCurrentMetaPass(); },
         audioMasterOfflineGetCurrentMetaPass, 0, 0, false, 0.0f, kYesNo, 0},
        {"wantMidi",
         [](E& e, void*) {
             // The argument 1 must arrive in value, with index left at 0.
             e.wantMidi(1);
             return intptr_t{0};
         },
         audioMasterWantMidi, 0, 1, false, 0.0f, kIgnored, 0},
        {"tempoAt", [](E& e, void*) { return e.tempoAt(1234); }, audioMasterTempoAt, 0, 1234, false,
         0.0f, kLow32, 0},
        {"getNumAutomatableParameters", [](E& e, void*) { return e.getNumAutomatableParameters(); },
         audioMasterGetNumAutomatableParameters, 0, 0, false, 0.0f, kLow32, 0},
        {"getParameterQuantization", [](E& e, void*) { return e.getParameterQuantization(); },
         audioMasterGetParameterQuantization, 0, 0, false, 0.0f, kLow32, 0},
        {"needIdle", [](E& e, void*) { return e.needIdle() ? 1 : 0; }, audioMasterNeedIdle, 0, 0,
         false, 0.0f, kYesNo, 0},
        {"getPreviousPlug", [](E& e, void*) { return address(e.getPreviousPlug(3)); },
         audioMasterGetPreviousPlug, 0, 0, false, 0.0f, kAddress, 0},
        {"getNextPlug", [](E& e, void*) { return address(e.getNextPlug(3)); },
         audioMasterGetNextPlug, 0, 0, false, 0.0f, kAddress, 0},
        {"willReplaceOrAccumulate", [](E& e, void*) { return e.willReplaceOrAccumulate(); },
         audioMasterWillReplaceOrAccumulate, 0, 0, false, 0.0f, kLow32, 0},
        {"setOutputSampleRate",
         [](E& e, void*) {
             // The rate is the one thing this service sends, and it goes in opt as a float. Index
             // and value stay 0.
             e.setOutputSampleRate(48000.0f);
             return intptr_t{0};
         },
         audioMasterSetOutputSampleRate, 0, 0, false, 48000.0f, kIgnored, 0},
        {"getInputSpeakerArrangement",
         [](E& e, void*) { return address(e.getInputSpeakerArrangement()); },
         audioMasterGetInputSpeakerArrangement, 0, 0, false, 0.0f, kAddress, 0},
        {"getOutputSpeakerArrangement",
         [](E& e, void*) { return address(e.getOutputSpeakerArrangement()); },
         audioMasterGetOutputSpeakerArrangement, 0, 0, false, 0.0f, kAddress, 0},
        {"openWindow",
         [](E& e, void* a) { return address(e.openWindow(static_cast<VstWindow*>(a))); },
         audioMasterOpenWindow, 0, 0, true, 0.0f, kAddress, 0},
        {"closeWindow",
         [](E& e, void* a) { return e.closeWindow(static_cast<VstWindow*>(a)) ? 1 : 0; },
         audioMasterCloseWindow, 0, 0, true, 0.0f, kYesNo, 0},
        {"getChunkFile", [](E& e, void* a) { return e.getChunkFile(a) ? 1 : 0; },
         audioMasterGetChunkFile, 0, 0, true, 0.0f, kYesNo, 0},
    };
}

class HostService : public ::testing::TestWithParam<ServiceRow> {
protected:
    // The recording host keeps its calls and answers in static state shared by all tests, so each
    // test starts from a reset. The test without a host relies on this when it expects an empty
    // call list.
    void SetUp() override { HostCallback::reset(ostrel::host::Recording::on); }
};

// Runs every answer of a row through a fresh effect and buffer, then compares both the converted
// result and the one call the host received.
TEST_P(HostService, SendsItsOpcodeOnceAndConvertsTheAnswer) {
    const ServiceRow& row = GetParam();
    for (const AnswerCase& answer : row.answers) {
        // SetUp's reset covers the first answer alone. Without a reset in the loop, calls from
        // earlier answers would add up and the check for exactly one call would fail from the
        // second answer on.
        HostCallback::reset(ostrel::host::Recording::on);
        GuardedBuffer argument;
        // Swaps the marker for this round's buffer address. Any other answer, such as 2400 or -1,
        // goes to the host as written in the row.
        const intptr_t hostAnswer =
            answer.hostAnswer == kArgumentAddress ? address(argument.data()) : answer.hostAnswer;
        const intptr_t expected =
            answer.result == kArgumentAddress ? address(argument.data()) : answer.result;
        HostCallback::setAnswer(row.opcode, hostAnswer);
        // The effect is created after the reset, so a host call made during construction would be
        // counted too and break the size check below.
        ServiceEffect effect(HostCallback::callback);
        const intptr_t result = row.call(effect, argument.data());
        EXPECT_EQ(result, expected) << "host answering " << hostAnswer;
        const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
        // This has to be an ASSERT: the checks below read calls[0], which would be out of bounds
        // if the wrapper had made no call.
        ASSERT_EQ(calls.size(), 1u) << "host answering " << hostAnswer;
        EXPECT_EQ(calls[0].effect, effect.getAeffect());
        EXPECT_EQ(calls[0].opcode, row.opcode);
        EXPECT_EQ(calls[0].index, row.index);
        EXPECT_EQ(calls[0].value, row.value);
        EXPECT_EQ(calls[0].ptr, row.passesArgument ? argument.data() : nullptr);
        // Comparing bits is stricter than comparing floats: -0.0f in place of 0.0f would pass a
        // float comparison but fails here.
        EXPECT_EQ(bitsOf(calls[0].opt), bitsOf(row.opt));
        EXPECT_TRUE(argument.untouched());
    }
}

// With a null callback the wrapper must return the row's fallback without following the null
// function pointer, and must leave the caller's buffer alone.
TEST_P(HostService, WithoutAHostCallsNothingAndGivesTheEmptyAnswer) {
    const ServiceRow& row = GetParam();
    ServiceEffect effect(nullptr);
    GuardedBuffer argument;
    EXPECT_EQ(row.call(effect, argument.data()), row.withoutHost);
    EXPECT_TRUE(argument.untouched());
    EXPECT_TRUE(HostCallback::calls().empty());
}

// Both parameterised tests above run once for each row, and the row's name ends the test name,
// which makes a single service easy to filter for.
INSTANTIATE_TEST_SUITE_P(Services, HostService, ::testing::ValuesIn(serviceRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Holds the cases that do not fit the row table: null records, wrappers that store the answer, and
// the order of setting and notifying.
class HostServiceTest : public ::testing::Test {
protected:
    void SetUp() override { HostCallback::reset(ostrel::host::Recording::on); }
};

TEST_F(HostServiceTest, RecordServicesGivenNoRecordAnswerFalseWithoutACall) {
    // The host is primed to answer yes, so a wrapper that forwarded the null record would return
    // true. An answer of 0 would hide that mistake.
    HostCallback::setAnswer(audioMasterOpenFileSelector, 1);
    HostCallback::setAnswer(audioMasterCloseFileSelector, 1);
    HostCallback::setAnswer(audioMasterGetChunkFile, 1);
    ServiceEffect effect(HostCallback::callback);
    EXPECT_FALSE(effect.openFileSelector(nullptr));
    EXPECT_FALSE(effect.closeFileSelector(nullptr));
    EXPECT_FALSE(effect.getChunkFile(nullptr));
    EXPECT_TRUE(HostCallback::calls().empty());
}

// The host's sample rate is taken at full width and stored only when it is
// positive; the result is the stored rate either way.
TEST_F(HostServiceTest, UpdateSampleRateStoresOnlyPositiveAnswers) {
    struct Case {
        intptr_t answer;
        float stored;
    };
    // Rows storing 22050 expect the earlier rate to be kept. 0x1FFFFFFFF is 8589934591, which a
    // float cannot hold exactly, so it is stored rounded to 8589934592.
    const Case cases[] = {
        {48000, 48000.0f},
        {0, 22050.0f},
        {-1, 22050.0f},
        {std::numeric_limits<intptr_t>::min(), 22050.0f},
        {kBit32, 4294967296.0f},
        // Positive in full width although its low 32 bits are negative.
        {0x1FFFFFFFF, 8589934592.0f},
        {96001, 96001.0f},
    };
    for (const Case& c : cases) {
        HostCallback::reset(ostrel::host::Recording::on);
        HostCallback::setAnswer(audioMasterGetSampleRate, c.answer);
        ServiceEffect effect(HostCallback::callback);
        // The starting rate differs from the 44100 of a new effect, so keeping the old rate can be
        // told from falling back to the initial one.
        effect.setSampleRate(22050.0f);
        const double result = effect.updateSampleRate();
        // The result is compared with the float widened to double, so it must carry the rounding
        // of the stored rate rather than the host's exact integer.
        EXPECT_EQ(result, static_cast<double>(c.stored)) << "answer " << c.answer;
        EXPECT_EQ(bitsOf(effect.getSampleRate()), bitsOf(c.stored)) << "answer " << c.answer;
        const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterGetSampleRate);
        EXPECT_EQ(calls[0].effect, effect.getAeffect());
        EXPECT_EQ(calls[0].index, 0);
        EXPECT_EQ(calls[0].value, 0);
        EXPECT_EQ(calls[0].ptr, nullptr);
    }
    ServiceEffect alone(nullptr);
    alone.setSampleRate(32000.0f);
    EXPECT_EQ(alone.updateSampleRate(), 32000.0);
    // A new effect with no host and no rate set reports its initial 44100.
    EXPECT_EQ(ServiceEffect(nullptr).updateSampleRate(), 44100.0);
}

// The host's block size is taken as its low 32 bits and stored only when
// they are positive.
TEST_F(HostServiceTest, UpdateBlockSizeStoresOnlyPositiveAnswers) {
    struct Case {
        intptr_t answer;
        int32_t stored;
    };
    // Rows storing 77 expect the earlier size to be kept. kBit32 narrows to 0 and 0x80000000 to a
    // negative number, so both are refused, while kBit32 | 256 narrows to 256 and is stored.
    const Case cases[] = {
        {512, 512},
        {0, 77},
        {-5, 77},
        {kBit32 | 256, 256},
        {kBit32, 77},
        {0x80000000, 77},
        {0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        HostCallback::reset(ostrel::host::Recording::on);
        HostCallback::setAnswer(audioMasterGetBlockSize, c.answer);
        ServiceEffect effect(HostCallback::callback);
        // 77 is neither a host answer in the table nor the initial 1024, so finding it afterwards
        // means the old size was kept.
        effect.setBlockSize(77);
        EXPECT_EQ(effect.updateBlockSize(), c.stored) << "answer " << c.answer;
        EXPECT_EQ(effect.getBlockSize(), c.stored) << "answer " << c.answer;
        const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].opcode, audioMasterGetBlockSize);
        EXPECT_EQ(calls[0].effect, effect.getAeffect());
    }
    ServiceEffect alone(nullptr);
    alone.setBlockSize(33);
    EXPECT_EQ(alone.updateBlockSize(), 33);
    // A new effect with no host and no size set reports its initial 1024.
    EXPECT_EQ(ServiceEffect(nullptr).updateBlockSize(), 1024);
}

TEST_F(HostServiceTest, SetParameterAutomatedSetsThenTellsTheHost) {
    // The host call must come after the effect has the new value.
    static ServiceEffect* observed = nullptr;
    // The lambda below must convert to a plain function pointer, so it can capture nothing. What
    // it shares with the test therefore has static storage.
    static std::vector<std::string> setCallsSeenByHost;
    // Statics keep their values when the test is repeated in one process, so both are cleared
    // first.
    observed = nullptr;
    setCallsSeenByHost.clear();
    auto callback = [](AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                       float opt) -> intptr_t {
        // The pointer is null until the effect is fully built, so a host call during construction
        // would not read an unfinished object.
        if (observed != nullptr) {
            // Copies the list as it stands at the moment of the host call. If the host were told
            // first, this copy would be empty and the comparison below would fail.
            setCallsSeenByHost = observed->setCalls;
        }
        // Passing the call on to the recording host lets the usual checks on opcode, index and opt
        // work here as well.
        return HostCallback::callback(effect, opcode, index, value, ptr, opt);
    };
    ServiceEffect effect(callback);
    observed = &effect;
    effect.setParameterAutomated(2, 0.75f);
    // Cleared before the effect goes out of scope, so the static does not keep pointing at a
    // destroyed object.
    observed = nullptr;
    ASSERT_EQ(effect.setCalls.size(), 1u);
    EXPECT_EQ(effect.setCalls[0], "2=" + std::to_string(0.75f));
    EXPECT_EQ(setCallsSeenByHost, effect.setCalls);
    const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].effect, effect.getAeffect());
    EXPECT_EQ(calls[0].opcode, audioMasterAutomate);
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[0].value, 0);
    EXPECT_EQ(calls[0].ptr, nullptr);
    EXPECT_EQ(bitsOf(calls[0].opt), bitsOf(0.75f));

    ServiceEffect alone(nullptr);
    // With no host the value must still reach setParameter, and the base class must pass on the
    // index -1 without checking its range.
    alone.setParameterAutomated(-1, 0.5f);
    ASSERT_EQ(alone.setCalls.size(), 1u);
    EXPECT_EQ(alone.setCalls[0], "-1=" + std::to_string(0.5f));
}

}  // namespace
