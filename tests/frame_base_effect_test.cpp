// The two base effect classes from inside: what their constructors write, the
// default of every overridable operation, the flag setters, resume's request
// for MIDI, which operation each opcode reaches with which arguments, the
// editor opcodes, and the descriptor's forwarders. A host cannot see most of
// this through an effect that overrides the operations; a small test effect
// that overrides nothing (or records what reaches it) can.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/ExtendedEffect.h"
#include "frame/Forwarders.h"
#include "frame/Opcodes.h"
#include "host/HostCallback.h"
#include "tests/frame_test_helpers.h"
#include "tests/reference/FloatBits.h"

using namespace ostrel::frame;

namespace {

using frame_test::GuardedBuffer;
using ostrel::host::HostCallback;
using reference::bitsOf;

// The smallest effect: supplies the one operation every effect must, and
// shows the base's protected state.
class BareEffect : public AudioEffectX {
public:
    // The two default counts differ from each other, so a test that reads them back would notice
    // if they had been swapped on their way through the constructor.
    explicit BareEffect(audioMasterCallback master = HostCallback::callback, int32_t programs = 3,
                        int32_t params = 7)
        : AudioEffectX(master, programs, params) {}
    void processReplacing(float**, float**, int32_t) override {}

    // These readers return the base's protected fields directly, not through its public getters. A
    // test can therefore check what was stored separately from what a getter answers.
    audioMasterCallback hostCallback() const { return audioMaster; }
    EffectEditor* editorField() const { return editor; }
    float sampleRateField() const { return sampleRate; }
    int32_t blockSizeField() const { return blockSize; }
    int32_t programCountField() const { return numPrograms; }
    int32_t parameterCountField() const { return numParams; }
    int32_t currentProgramField() const { return curProgram; }
    // The reference is mutable on purpose: tests read the descriptor through it and also plant
    // flag values in it before calling a setter.
    AEffect& descriptorField() { return descriptor; }
    void attachEditor(EffectEditor* attached) { editor = attached; }
};

class FrameBaseTest : public ::testing::Test {
protected:
    // HostCallback is reached through static functions, so its record outlives a single test.
    // Starting each test with a reset keeps the many calls().empty() checks from seeing what an
    // earlier test caused.
    void SetUp() override { HostCallback::reset(ostrel::host::Recording::on); }
};

// The descriptor as the AudioEffect constructor leaves it, read as bytes.
TEST_F(FrameBaseTest, BaseConstructorFillsTheDescriptor) {
    BareEffect effect(HostCallback::callback, 3, 7);
    const AEffect& descriptor = effect.descriptorField();
    // The pointer handed out and the protected member must be the same object. Otherwise the
    // setters would change one descriptor while the host read another.
    EXPECT_EQ(effect.getAeffect(), &effect.descriptorField());
    EXPECT_EQ(descriptor.magic, 0x56737450);
    EXPECT_EQ(descriptor.dispatcher, &descriptorDispatcher);
    EXPECT_EQ(descriptor.process, &descriptorProcess);
    EXPECT_EQ(descriptor.setParameter, &descriptorSetParameter);
    EXPECT_EQ(descriptor.getParameter, &descriptorGetParameter);
    EXPECT_EQ(descriptor.numPrograms, 3);
    EXPECT_EQ(descriptor.numParams, 7);
    // The channel counts are not constructor arguments. Every effect starts with one input and two
    // outputs until setNumInputs and setNumOutputs say otherwise.
    EXPECT_EQ(descriptor.numInputs, 1);
    EXPECT_EQ(descriptor.numOutputs, 2);
    // 0x10 is the bit that canProcessReplacing controls, so a new effect announces replacing
    // processing before any flag setter has been called.
    EXPECT_EQ(descriptor.flags, 0x10);
    EXPECT_EQ(descriptor.resvd1, 0);
    EXPECT_EQ(descriptor.resvd2, 0);
    EXPECT_EQ(descriptor.initialDelay, 0);
    EXPECT_EQ(descriptor.realQualities, 0);
    EXPECT_EQ(descriptor.offQualities, 0);
    // Floats are compared by their bit patterns here and throughout the tests below. The
    // comparison is exact, and even a zero with the wrong sign would count as a difference.
    EXPECT_EQ(bitsOf(descriptor.ioRatio), bitsOf(1.0f));
    // The cast spells out which address the field has to hold: that of the AudioEffect part. The
    // forwarders turn the field back into an object, and a derived class is not bound to share its
    // base's address in every layout.
    EXPECT_EQ(descriptor.object, static_cast<AudioEffect*>(&effect));
    EXPECT_EQ(descriptor.user, nullptr);
    EXPECT_EQ(descriptor.uniqueID, 0x4E6F4566);  // NoEf
    EXPECT_EQ(descriptor.version, 1);
    EXPECT_EQ(descriptor.processReplacing, &descriptorProcessReplacing);
    EXPECT_EQ(descriptor.processDoubleReplacing, &descriptorProcessDoubleReplacing);
    // Padding has no member name, so it can only be checked as bytes. With 8-byte pointers, magic
    // ends at byte 4 and the dispatcher pointer starts at 8, which leaves 4 to 7. The five 32-bit
    // fields from numPrograms to flags fill 40 to 59, and resvd1 starts at 64, which leaves 60 to
    // 63.
    unsigned char bytes[192];
    std::memcpy(bytes, &descriptor, sizeof(bytes));
    for (size_t gap : {4u, 5u, 6u, 7u, 60u, 61u, 62u, 63u}) {
        EXPECT_EQ(bytes[gap], 0) << "alignment gap byte " << gap;
    }
    // The two replacing functions' pointers take bytes 120 to 135. The reserved tail starts right
    // after them and is 56 bytes long: 136 + 56 = 192.
    for (size_t i = 136; i < 192; ++i) {
        EXPECT_EQ(bytes[i], 0) << "future byte " << i;
    }
    EXPECT_TRUE(HostCallback::calls().empty()) << "construction called the host";
}

TEST_F(FrameBaseTest, BaseConstructorSetsTheFields) {
    // The counts differ from BareEffect's defaults and from those in the test above, so a
    // constructor that ignored its arguments could not pass both tests.
    BareEffect effect(HostCallback::callback, 5, 2);
    EXPECT_EQ(effect.hostCallback(), &HostCallback::callback);
    EXPECT_EQ(effect.editorField(), nullptr);
    EXPECT_EQ(effect.getEditor(), nullptr);
    EXPECT_EQ(bitsOf(effect.sampleRateField()), bitsOf(44100.0f));
    EXPECT_EQ(effect.blockSizeField(), 1024);
    // These are the effect's own counts, kept apart from the copies in the descriptor. The
    // difference matters later: the dispatcher's check on program numbers uses the own count.
    EXPECT_EQ(effect.programCountField(), 5);
    EXPECT_EQ(effect.parameterCountField(), 2);
    EXPECT_EQ(effect.currentProgramField(), 0);
    EXPECT_EQ(effect.getProgram(), 0);
    EXPECT_EQ(bitsOf(effect.getSampleRate()), bitsOf(44100.0f));
    EXPECT_EQ(effect.getBlockSize(), 1024);
}

TEST_F(FrameBaseTest, StoringOperationsStoreAndTellTheHostNothing) {
    BareEffect effect;
    effect.setSampleRate(48000.0f);
    EXPECT_EQ(bitsOf(effect.getSampleRate()), bitsOf(48000.0f));
    effect.setBlockSize(256);
    EXPECT_EQ(effect.getBlockSize(), 256);
    // The base setProgram stores any number; bounds are the dispatcher's
    // and the effect's business.
    for (int32_t program : {2, 17, -3, 0}) {
        effect.setProgram(program);
        EXPECT_EQ(effect.getProgram(), program);
    }
    AEffect& descriptor = effect.descriptorField();
    // The descriptor setters each get a different value, so one that wrote into a neighbouring
    // field would be caught by that field's own check or by its setter's.
    effect.setUniqueID(0x12345678);
    EXPECT_EQ(descriptor.uniqueID, 0x12345678);
    effect.setNumInputs(6);
    EXPECT_EQ(descriptor.numInputs, 6);
    effect.setNumOutputs(8);
    EXPECT_EQ(descriptor.numOutputs, 8);
    effect.setInitialDelay(128);
    EXPECT_EQ(descriptor.initialDelay, 128);
    effect.setRealtimeQualities(3);
    EXPECT_EQ(descriptor.realQualities, 3);
    effect.setOfflineQualities(-4);
    EXPECT_EQ(descriptor.offQualities, -4);
    // The counts are copied once, by the constructor.
    EXPECT_EQ(descriptor.numPrograms, 3);
    EXPECT_EQ(descriptor.numParams, 7);
    EXPECT_TRUE(HostCallback::calls().empty());
}

// Operations whose default does nothing leave the object and descriptor as
// they were and call no one.
TEST_F(FrameBaseTest, EmptyDefaultsChangeNothing) {
    BareEffect effect;
    unsigned char before[192];
    // The snapshot is taken once, before any of the calls, and their effects would add up. If one
    // operation altered the descriptor, its row and the rows after it would all fail, so the first
    // name printed is the one to look at.
    std::memcpy(before, &effect.descriptorField(), sizeof(before));
    GuardedBuffer text;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"open", [&] { effect.open(); }},
        {"close", [&] { effect.close(); }},
        {"suspend", [&] { effect.suspend(); }},
        {"resume", [&] { effect.resume(); }},
        {"setParameter", [&] { effect.setParameter(0, 0.75f); }},
        {"setParameter out of range", [&] { effect.setParameter(-1, 0.75f); }},
        {"setProgramName", [&] { effect.setProgramName(text.data()); }},
    };
    // resume can be in this list only because the base canDo answers 0 and the synth flag is
    // clear. With either condition changed it calls the host, as
    // ResumeAsksForMidiOnlyForAnInstrumentOrAMidiReceiver shows.
    for (const auto& call : calls) {
        call.second();
        EXPECT_EQ(std::memcmp(before, &effect.descriptorField(), sizeof(before)), 0) << call.first;
        EXPECT_TRUE(text.untouched()) << call.first;
        EXPECT_EQ(bitsOf(effect.getSampleRate()), bitsOf(44100.0f)) << call.first;
        EXPECT_EQ(effect.getBlockSize(), 1024) << call.first;
        EXPECT_EQ(effect.getProgram(), 0) << call.first;
    }
    // With seven parameters, 0 and 6 are the first and last valid indexes and -1 lies outside. The
    // base answers 0.0 for all three, so the index makes no difference to it.
    for (int32_t index : {0, 6, -1}) {
        EXPECT_EQ(bitsOf(effect.getParameter(index)), bitsOf(0.0f));
    }
    EXPECT_EQ(bitsOf(effect.getVu()), bitsOf(0.0f));
    EXPECT_TRUE(HostCallback::calls().empty());
}

