// The shipped module as a host meets it: loaded from its file, driven
// through the descriptor's replacing process function.
#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"

namespace bench {

namespace {

LoadedEffect& shippedEffect(const std::string& modulePath) {
    static LoadedEffect loaded = [&] {
        LoadedEffect opened = openEffect(modulePath);
        if (opened && !selectProgramNamed(opened.effect, "Max")) {
            opened.error = modulePath + ": no program named Max";
        }
        return opened;
    }();
    return loaded;
}

void processBlocks(benchmark::State& state, const std::string& modulePath, Signal signal) {
    LoadedEffect& loaded = shippedEffect(modulePath);
    if (!loaded || !loaded.error.empty()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const int32_t frames = static_cast<int32_t>(state.range(0));
    StereoBlock block(static_cast<size_t>(frames), signal);
    AEffect* descriptor = loaded.effect.descriptor();
    const double dividerSeconds = measureDividerSecondsPerDivision();
    for (auto _ : state) {
        descriptor->processReplacing(descriptor, block.inputs, block.outputs, frames);
        benchmark::ClobberMemory();
    }
    setStereoFrameCounters(state, frames, dividerSeconds);
}

}  // namespace

const std::vector<int>& moduleBlockSizes() {
    static const std::vector<int> sizes = {32, 64, 128, 256, 512, 1024, 4096, 65536};
    return sizes;
}

void registerModuleBenchmarks(const std::string& modulePath) {
    auto* wide = benchmark::RegisterBenchmark("Ostrel/processReplacing/Max/noise", processBlocks,
                                              modulePath, Signal::noise);
    for (int frames : moduleBlockSizes()) {
        wide->Arg(frames);
    }
    // Seven frames never fill a block of eight: the scalar path alone.
    benchmark::RegisterBenchmark("Ostrel/scalar_only/Max/noise", processBlocks, modulePath,
                                 Signal::noise)
        ->Arg(7);
}

}  // namespace bench
