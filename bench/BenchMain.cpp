// ostrel_bench: every variant in one run, so that the ratios between them
// hold even on a busy machine, and a closing summary with the figures that
// matter: the bound ratios from 64 to 512 frames, the module at short blocks
// against the straightforward AVX loop, the cost of small blocks against
// large ones, subnormal inputs against noise, and the peers.
//
//   ostrel_bench [--module=PATH] [--baseline-module=PATH] [Google Benchmark flags]
//
// --baseline-module times a second build of the module (the main branch, an
// earlier release) at every block size in the same run, interleaved with
// this one, and the summary gives this build's cost over the baseline's.
//
// With --benchmark_repetitions=N the table shows the median and the
// coefficient of variation of each variant, and the summary holds the best
// repetition of each against its targets: a neighbour's load only ever adds
// time, so the fastest of several interleaved repetitions is what the
// processor does, and the medians, shown beside it, what a busy machine gave.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"
#include "effect/CpuFeatures.h"
#include "effect/ShapingKernels.h"

namespace {

// Limits that the summary checks the measured figures against.
constexpr double kBoundRatioTarget = 0.85;
// Short blocks: the module through its descriptor against the straightforward
// AVX loop called directly, and the bound ratio from this block size up.
constexpr double kYardstickCostLimit = 1.0;
constexpr int kYardstickTargetFrames = 32;
constexpr int kBoundRatioTargetFromFrames = 64;
constexpr double kSmallBlockCostLimit = 1.3;
// "No more than noise" within what a shared machine lets one measure.
constexpr double kSubnormalCostLimit = 1.05;
// Where the module takes the AVX-512 kernel: no dearer than the
// straightforward AVX-512 loop from 64 frames up, at least this share of the
// 512-bit divider's bound from 512 frames up.
constexpr int kYardstick512TargetFromFrames = 64;
constexpr int kBound512RatioTargetFromFrames = 512;
// Against a baseline module (--baseline-module): no slower at any size.
constexpr double kBaselineCostLimit = 1.0;
// Calls that end in a tail, through the engine with each kernel: 63 frames
// against 64, 7 against 8.
constexpr double kTailOf63Limit = 1.25;
constexpr double kTailOf7Limit = 3.0;
// Every format against the VST 2 call in the same run: without changes at
// 64 and at 512 frames, with one change mid-block at 64.
constexpr double kFormatLimitAt64 = 1.10;
constexpr double kFormatLimitAt512 = 1.02;
constexpr double kFormatChangeLimitAt64 = 1.12;

// One counter of one variant over its repetitions.
struct Figure {
    double best = 0.0;  // lowest (times) or highest (rates), as asked
    double median = 0.0;
    bool present = false;
};

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The counters arrive computed; shown as rates they would carry a
        // "/s" or "s" that nanoseconds and ratios do not have. With
        // repetitions only the median and the spread are shown.
        std::vector<Run> shown;
        for (const Run& run : runs) {
            const bool repeated = run.repetitions > 1;
            if (repeated && run.run_type == Run::RT_Iteration) {
                continue;
            }
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median" &&
                run.aggregate_name != "cv") {
                continue;
            }
            shown.push_back(run);
            for (auto& [name, value] : shown.back().counters) {
                if (name != "items_per_second") {
                    value.flags = benchmark::Counter::kDefaults;
                }
            }
        }
        ConsoleReporter::ReportRuns(shown);
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++errors_;
            } else if (run.run_type == Run::RT_Iteration) {
                repetitions_[run.run_name.str()].push_back(run.counters);
            }
        }
    }

    int errors() const { return errors_; }

    void printSummary(const std::vector<std::string>& missingPeers) const {
        size_t count = 0;
        for (const auto& entry : repetitions_) {
            count = std::max(count, entry.second.size());
        }
        std::printf("\nSummary: best of %zu interleaved repetitions, [median]\n", count);
        // Each repetition of a variant measures the divider right before it
        // and carries its own bound_ratio, so that a change of clock between
        // repetitions leaves the ratio alone.
        const Figure division = lowest("Divider/vdivps_ymm/manual_time", "ns_per_div");
        if (division.present) {
            std::printf(
                "  divider: %.3f ns per 256-bit division [%.3f]; wide-path bound %.3f ns "
                "[%.3f] per stereo frame\n",
                division.best, division.median, division.best / 2.0, division.median / 2.0);
        }
        if (ostrel::processorHasAvxAndFma()) {
            const DividerLoop& loop = bench::fastestDividerLoop();
            std::printf("  divider loop: %d chains, body x%d, the fastest of %zu layouts here\n",
                        loop.chains, loop.unroll, dividerLoops().size());
        }
        const Figure division512 = lowest("Divider/vdivps_zmm/manual_time", "ns_per_div");
        if (division512.present) {
            std::printf(
                "  divider: %.3f ns per 512-bit division [%.3f]; wide-path bound %.3f ns "
                "[%.3f] per stereo frame in 512-bit vectors\n",
                division512.best, division512.median, division512.best / 4.0,
                division512.median / 4.0);
        }
        // The module's own choice, made by the code the module is built from.
        const ostrel::WideBlocksFunction moduleKernel = ostrel::selectWideBlocks();
        const bool moduleTakesAvx512 = moduleKernel == ostrel::shapeWideBlocksAvx512;
        std::printf("  the module's wide kernel on this processor: %s\n",
                    moduleTakesAvx512                            ? "AVX-512"
                    : moduleKernel == ostrel::shapeWideBlocksAvx ? "AVX"
                                                                 : "portable");
        std::printf("  %-8s %20s %14s %20s %20s %12s\n", "frames", "ns/frame", "frames/s",
                    "bound_ratio", "bound512_ratio", "core ppm@48k");
        for (int frames : bench::moduleBlockSizes()) {
            const Figure cost = lowest(blockName(frames), "ns_per_frame");
            const Figure bound = highest(blockName(frames), "bound_ratio");
            const Figure bound512 = highest(blockName(frames), "bound512_ratio");
            if (!cost.present) {
                continue;
            }
            std::printf("  %-8d %10.3f [%7.3f] %14.4g %10.3f [%7.3f] %10.3f [%7.3f] %12.1f\n",
                        frames, cost.best, cost.median, 1e9 / cost.best, bound.best, bound.median,
                        bound512.best, bound512.median,
                        cost.best * bench::kBudgetSampleRate * 1e-3);
        }
        printYardstick();
        if (moduleTakesAvx512) {
            printYardstick512();
            for (int frames : bench::moduleBlockSizes()) {
                const Figure bound = highest(blockName(frames), "bound512_ratio");
                if (frames < kBound512RatioTargetFromFrames || !bound.present) {
                    continue;
                }
                std::printf("  bound512_ratio at %d frames: %.3f [%.3f] (target >= %.2f: %s)\n",
                            frames, bound.best, bound.median, kBoundRatioTarget,
                            verdict(bound.best >= kBoundRatioTarget));
            }
        }
        for (int frames : bench::moduleBlockSizes()) {
            const Figure bound = highest(blockName(frames), "bound_ratio");
            if (frames < kBoundRatioTargetFromFrames || frames > 512 || !bound.present) {
                continue;
            }
            std::printf("  bound_ratio at %d frames: %.3f [%.3f] (target >= %.2f: %s)\n", frames,
                        bound.best, bound.median, kBoundRatioTarget,
                        verdict(bound.best >= kBoundRatioTarget));
        }
        const Figure at512 = lowest(blockName(512), "ns_per_frame");
        const Figure at32 = lowest(blockName(32), "ns_per_frame");
        if (at32.present && at512.present) {
            const double ratio = at32.best / at512.best;
            std::printf(
                "  cost per frame at 32 / at 512 frames: %.3f [%.3f] (target <= %.2f: %s)\n", ratio,
                at32.median / at512.median, kSmallBlockCostLimit,
                verdict(ratio <= kSmallBlockCostLimit));
        }
        if (at512.present) {
            std::printf("  one instance at 48 kHz in blocks of 512: %.4f %% of one core\n",
                        at512.best * bench::kBudgetSampleRate * 1e-7);
        }
        printLine("  scalar path alone (blocks of 7)", "Ostrel/scalar_only/Max/noise/7");
        printLine("  wide AVX kernel alone, 512 frames", "Kernel/wide_avx/noise/512");
        printLine("  wide AVX kernel alone, 32 frames", "Kernel/wide_avx/noise/32");
        printLine("  portable kernel alone, 512 frames", "Kernel/portable/noise/512");
        printKernelWidths();
        printTails();
        printFormats();
        printSubnormals();
        printPeers(missingPeers);
        printBaseline();
    }

