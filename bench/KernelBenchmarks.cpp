// The kernels alone, linked in from the module's code: what each path costs
// without the call through the descriptor.
#include <xmmintrin.h>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "effect/CpuFeatures.h"
#include "effect/ShapingEngine.h"
#include "effect/ShapingKernels.h"
#include "tests/support/SharedCoefficients.h"

using namespace ostrel;

namespace bench {

namespace {

bool always() { return true; }

}  // namespace

const std::vector<EngineKernel>& engineKernels() {
    static const std::vector<EngineKernel> kernels = {
        {"portable", shapeWideBlocksPortable, always},
        {"avx", shapeWideBlocksAvx, processorHasAvxAndFma},
        {"avx512", shapeWideBlocksAvx512, processorHasAvx512},
    };
    return kernels;
}

namespace {

// The coefficients of the "Max" program.
ShapingCoefficients maxCoefficients() {
    return ShapingCoefficients{2.0f, 0.1f, 1.5f, 0.9f, 1.0f, 0.5f};
}

void wideKernel(benchmark::State& state, WideBlocksFunction kernel, Signal signal) {
    const int32_t frames = static_cast<int32_t>(state.range(0));
    StereoBlock block(static_cast<size_t>(frames), signal);
    const testing_support::SharedCoefficientValues coefficients(maxCoefficients());
    const DividerSeconds dividers = measureDividers();
    for (auto _ : state) {
        kernel(coefficients.cells(), block.inputs[0], block.inputs[1], block.outputs[0],
               block.outputs[1], frames / 8);
        benchmark::ClobberMemory();
    }
    setStereoFrameCounters(state, frames, dividers);
}

// As wideKernel, with the processor's flush-to-zero and denormals-are-zero
// modes switched on around the loop, as many audio hosts run their audio
// threads. The benchmark is the host here; the module never touches these
// modes.
void wideKernelUnderHostFlushToZero(benchmark::State& state, WideBlocksFunction kernel,
                                    Signal signal) {
    constexpr unsigned int kFlushToZeroAndDenormalsAreZero = 0x8040;
    const unsigned int hostModes = _mm_getcsr();
    _mm_setcsr(hostModes | kFlushToZeroAndDenormalsAreZero);
    wideKernel(state, kernel, signal);
    _mm_setcsr(hostModes);
}

// A call of any size through the engine with a given wide kernel and the
// tail that goes with it: whole blocks, then the tail.
void engineCall(benchmark::State& state, WideBlocksFunction kernel) {
    const int32_t frames = static_cast<int32_t>(state.range(0));
    StereoBlock block(static_cast<size_t>(frames), Signal::noise);
    ShapingEngine engine(kernel);
    // The values of the "Max" program.
    const float values[] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f};
    for (int32_t index = 0; index < 6; ++index) {
        engine.setValue(index, values[index]);
    }
    const DividerSeconds dividers = measureDividers();
    for (auto _ : state) {
        engine.process(block.inputs, block.outputs, frames);
        benchmark::ClobberMemory();
    }
    setStereoFrameCounters(state, frames, dividers);
}

}  // namespace

const std::vector<int>& tailBlockSizes() {
    static const std::vector<int> sizes = {1, 7, 8, 56, 63, 64};
    return sizes;
}

const std::vector<int>& kernelWidthBlockSizes() {
    static const std::vector<int> sizes = {32, 64, 128, 256, 512, 1024, 4096};
    return sizes;
}

void registerKernelBenchmarks() {
    if (processorHasAvxAndFma()) {
        for (Signal signal : {Signal::noise, Signal::tiny, Signal::subnormal}) {
            const std::string name = std::string("Kernel/wide_avx/") + signalName(signal);
            benchmark::RegisterBenchmark(name.c_str(), wideKernel, shapeWideBlocksAvx, signal)
                ->Arg(32)
                ->Arg(512);
        }
        benchmark::RegisterBenchmark("Kernel/wide_avx/subnormal_host_ftz_daz",
                                     wideKernelUnderHostFlushToZero, shapeWideBlocksAvx,
                                     Signal::subnormal)
            ->Arg(512);
    }
    // The two widths side by side, at the block sizes hosts use.
    if (processorHasAvx512()) {
        for (WideBlocksFunction kernel : {shapeWideBlocksAvx, shapeWideBlocksAvx512}) {
            const char* name = kernel == shapeWideBlocksAvx ? "Kernel/wide_avx/noise_sizes"
                                                            : "Kernel/wide_avx512/noise_sizes";
            auto* sizes = benchmark::RegisterBenchmark(name, wideKernel, kernel, Signal::noise);
            for (int frames : kernelWidthBlockSizes()) {
                sizes->Arg(frames);
            }
        }
        for (Signal signal : {Signal::tiny, Signal::subnormal}) {
            const std::string name = std::string("Kernel/wide_avx512/") + signalName(signal);
            benchmark::RegisterBenchmark(name.c_str(), wideKernel, shapeWideBlocksAvx512, signal)
                ->Arg(512);
        }
    }
    // Each kernel's tail: calls that end in one, against calls of whole
    // blocks.
    for (const EngineKernel& kernel : engineKernels()) {
        if (!kernel.runsHere()) {
            continue;
        }
        auto* sizes = benchmark::RegisterBenchmark(
            (std::string("Engine/") + kernel.name + "/noise").c_str(), engineCall, kernel.kernel);
        for (int frames : tailBlockSizes()) {
            sizes->Arg(frames);
        }
    }
    for (Signal signal : {Signal::noise, Signal::subnormal}) {
        const std::string name = std::string("Kernel/portable/") + signalName(signal);
        benchmark::RegisterBenchmark(name.c_str(), wideKernel, shapeWideBlocksPortable, signal)
            ->Arg(32)
            ->Arg(512);
    }
}

}  // namespace bench
