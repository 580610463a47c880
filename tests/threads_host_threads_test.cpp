// The three threads a host calls an effect from, all at once on one
// instance: the audio thread processes and applies automation on every
// block; the user interface reads values, display texts, labels and the
// current program's name; a third thread selects and renames programs and
// reads their names by index. Under ThreadSanitizer (the tsan build,
// scripts/test.d/20-tsan.sh, halt_on_error=1) any data race among them is a
// report and fails the run. In every build each thread counts the calls it
// completed while both others were still running, and needs a minimum of
// them, so that a pass means the calls really overlapped; and every value,
// text and name read must be one that was written, whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "frame/Opcodes.h"
#include "host/EffectSession.h"
#include "tests/reference/FloatBits.h"
#include "tests/reference/ShapingReference.h"
#include "tests/reference/TextReference.h"
#include "tests/support/TestModule.h"
#include "tests/support/Xorshift.h"

using namespace ostrel::frame;

namespace {

using reference::bitsOf;
using testing_support::nextRandom;
using testing_support::unitRandom;

constexpr int32_t kParameters = 6;
constexpr int32_t kPrograms = 4;
constexpr int32_t kBlockFrames = 256;
constexpr int32_t kNameLimit = 23;
// Long enough for millions of calls in a plain build and thousands under
// ThreadSanitizer; the cap ends a very fast machine's run early.
constexpr auto kRunTime = std::chrono::milliseconds(1000);
constexpr int64_t kMaxCallsPerThread = 20000000;
// Calls each thread must complete while both others run.
constexpr int64_t kMinOverlapped = 200;

// The values the audio thread automates with; the factory programs bring
// their own.
constexpr float kAutomatedValues[] = {0.0f, 0.125f, 0.3f, 0.5f, 0.75f, 1.0f};

// The names the third thread gives; the last is longer than a program name
// may be, and is kept cut.
const char* const kNewNames[] = {"Renamed by thread three", "Short", "x",
                                 "Longer than a program name may ever be"};

// The labels hosts show beside the values.
const char* const kLabels[kParameters] = {"dB", "Shape1", "Shape2", "% Shape1", "%", "dB"};

// What may legitimately be read while the threads run.
struct Readable {
    std::vector<std::set<uint32_t>> valueBits{kParameters};
    std::vector<std::set<std::string>> displays{kParameters};
    std::set<std::string> programNames;

    Readable() {
        for (int32_t index = 0; index < kParameters; ++index) {
            std::vector<float> values(std::begin(kAutomatedValues), std::end(kAutomatedValues));
            for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
                values.push_back(program.values[static_cast<size_t>(index)]);
            }
            for (float value : values) {
                valueBits[static_cast<size_t>(index)].insert(bitsOf(value));
                displays[static_cast<size_t>(index)].insert(
                    reference::parameterDisplay(index, value));
            }
        }
        for (const reference::FactoryProgram& program : reference::factoryPrograms()) {
            programNames.insert(program.name);
        }
        for (const char* name : kNewNames) {
            programNames.insert(reference::cut(name, kNameLimit));
        }
    }
};

// The first thing read that was never written, kept for the failure message.
class Findings {
public:
    void add(const std::string& what) {
        count_.fetch_add(1, std::memory_order_relaxed);
        std::lock_guard<std::mutex> lock(mutex_);
        if (first_.empty()) {
            first_ = what;
        }
    }
    int64_t count() const { return count_.load(); }
    std::string first() {
        std::lock_guard<std::mutex> lock(mutex_);
        return first_;
    }

private:
    std::atomic<int64_t> count_{0};
    std::mutex mutex_;
    std::string first_;
};

// All threads start together; a call counts as overlapped when it completes
// before any thread has finished.
class Overlap {
public:
    explicit Overlap(int threads) : threads_(threads) {}

    void arriveAndWait() {
        started_.fetch_add(1);
        while (started_.load() < threads_) {
            std::this_thread::yield();
        }
    }
    bool allRunning() const { return !anyFinished_.load(std::memory_order_relaxed); }
    void finish() { anyFinished_.store(true); }

private:
    const int threads_;
    std::atomic<int> started_{0};
    std::atomic<bool> anyFinished_{false};
};