TEST_F(FrameBaseTest, TextDefaultsWriteTheEmptyText) {
    BareEffect effect;
    // The parameter queries use the indexes 2, 0 and -1, which shows that the terminator is
    // written even when the index names no parameter. A host that prints the buffer afterwards
    // then never reads stale text.
    const std::vector<std::pair<const char*, std::function<void(char*)>>> queries = {
        {"getProgramName", [&](char* text) { effect.getProgramName(text); }},
        {"getParameterLabel", [&](char* text) { effect.getParameterLabel(2, text); }},
        {"getParameterDisplay", [&](char* text) { effect.getParameterDisplay(0, text); }},
        {"getParameterName", [&](char* text) { effect.getParameterName(-1, text); }},
    };
    for (const auto& query : queries) {
        // Each query gets a new buffer. With a shared one, the terminator left by the first
        // default would let a later default pass without writing anything.
        GuardedBuffer text;
        query.second(text.data());
        // The expected text is one zero byte, not an empty string. Writing "" here would build a
        // string of length 0, which could never equal the single byte read back.
        EXPECT_EQ(text.bytes(1), std::string(1, '\0')) << query.first;
    }
}

TEST_F(FrameBaseTest, ChunkDefaultsAnswerZeroAndWriteNothing) {
    BareEffect effect;
    GuardedBuffer chunk;
    for (bool isPreset : {false, true}) {
        // The pointer starts at a known address, so a default that answered 0 but cleared or
        // replaced the caller's pointer would still be noticed. The bytes it points to are covered
        // by untouched() after the loop.
        void* data = chunk.data();
        EXPECT_EQ(effect.getChunk(&data, isPreset), 0);
        EXPECT_EQ(data, chunk.data());
        EXPECT_EQ(effect.setChunk(chunk.data(), 64, isPreset), 0);
    }
    EXPECT_TRUE(chunk.untouched());
}

TEST_F(FrameBaseTest, ProcessDefaultsLeaveTheBuffersAsTheyWere) {
    BareEffect effect;
    float in[2][16], out[2][16];
    double din[2][16], dout[2][16];
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < 16; ++i) {
            in[c][i] = static_cast<float>(i + c);
            // Outputs start as the negated inputs, so copying, adding and clearing would each
            // leave a mark. For i = 3 and c = 1 the input is 4 and the output -4: a copy would
            // leave 4, while adding or clearing would leave 0. The double buffers follow the same
            // idea with 10 and -10.
            out[c][i] = -static_cast<float>(i + c);
            din[c][i] = 3.0 * i + c;
            dout[c][i] = -3.0 * i - c;
        }
    }
    float keptOut[2][16];
    double keptDout[2][16];
    std::memcpy(keptOut, out, sizeof(out));
    std::memcpy(keptDout, dout, sizeof(dout));
    float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    double* dinputs[2] = {din[0], din[1]};
    double* doutputs[2] = {dout[0], dout[1]};
    // processReplacing is left out because the base has no default for it; BareEffect had to
    // supply its own. process and processDoubleReplacing are the two that do have one.
    effect.process(inputs, outputs, 16);
    effect.processDoubleReplacing(dinputs, doutputs, 16);
    EXPECT_EQ(std::memcmp(out, keptOut, sizeof(out)), 0);
    EXPECT_EQ(std::memcmp(dout, keptDout, sizeof(dout)), 0);
}

// One flag setter under test. The bit is written out as a number instead of being taken from the
// frame's own constants, so a wrong constant there could not agree with itself.
struct FlagSetter {
    const char* name;
    int32_t bit;
    std::function<void(BareEffect&, bool)> set;
};

TEST_F(FrameBaseTest, FlagSettersSetAndClearOnlyTheirBit) {
    const std::vector<FlagSetter> setters = {
        {"hasClip", 0x2, [](BareEffect& e, bool on) { e.hasClip(on); }},
        {"hasVu", 0x4, [](BareEffect& e, bool on) { e.hasVu(on); }},
        {"canMono", 0x8, [](BareEffect& e, bool on) { e.canMono(on); }},
        {"canProcessReplacing", 0x10, [](BareEffect& e, bool on) { e.canProcessReplacing(on); }},
        {"programsAreChunks", 0x20, [](BareEffect& e, bool on) { e.programsAreChunks(on); }},
        {"isSynth", 0x100, [](BareEffect& e, bool on) { e.isSynth(on); }},
        {"noSoundInStop", 0x200, [](BareEffect& e, bool on) { e.noSoundInStop(on); }},
        {"extIsAsync", 0x400, [](BareEffect& e, bool on) { e.extIsAsync(on); }},
        {"extHasBuffer", 0x800, [](BareEffect& e, bool on) { e.extHasBuffer(on); }},
        {"canDoubleReplacing", 0x1000, [](BareEffect& e, bool on) { e.canDoubleReplacing(on); }},
    };
    for (const FlagSetter& setter : setters) {
        // From 0 the bit must appear alone, and 0x10 is what the constructor leaves. From -1 every
        // bit is already set, so only clearing may change anything. 0x5A5A mixes set and clear
        // bits: for hasClip, bit 0x2 is already there, so true leaves 0x5A5A and false gives
        // 0x5A58.
        for (int32_t initial : {0, 0x10, -1, 0x5A5A}) {
            BareEffect effect;
            // The starting flags are written straight into the descriptor, since no sequence of
            // setters could produce a value such as -1.
            effect.descriptorField().flags = initial;
            setter.set(effect, true);
            EXPECT_EQ(effect.descriptorField().flags, initial | setter.bit)
                << setter.name << " true from 0x" << std::hex << initial;
            // Clearing runs on the object that was just set, so the result must lack the bit even
            // where the initial value had it. For canProcessReplacing, 0x10 stays 0x10 on true and
            // becomes 0 on false.
            setter.set(effect, false);
            EXPECT_EQ(effect.descriptorField().flags, initial & ~setter.bit)
                << setter.name << " false from 0x" << std::hex << initial;
        }
    }
    EXPECT_TRUE(HostCallback::calls().empty());
}

