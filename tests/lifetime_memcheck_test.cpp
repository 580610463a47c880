// Instances created, driven and closed, for Valgrind's memcheck (stage
// 60-valgrind runs this program under it; it runs as a plain test too).
// Every buffer the module reads or writes is a heap block of exactly the
// size the call allows, so a read or write one element too far, or a read
// of memory never written, is reported.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/Descriptor.h"
#include "frame/Opcodes.h"
#include "host/EffectInstance.h"
#include "host/EffectSession.h"
#include "host/HostCallback.h"
#include "host/ModuleLibrary.h"
#include "tests/reference/FloatBits.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using reference::bitsOf;
using testing_support::ModuleUnderTest;

// A block of exactly frames floats (none for zero frames), starting offset
// floats into its allocation so that the wide path meets unaligned starts.
class Channel {
public:
    Channel(size_t frames, size_t offset)
        : storage_(new float[frames + offset]), offset_(offset), frames_(frames) {
        // Only the floats handed over are written: the offset stays unwritten,
        // so a read of it shows as a read of uninitialised memory.
    }
    float* data() { return storage_.get() + offset_; }
    size_t size() const { return frames_; }

private:
    std::unique_ptr<float[]> storage_;
    size_t offset_;
    size_t frames_;
};

void fillInput(Channel& channel, float phase) {
    for (size_t i = 0; i < channel.size(); ++i) {
        // A sweep through -2 to 2: both curves, the ceiling and both signs.
        channel.data()[i] = 2.0f * std::sin(phase + 0.05f * static_cast<float>(i));
    }
}

// Processes frames of both channels into separate outputs and in place, and
// checks that the two agree bit for bit and stay within full scale.
void processAndCheck(ostrel::host::EffectInstance& effect, size_t frames, size_t offset) {
    Channel in0(frames, offset), in1(frames, offset);
    Channel out0(frames, offset), out1(frames, offset);
    fillInput(in0, 0.0f);
    fillInput(in1, 1.0f);
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    effect.processReplacing(inputs, outputs, static_cast<int32_t>(frames));

    float* inPlace[2] = {in0.data(), in1.data()};
    effect.processReplacing(inPlace, inPlace, static_cast<int32_t>(frames));
    for (size_t i = 0; i < frames; ++i) {
        ASSERT_LE(std::fabs(out0.data()[i]), 1.0f) << "frame " << i << " of " << frames;
        ASSERT_LE(std::fabs(out1.data()[i]), 1.0f) << "frame " << i << " of " << frames;
        ASSERT_EQ(bitsOf(in0.data()[i]), bitsOf(out0.data()[i]))
            << "in place differs, frame " << i << " of " << frames;
        ASSERT_EQ(bitsOf(in1.data()[i]), bitsOf(out1.data()[i]))
            << "in place differs, frame " << i << " of " << frames;
    }
}

// A text query into a buffer of exactly limit + 1 bytes.
std::string queryExact(ostrel::host::EffectInstance& effect, int32_t opcode, int32_t index,
                       size_t limit) {
    std::unique_ptr<char[]> text(new char[limit + 1]);
    std::memset(text.get(), 'x', limit + 1);
    effect.dispatch(opcode, index, 0, text.get());
    EXPECT_NE(std::memchr(text.get(), '\0', limit + 1), nullptr) << "opcode " << opcode;
    return std::string(text.get(), strnlen(text.get(), limit + 1));
}

// What a host does with an instance in a session.
void driveSession(ostrel::host::EffectSession& effect) {
    effect.open(48000.0, 512);
    const ostrel::host::EffectSession::SwitchedOn on = effect.switchOn();
    for (int32_t program = 0; program < 4; ++program) {
        effect.dispatch(effSetProgram, 0, program);
        queryExact(effect, effGetProgramName, 0, 23);
        queryExact(effect, effGetProgramNameIndexed, program, 23);
        for (int32_t index = 0; index < 6; ++index) {
            queryExact(effect, effGetParamName, index, 8);
            queryExact(effect, effGetParamLabel, index, 8);
            queryExact(effect, effGetParamDisplay, index, 8);
        }
        for (size_t frames : {1u, 7u, 8u, 9u, 13u, 16u, 17u, 100u, 1000u}) {
            for (size_t offset : {0u, 1u, 3u}) {
                processAndCheck(effect, frames, offset);
            }
        }
    }
    effect.setParameter(0, 0.7f);
    effect.setParameter(4, 0.3f);
    queryExact(effect, effGetParamDisplay, 0, 8);
    const std::string longName(40, 'n');
    std::vector<char> name(longName.begin(), longName.end());
    name.push_back('\0');
    effect.dispatch(effSetProgramName, 0, 0, name.data());
    EXPECT_EQ(queryExact(effect, effGetProgramName, 0, 23), std::string(23, 'n'));
    queryExact(effect, effGetEffectName, 0, 32);
    queryExact(effect, effGetVendorString, 0, 64);
    queryExact(effect, effGetProductString, 0, 64);
}

class Memcheck : public ::testing::TestWithParam<ModuleUnderTest> {};

TEST_P(Memcheck, InstancesAliveTogetherAreDrivenAndClosed) {
    ostrel::host::EntryFunction entry = testing_support::loadedModule(GetParam().path).entry();
    std::vector<ostrel::host::EffectSession> effects;
    for (int i = 0; i < 8; ++i) {
        ostrel::host::Creation outcome;
        effects.push_back(ostrel::host::EffectSession::create(entry, outcome));
        ASSERT_EQ(outcome, ostrel::host::Creation::created);
    }
    for (ostrel::host::EffectSession& effect : effects) {
        driveSession(effect);
    }
    for (ostrel::host::EffectSession& effect : effects) {
        EXPECT_EQ(effect.close(), 1);
    }
}

TEST_P(Memcheck, ModuleLoadedAndUnloadedWithInstancesInBetween) {
    for (int load = 0; load < 5; ++load) {
        std::string error;
        std::unique_ptr<ostrel::host::ModuleLibrary> module =
            ostrel::host::ModuleLibrary::open(GetParam().path, error);
        ASSERT_NE(module, nullptr) << error;
        for (int i = 0; i < 3; ++i) {
            AEffect* descriptor = module->entry()(ostrel::host::HostCallback::callback);
            ASSERT_NE(descriptor, nullptr);
            ostrel::host::EffectInstance effect(descriptor);
            processAndCheck(effect, 17, 1);
            EXPECT_EQ(effect.close(), 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modules, Memcheck,
                         ::testing::ValuesIn(testing_support::modulesUnderTest()),
                         [](const ::testing::TestParamInfo<ModuleUnderTest>& info) {
                             return std::string(info.param.kernel);
                         });

}  // namespace
