// The host's threads as they meet the effect: an audio thread processes
// without pause while another thread sets random parameter values, selects
// programs and reads display texts. Under ThreadSanitizer (the tsan build,
// scripts/test.d/20-tsan.sh) any data race between the two is a report and
// fails the run; in every build each output sample of a finite input must
// stay within full scale, whatever mix of old and new coefficients a block
// sees.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "frame/Opcodes.h"
#include "host/EffectSession.h"
#include "tests/support/TestModule.h"
#include "tests/support/Xorshift.h"

using namespace ostrel::frame;

namespace {

using testing_support::nextRandom;
using testing_support::unitRandom;

// Finite inputs: audio-range noise, silence, tiny and subnormal values, and
// large ones. Inputs whose gained value overflows to infinity are left out:
// from those the scalar path yields NaN by design.
std::vector<float> finiteInput(size_t frames, uint32_t seed) {
    const float specials[] = {0.0f,  -0.0f, 1e-45f, -1e-40f, 1e-12f, 1e-9f,
                              -1.0f, 1.0f,  1e30f,  -1e30f,  2.0f,   -8.0f};
    std::vector<float> samples(frames);
    uint32_t state = seed;
    for (float& sample : samples) {
        if (nextRandom(state) % 8 == 0) {
            sample = specials[nextRandom(state) % (sizeof(specials) / sizeof(specials[0]))];
        } else {
            sample = 4.0f * unitRandom(state) - 2.0f;
        }
    }
    return samples;
}

// Frame counts that use the wide path alone, the scalar path alone, and both.
const int32_t kBlockSizes[] = {7, 13, 32, 64, 100, 512, 1, 8, 1023};

class ParameterRace : public ::testing::TestWithParam<testing_support::ModuleUnderTest> {};

TEST_P(ParameterRace, OutputStaysWithinFullScaleWhileAnotherThreadChangesEverything) {
    ostrel::host::Creation outcome;
    ostrel::host::EffectSession effect = ostrel::host::EffectSession::createAndOpen(
        testing_support::loadedModule(GetParam().path).entry(), 48000.0, 1024, outcome);
    ASSERT_EQ(outcome, ostrel::host::Creation::created);
    AEffect* descriptor = effect.descriptor();
    const ostrel::host::EffectSession::SwitchedOn on = effect.switchOn();

    const std::vector<float> in0 = finiteInput(1024, 0x9e3779b9u);
    const std::vector<float> in1 = finiteInput(1024, 0x7f4a7c15u);
    // Bounded in time and in work, so that a slow sanitizer build ends too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
    constexpr int64_t kMaxChanges = 2000000;

    std::atomic<bool> stop{false};
    std::atomic<int64_t> blocks{0};
    std::atomic<int64_t> outOfRange{0};
    std::atomic<uint32_t> firstBadBits{0};
    std::thread audio([&] {
        std::vector<float> out0(1024), out1(1024);
        std::vector<float> in0Copy = in0, in1Copy = in1;
        float* inputs[2] = {in0Copy.data(), in1Copy.data()};
        float* outputs[2] = {out0.data(), out1.data()};
        size_t next = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            const int32_t frames = kBlockSizes[next++ % (sizeof(kBlockSizes) / sizeof(int32_t))];
            descriptor->processReplacing(descriptor, inputs, outputs, frames);
            for (int32_t i = 0; i < frames; ++i) {
                for (float sample : {out0[static_cast<size_t>(i)], out1[static_cast<size_t>(i)]}) {
                    // NaN fails this comparison as well.
                    if (!(std::fabs(sample) <= 1.0f)) {
                        uint32_t bits;
                        std::memcpy(&bits, &sample, sizeof(bits));
                        uint32_t none = 0;
                        firstBadBits.compare_exchange_strong(none, bits);
                        outOfRange.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            }
            blocks.fetch_add(1, std::memory_order_relaxed);
        }
    });

    uint32_t state = 0x2545f491u;
    int64_t changes = 0;
    char text[64];
    while (changes < kMaxChanges && std::chrono::steady_clock::now() < deadline) {
        const uint32_t action = nextRandom(state) % 16;
        if (action == 0) {
            effect.dispatch(effSetProgram, 0, static_cast<intptr_t>(nextRandom(state) % 4));
            effect.dispatch(effGetProgramName, 0, 0, text);
        } else if (action < 4) {
            const int32_t index = static_cast<int32_t>(nextRandom(state) % 6);
            effect.dispatch(effGetParamDisplay, index, 0, text);
            effect.dispatch(effGetParamLabel, index, 0, text);
            (void)effect.getParameter(index);
        } else {
            effect.setParameter(static_cast<int32_t>(nextRandom(state) % 6), unitRandom(state));
        }
        ++changes;
    }
    // The audio thread must have run alongside the changes, not after them.
    while (blocks.load() < 100) {
        std::this_thread::yield();
    }
    stop.store(true);
    audio.join();

    EXPECT_EQ(outOfRange.load(), 0)
        << "first sample beyond full scale: bits 0x" << std::hex << firstBadBits.load();
    EXPECT_GT(changes, 1000);
    RecordProperty("blocks", std::to_string(blocks.load()));
    RecordProperty("changes", std::to_string(changes));
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, ParameterRace, ::testing::ValuesIn(testing_support::modulesUnderTest()),
    [](const ::testing::TestParamInfo<testing_support::ModuleUnderTest>& info) {
        return std::string(info.param.kernel);
    });

}  // namespace