// The defaults of the extended requests, called directly.
TEST_F(FrameBaseTest, ExtendedRequestDefaults) {
    BareEffect effect;
    GuardedBuffer record;
    // One guarded buffer poses as each record type in turn, which spares building real records.
    // This works because the defaults are expected to leave whatever they are given alone, and
    // that is checked after each request.
    char* text = record.data();
    auto* any = reinterpret_cast<VstPinProperties*>(record.data());
    // Every operation here answers either a bool or an integer. Both convert to intptr_t, so false
    // and 0 compare alike and a single loop can check them all.
    const std::vector<std::pair<const char*, std::function<intptr_t()>>> zeroAnswers = {
        {"string2Parameter", [&] { return effect.string2Parameter(0, text); }},
        {"getParameterProperties",
         [&] {
             return effect.getParameterProperties(1,
                                                  reinterpret_cast<VstParameterProperties*>(text));
         }},
        {"getProgramNameIndexed", [&] { return effect.getProgramNameIndexed(0, 0, text); }},
        {"beginSetProgram", [&] { return effect.beginSetProgram(); }},
        {"endSetProgram", [&] { return effect.endSetProgram(); }},
        {"beginLoadBank",
         [&] { return effect.beginLoadBank(reinterpret_cast<VstPatchChunkInfo*>(text)); }},
        {"beginLoadProgram",
         [&] { return effect.beginLoadProgram(reinterpret_cast<VstPatchChunkInfo*>(text)); }},
        {"getInputProperties", [&] { return effect.getInputProperties(0, any); }},
        {"getOutputProperties", [&] { return effect.getOutputProperties(1, any); }},
        {"setSpeakerArrangement",
         [&] {
             return effect.setSpeakerArrangement(reinterpret_cast<VstSpeakerArrangement*>(text),
                                                 reinterpret_cast<VstSpeakerArrangement*>(text));
         }},
        {"setBypass true", [&] { return effect.setBypass(true); }},
        {"setBypass false", [&] { return effect.setBypass(false); }},
        {"setPanLaw", [&] { return effect.setPanLaw(1, 0.5f); }},
        {"setProcessPrecision", [&] { return effect.setProcessPrecision(1); }},
        {"getNumMidiInputChannels", [&] { return effect.getNumMidiInputChannels(); }},
        {"getNumMidiOutputChannels", [&] { return effect.getNumMidiOutputChannels(); }},
        {"processEvents", [&] { return effect.processEvents(reinterpret_cast<VstEvents*>(text)); }},
        {"startProcess", [&] { return effect.startProcess(); }},
        {"stopProcess", [&] { return effect.stopProcess(); }},
        {"processVarIo",
         [&] { return effect.processVarIo(reinterpret_cast<VstVariableIo*>(text)); }},
        {"getTailSize", [&] { return effect.getTailSize(); }},
        {"getEffectName", [&] { return effect.getEffectName(text); }},
        {"getVendorString", [&] { return effect.getVendorString(text); }},
        {"getProductString", [&] { return effect.getProductString(text); }},
        {"getVendorVersion", [&] { return effect.getVendorVersion(); }},
        {"vendorSpecific", [&] { return effect.vendorSpecific(1, 2, text, 3.0f); }},
        {"canDo receiveVstMidiEvent",
         [&] {
             // canDo takes a non-const char*, to which C++ does not convert a string literal, so
             // the capability name is copied into a local array first.
             char capability[] = "receiveVstMidiEvent";
             return effect.canDo(capability);
         }},
        {"canDo empty",
         [&] {
             char capability[] = "";
             return effect.canDo(capability);
         }},
        {"getPlugCategory", [&] { return effect.getPlugCategory(); }},
        {"getMidiProgramName",
         [&] { return effect.getMidiProgramName(0, reinterpret_cast<MidiProgramName*>(text)); }},
        {"getMidiProgramCategory",
         [&] {
             return effect.getMidiProgramCategory(0, reinterpret_cast<MidiProgramCategory*>(text));
         }},
        {"hasMidiProgramsChanged", [&] { return effect.hasMidiProgramsChanged(0); }},
        {"getMidiKeyName",
         [&] { return effect.getMidiKeyName(0, reinterpret_cast<MidiKeyName*>(text)); }},
        {"shellGetNextPlugin", [&] { return effect.shellGetNextPlugin(text); }},
        {"offlineNotify",
         [&] { return effect.offlineNotify(reinterpret_cast<VstAudioFile*>(text), 1, true); }},
        {"offlinePrepare",
         [&] { return effect.offlinePrepare(reinterpret_cast<VstOfflineTask*>(text), 1); }},
        {"offlineRun",
         [&] { return effect.offlineRun(reinterpret_cast<VstOfflineTask*>(text), 1); }},
    };
    for (const auto& request : zeroAnswers) {
        // The request runs before the buffer is examined, and the buffer is shared by all the
        // rows. As in the other loops, the first name reported is the one that wrote.
        EXPECT_EQ(request.second(), 0) << request.first;
        EXPECT_TRUE(record.untouched()) << request.first;
    }
    // Valid indexes run from 0 to 6 for seven parameters. The base says yes to those and equally
    // to -1 and the smallest integer, so an effect that wants the index checked has to override
    // the operation.
    for (int32_t index : {0, 5, 6, -1, std::numeric_limits<int32_t>::min()}) {
        EXPECT_TRUE(effect.canBeAutomated(index)) << index;
    }
    // This request, getCurrentMidiProgram and setTotalSampleToProcess stand outside the table
    // above because their defaults are something other than 0.
    EXPECT_EQ(effect.getVstVersion(), 2400);
    EXPECT_EQ(effect.getCurrentMidiProgram(0, reinterpret_cast<MidiProgramName*>(text)), -1);
    for (int32_t samples :
         {0, 7, -1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
        // The argument comes straight back, extremes included. A default that clamped negative
        // sample counts to 0 would fail on -1 and on the smallest integer.
        EXPECT_EQ(effect.setTotalSampleToProcess(samples), samples);
    }
    EXPECT_TRUE(record.untouched());
    EXPECT_TRUE(HostCallback::calls().empty());
}

TEST_F(FrameBaseTest, GetSpeakerArrangementStoresTwoNullPointers) {
    BareEffect effect;
    GuardedBuffer in, out;
    // Both pointers start out non-null and lead to guarded memory. That lets the test tell two
    // things apart: clearing the caller's pointers, which must happen, and writing through them,
    // which must not.
    auto* input = reinterpret_cast<VstSpeakerArrangement*>(in.data());
    auto* output = reinterpret_cast<VstSpeakerArrangement*>(out.data());
    // The answer is false although both pointers are overwritten, so a caller cannot take a false
    // answer to mean that its variables were left as they were.
    EXPECT_FALSE(effect.getSpeakerArrangement(&input, &output));
    EXPECT_EQ(input, nullptr);
    EXPECT_EQ(output, nullptr);
    EXPECT_TRUE(in.untouched());
    EXPECT_TRUE(out.untouched());
}

TEST_F(FrameBaseTest, PlugCategoryFollowsTheSynthFlag) {
    BareEffect effect;
    EXPECT_EQ(effect.getPlugCategory(), 0);
    // The category is worked out at each call, not stored when the effect is built. Setting the
    // flag turns the answer from 0 to 2, and clearing it brings 0 back.
    effect.isSynth(true);
    EXPECT_EQ(effect.getPlugCategory(), 2);
    effect.isSynth(false);
    EXPECT_EQ(effect.getPlugCategory(), 0);
}

// An effect whose answer to canDo the test decides, remembering what it was asked.
class CapableEffect : public BareEffect {
public:
    // The host callback can be replaced, so the same class also serves the case of an effect that
    // has no host at all.
    explicit CapableEffect(int32_t answer, audioMasterCallback master = HostCallback::callback)
        : BareEffect(master), answer_(answer) {}
    int32_t canDo(char* text) override {
        // The characters are copied into a string at once, because the pointer is only sure to be
        // good while the call lasts.
        asked.emplace_back(text);
        return answer_;
    }
    std::vector<std::string> asked;

private:
    int32_t answer_;
};

// Checks that the host got a single request for MIDI, coming from the given descriptor, with value
// 1 and the other arguments zero or null. The size is asserted, not merely expected, because the
// lines after it read calls[0]. A failed ASSERT leaves only this helper; the test that called it
// goes on.
void expectOneWantMidiCall(AEffect* effect) {
    const std::vector<ostrel::host::HostCall> calls = HostCallback::calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].effect, effect);
    EXPECT_EQ(calls[0].opcode, audioMasterWantMidi);
    EXPECT_EQ(calls[0].index, 0);
    EXPECT_EQ(calls[0].value, 1);
    EXPECT_EQ(calls[0].ptr, nullptr);
    EXPECT_EQ(bitsOf(calls[0].opt), bitsOf(0.0f));
}

