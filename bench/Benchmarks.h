// The benchmark groups of ostrel_bench, registered by main in this order.
#pragma once

#include <string>
#include <vector>

#include "effect/ShapingKernels.h"

namespace bench {

// The divider microbenchmarks: the throughput of independent 256-bit and
// 512-bit single-precision divisions, which bounds the wide path.
void registerDividerBenchmark();

// The shipped module through its descriptor: processReplacing at every block
// size with the "Max" program and noise, the scalar path alone (blocks of
// seven frames), and the straightforward AVX loop at the short block sizes.
// With a baseline path, that module too at every block size.
void registerModuleBenchmarks(const std::string& modulePath, const std::string& baselinePath);

// Every format's module through its own entry beside the VST 2 module, at
// each of formatBlockSizes, without changes and with the change cases of
// formatChangeCases (Format/FORMAT/CASE/N).
void registerFormatBenchmarks();
const std::vector<int>& formatBlockSizes();
// "vst2", "vst3", "clap", "lv2", and "vst2_lv2": the VST 2 host that sets a
// changed value before the call, as an LV2 host sets a control before the
// run.
const std::vector<std::string>& formatNames();
const std::vector<std::string>& formatChangeCases();

// The kernels on their own, linked in: the wide AVX path with noise, tiny and
// subnormal inputs, and the portable kernel.
void registerKernelBenchmarks();

// Ostrel and the saturation effects that Debian ships as VST 2 modules, at
// 512 frames, through the same host library. Returns the peers that are not
// installed (and so are skipped).
std::vector<std::string> registerPeerBenchmarks(const std::string& modulePath);
// Closes the peers' instances and unloads them, before the process exits:
// at exit a module's own static objects may go before ours, and a closing
// call then reaches into freed state (the DPF-based peers crash so).
void closePeers();

// The block sizes timed through the descriptor.
const std::vector<int>& moduleBlockSizes();
// The block sizes at which the straightforward AVX loop is timed.
const std::vector<int>& yardstickBlockSizes();
// The block sizes at which the straightforward AVX-512 loop is timed: all of
// the module's.
const std::vector<int>& yardstick512BlockSizes();
// The block sizes at which the AVX and the AVX-512 kernel are timed side by
// side.
const std::vector<int>& kernelWidthBlockSizes();
// The call sizes at which each kernel's tail is timed through the engine
// (Engine/KERNEL/noise/N): calls that end in a tail beside whole blocks.
const std::vector<int>& tailBlockSizes();

// The x86-64 kernels the engine can take, each with whether this processor
// runs it.
struct EngineKernel {
    const char* name;
    ostrel::WideBlocksFunction kernel;
    bool (*runsHere)();
};
const std::vector<EngineKernel>& engineKernels();

}  // namespace bench
