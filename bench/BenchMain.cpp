// ostrel_bench: every variant in one run, so that the ratios between them
// hold even on a busy machine, and a closing summary with the figures that
// matter: the bound ratio at 512 frames, the cost of small blocks against
// large ones, subnormal inputs against noise, and the peers.
//
//   ostrel_bench [--module=PATH] [Google Benchmark flags]
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/Benchmarks.h"

namespace {

// Limits that the summary checks the measured figures against.
constexpr double kBoundRatioTarget = 0.85;
constexpr double kSmallBlockCostLimit = 1.3;
// "No more than noise" within what a shared machine lets one measure.
constexpr double kSubnormalCostLimit = 1.05;

class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The counters arrive computed; shown as rates they would carry a
        // "/s" or "s" that nanoseconds and ratios do not have.
        std::vector<Run> shown = runs;
        for (Run& run : shown) {
            for (auto& [name, value] : run.counters) {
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
                // With repetitions the median below replaces the last one.
                if (medians_.count(run.run_name.str()) == 0) {
                    results_[run.run_name.str()] = run.counters;
                }
            } else if (run.aggregate_name == "median") {
                results_[run.run_name.str()] = run.counters;
                medians_.insert(run.run_name.str());
            }
        }
    }

    int errors() const { return errors_; }

    void printSummary(const std::vector<std::string>& missingPeers) const {
        std::printf("\nSummary (all figures from this run%s)\n",
                    medians_.empty() ? "" : ", medians of the repetitions");
        const double division = counter("Divider/vdivps_ymm/manual_time", "ns_per_div");
        if (division > 0.0) {
            std::printf(
                "  divider: %.3f ns per 256-bit division; wide-path bound %.3f ns per "
                "stereo frame\n",
                division, division * 4.0 / 8.0);
        }
        std::printf("  %-8s %12s %14s %12s %12s\n", "frames", "ns/frame", "frames/s", "bound_ratio",
                    "core%@48k");
        for (int frames : bench::moduleBlockSizes()) {
            const std::string name = blockName(frames);
            if (!has(name)) {
                continue;
            }
            std::printf("  %-8d %12.3f %14.4g %12.3f %12.4f\n", frames,
                        counter(name, "ns_per_frame"), 1e9 / counter(name, "ns_per_frame"),
                        counter(name, "bound_ratio"), counter(name, "core_pct_48k"));
        }
        if (has(blockName(512))) {
            const double ratio = counter(blockName(512), "bound_ratio");
            std::printf("  bound_ratio at 512 frames: %.3f (target >= %.2f: %s)\n", ratio,
                        kBoundRatioTarget, verdict(ratio >= kBoundRatioTarget));
        }
        if (has(blockName(32)) && has(blockName(512))) {
            const double ratio =
                counter(blockName(32), "ns_per_frame") / counter(blockName(512), "ns_per_frame");
            std::printf("  cost per frame at 32 / at 512 frames: %.3f (target <= %.2f: %s)\n",
                        ratio, kSmallBlockCostLimit, verdict(ratio <= kSmallBlockCostLimit));
        }
        const std::string scalar = "Ostrel/scalar_only/Max/noise/7";
        if (has(scalar)) {
            std::printf("  scalar path alone (blocks of 7): %.3f ns/frame\n",
                        counter(scalar, "ns_per_frame"));
        }
        const std::string wideNoise = "Kernel/wide_avx/noise/512";
        if (has(wideNoise)) {
            std::printf("  wide AVX kernel alone: %.3f ns/frame, bound_ratio %.3f\n",
                        counter(wideNoise, "ns_per_frame"), counter(wideNoise, "bound_ratio"));
            for (const char* signal : {"tiny_1e-30", "subnormal", "subnormal_host_ftz_daz"}) {
                const std::string name = std::string("Kernel/wide_avx/") + signal + "/512";
                if (has(name)) {
                    const double ratio =
                        counter(name, "ns_per_frame") / counter(wideNoise, "ns_per_frame");
                    std::printf("  wide path, %s inputs / noise: %.3f (target <= %.2f: %s)\n",
                                signal, ratio, kSubnormalCostLimit,
                                verdict(ratio <= kSubnormalCostLimit));
                    if (ratio > kSubnormalCostLimit) {
                        std::printf(
                            "    (this processor divides more slowly when an operand is "
                            "subnormal; the bits\n    leave no cheaper way, and the "
                            "host's floating-point modes are its own)\n");
                    }
                }
            }
        }
        const std::string portable = "Kernel/portable/noise/512";
        if (has(portable)) {
            std::printf("  portable kernel alone: %.3f ns/frame\n",
                        counter(portable, "ns_per_frame"));
        }
        printPeers(missingPeers);
    }

private:
    static std::string blockName(int frames) {
        return "Ostrel/processReplacing/Max/noise/" + std::to_string(frames);
    }
    static const char* verdict(bool met) { return met ? "met" : "MISSED"; }

    bool has(const std::string& name) const { return results_.count(name) != 0; }
    double counter(const std::string& name, const char* counterName) const {
        const auto run = results_.find(name);
        if (run == results_.end()) {
            return 0.0;
        }
        const auto value = run->second.find(counterName);
        return value == run->second.end() ? 0.0 : value->second.value;
    }

    void printPeers(const std::vector<std::string>& missingPeers) const {
        const std::string ostrel = "Peer/Ostrel/512";
        if (!has(ostrel)) {
            return;
        }
        const double own = counter(ostrel, "ns_per_channel_sample");
        std::printf("  peers at 512 frames, ns per channel-sample: Ostrel %.3f\n", own);
        for (const char* peer : {"ZamAutoSat", "SoulForce"}) {
            const std::string name = std::string("Peer/") + peer + "/512";
            if (!has(name)) {
                continue;
            }
            const double theirs = counter(name, "ns_per_channel_sample");
            std::printf(
                "    %-10s %8.3f ns; Ostrel/%s = %.4f (it takes %.1f times Ostrel's time)\n", peer,
                theirs, peer, own / theirs, theirs / own);
        }
        for (const std::string& missing : missingPeers) {
            std::printf("    skipped, not installed: %s\n", missing.c_str());
        }
    }

    std::map<std::string, benchmark::UserCounters> results_;
    std::set<std::string> medians_;
    int errors_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    std::string modulePath = OSTREL_MODULE_PATH;
    // Our own flag first; Google Benchmark takes the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--module=", 9) == 0) {
            modulePath = argv[i] + 9;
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
    bench::registerModuleBenchmarks(modulePath);
    bench::registerKernelBenchmarks();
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
