// The shipped module as a host meets it: loaded from its file, driven
// through the descriptor's replacing process function. Beside it the
// straightforward AVX loop, the yardstick for short blocks, and optionally
// a second build of the module (another branch, an older release) at the
// same block sizes in the same run.
#include <cstring>
#include <map>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "bench/StraightforwardAvx512Loop.h"
#include "bench/StraightforwardAvxLoop.h"
#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"

namespace bench {

using namespace ostrel::frame;

namespace {

LoadedEffect& effectWithMax(const std::string& modulePath) {
    static std::map<std::string, LoadedEffect> loaded;
    auto found = loaded.find(modulePath);
    if (found == loaded.end()) {
        LoadedEffect opened = openEffect(modulePath);
        if (opened && !selectProgramNamed(opened.effect, "Max")) {
            opened.error = modulePath + ": no program named Max";
        }
        found = loaded.emplace(modulePath, std::move(opened)).first;
    }
    return found->second;
}

void processBlocks(benchmark::State& state, const std::string& modulePath, Signal signal) {
    LoadedEffect& loaded = effectWithMax(modulePath);
    if (!loaded || !loaded.error.empty()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const int32_t frames = static_cast<int32_t>(state.range(0));
    StereoBlock block(static_cast<size_t>(frames), signal);
    AEffect* descriptor = loaded.effect.descriptor();
    const DividerSeconds dividers = measureDividers();
    for (auto _ : state) {
        descriptor->processReplacing(descriptor, block.inputs, block.outputs, frames);
        benchmark::ClobberMemory();
    }
    setStereoFrameCounters(state, frames, dividers);
}

// The coefficients of the "Max" program, as the module derives them.
ostrel::ShapingCoefficients maxCoefficients() {
    return ostrel::ShapingCoefficients{2.0f, 0.1f, 1.5f, 0.9f, 1.0f, 0.5f};
}

using StraightforwardLoop = void (*)(const ostrel::ShapingCoefficients&, const float*, const float*,
                                     float*, float*, int32_t);

// A yardstick on the module's own block buffers. Its output must be the
// module's, bit for bit, or it would not be measuring the same work.
void straightforwardLoop(benchmark::State& state, const std::string& modulePath,
                         StraightforwardLoop shapeStraightforward) {
    LoadedEffect& loaded = effectWithMax(modulePath);
    if (!loaded || !loaded.error.empty()) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    const int32_t frames = static_cast<int32_t>(state.range(0));
    StereoBlock block(static_cast<size_t>(frames), Signal::noise);
    AEffect* descriptor = loaded.effect.descriptor();
    descriptor->processReplacing(descriptor, block.inputs, block.outputs, frames);
    const std::vector<float> module0 = block.out0;
    const std::vector<float> module1 = block.out1;
    const ostrel::ShapingCoefficients coefficients = maxCoefficients();
    shapeStraightforward(coefficients, block.inputs[0], block.inputs[1], block.outputs[0],
                         block.outputs[1], frames);
    const size_t bytes = static_cast<size_t>(frames) * sizeof(float);
    if (std::memcmp(module0.data(), block.out0.data(), bytes) != 0 ||
        std::memcmp(module1.data(), block.out1.data(), bytes) != 0) {
        state.SkipWithError("the straightforward loop's output differs from the module's");
        return;
    }
    const DividerSeconds dividers = measureDividers();
    for (auto _ : state) {
        shapeStraightforward(coefficients, block.inputs[0], block.inputs[1], block.outputs[0],
                             block.outputs[1], frames);
        benchmark::ClobberMemory();
    }
    setStereoFrameCounters(state, frames, dividers);
}

}  // namespace

const std::vector<int>& moduleBlockSizes() {
    static const std::vector<int> sizes = {32, 64, 128, 256, 512, 1024, 4096, 65536};
    return sizes;
}

const std::vector<int>& yardstickBlockSizes() {
    static const std::vector<int> sizes = {32, 64, 128};
    return sizes;
}

const std::vector<int>& yardstick512BlockSizes() { return moduleBlockSizes(); }

void registerModuleBenchmarks(const std::string& modulePath, const std::string& baselinePath) {
    auto* wide = benchmark::RegisterBenchmark("Ostrel/processReplacing/Max/noise", processBlocks,
                                              modulePath, Signal::noise);
    for (int frames : moduleBlockSizes()) {
        wide->Arg(frames);
    }
    // Seven frames never fill a block of eight: the scalar path alone.
    benchmark::RegisterBenchmark("Ostrel/scalar_only/Max/noise", processBlocks, modulePath,
                                 Signal::noise)
        ->Arg(7);
    // Calls that end in a tail beside whole blocks, through the descriptor.
    benchmark::RegisterBenchmark("Ostrel/odd_sizes/Max/noise", processBlocks, modulePath,
                                 Signal::noise)
        ->Arg(1)
        ->Arg(8)
        ->Arg(63);
    if (ostrel::processorHasAvxAndFma()) {
        auto* yardstick =
            benchmark::RegisterBenchmark("Yardstick/straightforward_avx/Max/noise",
                                         straightforwardLoop, modulePath, shapeStraightforwardAvx);
        for (int frames : yardstickBlockSizes()) {
            yardstick->Arg(frames);
        }
    }
    if (ostrel::processorHasAvx512()) {
        auto* yardstick = benchmark::RegisterBenchmark("Yardstick/straightforward_avx512/Max/noise",
                                                       straightforwardLoop, modulePath,
                                                       shapeStraightforwardAvx512);
        for (int frames : yardstick512BlockSizes()) {
            yardstick->Arg(frames);
        }
    }
    if (!baselinePath.empty()) {
        auto* baseline = benchmark::RegisterBenchmark("Baseline/processReplacing/Max/noise",
                                                      processBlocks, baselinePath, Signal::noise);
        for (int frames : moduleBlockSizes()) {
            baseline->Arg(frames);
        }
    }
}

}  // namespace bench
