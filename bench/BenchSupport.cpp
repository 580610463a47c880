/*
 * Makes repeatable test signals, times vector divisions, opens effect modules and turns a finished
 * run into per-frame counters. The divider path picks the quickest loop layout once and keeps it,
 * while measureDividers times that layout again on each call; its figures go to
 * setStereoFrameCounters after the timed loop. Search and measurement both read the calling
 * thread's CPU clock. openEffect builds library, session and switched-on state in that order.
 */
#include "bench/BenchSupport.h"

#include <time.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bench/DividerThroughput.h"
#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"
#include "frame/Opcodes.h"
#include "tests/support/Xorshift.h"

using namespace ostrel::frame;

using namespace ostrel;

namespace bench {

namespace {

using testing_support::nextRandom;
using testing_support::unitRandom;

}  // namespace

namespace {

// The best of a few runs of about a millisecond each.
double bestSecondsPerDivision(const DividerLoop& loop) {
    // Keeps the total near 300000 divisions for any layout. With an unrolled body the rounds must
    // be a multiple of the unroll count, as here (12 chains, body x2: 25000 rounds), or run would
    // do more divisions than are counted.
    const int64_t rounds = 300000 / loop.chains;
    double best = std::numeric_limits<double>::infinity();
    for (int trial = 0; trial < 5; ++trial) {
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(loop.run(rounds));
        const double elapsed = threadCpuSeconds() - start;
        // Divides by the divisions really made, since the rounds were truncated: 14 chains give
        // 21428 rounds, so 299992 divisions.
        best = std::min(best, elapsed / static_cast<double>(rounds * loop.chains));
    }
    return best;
}

// The layout that divides fastest here: every layout, three times in turn,
// each time the best of its runs.
DividerLoop fastestOf(const std::vector<DividerLoop>& loops) {
    std::vector<double> best(loops.size(), std::numeric_limits<double>::infinity());
    // Passes are the outer loop so that each layout's runs are spread over time and one slow
    // moment counts less.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t n = 0; n < loops.size(); ++n) {
            best[n] = std::min(best[n], bestSecondsPerDivision(loops[n]));
        }
    }
    return loops[static_cast<size_t>(std::min_element(best.begin(), best.end()) - best.begin())];
}

}  // namespace

const DividerLoop& fastestDividerLoop() {
    // The search runs on the first call only, and it already executes AVX divisions, so callers
    // check the processor first.
    static const DividerLoop loop = fastestOf(dividerLoops());
    return loop;
}

const DividerLoop& fastestDividerLoop512() {
    static const DividerLoop loop = fastestOf(dividerLoops512());
    return loop;
}

DividerSeconds measureDividers() {
    // Without AVX there is no 256-bit divider to bound anything; the bound
    // ratios then read 0.
    DividerSeconds dividers;
    if (processorHasAvxAndFma()) {
        dividers.perYmmDivision = bestSecondsPerDivision(fastestDividerLoop());
    }
    // Stays zero without AVX-512, which setStereoFrameCounters takes as the sign to omit
    // bound512_ratio.
    if (processorHasAvx512()) {
        dividers.perZmmDivision = bestSecondsPerDivision(fastestDividerLoop512());
    }
    return dividers;
}

const char* signalName(Signal signal) {
    switch (signal) {
    case Signal::noise:
        return "noise";
    case Signal::tiny:
        return "tiny_1e-30";
    case Signal::subnormal:
        return "subnormal";
    }
    return "?";
}

