// Real-time safety as a host sees it: once an effect exists, processing and
// answering the host take nothing from the heap and no lock. The test host
// counts every heap call and lock made on its own thread while a window is
// open (host/RealtimeCounting.h); the first tests show that the counting sees
// the module's own calls, so that a zero afterwards means something.
#include <gtest/gtest.h>
#if !defined(__aarch64__)
#include <xmmintrin.h>
#endif

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frame/Opcodes.h"
#include "host/EffectInstance.h"
#include "host/EffectSession.h"
#include "host/HostCallback.h"
#include "host/RealtimeCounting.h"
#include "tests/support/TestModule.h"

using namespace ostrel::frame;

namespace {

using ostrel::realtime::CountingWindow;
using ostrel::realtime::Counts;

// The host callback records nothing here: recording would count against the
// module.
ostrel::host::EffectInstance createEffect(const char* path) {
    AEffect* effect =
        testing_support::loadedModule(path).entry()(ostrel::host::HostCallback::callback);
    EXPECT_NE(effect, nullptr);
    return ostrel::host::EffectInstance(effect);
}

std::string describe(const Counts& c) {
    return "malloc " + std::to_string(c.mallocs) + ", calloc " + std::to_string(c.callocs) +
           ", realloc " + std::to_string(c.reallocs) + ", free " + std::to_string(c.frees) +
           ", new " + std::to_string(c.news) + ", delete " + std::to_string(c.deletes) +
           ", mutex locks " + std::to_string(c.mutexLocks) + ", other locks " +
           std::to_string(c.otherLocks);
}

// The block sizes a host uses, and the odd ones that take the scalar path.
const int32_t kBlockSizes[] = {0, -1, 1, 7, 8, 13, 32, 64, 128, 256, 512, 1024, 4096, 65536};

class RealtimeSafety : public ::testing::TestWithParam<testing_support::ModuleUnderTest> {};

// Hides a pointer from the optimiser, which may otherwise drop an allocation
// that nothing uses, and the deliberate calls with it.
void escape(void* pointer) { __asm__ volatile("" : : "r"(pointer) : "memory"); }

// The counting itself: what the test does on purpose is seen, kind by kind.
TEST(RealtimeCounting, SeesDeliberateAllocationsAndLocks) {
    CountingWindow window;
    void* block = std::malloc(64);
    escape(block);
    void* zeroed = std::calloc(4, 16);
    escape(zeroed);
    block = std::realloc(block, 128);
    escape(block);
    std::free(zeroed);
    std::free(block);
    int* number = new int(7);
    escape(number);
    delete number;
    std::mutex mutex;
    mutex.lock();
    mutex.unlock();
    const Counts counts = window.stop();
    EXPECT_EQ(counts.mallocs, 1) << describe(counts);
    EXPECT_EQ(counts.callocs, 1) << describe(counts);
    EXPECT_EQ(counts.reallocs, 1) << describe(counts);
    EXPECT_EQ(counts.frees, 2) << describe(counts);
    EXPECT_EQ(counts.news, 1) << describe(counts);
    EXPECT_EQ(counts.deletes, 1) << describe(counts);
    EXPECT_EQ(counts.mutexLocks, 1) << describe(counts);
}

// Nothing is counted on another thread, nor after the window closes.
TEST(RealtimeCounting, CountsOnlyTheWindowsThreadWhileOpen) {
    std::atomic<int> stage{0};
    std::thread other([&stage] {
        while (stage.load() != 1) {
        }
        void* block = std::malloc(32);
        escape(block);
        std::free(block);
        stage.store(2);
    });
    CountingWindow window;
    stage.store(1);
    while (stage.load() != 2) {
    }
    const Counts during = window.stop();
    void* block = std::malloc(16);
    escape(block);
    std::free(block);
    const Counts after = window.stop();
    other.join();
    EXPECT_EQ(during.total(), 0) << describe(during);
    EXPECT_EQ(after.total(), 0) << describe(after);
}

// The module's own heap calls reach the counting: creating an effect
// allocates the object, which holds its program bank, inside the module;
// closing it releases the object.
TEST_P(RealtimeSafety, CountsTheModulesOwnAllocationsAtCreationAndClose) {
    CountingWindow creation;
    AEffect* effect = testing_support::loadedModule(GetParam().path)
                          .entry()(ostrel::host::HostCallback::callback);
    const Counts created = creation.stop();
    ASSERT_NE(effect, nullptr);
    EXPECT_GE(created.allocations(), 1) << describe(created);

    CountingWindow closing;
    const intptr_t closed = effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    const Counts released = closing.stop();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(released.releases(), 1) << describe(released);
    EXPECT_EQ(released.allocations(), 0) << describe(released);
}

TEST_P(RealtimeSafety, ProcessingAllocatesAndLocksNothing) {
    ostrel::host::Creation outcome;
    ostrel::host::EffectSession effect = ostrel::host::EffectSession::createAndOpen(
        testing_support::loadedModule(GetParam().path).entry(), 48000.0, 65536, outcome);
    ASSERT_EQ(outcome, ostrel::host::Creation::created);
    const ostrel::host::EffectSession::SwitchedOn on = effect.switchOn();
    std::vector<float> in0(65536), in1(65536), out0(65536), out1(65536);
    for (size_t i = 0; i < in0.size(); ++i) {
        in0[i] = std::sin(static_cast<float>(i) * 0.01f);
        in1[i] = (i % 7 == 0) ? 1e-40f : -0.7f;
    }
    float* inputs[2] = {in0.data(), in1.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    float* inPlace[2] = {in0.data(), in1.data()};
    for (int32_t program = 0; program < 4; ++program) {
        effect.dispatch(effSetProgram, 0, program);
        for (int32_t frames : kBlockSizes) {
            CountingWindow window;
            effect.processReplacing(inputs, outputs, frames);
            effect.processReplacing(inPlace, inPlace, frames);
            effect.process(inputs, outputs, frames);
            const Counts counts = window.stop();
            EXPECT_EQ(counts.total(), 0)
                << "program " << program << ", " << frames << " frames: " << describe(counts);
        }
    }
}

// Every opcode from -1 to 80 with the arguments hosts send, and the
// parameter calls, on a live effect. effClose is the one request that ends
// the effect and releases its memory; the creation test above covers it.
TEST_P(RealtimeSafety, AnsweringTheHostAllocatesAndLocksNothing) {
    ostrel::host::EffectInstance effect = createEffect(GetParam().path);
    ASSERT_TRUE(effect);
    // Room for any record an opcode may write, and a program name ("Init"
    // is the name that takes the numbered form).
    alignas(16) char buffer[4096];
    alignas(16) char second[4096];
    const float values[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f, -1.0f, 1e9f, NAN};
    const int32_t indices[] = {-1, 0, 1, 2, 3, 4, 5, 6};
    for (int32_t opcode = -1; opcode <= 80; ++opcode) {
        if (opcode == effClose) {
            continue;
        }
        for (int32_t index : indices) {
            for (intptr_t value : {intptr_t{0}, intptr_t{1}, intptr_t{3}}) {
                std::memset(buffer, 0, sizeof(buffer));
                std::memset(second, 0, sizeof(second));
                std::strcpy(buffer, "Init");
                // Two opcodes carry a pointer in value; any other number there
                // would be an address nothing may write to.
                const intptr_t valueArgument =
                    (opcode == effSetSpeakerArrangement || opcode == effGetSpeakerArrangement)
                        ? reinterpret_cast<intptr_t>(second)
                        : value;
                CountingWindow window;
                effect.dispatch(opcode, index, valueArgument, buffer, 48000.0f);
                const Counts counts = window.stop();
                EXPECT_EQ(counts.total(), 0) << "opcode " << opcode << ", index " << index
                                             << ", value " << value << ": " << describe(counts);
            }
        }
    }
    for (float value : values) {
        for (int32_t index : indices) {
            char display[64] = {};
            CountingWindow window;
            effect.setParameter(index, value);
            (void)effect.getParameter(index);
            effect.dispatch(effGetParamDisplay, index, 0, display);
            effect.dispatch(effGetProgramName, 0, 0, display);
            const Counts counts = window.stop();
            EXPECT_EQ(counts.total(), 0)
                << "parameter " << index << " = " << value << ": " << describe(counts);
        }
    }
}

#if defined(__aarch64__)
// The processor's floating-point modes as the host set them: FPCR, which holds
// control bits only (default NaN, flush-to-zero, rounding, trap enables); the
// flags that arithmetic raises live in FPSR.
struct FloatingPointModes {
    uint64_t fpcr;
    bool operator==(const FloatingPointModes& other) const { return fpcr == other.fpcr; }
};

using ControlWord = uint64_t;

ControlWord controlWord() {
    uint64_t fpcr;
    __asm__ volatile("mrs %0, fpcr" : "=r"(fpcr));
    return fpcr;
}

void setControlWord(ControlWord fpcr) { __asm__ volatile("msr fpcr, %0" : : "r"(fpcr)); }

FloatingPointModes currentModes() { return FloatingPointModes{controlWord()}; }

std::string describe(const FloatingPointModes& modes) {
    char text[32];
    std::snprintf(text, sizeof(text), "FPCR 0x%llx", static_cast<unsigned long long>(modes.fpcr));
    return text;
}

struct Mode {
    const char* name;
    ControlWord control;
};

// FZ is bit 24, DN bit 25, the rounding mode bits 22 and 23.
const Mode kHostModes[] = {{"default", 0x0},
                           {"flush-to-zero and default NaN", 0x3000000},
                           {"round toward zero", 0xc00000},
                           {"round up", 0x400000}};
#else
// The processor's floating-point modes as the host set them: the MXCSR
// control bits (rounding, flush-to-zero, denormals-are-zero, exception masks)
// and the x87 control word. The exception flags are left out: arithmetic
// raises them as it goes.
struct FloatingPointModes {
    uint32_t mxcsrControl;
    uint16_t x87Control;
    bool operator==(const FloatingPointModes& other) const {
        return mxcsrControl == other.mxcsrControl && x87Control == other.x87Control;
    }
};

using ControlWord = uint32_t;

ControlWord controlWord() { return _mm_getcsr(); }

void setControlWord(ControlWord mxcsr) { _mm_setcsr(mxcsr); }

FloatingPointModes currentModes() {
    constexpr uint32_t kExceptionFlags = 0x3f;
    FloatingPointModes modes{};
    modes.mxcsrControl = _mm_getcsr() & ~kExceptionFlags;
    __asm__ volatile("fnstcw %0" : "=m"(modes.x87Control));
    return modes;
}

std::string describe(const FloatingPointModes& modes) {
    char text[64];
    std::snprintf(text, sizeof(text), "MXCSR control 0x%x, x87 control 0x%x",
                  static_cast<unsigned>(modes.mxcsrControl),
                  static_cast<unsigned>(modes.x87Control));
    return text;
}

struct Mode {
    const char* name;
    ControlWord control;
};

const Mode kHostModes[] = {{"default", 0x1f80},
                           {"flush-to-zero and denormals-are-zero", 0x9fc0},
                           {"round toward zero", 0x7f80},
                           {"round up", 0x5f80}};
#endif

// Processing and answering the host never change the host's floating-point
// modes, whichever the host chose: the default, flush-to-zero (with
// denormals-are-zero or default NaN) as audio hosts often set, and directed
// rounding.
TEST_P(RealtimeSafety, LeavesTheHostsFloatingPointModesAlone) {
    ostrel::host::EffectInstance effect = createEffect(GetParam().path);
    ASSERT_TRUE(effect);
    std::vector<float> in(1024, 1e-40f), out0(1024), out1(1024);
    for (size_t i = 0; i < in.size(); i += 3) {
        in[i] = 0.75f;
    }
    float* inputs[2] = {in.data(), in.data()};
    float* outputs[2] = {out0.data(), out1.data()};
    const ControlWord hostControl = controlWord();
    for (const Mode& mode : kHostModes) {
        setControlWord(mode.control);
        const FloatingPointModes before = currentModes();
        for (int32_t frames : kBlockSizes) {
            effect.processReplacing(inputs, outputs, frames < 0 ? frames : frames % 1025);
        }
        char text[64];
        for (int32_t index = 0; index < 6; ++index) {
            effect.setParameter(index, 0.3f);
            effect.dispatch(effGetParamDisplay, index, 0, text);
        }
        effect.dispatch(effSetProgram, 0, 1);
        const FloatingPointModes after = currentModes();
        setControlWord(hostControl);
        EXPECT_TRUE(before == after)
            << mode.name << ": " << describe(before) << " became " << describe(after);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, RealtimeSafety, ::testing::ValuesIn(testing_support::modulesUnderTest()),
    [](const ::testing::TestParamInfo<testing_support::ModuleUnderTest>& info) {
        return std::string(info.param.kernel);
    });

}  // namespace