// Runs call until the time is up, counting the calls made while all threads
// ran; returns that count.
template <typename Call>
int64_t runAlongside(Overlap& overlap, Call call) {
    overlap.arriveAndWait();
    const auto deadline = std::chrono::steady_clock::now() + kRunTime;
    int64_t overlapped = 0;
    for (int64_t calls = 0; calls < kMaxCallsPerThread; ++calls) {
        // The clock is read every few calls only: it is slow under the sanitizer.
        if (calls % 16 == 0 && std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        call();
        if (overlap.allRunning()) {
            ++overlapped;
        }
    }
    overlap.finish();
    return overlapped;
}

class HostThreads : public ::testing::TestWithParam<testing_support::ModuleUnderTest> {};

TEST_P(HostThreads, AudioInterfaceAndProgramThreadsShareOneEffectWithoutARace) {
    ostrel::host::Creation outcome;
    ostrel::host::EffectSession session = ostrel::host::EffectSession::createAndOpen(
        testing_support::loadedModule(GetParam().path).entry(), 48000.0, kBlockFrames, outcome);
    ASSERT_EQ(outcome, ostrel::host::Creation::created);
    ASSERT_EQ(session.inputCount(), 2u);
    ASSERT_EQ(session.outputCount(), 2u);
    uint32_t noise = 0x9e3779b9u;
    for (size_t channel = 0; channel < 2; ++channel) {
        std::generate(session.input(channel), session.input(channel) + kBlockFrames,
                      [&noise] { return 2.0f * unitRandom(noise) - 1.0f; });
    }
    const Readable readable;
    Findings findings;
    Overlap overlap(3);
    const ostrel::host::EffectSession::SwitchedOn on = session.switchOn();

    int64_t audioCalls = 0;
    std::thread audio([&] {
        uint32_t state = 0x2545f491u;
        audioCalls = runAlongside(overlap, [&] {
            session.setParameter(static_cast<int32_t>(nextRandom(state) % kParameters),
                                 kAutomatedValues[nextRandom(state) % std::size(kAutomatedValues)]);
            session.processBuffers(kBlockFrames);
            for (size_t channel = 0; channel < 2; ++channel) {
                const float* out = session.output(channel);
                for (int32_t i = 0; i < kBlockFrames; ++i) {
                    // NaN fails this comparison as well.
                    if (!(std::fabs(out[i]) <= 1.0f)) {
                        findings.add("output sample beyond full scale, bits " +
                                     std::to_string(bitsOf(out[i])));
                    }
                }
            }
        });
    });

    int64_t interfaceCalls = 0;
    std::thread interface([&] {
        uint32_t state = 0x7f4a7c15u;
        char text[64];
        interfaceCalls = runAlongside(overlap, [&] {
            const int32_t index = static_cast<int32_t>(nextRandom(state) % kParameters);
            const size_t slot = static_cast<size_t>(index);
            const float value = session.getParameter(index);
            if (readable.valueBits[slot].count(bitsOf(value)) == 0) {
                findings.add("parameter " + std::to_string(index) + " read as bits " +
                             std::to_string(bitsOf(value)));
            }
            const std::string display = session.parameterDisplay(index);
            if (readable.displays[slot].count(display) == 0) {
                findings.add("parameter " + std::to_string(index) + " displayed as \"" + display +
                             "\"");
            }
            text[0] = '\0';
            session.dispatch(effGetParamLabel, index, 0, text);
            if (std::string(text) != kLabels[slot]) {
                findings.add("parameter " + std::to_string(index) + " labelled \"" +
                             std::string(text) + "\"");
            }
            const std::string name = session.programName();
            if (readable.programNames.count(name) == 0) {
                findings.add("current program named \"" + name + "\"");
            }
        });
    });

    int64_t programCalls = 0;
    std::thread programs([&] {
        uint32_t state = 0x1b873593u;
        programCalls = runAlongside(overlap, [&] {
            const uint32_t action = nextRandom(state) % 3;
            if (action == 0) {
                session.dispatch(effSetProgram, 0, static_cast<intptr_t>(nextRandom(state) % 4));
            } else if (action == 1) {
                std::string name = kNewNames[nextRandom(state) % std::size(kNewNames)];
                session.dispatch(effSetProgramName, 0, 0, &name[0]);
            }
            const int32_t index = static_cast<int32_t>(nextRandom(state) % kPrograms);
            const std::string name = session.programNameIndexed(index);
            if (readable.programNames.count(name) == 0) {
                findings.add("program " + std::to_string(index) + " named \"" + name + "\"");
            }
            const intptr_t current = session.dispatch(effGetProgram);
            if (current < 0 || current >= kPrograms) {
                findings.add("current program " + std::to_string(current));
            }
        });
    });

    audio.join();
    interface.join();
    programs.join();

    std::printf(
        "calls completed while all three threads ran: audio %lld, interface %lld, "
        "programs %lld\n",
        static_cast<long long>(audioCalls), static_cast<long long>(interfaceCalls),
        static_cast<long long>(programCalls));
    EXPECT_EQ(findings.count(), 0) << "first: " << findings.first();
    EXPECT_GE(audioCalls, kMinOverlapped);
    EXPECT_GE(interfaceCalls, kMinOverlapped);
    EXPECT_GE(programCalls, kMinOverlapped);
    RecordProperty("audio_calls", std::to_string(audioCalls));
    RecordProperty("interface_calls", std::to_string(interfaceCalls));
    RecordProperty("program_calls", std::to_string(programCalls));
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, HostThreads, ::testing::ValuesIn(testing_support::modulesUnderTest()),
    [](const ::testing::TestParamInfo<testing_support::ModuleUnderTest>& info) {
        return std::string(info.param.kernel);
    });

}  // namespace
