// The module's entry and the descriptor it hands out, as a host meets them:
// both export names, the one version query, the raw 192 bytes, closing, and
// instances that share nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/ModuleLibrary.h"
#include "tests/frame_blackbox_helpers.h"
#include "tests/reference/FloatBits.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using frame_test::FrameHostTest;
using ostrel::host::HostCallback;
using reference::bitsOf;

// Gives the tests below direct access to the module's exported entry functions, where they need to
// pick the export name or the callback themselves. Tests that only want a working instance call
// testing_support::newEffect() instead. The result is a reference, so callers do not own the
// library.
ostrel::host::ModuleLibrary& shippedModule() {
    return testing_support::loadedModule(testing_support::shippedModulePath());
}

// Little-endian fields read from the descriptor's raw bytes.
struct RawDescriptor {
    // 192 is the full descriptor size checked here: the last block read by the layout test starts
    // at 136 and is 56 bytes long.
    std::array<unsigned char, 192> bytes{};

    // Takes a copy, so later changes to the live descriptor do not reach it and two snapshots can
    // be compared. The pointer must be non-null with 192 readable bytes behind it, which is why
    // the tests assert on the instance first.
    explicit RawDescriptor(const AEffect* effect) { std::memcpy(bytes.data(), effect, 192); }

    // Builds the value byte by byte, lowest address first, so the result does not depend on the
    // alignment of the field. Bytes 50 74 73 56 at offset 0 give 0x50 + 0x7400 + 0x730000 +
    // 0x56000000 = 0x56737450. The size may be at most 8, and offset + size must stay within 192.
    uint64_t unsignedAt(size_t offset, size_t size) const {
        uint64_t value = 0;
        for (size_t i = 0; i < size; ++i) {
            // The widening cast has to come before the shift: an unsigned char would promote to
            // int, and shifts of 32 or more for the upper half of a pointer would be undefined.
            value |= static_cast<uint64_t>(bytes[offset + i]) << (8 * i);
        }
        return value;
    }
    int32_t int32At(size_t offset) const {
        // Four bytes always fit in uint32_t, so the first cast loses nothing; the second
        // reinterprets the top bit as the sign.
        return static_cast<int32_t>(static_cast<uint32_t>(unsignedAt(offset, 4)));
    }
    uint64_t pointerAt(size_t offset) const { return unsignedAt(offset, 8); }
    // Checks the half-open range from offset up to offset + size and stops at the first non-zero
    // byte. An empty range counts as zero.
    bool zeroFrom(size_t offset, size_t size) const {
        for (size_t i = offset; i < offset + size; ++i) {
            if (bytes[i] != 0) {
                return false;
            }
        }
        return true;
    }
};

// Both names are checked for null before they are compared, since two missing exports would
// otherwise compare equal and pass.
TEST(FrameExports, BothEntryNamesResolveToTheSameFunction) {
    ostrel::host::EntryFunction pluginMain = shippedModule().entryNamed("VSTPluginMain");
    ostrel::host::EntryFunction mainName = shippedModule().entryNamed("main");
    ASSERT_NE(pluginMain, nullptr);
    ASSERT_NE(mainName, nullptr);
    EXPECT_EQ(pluginMain, mainName);
}

// Calls the raw entry rather than newEffect(), so the recorded call can be inspected argument by
// argument. The count of one relies on the record being empty when the test starts.
TEST_F(FrameHostTest, EntryAsksTheHostForItsVersionExactlyOnce) {
    AEffect* effect = shippedModule().entry()(HostCallback::callback);
    ASSERT_NE(effect, nullptr);
    const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
    // Must be an assertion that ends the test, because the lines below index calls[0].
    ASSERT_EQ(calls.size(), 1u);
    // The query is made with no effect pointer, so a host callback must cope with null at this
    // point.
    EXPECT_EQ(calls[0].effect, nullptr);
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[0].value, 0);
    EXPECT_EQ(calls[0].ptr, nullptr);
    // Compared as bits because -0.0f == 0.0f would hold for floats, while the bit patterns differ.
    EXPECT_EQ(bitsOf(calls[0].opt), bitsOf(0.0f));
    ostrel::host::EffectInstance instance(effect);
    EXPECT_EQ(instance.close(), 1);
    // The record is read again after close(); it still holds the single call from entry, so the
    // total has to stay at one.
    EXPECT_EQ(HostCallback::calls().size(), 1u) << "closing called the host";
}