TEST_F(FrameBaseTest, ResumeAsksForMidiOnlyForAnInstrumentOrAMidiReceiver) {
    {
        BareEffect effect;
        effect.resume();
        EXPECT_TRUE(HostCallback::calls().empty()) << "plain effect";
    }
    // Only the answer 1 counts as yes. Testing for non-zero in resume would wrongly accept -1, 2
    // and the smallest integer, and testing for a positive number would still accept 2.
    for (int32_t answer : {0, -1, 2, std::numeric_limits<int32_t>::min()}) {
        HostCallback::reset(ostrel::host::Recording::on);
        CapableEffect effect(answer);
        effect.resume();
        EXPECT_TRUE(HostCallback::calls().empty()) << "canDo answering " << answer;
        // resume must put the question exactly once and for this capability alone. Asserting the
        // size first keeps the next line from reading an element that is not there.
        ASSERT_EQ(effect.asked.size(), 1u);
        EXPECT_EQ(effect.asked[0], "receiveVstMidiEvent");
    }
    {
        HostCallback::reset(ostrel::host::Recording::on);
        // The synth flag is clear here, so the request that follows can only be due to the answer
        // from canDo.
        CapableEffect effect(1);
        effect.resume();
        expectOneWantMidiCall(effect.getAeffect());
    }
    {
        // An instrument asks without consulting canDo.
        HostCallback::reset(ostrel::host::Recording::on);
        // canDo would refuse with 0, so the request can only come from the synth flag. The empty
        // list of questions shows that the flag is looked at first and settles the matter.
        CapableEffect effect(0);
        effect.isSynth(true);
        effect.resume();
        expectOneWantMidiCall(effect.getAeffect());
        EXPECT_TRUE(effect.asked.empty());
    }
    {
        // Switching on through the dispatcher reaches the same resume.
        HostCallback::reset(ostrel::host::Recording::on);
        BareEffect effect;
        effect.isSynth(true);
        // 1 << 32 is non-zero, but its low 32 bits are all zero. A dispatcher that narrowed the
        // value to int32_t before testing it would see 0 and suspend the effect instead of
        // resuming it.
        EXPECT_EQ(effect.dispatcher(effMainsChanged, 0, intptr_t{1} << 32, nullptr, 0.0f), 0);
        expectOneWantMidiCall(effect.getAeffect());
        // The record still holds the request made by resume. It is cleared so that the check below
        // speaks for suspend alone.
        HostCallback::reset(ostrel::host::Recording::on);
        EXPECT_EQ(effect.dispatcher(effMainsChanged, 0, 0, nullptr, 0.0f), 0);
        EXPECT_TRUE(HostCallback::calls().empty()) << "suspend asked the host";
    }
    {
        // Without a host there is no one to ask.
        CapableEffect effect(1, nullptr);
        // Both reasons for asking hold: the flag is set and canDo would answer 1. Only the null
        // callback can stop resume now. The test passes by getting past the next line, since
        // calling through a null pointer would crash.
        effect.isSynth(true);
        effect.resume();
        EXPECT_EQ(effect.hostCallback(), nullptr);
    }
}

// An effect that records every operation the dispatchers reach, with its
// arguments, and answers what the test sets.
class RecordingEffect : public AudioEffectX {
public:
    // There is no host callback, so nothing recorded here depends on one. The routing table relies
    // on the default of five programs: 4 is the last number its guard rows expect to get through,
    // and 5 the first to be refused.
    explicit RecordingEffect(int32_t programs = 5) : AudioEffectX(nullptr, programs, 6) {}

    // Known addresses print by name.
    std::map<const void*, std::string> names;
    // One entry for each operation reached, in order of arrival, written the way a call looks in
    // source.
    std::vector<std::string> calls;
    // The default answers are chosen to show conversion faults. -3 must still be -3 once widened,
    // true must become 1, and 0x123456789AB does not fit in 32 bits, so cutting it short would
    // change it.
    int32_t intAnswer = -3;
    bool boolAnswer = true;
    intptr_t fullAnswer = static_cast<intptr_t>(0x123456789ABll);
    bool destroyed = false;

    // Puts the record into one string so that a test can compare operations, arguments and order
    // at once. If nothing was called the result is empty, which is what the table rows with an
    // empty calls text expect.
    std::string joined() const {
        std::string all;
        for (const std::string& call : calls) {
            all += (all.empty() ? "" : "; ") + call;
        }
        return all;
    }
    // Changes the descriptor's copy and leaves the effect's own count as it was.
    // ProgramGuardUsesTheOwnProgramCount needs the two to disagree.
    void setProgramCountInDescriptor(int32_t count) { descriptor.numPrograms = count; }
    // The effect owns the editor from here on and destroys it in its own destructor, so the caller
    // must pass one made with new and must not delete it.
    void attachEditor(EffectEditor* attached) { editor = attached; }

    // The operations of the core table.
    void processReplacing(float** in, float** out, int32_t frames) override {
        // The process overrides note the addresses and the frame count without reading a sample or
        // writing one, so the content of the buffers has no influence on the record.
        note("processReplacing", {p(in), p(out), s(frames)});
    }
    void processDoubleReplacing(double** in, double** out, int32_t frames) override {
        note("processDoubleReplacing", {p(in), p(out), s(frames)});
    }
    void process(float** in, float** out, int32_t frames) override {
        note("process", {p(in), p(out), s(frames)});
    }
    void open() override { note("open", {}); }
    void close() override { note("close", {}); }
    void suspend() override { note("suspend", {}); }
    void resume() override { note("resume", {}); }
    void setSampleRate(float rate) override { note("setSampleRate", {s(rate)}); }
    void setBlockSize(int32_t size) override { note("setBlockSize", {s(size)}); }
    void setParameter(int32_t index, float value) override {
        note("setParameter", {s(index), s(value)});
    }
    float getParameter(int32_t index) override {
        note("getParameter", {s(index)});
        // 0.625 is 5/8 and has an exact binary form, so the forwarder test can compare the bits of
        // what comes back.
        return 0.625f;
    }
    int32_t getProgram() override { return noted("getProgram", {}, intAnswer); }
    void setProgram(int32_t program) override { note("setProgram", {s(program)}); }
    void setProgramName(char* name) override { note("setProgramName", {p(name)}); }
    void getProgramName(char* name) override { note("getProgramName", {p(name)}); }
    void getParameterLabel(int32_t index, char* text) override {
        note("getParameterLabel", {s(index), p(text)});
    }
    void getParameterDisplay(int32_t index, char* text) override {
        note("getParameterDisplay", {s(index), p(text)});
    }
    void getParameterName(int32_t index, char* text) override {
        note("getParameterName", {s(index), p(text)});
    }
    int32_t getChunk(void** data, bool isPreset) override {
        return noted("getChunk", {p(data), s(isPreset)}, intAnswer);
    }
    int32_t setChunk(void* data, int32_t size, bool isPreset) override {
        return noted("setChunk", {p(data), s(size), s(isPreset)}, intAnswer);
    }
    // Noting the call gives the getVuCallsNothing row its force: if the dispatcher did come here
    // for effGetVu, the record would no longer be empty.
    float getVu() override {
        note("getVu", {});
        return 0.0f;
    }

