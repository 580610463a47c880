// Ostrel beside the saturation effects that Debian ships as Linux VST 2
// modules, each loaded and driven through the same host library, switched
// on at 48 kHz with blocks of 512 frames, at its own default settings.
#include <unistd.h>
#include <xmmintrin.h>

#include <algorithm>
#include <map>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"

namespace bench {

using namespace ostrel::frame;

namespace {

constexpr int32_t kPeerFrames = 512;

struct Peer {
    const char* name;
    const char* package;
    std::string path;
};

std::vector<Peer> peers(const std::string& modulePath) {
    return {
        {"Ostrel", "", modulePath},
        {"ZamAutoSat", "zam-plugins", "/usr/lib/vst/ZamAutoSat-vst.so"},
        {"SoulForce", "dpf-plugins-vst", "/usr/lib/vst/SoulForce-vst.so"},
    };
}

std::map<std::string, LoadedEffect>& peersLoaded() {
    static std::map<std::string, LoadedEffect> loaded;
    return loaded;
}

LoadedEffect& loadedPeer(const std::string& path) {
    std::map<std::string, LoadedEffect>& loaded = peersLoaded();
    auto found = loaded.find(path);
    if (found == loaded.end()) {
        found = loaded.emplace(path, openEffect(path)).first;
    }
    return found->second;
}

void processPeer(benchmark::State& state, std::string path) {
    LoadedEffect& loaded = loadedPeer(path);
    if (!loaded) {
        state.SkipWithError(loaded.error.c_str());
        return;
    }
    AEffect* descriptor = loaded.effect.descriptor();
    if ((descriptor->flags & effFlagsCanReplacing) == 0) {
        state.SkipWithError("no replacing process function");
        return;
    }
    // Every channel gets a buffer of its own; a peer with fewer channels than
    // Ostrel is counted per channel it processes.
    const int32_t channels = std::max(descriptor->numInputs, descriptor->numOutputs);
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    for (int32_t channel = 0; channel < channels; ++channel) {
        inputs.push_back(
            makeSignal(Signal::noise, kPeerFrames, 0x1234567u + static_cast<uint32_t>(channel)));
        outputs.emplace_back(kPeerFrames, 0.0f);
    }
    for (int32_t channel = 0; channel < channels; ++channel) {
        inputPointers.push_back(inputs[static_cast<size_t>(channel)].data());
        outputPointers.push_back(outputs[static_cast<size_t>(channel)].data());
    }
    // A plug-in may switch the processor's denormal or rounding modes for
    // itself; what follows in this run must not inherit that.
    const unsigned int hostFloatingPointModes = _mm_getcsr();
    for (auto _ : state) {
        descriptor->processReplacing(descriptor, inputPointers.data(), outputPointers.data(),
                                     kPeerFrames);
        benchmark::ClobberMemory();
    }
    const bool changedModes =
        loaded.changedFloatingPointModes || _mm_getcsr() != hostFloatingPointModes;
    _mm_setcsr(hostFloatingPointModes);
    state.counters["changed_fp_modes"] = changedModes ? 1.0 : 0.0;
    const double channelSamples =
        static_cast<double>(state.iterations()) * kPeerFrames * static_cast<double>(channels);
    using Counter = benchmark::Counter;
    state.counters["channels"] = static_cast<double>(channels);
    state.counters["ns_per_channel_sample"] =
        Counter(channelSamples * 1e-9, Counter::kIsRate | Counter::kInvert);
    state.SetItemsProcessed(static_cast<int64_t>(channelSamples));
}

}  // namespace

void closePeers() { peersLoaded().clear(); }

std::vector<std::string> registerPeerBenchmarks(const std::string& modulePath) {
    std::vector<std::string> missing;
    for (const Peer& peer : peers(modulePath)) {
        if (access(peer.path.c_str(), R_OK) != 0) {
            missing.push_back(std::string(peer.name) + " (" + peer.path + ", Debian package " +
                              peer.package + ")");
            continue;
        }
        const std::string name = std::string("Peer/") + peer.name + "/512";
        benchmark::RegisterBenchmark(name.c_str(), processPeer, peer.path);
    }
    return missing;
}

}  // namespace bench