TEST_F(FrameHostTest, EntryGivesNullWhenTheHostAnswersZero) {
    // The answer has to be set before entry runs, since the module asks for the version during
    // that call.
    HostCallback::setAnswer(audioMasterVersion, 0);
    EXPECT_EQ(shippedModule().entry()(HostCallback::callback), nullptr);
    EXPECT_EQ(shippedModule().entryNamed("main")(HostCallback::callback), nullptr);
    const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
    // The record accumulates over both entry calls, one through the default entry and one through
    // "main", hence two.
    ASSERT_EQ(calls.size(), 2u) << "one version query per entry call and nothing else";
    for (const ostrel::host::HostCall& call : calls) {
        EXPECT_EQ(call.opcode, audioMasterVersion);
        EXPECT_EQ(call.effect, nullptr);
    }
}

struct VersionAnswer {
    const char* name;
    // Pointer-sized so that a row can hold 1 << 32, which would not fit in 32 bits.
    intptr_t answer;
};

// Rows print as their name in test listings.
void PrintTo(const VersionAnswer& row, std::ostream* out) { *out << row.name; }

class EntryVersionAnswer : public FrameHostTest,
                           public ::testing::WithParamInterface<VersionAnswer> {};

// The rows rule out narrower checks: a test for "greater than zero" would fail on minusOne and
// mostNegative, and a test truncated to 32 bits would fail on onlyBit32 and on mostNegative, whose
// only set bit is the top one.
TEST_P(EntryVersionAnswer, AnyNonZeroAnswerGivesAnEffect) {
    HostCallback::setAnswer(audioMasterVersion, GetParam().answer);
    AEffect* effect = shippedModule().entry()(HostCallback::callback);
    ASSERT_NE(effect, nullptr);
    ostrel::host::EffectInstance instance(effect);
    EXPECT_EQ(effect->magic, 0x56737450);
    EXPECT_EQ(HostCallback::calls().size(), 1u);
    EXPECT_EQ(instance.close(), 1);
}

