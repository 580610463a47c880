/*
 * Registers one benchmark for each vector width the processor supports, timing only the divisions
 * of the fastest loop layout. It reports the time per division and the bound per stereo frame that
 * follows from it. The layout finder is passed as a function pointer, so its search waits until a
 * benchmark runs.
 */
#include <string>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "bench/DividerThroughput.h"
#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"

using namespace ostrel;

namespace bench {

namespace {

// lanes: 8 for 256-bit divisions, 16 for 512-bit ones. The wide path
// divides four times per vector of both channels.
void dividerThroughput(benchmark::State& state, const DividerLoop& (*fastest)(), double lanes) {
    const DividerLoop& loop = fastest();
    const int64_t roundsPerIteration = 49152 / loop.chains;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(loop.run(roundsPerIteration));
        const double elapsed = threadCpuSeconds() - start;
        // With UseManualTime the rates below divide by this time alone.
        state.SetIterationTime(elapsed);
    }
    state.SetLabel(std::to_string(loop.chains) + " chains, body x" + std::to_string(loop.unroll));
    // Counts the truncated rounds: 10 chains run 4915 rounds, so 49150 divisions per iteration.
    const double count = static_cast<double>(state.iterations()) *
                         static_cast<double>(roundsPerIteration) * loop.chains;
    using Counter = benchmark::Counter;
    state.counters["ns_per_div"] = Counter(count * 1e-9, Counter::kIsRate | Counter::kInvert);
    // Each division serves lanes / 4 frames: with 8 lanes that is two, so 1 ns per division makes
    // 0.5 ns per frame.
    state.counters["bound_ns_per_frame"] =
        Counter(count * 1e-9 * lanes / 4.0, Counter::kIsRate | Counter::kInvert);
}

}  // namespace

void registerDividerBenchmark() {
    if (processorHasAvxAndFma()) {
        benchmark::RegisterBenchmark("Divider/vdivps_ymm", dividerThroughput, fastestDividerLoop,
                                     8.0)
            ->UseManualTime();
    }
    if (processorHasAvx512()) {
        benchmark::RegisterBenchmark("Divider/vdivps_zmm", dividerThroughput, fastestDividerLoop512,
                                     16.0)
            ->UseManualTime();
    }
}

}  // namespace bench