    // The extended requests.
    bool canBeAutomated(int32_t index) override {
        return noted("canBeAutomated", {s(index)}, boolAnswer);
    }
    bool string2Parameter(int32_t index, char* text) override {
        return noted("string2Parameter", {s(index), p(text)}, boolAnswer);
    }
    bool getParameterProperties(int32_t index, VstParameterProperties* record) override {
        return noted("getParameterProperties", {s(index), p(record)}, boolAnswer);
    }
    bool getProgramNameIndexed(int32_t category, int32_t index, char* text) override {
        return noted("getProgramNameIndexed", {s(category), s(index), p(text)}, boolAnswer);
    }
    bool beginSetProgram() override { return noted("beginSetProgram", {}, boolAnswer); }
    bool endSetProgram() override { return noted("endSetProgram", {}, boolAnswer); }
    int32_t beginLoadBank(VstPatchChunkInfo* info) override {
        return noted("beginLoadBank", {p(info)}, intAnswer);
    }
    int32_t beginLoadProgram(VstPatchChunkInfo* info) override {
        return noted("beginLoadProgram", {p(info)}, intAnswer);
    }
    bool getInputProperties(int32_t index, VstPinProperties* record) override {
        return noted("getInputProperties", {s(index), p(record)}, boolAnswer);
    }
    bool getOutputProperties(int32_t index, VstPinProperties* record) override {
        return noted("getOutputProperties", {s(index), p(record)}, boolAnswer);
    }
    bool setSpeakerArrangement(VstSpeakerArrangement* in, VstSpeakerArrangement* out) override {
        return noted("setSpeakerArrangement", {p(in), p(out)}, boolAnswer);
    }
    bool getSpeakerArrangement(VstSpeakerArrangement** in, VstSpeakerArrangement** out) override {
        return noted("getSpeakerArrangement", {p(in), p(out)}, boolAnswer);
    }
    bool setBypass(bool on) override { return noted("setBypass", {s(on)}, boolAnswer); }
    bool setPanLaw(int32_t type, float gain) override {
        return noted("setPanLaw", {s(type), s(gain)}, boolAnswer);
    }
    bool setProcessPrecision(int32_t precision) override {
        return noted("setProcessPrecision", {s(precision)}, boolAnswer);
    }
    int32_t getNumMidiInputChannels() override {
        return noted("getNumMidiInputChannels", {}, intAnswer);
    }
    int32_t getNumMidiOutputChannels() override {
        return noted("getNumMidiOutputChannels", {}, intAnswer);
    }
    int32_t processEvents(VstEvents* events) override {
        return noted("processEvents", {p(events)}, intAnswer);
    }
    int32_t startProcess() override { return noted("startProcess", {}, intAnswer); }
    int32_t stopProcess() override { return noted("stopProcess", {}, intAnswer); }
    bool processVarIo(VstVariableIo* io) override {
        return noted("processVarIo", {p(io)}, boolAnswer);
    }
    int32_t setTotalSampleToProcess(int32_t value) override {
        return noted("setTotalSampleToProcess", {s(value)}, intAnswer);
    }
    int32_t getTailSize() override { return noted("getTailSize", {}, intAnswer); }
    bool getEffectName(char* text) override {
        return noted("getEffectName", {p(text)}, boolAnswer);
    }
    bool getVendorString(char* text) override {
        return noted("getVendorString", {p(text)}, boolAnswer);
    }
    bool getProductString(char* text) override {
        return noted("getProductString", {p(text)}, boolAnswer);
    }
    int32_t getVendorVersion() override { return noted("getVendorVersion", {}, intAnswer); }
    // The only operation here whose answer is as wide as a pointer. Its value argument is recorded
    // at full width too, so a loss of the upper half would show in either direction.
    intptr_t vendorSpecific(int32_t index, intptr_t value, void* ptr, float opt) override {
        return noted("vendorSpecific", {s(index), s(value), p(ptr), s(opt)}, fullAnswer);
    }
    // Records where the text lies, not what it says. The routing test passes a guarded buffer and
    // looks only for its name in the record.
    int32_t canDo(char* text) override { return noted("canDo", {p(text)}, intAnswer); }
    int32_t getVstVersion() override { return noted("getVstVersion", {}, intAnswer); }
    int32_t getPlugCategory() override { return noted("getPlugCategory", {}, intAnswer); }
    int32_t getMidiProgramName(int32_t channel, MidiProgramName* name) override {
        return noted("getMidiProgramName", {s(channel), p(name)}, intAnswer);
    }
    int32_t getCurrentMidiProgram(int32_t channel, MidiProgramName* name) override {
        return noted("getCurrentMidiProgram", {s(channel), p(name)}, intAnswer);
    }
    int32_t getMidiProgramCategory(int32_t channel, MidiProgramCategory* category) override {
        return noted("getMidiProgramCategory", {s(channel), p(category)}, intAnswer);
    }
    bool hasMidiProgramsChanged(int32_t channel) override {
        return noted("hasMidiProgramsChanged", {s(channel)}, boolAnswer);
    }
    bool getMidiKeyName(int32_t channel, MidiKeyName* name) override {
        return noted("getMidiKeyName", {s(channel), p(name)}, boolAnswer);
    }
    int32_t shellGetNextPlugin(char* name) override {
        return noted("shellGetNextPlugin", {p(name)}, intAnswer);
    }
    bool offlineNotify(VstAudioFile* files, int32_t count, bool start) override {
        return noted("offlineNotify", {p(files), s(count), s(start)}, boolAnswer);
    }
    bool offlinePrepare(VstOfflineTask* tasks, int32_t count) override {
        return noted("offlinePrepare", {p(tasks), s(count)}, boolAnswer);
    }
    bool offlineRun(VstOfflineTask* tasks, int32_t count) override {
        return noted("offlineRun", {p(tasks), s(count)}, boolAnswer);
    }

    // Reports through a pointer to a variable outside the object, because a member could not be
    // read once the object is gone. The pointer stays null in tests that do not care, and then
    // nothing is written.
    ~RecordingEffect() override {
        if (destroyedFlag != nullptr) {
            *destroyedFlag = true;
        }
    }
    bool* destroyedFlag = nullptr;

private:
    // The overloads are chosen by the type of the argument. Without this one a bool would be
    // promoted to int and recorded as 1, and the expected texts that say true or false would not
    // match.
    static std::string s(bool v) { return v ? "true" : "false"; }
    static std::string s(int32_t v) { return std::to_string(v); }
    static std::string s(intptr_t v) { return std::to_string(v); }
    // A stream's default format gives the short form used in the expected texts: 44100.0f becomes
    // 44100 and 0.25f becomes 0.25. std::to_string would produce 44100.000000 and 0.250000.
    static std::string s(float v) {
        std::ostringstream out;
        out << v;
        return out.str();
    }
    // Buffers lie at different addresses from run to run, so known ones are recorded by name and
    // the expected texts can stay constant. An address without a name is printed as it is, which
    // matches no expected text and shows in the failure message what arrived.
    std::string p(const void* address) const {
        if (address == nullptr) {
            return "null";
        }
        auto found = names.find(address);
        if (found != names.end()) {
            return found->second;
        }
        std::ostringstream out;
        out << address;
        return out.str();
    }
    // Builds the text of one call. Arguments "record", "100" and "false" for setChunk give
    // "setChunk(record, 100, false)", and an operation without arguments gives an empty pair of
    // parentheses.
    void note(const char* operation, std::vector<std::string> arguments) {
        std::string call = std::string(operation) + "(";
        for (size_t i = 0; i < arguments.size(); ++i) {
            call += (i == 0 ? "" : ", ") + arguments[i];
        }
        calls.push_back(call + ")");
    }
    // Records the call and hands the answer back, so an override fits on one line. The return type
    // follows the member passed in: a bool stays a bool, and an intptr_t keeps its full width.
    template <typename Answer>
    Answer noted(const char* operation, std::vector<std::string> arguments, Answer answer) {
        note(operation, std::move(arguments));
        return answer;
    }
};

// How the dispatcher turns an operation's result into its answer.
enum class Result { Zero, Int, YesNo, Full, Identify };

// One call to the dispatcher and what must come of it: the arguments that go in, the record the
// effect should hold afterwards, and the rule for the returned number. An empty calls text means
// that the opcode must reach no operation at all.
struct RoutingRow {
    const char* name;
    int32_t opcode;
    int32_t index;
    intptr_t value;  // kRecordAddress / kSecondAddress stand for the addresses
    int32_t ptr;     // 0 null, 1 the record, 2 the second record
    float opt;
    const char* calls;
    Result result;
};

// GoogleTest finds this function through the type of its argument and uses it to print a
// parameter. Without it a failing row would be shown as a dump of the struct's bytes.
void PrintTo(const RoutingRow& row, std::ostream* out) { *out << row.name; }

// The buffers do not exist yet when this static table is built, so rows carry these markers and
// the test body swaps in the real addresses. No row may use either number as a genuine value,
// because it would be replaced as well.
constexpr intptr_t kRecordAddress = -0x7E7E;
constexpr intptr_t kSecondAddress = -0x7D7D;
// The lowest bit above the 32-bit range shows which part of value the dispatcher looks at. Sizes
// and counts keep only the low half, so kBit32 | 512 arrives as block size 512. Switches test the
// whole, so kBit32 alone still resumes the effect and still turns bypass on.
constexpr intptr_t kBit32 = intptr_t{1} << 32;