std::vector<float> makeSignal(Signal signal, size_t frames, uint32_t seed) {
    std::vector<float> samples(frames);
    // A xorshift state of zero would stay zero for good.
    uint32_t state = seed != 0 ? seed : 1;
    for (float& sample : samples) {
        const float u = unitRandom(state);
        // Drawn for noise too, although unused there; skipping it would shift the random sequence
        // and change the noise.
        const float sign = (nextRandom(state) & 1u) != 0 ? -1.0f : 1.0f;
        switch (signal) {
        case Signal::noise:
            sample = 2.0f * u - 1.0f;
            break;
        case Signal::tiny:
            sample = sign * (0.5f + u) * 1e-30f;
            break;
        case Signal::subnormal:
            // From about 1e-45 up to 1e-38, all below the smallest normal.
            sample = sign * (0.01f + u) * 1.1e-38f;
            break;
        }
    }
    return samples;
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double boundSecondsPerStereoFrame(double ymmDivisionSeconds) {
    // Half a vector division per frame: 1 ns per division bounds a frame at 0.5 ns.
    return ymmDivisionSeconds * 4.0 / 8.0;
}

double bound512SecondsPerStereoFrame(double zmmDivisionSeconds) {
    return zmmDivisionSeconds * 4.0 / 16.0;
}

// Call this after the timed loop, when the iteration count is final. For example, 1e6 frames in 2
// ms give 2 ns per frame; 48000 such frames take 96 microseconds, so 96 ppm of a core.
void setStereoFrameCounters(benchmark::State& state, int64_t framesPerIteration,
                            const DividerSeconds& dividers) {
    const double frames =
        static_cast<double>(state.iterations()) * static_cast<double>(framesPerIteration);
    state.SetItemsProcessed(static_cast<int64_t>(frames));
    // A rate divides by the elapsed time; inverted, it is time per unit.
    using Counter = benchmark::Counter;
    state.counters["ns_per_frame"] = Counter(frames * 1e-9, Counter::kIsRate | Counter::kInvert);
    state.counters["ns_per_call"] = Counter(static_cast<double>(state.iterations()) * 1e-9,
                                            Counter::kIsRate | Counter::kInvert);
    // Total bound time over elapsed time: a bound of 0.5 ns against a cost of 2 ns reads 0.25, and
    // 1 would mean the divider's peak rate.
    state.counters["bound_ratio"] =
        Counter(frames * boundSecondsPerStereoFrame(dividers.perYmmDivision), Counter::kIsRate);
    if (dividers.perZmmDivision > 0.0) {
        state.counters["bound512_ratio"] = Counter(
            frames * bound512SecondsPerStereoFrame(dividers.perZmmDivision), Counter::kIsRate);
    }
    // Parts per million: a percentage this small would print with a "m".
    state.counters["core_ppm_48k"] =
        Counter(frames / kBudgetSampleRate / 1e6, Counter::kIsRate | Counter::kInvert);
}

namespace {

void openAndSwitchOn(LoadedEffect& loaded, const std::string& path) {
    loaded.library = ostrel::host::ModuleLibrary::open(path, loaded.error);
    if (!loaded.library) {
        return;
    }
    ostrel::host::Creation outcome;
    loaded.effect = ostrel::host::EffectSession::createAndOpen(
        loaded.library->entry(), kBudgetSampleRate, kBlockSize, outcome);
    if (outcome == ostrel::host::Creation::nullEffect) {
        loaded.error = path + ": the entry function returned no effect";
        return;
    }
    if (outcome == ostrel::host::Creation::notAnEffect) {
        loaded.error = path + ": the entry function returned no effect descriptor";
        return;
    }
    // Made last and declared after the other two, so destroyed first: the session and library
    // still exist when it goes.
    loaded.on =
        std::make_unique<ostrel::host::EffectSession::SwitchedOn>(loaded.effect.descriptor());
}

}  // namespace

LoadedEffect openEffect(const std::string& path) {
    // Some modules switch flush-to-zero and denormals-are-zero on for the
    // thread that loads them (the DPF-based peers do, from a static
    // initialiser); every later benchmark would inherit that.
    const unsigned int modes = _mm_getcsr();
    LoadedEffect loaded;
    openAndSwitchOn(loaded, path);
    loaded.changedFloatingPointModes = _mm_getcsr() != modes;
    _mm_setcsr(modes);
    return loaded;
}

bool selectProgramNamed(const ostrel::host::EffectInstance& effect, const std::string& name) {
    const int32_t count = effect.descriptor()->numPrograms;
    for (int32_t program = 0; program < count; ++program) {
        if (effect.programNameIndexed(program) == name) {
            effect.dispatch(effSetProgram, 0, program);
            // Reads the name back, so a module that does not take the program also gives false.
            return effect.programName() == name;
        }
    }
    return false;
}

// The pointers rely on the vectors being declared, and so built, before them; a vector that
// reallocates later would leave them dangling. Different seeds give the channels different
// samples.
StereoBlock::StereoBlock(size_t frames, Signal signal)
    : in0(makeSignal(signal, frames, 0x9e3779b9u)),
      in1(makeSignal(signal, frames, 0x7f4a7c15u)),
      out0(frames, 0.0f),
      out1(frames, 0.0f),
      inputs{in0.data(), in1.data()},
      outputs{out0.data(), out1.data()} {}

}  // namespace bench
