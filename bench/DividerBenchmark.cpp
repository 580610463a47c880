/*
 * Times batches of independent vector divisions and turns them into a cost per division and a
 * bound per stereo frame. Both widths share one timing function, which gets its loop and lane
 * count at registration; a width the processor lacks is not registered.
 */
#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "bench/DividerThroughput.h"
#include "effect/ShapingKernels.h"

using namespace ostrel;

namespace bench {

namespace {

// lanes: 8 for 256-bit divisions, 16 for 512-bit ones. The wide path
// divides four times per vector of both channels.
void dividerThroughput(benchmark::State& state, float (*divisions)(int64_t), double lanes) {
    constexpr int64_t roundsPerIteration = 4096;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(divisions(roundsPerIteration));
        const double elapsed = threadCpuSeconds() - start;
        // UseManualTime at registration makes the rates below use this CPU time.
        state.SetIterationTime(elapsed);
    }
    const double count =
        static_cast<double>(state.iterations()) * roundsPerIteration * kDividerChains;
    using Counter = benchmark::Counter;
    state.counters["ns_per_div"] = Counter(count * 1e-9, Counter::kIsRate | Counter::kInvert);
    // Four divisions serve one vector of frames, so 8 lanes give half of ns_per_div per frame and
    // 16 lanes a quarter.
    state.counters["bound_ns_per_frame"] =
        Counter(count * 1e-9 * lanes / 4.0, Counter::kIsRate | Counter::kInvert);
}

}  // namespace

void registerDividerBenchmark() {
    if (processorHasAvxAndFma()) {
        benchmark::RegisterBenchmark("Divider/vdivps_ymm", dividerThroughput,
                                     runIndependentDivisions, 8.0)
            ->UseManualTime();
    }
    if (processorHasAvx512()) {
        benchmark::RegisterBenchmark("Divider/vdivps_zmm", dividerThroughput,
                                     runIndependentDivisions512, 16.0)
            ->UseManualTime();
    }
}

}  // namespace bench