// The setProgram rows fix an order of steps: the full signed value is compared with the count
// first and narrowed afterwards. With five programs, kBit32 + 1 is refused although its low half
// is 1. -kBit32 + 2 is below 5, passes, and arrives as 2. There is no lower bound, so -1 passes
// too. The rows with ptr 0 show which opcodes need a buffer before they reach their operation.
const RoutingRow kRoutes[] = {
    // Core opcodes.
    {"open", effOpen, 0, 0, 0, 0.0f, "open()", Result::Zero},
    {"close", effClose, 0, 0, 0, 0.0f, "close()", Result::Zero},
    {"setProgramTwo", effSetProgram, 9, 2, 0, 0.0f, "setProgram(2)", Result::Zero},
    {"setProgramBelowCount", effSetProgram, 0, 4, 0, 0.0f, "setProgram(4)", Result::Zero},
    {"setProgramAtCount", effSetProgram, 0, 5, 0, 0.0f, "", Result::Zero},
    {"setProgramBit32PlusOne", effSetProgram, 0, kBit32 + 1, 0, 0.0f, "", Result::Zero},
    {"setProgramMinusOne", effSetProgram, 0, -1, 0, 0.0f, "setProgram(-1)", Result::Zero},
    {"setProgramNegativeLowBitsTwo", effSetProgram, 0, -kBit32 + 2, 0, 0.0f, "setProgram(2)",
     Result::Zero},
    {"getProgram", effGetProgram, 0, 0, 0, 0.0f, "getProgram()", Result::Int},
    {"setProgramName", effSetProgramName, 0, 0, 1, 0.0f, "setProgramName(record)", Result::Zero},
    {"getProgramName", effGetProgramName, 0, 0, 1, 0.0f, "getProgramName(record)", Result::Zero},
    {"getParamLabel", effGetParamLabel, 4, 0, 1, 0.0f, "getParameterLabel(4, record)",
     Result::Zero},
    {"getParamDisplay", effGetParamDisplay, -2, 0, 1, 0.0f, "getParameterDisplay(-2, record)",
     Result::Zero},
    {"getParamName", effGetParamName, 9, 0, 1, 0.0f, "getParameterName(9, record)", Result::Zero},
    {"getVuCallsNothing", effGetVu, 0, 0, 0, 0.0f, "", Result::Zero},
    {"sampleRateFromOpt", effSetSampleRate, 0, 48000, 0, 44100.0f, "setSampleRate(44100)",
     Result::Zero},
    {"blockSizeLow32Bits", effSetBlockSize, 0, kBit32 | 512, 0, 0.0f, "setBlockSize(512)",
     Result::Zero},
    {"blockSizeNegative", effSetBlockSize, 0, -1, 0, 0.0f, "setBlockSize(-1)", Result::Zero},
    {"mainsZeroSuspends", effMainsChanged, 0, 0, 0, 0.0f, "suspend()", Result::Zero},
    {"mainsOneResumes", effMainsChanged, 0, 1, 0, 0.0f, "resume()", Result::Zero},
    {"mainsBit32Resumes", effMainsChanged, 0, kBit32, 0, 0.0f, "resume()", Result::Zero},
    {"mainsMinusOneResumes", effMainsChanged, 0, -1, 0, 0.0f, "resume()", Result::Zero},
    {"editGetRectNoEditor", effEditGetRect, 0, 0, 1, 0.0f, "", Result::Zero},
    {"editOpenNoEditor", effEditOpen, 0, 0, 1, 0.0f, "", Result::Zero},
    {"editCloseNoEditor", effEditClose, 0, 0, 0, 0.0f, "", Result::Zero},
    {"editDraw", effEditDraw, 0, 0, 1, 0.0f, "", Result::Zero},
    {"editMouse", effEditMouse, 1, 2, 0, 0.0f, "", Result::Zero},
    {"editKey", effEditKey, 1, 2, 0, 0.0f, "", Result::Zero},
    {"editIdleNoEditor", effEditIdle, 0, 0, 0, 0.0f, "", Result::Zero},
    {"editTop", effEditTop, 0, 0, 0, 0.0f, "", Result::Zero},
    {"editSleep", effEditSleep, 0, 0, 0, 0.0f, "", Result::Zero},
    {"identify", effIdentify, 0, 0, 0, 0.0f, "", Result::Identify},
    {"getChunkBank", effGetChunk, 0, 0, 1, 0.0f, "getChunk(record, false)", Result::Int},
    {"getChunkPreset", effGetChunk, 2, 0, 1, 0.0f, "getChunk(record, true)", Result::Int},
    {"setChunkBankLow32BitSize", effSetChunk, 0, kBit32 | 100, 1, 0.0f,
     "setChunk(record, 100, false)", Result::Int},
    {"setChunkPreset", effSetChunk, -1, 7, 1, 0.0f, "setChunk(record, 7, true)", Result::Int},
    // Text opcodes given no buffer reach nothing.
    {"setProgramNameNull", effSetProgramName, 0, 0, 0, 0.0f, "", Result::Zero},
    {"getProgramNameNull", effGetProgramName, 0, 0, 0, 0.0f, "", Result::Zero},
    {"getParamLabelNull", effGetParamLabel, 0, 0, 0, 0.0f, "", Result::Zero},
    {"getParamDisplayNull", effGetParamDisplay, 0, 0, 0, 0.0f, "", Result::Zero},
    {"getParamNameNull", effGetParamName, 0, 0, 0, 0.0f, "", Result::Zero},
    // Extended opcodes.
    {"processEvents", effProcessEvents, 0, 0, 1, 0.0f, "processEvents(record)", Result::Int},
    {"canBeAutomated", effCanBeAutomated, -7, 0, 0, 0.0f, "canBeAutomated(-7)", Result::YesNo},
    {"string2Parameter", effString2Parameter, 3, 0, 1, 0.0f, "string2Parameter(3, record)",
     Result::YesNo},
    {"programNameIndexedCategoryLow32", effGetProgramNameIndexed, 2, kBit32 | 7, 1, 0.0f,
     "getProgramNameIndexed(7, 2, record)", Result::YesNo},
    {"programNameIndexedNull", effGetProgramNameIndexed, 2, 0, 0, 0.0f, "", Result::Zero},
    {"inputProperties", effGetInputProperties, 1, 0, 1, 0.0f, "getInputProperties(1, record)",
     Result::YesNo},
    {"outputProperties", effGetOutputProperties, 0, 0, 1, 0.0f, "getOutputProperties(0, record)",
     Result::YesNo},
    {"plugCategory", effGetPlugCategory, 0, 0, 0, 0.0f, "getPlugCategory()", Result::Int},
    {"offlineNotifyStart", effOfflineNotify, 2, kBit32 | 3, 1, 0.0f,
     "offlineNotify(record, 3, true)", Result::YesNo},
    {"offlineNotifyNoStart", effOfflineNotify, 0, 3, 1, 0.0f, "offlineNotify(record, 3, false)",
     Result::YesNo},
    {"offlinePrepare", effOfflinePrepare, 0, -kBit32 - 2, 1, 0.0f, "offlinePrepare(record, -2)",
     Result::YesNo},
    {"offlineRun", effOfflineRun, 0, 4, 1, 0.0f, "offlineRun(record, 4)", Result::YesNo},
    {"processVarIo", effProcessVarIo, 0, 0, 1, 0.0f, "processVarIo(record)", Result::YesNo},
    {"setSpeakerArrangement", effSetSpeakerArrangement, 0, kSecondAddress, 1, 0.0f,
     "setSpeakerArrangement(second, record)", Result::YesNo},
    {"bypassOn", effSetBypass, 0, 1, 0, 0.0f, "setBypass(true)", Result::YesNo},
    {"bypassBit32IsOn", effSetBypass, 0, kBit32, 0, 0.0f, "setBypass(true)", Result::YesNo},
    {"bypassOff", effSetBypass, 0, 0, 0, 0.0f, "setBypass(false)", Result::YesNo},
    {"effectName", effGetEffectName, 0, 0, 1, 0.0f, "getEffectName(record)", Result::YesNo},
    {"effectNameNull", effGetEffectName, 0, 0, 0, 0.0f, "", Result::Zero},
    {"vendorString", effGetVendorString, 0, 0, 1, 0.0f, "getVendorString(record)", Result::YesNo},
    {"vendorStringNull", effGetVendorString, 0, 0, 0, 0.0f, "", Result::Zero},
    {"productString", effGetProductString, 0, 0, 1, 0.0f, "getProductString(record)",
     Result::YesNo},
    {"productStringNull", effGetProductString, 0, 0, 0, 0.0f, "", Result::Zero},
    {"vendorVersion", effGetVendorVersion, 0, 0, 0, 0.0f, "getVendorVersion()", Result::Int},
    {"vendorSpecificFullWidth", effVendorSpecific, 3, intptr_t{1} << 40 | 5, 1, 0.5f,
     "vendorSpecific(3, 1099511627781, record, 0.5)", Result::Full},
    {"canDo", effCanDo, 0, 0, 1, 0.0f, "canDo(record)", Result::Int},
    {"tailSize", effGetTailSize, 0, 0, 0, 0.0f, "getTailSize()", Result::Int},
    {"parameterProperties", effGetParameterProperties, 5, 0, 1, 0.0f,
     "getParameterProperties(5, record)", Result::YesNo},
    {"vstVersion", effGetVstVersion, 0, 0, 0, 0.0f, "getVstVersion()", Result::Int},
    {"editKeyDownNoEditor", effEditKeyDown, 65, 1, 0, 0.0f, "", Result::Zero},
    {"editKeyUpNoEditor", effEditKeyUp, 65, 1, 0, 0.0f, "", Result::Zero},
    {"knobModeNoEditor", effSetEditKnobMode, 0, 2, 0, 0.0f, "", Result::Zero},
    {"midiProgramName", effGetMidiProgramName, 9, 0, 1, 0.0f, "getMidiProgramName(9, record)",
     Result::Int},
    {"currentMidiProgram", effGetCurrentMidiProgram, 1, 0, 1, 0.0f,
     "getCurrentMidiProgram(1, record)", Result::Int},
    {"midiProgramCategory", effGetMidiProgramCategory, 15, 0, 1, 0.0f,
     "getMidiProgramCategory(15, record)", Result::Int},
    {"midiProgramsChanged", effHasMidiProgramsChanged, 3, 0, 0, 0.0f, "hasMidiProgramsChanged(3)",
     Result::YesNo},
    {"midiKeyName", effGetMidiKeyName, 2, 0, 1, 0.0f, "getMidiKeyName(2, record)", Result::YesNo},
    {"beginSetProgram", effBeginSetProgram, 0, 0, 0, 0.0f, "beginSetProgram()", Result::YesNo},
    {"endSetProgram", effEndSetProgram, 0, 0, 0, 0.0f, "endSetProgram()", Result::YesNo},
    {"getSpeakerArrangement", effGetSpeakerArrangement, 0, kSecondAddress, 1, 0.0f,
     "getSpeakerArrangement(second, record)", Result::YesNo},
    {"getSpeakerArrangementNullValue", effGetSpeakerArrangement, 0, 0, 1, 0.0f, "", Result::Zero},
    {"getSpeakerArrangementNullPtr", effGetSpeakerArrangement, 0, kSecondAddress, 0, 0.0f, "",
     Result::Zero},
    {"shellGetNextPlugin", effShellGetNextPlugin, 0, 0, 1, 0.0f, "shellGetNextPlugin(record)",
     Result::Int},
    {"startProcess", effStartProcess, 0, 0, 0, 0.0f, "startProcess()", Result::Int},
    {"stopProcess", effStopProcess, 0, 0, 0, 0.0f, "stopProcess()", Result::Int},
    {"totalSamplesLow32", effSetTotalSampleToProcess, 0, kBit32 | 9, 0, 0.0f,
     "setTotalSampleToProcess(9)", Result::Int},
    {"panLaw", effSetPanLaw, 0, kBit32 | 2, 0, 0.25f, "setPanLaw(2, 0.25)", Result::YesNo},
    {"beginLoadBank", effBeginLoadBank, 0, 0, 1, 0.0f, "beginLoadBank(record)", Result::Int},
    {"beginLoadProgram", effBeginLoadProgram, 0, 0, 1, 0.0f, "beginLoadProgram(record)",
     Result::Int},
    {"processPrecision", effSetProcessPrecision, 0, kBit32 | 1, 0, 0.0f, "setProcessPrecision(1)",
     Result::YesNo},
    {"midiInputChannels", effGetNumMidiInputChannels, 0, 0, 0, 0.0f, "getNumMidiInputChannels()",
     Result::Int},
    {"midiOutputChannels", effGetNumMidiOutputChannels, 0, 0, 0, 0.0f, "getNumMidiOutputChannels()",
     Result::Int},
    // Deprecated and unknown opcodes reach nothing.
    {"deprecated28", 28, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated30", 30, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated31", 31, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated32", 32, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated36", 36, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated37", 37, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated43", 43, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated46", 46, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated53", 53, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated54", 54, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated55", 55, 1, 1, 1, 1.0f, "", Result::Zero},
    {"deprecated57", 57, 1, 1, 1, 1.0f, "", Result::Zero},
    {"opcode80", 80, 1, 1, 1, 1.0f, "", Result::Zero},
    {"opcode100", 100, 1, 1, 1, 1.0f, "", Result::Zero},
    {"opcodeMinusOne", -1, 1, 1, 1, 1.0f, "", Result::Zero},
    {"opcodeInt32Min", std::numeric_limits<int32_t>::min(), 1, 1, 1, 1.0f, "", Result::Zero},
};