// The whole pointer-sized answer counts: an answer whose low 32 bits are zero
// is still not zero.
INSTANTIATE_TEST_SUITE_P(Answers, EntryVersionAnswer,
                         ::testing::Values(VersionAnswer{"one", 1}, VersionAnswer{"v2400", 2400},
                                           VersionAnswer{"minusOne", -1},
                                           VersionAnswer{"mostNegative",
                                                         std::numeric_limits<intptr_t>::min()},
                                           VersionAnswer{"onlyBit32", intptr_t{1} << 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FrameEntry, NullCallbackGivesNull) {
    // A host without a callback is outside the interface; the entry refuses it.
    EXPECT_EQ(shippedModule().entry()(nullptr), nullptr);
    EXPECT_EQ(shippedModule().entryNamed("main")(nullptr), nullptr);
}

// Reads fields by byte offset instead of through AEffect members, so a change in packing or member
// order shows up even if the test and module were built from the same header. Together the checks
// cover every byte from 0 to 191, and the offsets assume 8-byte pointers.
TEST(FrameDescriptor, RawBytesHoldTheLayoutTable) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    ASSERT_TRUE(effect);
    const RawDescriptor raw(effect.descriptor());

    struct Field {
        const char* name;
        size_t offset;
        int32_t expected;
    };
    // The ratio at offset 92 is a float, checked through its bit pattern so that it can share this
    // integer table. The identifier follows the same character order as the magic: Q, O, X, T are
    // 0x51, 0x4F, 0x58, 0x54.
    const Field int32Fields[] = {
        {"magic VstP", 0, 0x56737450},
        {"numPrograms", 40, 4},
        {"numParams", 44, 6},
        {"numInputs", 48, 2},
        {"numOutputs", 52, 2},
        {"flags", 56, 0x10},
        {"initialDelay", 80, 0},
        {"realQualities", 84, 0},
        {"offQualities", 88, 0},
        {"ioRatio 1.0f", 92, 0x3F800000},
        {"uniqueID QOXT", 112, 0x514F5854},
        {"version", 116, 1},
    };
    for (const Field& field : int32Fields) {
        EXPECT_EQ(raw.int32At(field.offset), field.expected)
            << field.name << " at offset " << field.offset;
    }
    // Four-character codes carry the first character in the most significant
    // byte, so the magic's bytes run 50 74 73 56 in memory.
    EXPECT_EQ(raw.bytes[0], 0x50);
    EXPECT_EQ(raw.bytes[1], 0x74);
    EXPECT_EQ(raw.bytes[2], 0x73);
    EXPECT_EQ(raw.bytes[3], 0x56);

    // The gap is alignment padding before the 8-byte pointer at offset 8. Assigning members does
    // not set padding, so this holds only if the descriptor's storage is cleared as a whole.
    EXPECT_TRUE(raw.zeroFrom(4, 4)) << "gap after magic";
    EXPECT_TRUE(raw.zeroFrom(60, 4)) << "gap after flags";
    EXPECT_TRUE(raw.zeroFrom(64, 8)) << "resvd1";
    EXPECT_TRUE(raw.zeroFrom(72, 8)) << "resvd2";
    EXPECT_TRUE(raw.zeroFrom(104, 8)) << "user";
    EXPECT_TRUE(raw.zeroFrom(136, 56)) << "future";
    EXPECT_NE(raw.pointerAt(96), 0u) << "object";

    struct FunctionField {
        const char* name;
        size_t offset;
    };
    const FunctionField functions[] = {
        {"dispatcher", 8},    {"process", 16},           {"setParameter", 24},
        {"getParameter", 32}, {"processReplacing", 120}, {"processDoubleReplacing", 128},
    };
    // A set drops duplicates, so two fields pointing at the same function would leave five entries
    // instead of six.
    std::set<uint64_t> distinct;
    for (const FunctionField& function : functions) {
        EXPECT_NE(raw.pointerAt(function.offset), 0u) << function.name;
        distinct.insert(raw.pointerAt(function.offset));
    }
    EXPECT_EQ(distinct.size(), 6u) << "six different forwarders";
}

// Both instances stay alive during the comparison, so an address cannot be reused. The dispatcher
// is the same for both: code is shared, and only the descriptor and object belong to one instance.
TEST(FrameDescriptor, TwoInstancesHaveTheirOwnDescriptorAndObject) {
    ostrel::host::EffectInstance first = testing_support::newEffect();
    ostrel::host::EffectInstance second = testing_support::newEffect();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.descriptor(), second.descriptor());
    EXPECT_NE(first.descriptor()->object, second.descriptor()->object);
    EXPECT_EQ(first.descriptor()->dispatcher, second.descriptor()->dispatcher);
}

