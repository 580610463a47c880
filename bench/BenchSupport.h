// What every benchmark of Ostrel shares: test signals, the divider bound,
// the counters that turn a run into per-frame figures, and the opened effect.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/DividerThroughput.h"
#include "frame/Descriptor.h"
#include "host/EffectSession.h"
#include "host/ModuleLibrary.h"

namespace bench {

// The sample rate that the audio budget is counted against.
constexpr double kBudgetSampleRate = 48000.0;

// Input signals, the same on every run (fixed seeds).
enum class Signal {
    noise,      // white noise, uniform in [-1, 1)
    tiny,       // magnitudes around 1e-30, random signs
    subnormal,  // subnormal magnitudes (below 1.18e-38), random signs
};
const char* signalName(Signal signal);
std::vector<float> makeSignal(Signal signal, size_t frames, uint32_t seed);

// CPU time of the calling thread, in seconds: the clock Google Benchmark
// uses for its rates.
double threadCpuSeconds();

// Seconds per 256-bit and per 512-bit division (0 where the processor has
// no such divider), measured afresh: the best of a few short runs of each
// divider loop. Each benchmark that reports a bound ratio calls this right
// before its timed loop, so that the bound and the measured cost come from
// the same moment of the machine (its clock and its neighbours' load change
// over a run), and keeps the figures for its counters.
//
// The divider loop is the layout (chains and unrolling) that divides
// fastest on this processor, found once per run among dividerLoops(): the
// bound is the divider's peak rate, not one layout's.
const DividerLoop& fastestDividerLoop();     // 256-bit; needs AVX
const DividerLoop& fastestDividerLoop512();  // 512-bit; needs AVX-512F
struct DividerSeconds {
    double perYmmDivision = 0.0;
    double perZmmDivision = 0.0;
};
DividerSeconds measureDividers();

// The wide path divides twice per channel per vector: four divisions per
// eight stereo frames in 256-bit vectors, per sixteen in 512-bit vectors.
double boundSecondsPerStereoFrame(double ymmDivisionSeconds);
double bound512SecondsPerStereoFrame(double zmmDivisionSeconds);

// Sets the counters of a stereo benchmark that processed framesPerIteration
// frames per iteration: frames per second (items_per_second), ns_per_frame,
// ns_per_call,
// bound_ratio (the 256-bit divider's bound over the measured cost),
// bound512_ratio (the same for the 512-bit divider, where there is one) and
// core_ppm_48k (the share of one core one instance takes at 48 kHz, in parts
// per million).
void setStereoFrameCounters(benchmark::State& state, int64_t framesPerIteration,
                            const DividerSeconds& dividers);

// The block size the benchmarks' sessions are opened with.
constexpr int32_t kBlockSize = 512;

// A module file opened once for the whole run, with one instance switched on
// at 48 kHz and 512 frames.
struct LoadedEffect {
    std::unique_ptr<ostrel::host::ModuleLibrary> library;
    ostrel::host::EffectSession effect;
    // Switched on for the whole run, off before the session closes.
    std::unique_ptr<ostrel::host::EffectSession::SwitchedOn> on;
    std::string error;
    // Whether loading, creating or switching on changed the calling thread's
    // floating-point modes (MXCSR), which openEffect then set back.
    bool changedFloatingPointModes = false;
    explicit operator bool() const { return static_cast<bool>(effect); }
};
// Opens the module at path and creates an instance, opened and switched on
// at 48 kHz and 512 frames, which the host callback reports too; on failure
// the result is false and error says why. The thread's floating-point modes are the same
// afterwards, whatever the module did to them.
LoadedEffect openEffect(const std::string& path);
// Selects the program with this name; false if there is none.
bool selectProgramNamed(const ostrel::host::EffectInstance& effect, const std::string& name);

// Stereo buffers for one block: noise (or another signal) in, room out.
struct StereoBlock {
    std::vector<float> in0, in1, out0, out1;
    float* inputs[2];
    float* outputs[2];
    StereoBlock(size_t frames, Signal signal);
    StereoBlock(const StereoBlock&) = delete;
    StereoBlock& operator=(const StereoBlock&) = delete;
};

}  // namespace bench