// The three answers a RecordingEffect is given for one pass. A row's result rule then decides
// which of them the dispatcher should have returned, if any.
struct AnswerSet {
    const char* name;
    int32_t intAnswer;
    bool boolAnswer;
    intptr_t fullAnswer;
};

// Gives the number the dispatcher must return for a row. An int answer is widened with its sign,
// so -3 stays -3 and does not turn into 4294967293. A bool becomes exactly 1 or 0.
intptr_t expectedAnswer(Result result, const AnswerSet& answers) {
    switch (result) {
    case Result::Zero:
        return 0;
    case Result::Int:
        return answers.intAnswer;
    case Result::YesNo:
        return answers.boolAnswer ? 1 : 0;
    case Result::Full:
        return answers.fullAnswer;
    case Result::Identify:
        // This answer comes from the dispatcher itself. The row for effIdentify expects no
        // operation to be called, so the number is the same for all three answer sets.
        return 0x4E764566;
    }
    // No enumerator leads here. The return satisfies the compiler, and the number matches none of
    // the answers in use, so a value outside the enum would make the comparison fail.
    return -12345;
}

// Takes the reset of the host record from FrameBaseTest and the table row from WithParamInterface,
// so each row runs as a test of its own.
class DispatchRouting : public FrameBaseTest, public ::testing::WithParamInterface<RoutingRow> {};

// Each opcode reaches exactly the operation of its table row, as an
// overridable call, with the arguments taken as the row says; the result is
// converted by its rule (int results widened with their sign).
TEST_P(DispatchRouting, ReachesItsOperationWithItsArguments) {
    const RoutingRow& row = GetParam();
    // The sets are picked so that one rule cannot pass for another. An Int row has to give -3,
    // 2147483647 and 0, a YesNo row 1, 0 and 0, and a Full row 0x123456789AB, -2 and 0. A
    // dispatcher that returned a constant, or cut the wide answer to 32 bits, would fail on at
    // least one set.
    const AnswerSet answerSets[] = {
        {"negativeIntTrueWide", -3, true, static_cast<intptr_t>(0x123456789ABll)},
        {"positiveIntFalseNegative", std::numeric_limits<int32_t>::max(), false, -2},
        {"zero", 0, false, 0},
    };
    for (const AnswerSet& answers : answerSets) {
        SCOPED_TRACE(answers.name);
        // The effect and both buffers are new for each answer set, so the record starts empty and
        // a byte changed in one pass cannot be blamed on the next.
        RecordingEffect effect;
        effect.intAnswer = answers.intAnswer;
        effect.boolAnswer = answers.boolAnswer;
        effect.fullAnswer = answers.fullAnswer;
        GuardedBuffer record, second;
        // The names have to be registered before the dispatcher runs, because each address is
        // turned into text at the moment its operation is recorded.
        effect.names[record.data()] = "record";
        effect.names[second.data()] = "second";
        intptr_t value = row.value;
        if (value == kRecordAddress) {
            value = reinterpret_cast<intptr_t>(record.data());
        } else if (value == kSecondAddress) {
            value = reinterpret_cast<intptr_t>(second.data());
        }
        // 1 and 2 select a buffer and any other number means null, which is how the rows for
        // missing buffers are made.
        void* ptr = row.ptr == 1 ? record.data() : row.ptr == 2 ? second.data() : nullptr;
        const intptr_t answer = effect.dispatcher(row.opcode, row.index, value, ptr, row.opt);
        // One comparison covers the operation, the order of its arguments and the absence of
        // further calls. For effGetProgramNameIndexed, index 2 and value kBit32 | 7 must arrive as
        // (7, 2, record): the category travels in value and is passed first.
        EXPECT_EQ(effect.joined(), row.calls);
        EXPECT_EQ(answer, expectedAnswer(row.result, answers));
        // The recording overrides never write through their pointers, so a changed byte could only
        // have come from the dispatcher, which should do no more than pass them on.
        EXPECT_TRUE(record.untouched());
        EXPECT_TRUE(second.untouched());
    }
}

// The row's name becomes part of the test's name. GoogleTest requires such names to be unique and
// made of letters and digits, so a new row needs a name of its own without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Opcodes, DispatchRouting, ::testing::ValuesIn(kRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// The program guard reads the base's own count, not the descriptor's copy.
TEST_F(FrameBaseTest, ProgramGuardUsesTheOwnProgramCount) {
    RecordingEffect effect(5);
    // The effect's own count stays 5 while the descriptor now says 0. Program 4 passes the first
    // and would be refused by the second, so the recorded call shows which one was asked.
    effect.setProgramCountInDescriptor(0);
    effect.dispatcher(effSetProgram, 0, 4, nullptr, 0.0f);
    EXPECT_EQ(effect.joined(), "setProgram(4)");
}

