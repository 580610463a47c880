#!/usr/bin/env bash
# Opt-in: a long run of every fuzzer in fuzz/ (or of those named), one after
# another, each on WORKERS processes until they have made EXECUTIONS
# executions between them (each worker EXECUTIONS / WORKERS), starting from
# its seed corpus. Not part of scripts/test.sh, which fuzzes each for a
# bounded time (stage 50-fuzz).
#
#   ./scripts/fuzz-long.sh WORKERS EXECUTIONS [FUZZER...]
#   ./scripts/fuzz-long.sh 6 100000000 ostrel_state_fuzzer ostrel_vst3_fuzzer
#
# FUZZER is a target of the fuzz preset: ostrel_descriptor_fuzzer,
# ostrel_descriptor_fuzzer_portable, ostrel_state_fuzzer, ostrel_clap_fuzzer,
# ostrel_clap_fuzzer_portable, ostrel_vst3_fuzzer (all of them by default).
# Everything a fuzzer's run writes stays in build/fuzz-long/FUZZER: its
# corpus (new inputs), artifacts (findings: crash-*, leak-*, timeout-*,
# oom-*) and each worker's log (fuzz-N.log). Prints, per fuzzer, the
# executions of all its workers, the coverage of its whole corpus (cov:
# edges, ft: features, from a replay of the corpus after the run), the
# inputs it added, its findings and its time; exits non-zero if any fuzzer
# found anything or a worker failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
if [ $# -lt 2 ] || ! [[ $1 =~ ^[1-9][0-9]*$ && $2 =~ ^[1-9][0-9]*$ ]]; then
    sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
fi
workers=$1 executions=$2
shift 2
fuzzers=("$@")
if [ ${#fuzzers[@]} -eq 0 ]; then
    fuzzers=(ostrel_descriptor_fuzzer ostrel_descriptor_fuzzer_portable ostrel_state_fuzzer
        ostrel_clap_fuzzer ostrel_clap_fuzzer_portable ostrel_vst3_fuzzer)
fi
ensure_packages_for fuzz-long
cmake --preset fuzz >/dev/null
build_jobs=$(jobs)
[ "$build_jobs" -gt 8 ] && build_jobs=8
cmake --build --preset fuzz -j "$build_jobs" --target "${fuzzers[@]}" >/dev/null

# As the fuzz stage runs them (CMakePresets.json, test preset fuzz).
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

seeds_of() {
    case $1 in
    ostrel_descriptor_fuzzer*) echo "$root/fuzz/corpus" ;;
    ostrel_state_fuzzer) echo "$root/fuzz/state_corpus" ;;
    ostrel_clap_fuzzer*) echo "$root/fuzz/clap-corpus" ;;
    ostrel_vst3_fuzzer) echo "$root/fuzz/vst3_corpus" ;;
    *) echo "no such fuzzer: $1" >&2; return 1 ;;
    esac
}

per_worker=$(((executions + workers - 1) / workers))
status=0
echo "$workers workers, $executions executions for each fuzzer; $(nproc) cores:" \
    "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
for fuzzer in "${fuzzers[@]}"; do
    seeds=$(seeds_of "$fuzzer")
    program=$root/build/fuzz/fuzz/$fuzzer
    work=$root/build/fuzz-long/$fuzzer
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts"
    start=$(date +%s)
    # -jobs writes each worker's output to fuzz-N.log in the folder it runs
    # in; the workers share the corpus folder and take up each other's finds.
    (cd "$work" && "$program" -jobs="$workers" -workers="$workers" -runs="$per_worker" \
        -print_final_stats=1 -artifact_prefix=artifacts/ corpus "$seeds" >jobs.log 2>&1) ||
        status=1
    seconds=$(($(date +%s) - start))
    done_runs=$(cat "$work"/fuzz-*.log | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
    coverage=$("$program" -runs=0 "$work/corpus" "$seeds" 2>&1 | grep -E '^#[0-9]+[[:space:]]+INITED' | tail -n 1 |
        grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo "cov: ? ft: ?")
    added=$(find "$work/corpus" -type f | wc -l)
    findings=$(find "$work/artifacts" -type f | wc -l)
    echo "$fuzzer: $done_runs executions, $coverage, $added inputs added, $findings findings, $seconds s"
    if [ "$findings" -ne 0 ]; then
        status=1
        ls -l "$work/artifacts"
    fi
done
exit $status