private:
    static std::string blockName(int frames) {
        return "Ostrel/processReplacing/Max/noise/" + std::to_string(frames);
    }
    static std::string yardstickName(int frames) {
        return "Yardstick/straightforward_avx/Max/noise/" + std::to_string(frames);
    }
    static std::string yardstick512Name(int frames) {
        return "Yardstick/straightforward_avx512/Max/noise/" + std::to_string(frames);
    }
    static std::string baselineName(int frames) {
        return "Baseline/processReplacing/Max/noise/" + std::to_string(frames);
    }
    static const char* verdict(bool met) { return met ? "met" : "MISSED"; }

    // The highest and the median value of a counter over the repetitions.
    Figure highest(const std::string& name, const char* counterName) const {
        Figure figure = lowest(name, counterName);
        figure.best = figure.present ? highestValue_ : 0.0;
        return figure;
    }

    // The lowest and the median value of a counter over the repetitions.
    Figure lowest(const std::string& name, const char* counterName) const {
        Figure figure;
        const auto found = repetitions_.find(name);
        if (found == repetitions_.end()) {
            return figure;
        }
        std::vector<double> values;
        for (const benchmark::UserCounters& counters : found->second) {
            const auto value = counters.find(counterName);
            if (value != counters.end()) {
                values.push_back(value->second.value);
            }
        }
        if (values.empty()) {
            return figure;
        }
        std::sort(values.begin(), values.end());
        figure.best = values.front();
        highestValue_ = values.back();
        const size_t middle = values.size() / 2;
        figure.median =
            values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
        figure.present = true;
        return figure;
    }

    void printLine(const char* label, const std::string& name) const {
        const Figure cost = lowest(name, "ns_per_frame");
        if (cost.present) {
            std::printf("%s: %.3f ns/frame [%.3f]\n", label, cost.best, cost.median);
        }
    }

    // The module through its descriptor, every call's overhead included,
    // against the straightforward loop called directly on the same buffers.
    void printYardstick() const {
        bool first = true;
        for (int frames : bench::yardstickBlockSizes()) {
            const Figure module = lowest(blockName(frames), "ns_per_frame");
            const Figure loop = lowest(yardstickName(frames), "ns_per_frame");
            if (!module.present || !loop.present) {
                continue;
            }
            if (first) {
                std::printf(
                    "  module / straightforward AVX loop, ns per frame (8 frames per "
                    "iteration, no pipelining):\n");
                first = false;
            }
            const double ratio = module.best / loop.best;
            std::printf("    %4d frames: %.3f / %.3f = %.3f [%.3f]", frames, module.best, loop.best,
                        ratio, module.median / loop.median);
            if (frames == kYardstickTargetFrames) {
                std::printf(" (target <= %.2f: %s)", kYardstickCostLimit,
                            verdict(ratio <= kYardstickCostLimit));
            }
            std::printf("\n");
        }
    }

    // The module, where it takes the AVX-512 kernel, against the
    // straightforward AVX-512 loop called directly on the same buffers.
    void printYardstick512() const {
        bool first = true;
        for (int frames : bench::yardstick512BlockSizes()) {
            const Figure module = lowest(blockName(frames), "ns_per_frame");
            const Figure loop = lowest(yardstick512Name(frames), "ns_per_frame");
            if (!module.present || !loop.present) {
                continue;
            }
            if (first) {
                std::printf(
                    "  module / straightforward AVX-512 loop, ns per frame (16 frames per "
                    "iteration, no pipelining):\n");
                first = false;
            }
            const double ratio = module.best / loop.best;
            std::printf("    %5d frames: %.3f / %.3f = %.3f [%.3f]", frames, module.best, loop.best,
                        ratio, module.median / loop.median);
            if (frames >= kYardstick512TargetFromFrames) {
                std::printf(" (target <= %.2f: %s)", kYardstickCostLimit,
                            verdict(ratio <= kYardstickCostLimit));
            }
            std::printf("\n");
        }
    }

    // The two wide kernels alone, linked in, at the same block sizes.
    void printKernelWidths() const {
        bool first = true;
        for (int frames : bench::kernelWidthBlockSizes()) {
            const std::string size = "/" + std::to_string(frames);
            const Figure avx = lowest("Kernel/wide_avx/noise_sizes" + size, "ns_per_frame");
            const Figure avx512 = lowest("Kernel/wide_avx512/noise_sizes" + size, "ns_per_frame");
            if (!avx.present || !avx512.present) {
                continue;
            }
            if (first) {
                std::printf("  AVX-512 kernel / AVX kernel alone, ns per frame:\n");
                first = false;
            }
            std::printf("    %5d frames: %.3f / %.3f = %.3f [%.3f]\n", frames, avx512.best,
                        avx.best, avx512.best / avx.best, avx512.median / avx.median);
        }
    }

    // A counter of one variant over another, round by round: with random
    // interleaving every round runs each variant once, so a round's ratio
    // compares two figures taken at nearly the same moment of a shared
    // machine. The median of those ratios, and their lowest and highest.
    struct Ratio {
        double median = 0.0;
        double low = 0.0;
        double high = 0.0;
        bool present = false;
    };
    Ratio perRound(const std::string& numerator, const std::string& denominator,
                   const char* counterName) const {
        Ratio ratio;
        const auto top = repetitions_.find(numerator);
        const auto bottom = repetitions_.find(denominator);
        if (top == repetitions_.end() || bottom == repetitions_.end()) {
            return ratio;
        }
        std::vector<double> values;
        for (size_t round = 0; round < top->second.size() && round < bottom->second.size();
             ++round) {
            const auto a = top->second[round].find(counterName);
            const auto b = bottom->second[round].find(counterName);
            if (a != top->second[round].end() && b != bottom->second[round].end() &&
                b->second.value > 0.0) {
                values.push_back(a->second.value / b->second.value);
            }
        }
        if (values.empty()) {
            return ratio;
        }
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        ratio.median =
            values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
        ratio.low = values.front();
        ratio.high = values.back();
        ratio.present = true;
        return ratio;
    }

    // Each kernel's calls of 63 and 7 frames against 64 and 8, per call.
    void printTails() const {
        bool first = true;
        for (const bench::EngineKernel& kernel : bench::engineKernels()) {
            const std::string prefix = std::string("Engine/") + kernel.name + "/noise/";
            for (const auto& [frames, whole, limit] :
                 {std::tuple<int, int, double>{63, 64, kTailOf63Limit},
                  std::tuple<int, int, double>{7, 8, kTailOf7Limit}}) {
                const Ratio ratio = perRound(prefix + std::to_string(frames),
                                             prefix + std::to_string(whole), "ns_per_call");
                if (!ratio.present) {
                    continue;
                }
                if (first) {
                    std::printf(
                        "  calls that end in a tail, through the engine, per call (median of "
                        "per-round ratios [lowest, highest]):\n");
                    first = false;
                }
                std::printf("    %-8s %2d / %2d frames: %.3f [%.3f, %.3f] (target <= %.2f: %s)\n",
                            kernel.name, frames, whole, ratio.median, ratio.low, ratio.high, limit,
                            verdict(ratio.median <= limit));
            }
        }
    }

    // Each format's call over the VST 2 host's same calls, median of the
    // per-round ratios, for every change case and call size.
    void printFormats() const {
        bool first = true;
        for (const std::string& changes : bench::formatChangeCases()) {
            for (const char* format : {"vst3", "clap", "lv2"}) {
                std::string line;
                bool any = false;
                for (int frames : bench::formatBlockSizes()) {
                    const std::string size = "/" + changes + "/" + std::to_string(frames);
                    const bool lv2Change = std::string(format) == "lv2" && changes != "none";
                    const Ratio ratio =
                        perRound(std::string("Format/") + format + size,
                                 std::string(lv2Change ? "Format/vst2_lv2" : "Format/vst2") + size,
                                 "ns_per_call");
                    char cell[64];
                    if (!ratio.present) {
                        std::snprintf(cell, sizeof(cell), " %13s", "-");
                    } else {
                        any = true;
                        double limit = 0.0;
                        if (changes == "none" && frames == 64) {
                            limit = kFormatLimitAt64;
                        } else if (changes == "none" && frames == 512) {
                            limit = kFormatLimitAt512;
                        } else if (changes == "mid" && frames == 64) {
                            limit = kFormatChangeLimitAt64;
                        }
                        std::snprintf(cell, sizeof(cell), " %6.3f%-7s", ratio.median,
                                      limit == 0.0            ? ""
                                      : ratio.median <= limit ? " (met)"
                                                              : " (MISS)");
                    }
                    line += cell;
                }
                if (!any) {
                    continue;
                }
                if (first) {
                    std::printf(
                        "  each format / the VST 2 host's same calls, per call (median of "
                        "per-round ratios;\n  targets: none <= %.2f at 64 and <= %.2f at 512, "
                        "mid <= %.2f at 64):\n    %-9s %-5s",
                        kFormatLimitAt64, kFormatLimitAt512, kFormatChangeLimitAt64, "changes", "");
                    for (int frames : bench::formatBlockSizes()) {
                        std::printf(" %13d", frames);
                    }
                    std::printf("\n");
                    first = false;
                }
                std::printf("    %-9s %-5s%s\n", changes.c_str(), format, line.c_str());
            }
        }
        for (const char* format : {"vst2", "vst3", "clap", "lv2"}) {
            for (int frames : bench::formatBlockSizes()) {
                const Figure cost =
                    lowest(std::string("Format/") + format + "/none/" + std::to_string(frames),
                           "ns_per_call");
                if (cost.present && frames == 64) {
                    std::printf("    %s, no change, 64 frames: %.2f ns per call [%.2f]\n", format,
                                cost.best, cost.median);
                }
            }
        }
    }

    // This build against the baseline module, block size by block size.
    void printBaseline() const {
        bool first = true;
        for (int frames : bench::moduleBlockSizes()) {
            const Figure own = lowest(blockName(frames), "ns_per_frame");
            const Figure baseline = lowest(baselineName(frames), "ns_per_frame");
            if (!own.present || !baseline.present) {
                continue;
            }
            if (first) {
                std::printf("  this module / the baseline module, ns per frame:\n");
                first = false;
            }
            const double ratio = own.best / baseline.best;
            std::printf("    %5d frames: %.3f / %.3f = %.3f [%.3f] (target <= %.2f: %s)\n", frames,
                        own.best, baseline.best, ratio, own.median / baseline.median,
                        kBaselineCostLimit, verdict(ratio <= kBaselineCostLimit));
        }
    }

    // Each signal's cost against noise's, through their paired bound ratios:
    // every repetition measured the divider right before it, so the ratio of
    // two bound ratios is the ratio of the costs with the clock taken out.
    void printSubnormals() const {
        const Figure noise = highest("Kernel/wide_avx/noise/512", "bound_ratio");
        if (!noise.present) {
            return;
        }
        for (const char* signal : {"tiny_1e-30", "subnormal", "subnormal_host_ftz_daz"}) {
            const Figure bound =
                highest(std::string("Kernel/wide_avx/") + signal + "/512", "bound_ratio");
            if (!bound.present) {
                continue;
            }
            const double ratio = noise.best / bound.best;
            std::printf("  wide path, %s inputs / noise: %.3f [%.3f] (target <= %.2f: %s)\n",
                        signal, ratio, noise.median / bound.median, kSubnormalCostLimit,
                        verdict(ratio <= kSubnormalCostLimit));
            if (std::strcmp(signal, "subnormal") == 0 && ratio > kSubnormalCostLimit) {
                std::printf(
                    "    (this processor's divider is slower for subnormal operands, and "
                    "the output's bits\n    come from those very divisions; under the "
                    "host's flush-to-zero modes they cost\n    what noise costs, see "
                    "subnormal_host_ftz_daz)\n");
            }
        }
    }

    void printPeers(const std::vector<std::string>& missingPeers) const {
        const Figure own = lowest("Peer/Ostrel/512", "ns_per_channel_sample");
        if (!own.present) {
            return;
        }
        std::printf("  peers at 512 frames, ns per channel-sample: Ostrel %.3f [%.3f]\n", own.best,
                    own.median);
        for (const char* peer : {"ZamAutoSat", "SoulForce"}) {
            const Figure theirs =
                lowest(std::string("Peer/") + peer + "/512", "ns_per_channel_sample");
            if (!theirs.present) {
                continue;
            }
            std::printf(
                "    %-10s %8.3f ns [%.3f]; Ostrel/%s = %.4f [%.4f] (it takes %.1f times "
                "Ostrel's time)\n",
                peer, theirs.best, theirs.median, peer, own.best / theirs.best,
                own.median / theirs.median, theirs.best / own.best);
        }
        for (const std::string& missing : missingPeers) {
            std::printf("    skipped, not installed: %s\n", missing.c_str());
        }
    }

    std::map<std::string, std::vector<benchmark::UserCounters>> repetitions_;
    mutable double highestValue_ = 0.0;
    int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = OSTREL_MODULE_PATH;
    std::string baselinePath;
    // Our own flags first; Google Benchmark takes the rest.
    constexpr char kBaselineFlag[] = "--baseline-module=";
    constexpr size_t kBaselineFlagLength = sizeof(kBaselineFlag) - 1;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--module=", 9) == 0) {
            modulePath = argv[i] + 9;
        } else if (std::strncmp(argv[i], kBaselineFlag, kBaselineFlagLength) == 0) {
            baselinePath = argv[i] + kBaselineFlagLength;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    bench::registerDividerBenchmark();
    bench::registerModuleBenchmarks(modulePath, baselinePath);
    bench::registerKernelBenchmarks();
    bench::registerFormatBenchmarks();
    const std::vector<std::string> missingPeers = bench::registerPeerBenchmarks(modulePath);

    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printSummary(missingPeers);
    bench::closePeers();
    benchmark::Shutdown();
    // A variant that could not run (a module that would not load) fails the
    // run; missing peers are only skipped.
    return reporter.errors() == 0 ? 0 : 1;
}