// An editor that records what reaches it and answers yes.
class RecordingEditor : public EffectEditor {
public:
    // Both arguments are kept as references, so they must outlive the editor. The test declares
    // them outside the block that holds the effect, whose end is also the editor's.
    explicit RecordingEditor(std::vector<std::string>& calls, bool& destroyed)
        : calls_(calls), destroyed_(destroyed) {}
    ~RecordingEditor() override { destroyed_ = true; }
    bool getRect(void** rect) override {
        // Only the presence of an address is recorded, not the address itself, so the expected
        // text can be a constant.
        calls_.push_back(rect != nullptr ? "getRect(address)" : "getRect(null)");
        return true;
    }
    bool open(void* window) override {
        calls_.push_back(window != nullptr ? "open(window)" : "open(null)");
        return true;
    }
    // close and idle return nothing, unlike their neighbours. The dispatcher has no answer to pass
    // on for them, and the test expects 0.
    void close() override { calls_.push_back("close()"); }
    void idle() override { calls_.push_back("idle()"); }
    bool onKeyDown(int32_t character, int32_t key, float modifiers) override {
        // The modifiers arrive as a float and are cast to int for the record, so that 2.0 reads as
        // 2 and not as 2.000000.
        calls_.push_back("onKeyDown(" + std::to_string(character) + ", " + std::to_string(key) +
                         ", " + std::to_string(static_cast<int>(modifiers)) + ")");
        return true;
    }
    bool onKeyUp(int32_t character, int32_t key, float modifiers) override {
        calls_.push_back("onKeyUp(" + std::to_string(character) + ", " + std::to_string(key) +
                         ", " + std::to_string(static_cast<int>(modifiers)) + ")");
        return true;
    }
    bool setKnobMode(int32_t mode) override {
        calls_.push_back("setKnobMode(" + std::to_string(mode) + ")");
        return true;
    }

private:
    std::vector<std::string>& calls_;
    bool& destroyed_;
};

TEST_F(FrameBaseTest, EditorOpcodesReachAnAttachedEditorWhichTheEffectDestroys) {
    std::vector<std::string> calls;
    bool destroyed = false;
    {
        // The effect has a block of its own so that its destructor runs before the last check,
        // while the variables the editor refers to still exist.
        RecordingEffect effect;
        // The effect takes the editor over, so the test keeps no pointer to it; deleting it here
        // as well would destroy it twice.
        effect.attachEditor(new RecordingEditor(calls, destroyed));
        GuardedBuffer window;
        void* rect = nullptr;
        // A null call text marks an opcode that must not reach the editor even though one is
        // attached.
        struct EditorRow {
            int32_t opcode;
            int32_t index;
            intptr_t value;
            void* ptr;
            float opt;
            const char* call;
            intptr_t answer;
        };
        // In the key rows, index carries the character, value the key and opt the modifiers. For
        // effEditKeyUp, 98, kBit32 | 6 and 1.0 arrive as onKeyUp(98, 6, 1), so only the low half
        // of value is used. A true from the editor becomes the answer 1. The last five opcodes
        // answer 0 without calling it.
        const EditorRow rows[] = {
            {effEditGetRect, 0, 0, &rect, 0.0f, "getRect(address)", 1},
            {effEditOpen, 0, 0, window.data(), 0.0f, "open(window)", 1},
            {effEditIdle, 0, 0, nullptr, 0.0f, "idle()", 0},
            {effEditClose, 0, 0, nullptr, 0.0f, "close()", 0},
            {effEditKeyDown, 97, 5, nullptr, 2.0f, "onKeyDown(97, 5, 2)", 1},
            {effEditKeyUp, 98, kBit32 | 6, nullptr, 1.0f, "onKeyUp(98, 6, 1)", 1},
            {effSetEditKnobMode, 0, 2, nullptr, 0.0f, "setKnobMode(2)", 1},
            {effEditDraw, 0, 0, window.data(), 0.0f, nullptr, 0},
            {effEditMouse, 1, 2, nullptr, 0.0f, nullptr, 0},
            {effEditKey, 1, 2, nullptr, 0.0f, nullptr, 0},
            {effEditTop, 0, 0, nullptr, 0.0f, nullptr, 0},
            {effEditSleep, 0, 0, nullptr, 0.0f, nullptr, 0},
        };
        for (const EditorRow& row : rows) {
            // The record is emptied before each call, so the size check below counts what this
            // opcode alone caused.
            calls.clear();
            EXPECT_EQ(effect.dispatcher(row.opcode, row.index, row.value, row.ptr, row.opt),
                      row.answer)
                << "opcode " << row.opcode;
            if (row.call != nullptr) {
                ASSERT_EQ(calls.size(), 1u) << "opcode " << row.opcode;
                EXPECT_EQ(calls[0], row.call);
            } else {
                EXPECT_TRUE(calls.empty()) << "opcode " << row.opcode;
            }
        }
        EXPECT_TRUE(window.untouched());
        // effEditClose was among the rows, so this also shows that closing the editor does not
        // destroy it. That happens only when the effect itself goes.
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed) << "the effect's destruction left its editor alive";
}

// The descriptor's functions find the object through its object field and
// call its overrides; closing destroys the object and answers 1.
TEST_F(FrameBaseTest, ForwardersReachTheMostDerivedOperations) {
    bool destroyed = false;
    // The object is made with new because closing it through the descriptor destroys it. An object
    // on the stack would be destroyed a second time at the end of its scope.
    auto* effect = new RecordingEffect;
    effect->destroyedFlag = &destroyed;
    AEffect* descriptor = effect->getAeffect();
    float in[2][4] = {}, out[2][4] = {};
    double din[2][4] = {}, dout[2][4] = {};
    float* inputs[2] = {in[0], in[1]};
    float* outputs[2] = {out[0], out[1]};
    double* dinputs[2] = {din[0], din[1]};
    double* doutputs[2] = {dout[0], dout[1]};
    // The names belong to the arrays of channel pointers, not to the channels, since those arrays
    // are what the forwarders have to pass on unchanged.
    effect->names[inputs] = "inputs";
    effect->names[outputs] = "outputs";
    effect->names[dinputs] = "dinputs";
    effect->names[doutputs] = "doutputs";

    // From here on each call goes through a function pointer in the descriptor, as a host would
    // make it, with the descriptor itself as the first argument. That argument is the forwarder's
    // only way to the object.
    descriptor->setParameter(descriptor, 3, 0.5f);
    EXPECT_EQ(bitsOf(descriptor->getParameter(descriptor, -4)), bitsOf(0.625f));
    descriptor->processReplacing(descriptor, inputs, outputs, 4);
    // The three process calls use different frame counts, 4, 3 and 2, so a descriptor slot wired
    // to the wrong function shows up in the record as well as in the operation's name.
    descriptor->process(descriptor, inputs, outputs, 3);
    descriptor->processDoubleReplacing(descriptor, dinputs, doutputs, 2);
    // A negative answer different from the default shows that the current value is fetched and
    // that its sign survives the forwarder too.
    effect->intAnswer = -9;
    EXPECT_EQ(descriptor->dispatcher(descriptor, effGetProgram, 0, 0, nullptr, 0.0f), -9);
    // The record belongs to the effect, so it has to be read before the close below; afterwards
    // the pointer no longer leads to an object.
    EXPECT_EQ(effect->joined(),
              "setParameter(3, 0.5); getParameter(-4); processReplacing(inputs, outputs, 4); "
              "process(inputs, outputs, 3); processDoubleReplacing(dinputs, doutputs, 2); "
              "getProgram()");

    // The 1 comes from the descriptor's function: the dispatcher member itself answers 0 for
    // effClose, as the routing table shows. The descriptor lies inside the effect, so both
    // pointers are dead after this line and only the local flag may be looked at.
    EXPECT_EQ(descriptor->dispatcher(descriptor, effClose, 0, 0, nullptr, 0.0f), 1);
    EXPECT_TRUE(destroyed);
}

TEST_F(FrameBaseTest, CloseIsDispatchedToTheObjectBeforeItIsDestroyed) {
    // The destructor copies what the object had seen when it went.
    static std::string seenAtDestruction;
    // A class declared inside a function can use that function's static variables but not its
    // ordinary locals, which is why the string it writes to is static.
    class ClosingEffect : public RecordingEffect {
    public:
        // A derived destructor's body runs before the base's members are destroyed, so the list of
        // calls is still intact and can be copied out here.
        ~ClosingEffect() override { seenAtDestruction = joined(); }
    };
    // A static variable keeps its value when the test is repeated in the same process, so an old
    // text has to be cleared or it could satisfy the check below.
    seenAtDestruction.clear();
    auto* effect = new ClosingEffect;
    AEffect* descriptor = effect->getAeffect();
    EXPECT_EQ(descriptor->dispatcher(descriptor, effClose, 0, 0, nullptr, 0.0f), 1);
    // The text shows two things: the effect's own close ran before the destruction began, and it
    // was the only operation called on the way, with no suspend before it.
    EXPECT_EQ(seenAtDestruction, "close()");
}

}  // namespace