// The accumulating and double-precision entries are accepted and do nothing.
TEST(FrameDescriptor, ProcessAndDoubleReplacingLeaveTheBuffersAsTheyWere) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    ASSERT_TRUE(effect);
    // Covers no frames, one frame, both sides of 8, and the full buffer. No count may exceed the
    // 64 samples allocated below.
    for (int32_t frames : {0, 1, 7, 8, 9, 64}) {
        std::vector<float> in0(64), in1(64), out0(64), out1(64);
        std::vector<double> din0(64), din1(64), dout0(64), dout1(64);
        // Outputs sit near plus and minus 1000 or 2000, far from the inputs, which run from -3.0
        // to 12.75, so copying or mixing would be visible. Accumulating the first sample, for
        // example, would turn out0[0] from 1000 into 997.
        for (size_t i = 0; i < 64; ++i) {
            in0[i] = 0.25f * static_cast<float>(i) - 3.0f;
            in1[i] = -in0[i];
            out0[i] = 1000.0f + static_cast<float>(i);
            out1[i] = -1000.0f - static_cast<float>(i);
            din0[i] = in0[i];
            din1[i] = in1[i];
            dout0[i] = 2000.0 + static_cast<double>(i);
            dout1[i] = -2000.0 - static_cast<double>(i);
        }
        // These are full copies, taken before either call, and serve as the expected contents
        // afterwards.
        const auto keptIn0 = in0, keptIn1 = in1, keptOut0 = out0, keptOut1 = out1;
        const auto keptDout0 = dout0, keptDout1 = dout1, keptDin0 = din0, keptDin1 = din1;
        float* inputs[2] = {in0.data(), in1.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        effect.process(inputs, outputs, frames);
        double* dinputs[2] = {din0.data(), din1.data()};
        double* doutputs[2] = {dout0.data(), dout1.data()};
        effect.processDoubleReplacing(dinputs, doutputs, frames);
        // Compares all 64 samples whatever the frame count, so a write beyond the requested frames
        // is caught too. Comparing bytes also tells -0.0 from 0.0, which matters for in1[12].
        EXPECT_EQ(std::memcmp(out0.data(), keptOut0.data(), 64 * sizeof(float)), 0) << frames;
        EXPECT_EQ(std::memcmp(out1.data(), keptOut1.data(), 64 * sizeof(float)), 0) << frames;
        EXPECT_EQ(std::memcmp(in0.data(), keptIn0.data(), 64 * sizeof(float)), 0) << frames;
        EXPECT_EQ(std::memcmp(in1.data(), keptIn1.data(), 64 * sizeof(float)), 0) << frames;
        EXPECT_EQ(std::memcmp(dout0.data(), keptDout0.data(), 64 * sizeof(double)), 0) << frames;
        EXPECT_EQ(std::memcmp(dout1.data(), keptDout1.data(), 64 * sizeof(double)), 0) << frames;
        EXPECT_EQ(std::memcmp(din0.data(), keptDin0.data(), 64 * sizeof(double)), 0) << frames;
        EXPECT_EQ(std::memcmp(din1.data(), keptDin1.data(), 64 * sizeof(double)), 0) << frames;
    }
}

TEST_F(FrameHostTest, DescriptorBytesStayAsConstructedWhateverTheHostDoes) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    ASSERT_TRUE(effect);
    // Taken after construction and before the first host call, so it is the baseline for
    // everything that follows.
    const RawDescriptor before(effect.descriptor());
    effect.setParameter(0, 0.9f);
    effect.setParameter(5, 0.1f);
    effect.dispatch(effSetProgram, 0, 3);
    // A writable array, since the dispatch call passes the name through a non-const pointer.
    char name[] = "Renamed";
    effect.dispatch(effSetProgramName, 0, 0, name);
    effect.dispatch(effSetSampleRate, 0, 0, nullptr, 96000.0f);
    effect.dispatch(effSetBlockSize, 0, 64);
    effect.dispatch(effMainsChanged, 0, 1);
    effect.dispatch(effMainsChanged, 0, 0);
    effect.dispatch(effSetBypass, 0, 1);
    effect.dispatch(effSetProcessPrecision, 0, 1);
    const RawDescriptor after(effect.descriptor());
    // Compares all 192 bytes, including padding, function pointers and the object pointer, not
    // just the documented fields.
    EXPECT_EQ(before.bytes, after.bytes);
    // Only the version query at entry ever reaches the host.
    EXPECT_EQ(HostCallback::calls().size(), 1u);
}

TEST(FrameClose, CloseAnswersOne) {
    ostrel::host::EffectInstance effect = testing_support::newEffect();
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect.close(), 1);
}

