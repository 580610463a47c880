#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "bench/DividerThroughput.h"
#include "effect/ShapingKernels.h"

using namespace ostrel;

namespace bench {

namespace {

void dividerThroughput(benchmark::State& state) {
    constexpr int64_t roundsPerIteration = 4096;
    for (auto _ : state) {
        const double start = threadCpuSeconds();
        benchmark::DoNotOptimize(runIndependentDivisions(roundsPerIteration));
        const double elapsed = threadCpuSeconds() - start;
        state.SetIterationTime(elapsed);
    }
    const double divisions =
        static_cast<double>(state.iterations()) * roundsPerIteration * kDividerChains;
    using Counter = benchmark::Counter;
    state.counters["ns_per_div"] = Counter(divisions * 1e-9, Counter::kIsRate | Counter::kInvert);
    state.counters["bound_ns_per_frame"] =
        Counter(divisions * 1e-9 * 2.0, Counter::kIsRate | Counter::kInvert);
}

}  // namespace

void registerDividerBenchmark() {
    if (!processorHasAvxAndFma()) {
        return;
    }
    benchmark::RegisterBenchmark("Divider/vdivps_ymm", dividerThroughput)->UseManualTime();
}

}  // namespace bench