TEST(FrameInstances, TwoInstancesShareNoState) {
    ostrel::host::EffectInstance first = testing_support::newEffect();
    ostrel::host::EffectInstance second = testing_support::newEffect();
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    // Must be captured before the first instance is touched; otherwise a leak between the two
    // would already be part of the expected state.
    const frame_test::ObservableState untouched = frame_test::observe(second);

    first.setParameter(0, 0.9f);
    first.setParameter(4, 0.125f);
    first.dispatch(effSetProgram, 0, 2);
    // Set after the switch to program 2, so it changes that program's value and is still current
    // when it is read back at the end.
    first.setParameter(1, 0.3f);
    char name[] = "Only in the first";
    first.dispatch(effSetProgramName, 0, 0, name);
    first.dispatch(effSetSampleRate, 0, 0, nullptr, 22050.0f);

    EXPECT_EQ(frame_test::observe(second), untouched);
    EXPECT_EQ(first.dispatch(effGetProgram), 2);
    EXPECT_EQ(first.programName(), "Only in the first");
    // Program 2 was renamed in the first instance only, so the second must still show its factory
    // name there.
    EXPECT_EQ(second.programNameIndexed(2), "Medium");

    // Now the reverse direction: a change in the second must not reach the first. The first never
    // set parameter 3, so 0.5 is what program 2 brought with it.
    second.setParameter(3, 0.0f);
    EXPECT_EQ(bitsOf(first.getParameter(3)), bitsOf(0.5f));
    EXPECT_EQ(bitsOf(first.getParameter(1)), bitsOf(0.3f));
}

// All instances are kept alive together, so distinct descriptor addresses prove separate storage
// rather than reuse of freed memory.
TEST(FrameInstances, ManyInstancesLiveSideBySideAndClose) {
    constexpr int kCount = 128;
    std::vector<ostrel::host::EffectInstance> effects;
    std::set<const AEffect*> descriptors;
    for (int i = 0; i < kCount; ++i) {
        effects.push_back(testing_support::newEffect());
        ASSERT_TRUE(effects.back());
        descriptors.insert(effects.back().descriptor());
        // The index cycles through the six parameters and every instance gets a different value:
        // instance 127 sets parameter 1 to 127 / 128 = 0.9921875. The cast avoids integer
        // division, which would give 0 for all of them.
        effects.back().setParameter(i % 6, static_cast<float>(i) / kCount);
    }
    EXPECT_EQ(descriptors.size(), static_cast<size_t>(kCount));
    // Runs only after every instance has been written, so an overlap would show as a later
    // instance's value. Dividing by 128 is exact in float, which makes the bit comparison fair.
    for (int i = 0; i < kCount; ++i) {
        const ostrel::host::EffectInstance& effect = effects[static_cast<size_t>(i)];
        EXPECT_EQ(bitsOf(effect.getParameter(i % 6)), bitsOf(static_cast<float>(i) / kCount))
            << "instance " << i;
    }
    for (ostrel::host::EffectInstance& effect : effects) {
        EXPECT_EQ(effect.close(), 1);
    }
    // Creating and closing one after another, as a host scanning modules does.
    for (int i = 0; i < 2000; ++i) {
        ostrel::host::EffectInstance effect = testing_support::newEffect();
        ASSERT_TRUE(effect) << "instance " << i;
        ASSERT_EQ(effect.close(), 1) << "instance " << i;
    }
}

TEST(FrameModule, SurvivesLoadingAndUnloadingManyTimes) {
    // Each round loads the module afresh (this test keeps no other handle on
    // it, so closing the library unloads it) and starts from factory state.
    for (int round = 0; round < 25; ++round) {
        std::string error;
        // Declared before the effect on purpose of lifetime: locals are destroyed in reverse
        // order, so the effect goes first, while the module's code is still loaded.
        std::unique_ptr<ostrel::host::ModuleLibrary> module =
            ostrel::host::ModuleLibrary::open(testing_support::shippedModulePath(), error);
        ASSERT_NE(module, nullptr) << error;
        ostrel::host::EffectInstance effect(module->entry()(HostCallback::callback));
        ASSERT_TRUE(effect) << "round " << round;
        // From the second round on, this also shows that the rename to "Changed" in the previous
        // round did not survive the unload.
        EXPECT_EQ(effect.programName(), "Subtle") << "round " << round;
        char name[] = "Changed";
        effect.dispatch(effSetProgramName, 0, 0, name);
        effect.setParameter(0, 1.0f);
        EXPECT_EQ(effect.close(), 1);
    }
}

}  // namespace
