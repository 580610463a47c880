#!/usr/bin/env bash
# run_fuzzer.sh FUZZER SECONDS SEED_CORPUS WORK_DIR [libFuzzer options...]
# Fuzzes for SECONDS with seed 1, starting afresh from SEED_CORPUS (left as it
# is; new inputs go to WORK_DIR/corpus, emptied first so that every run starts
# from the same place), keeps the log in WORK_DIR/fuzz.log and
# any input that failed in WORK_DIR/artifacts. Prints libFuzzer's closing
# figures: executions, coverage (cov: edges, ft: features) and corpus size.
set -euo pipefail
fuzzer=$1 seconds=$2 seeds=$3 work=$4
shift 4
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/artifacts"
log=$work/fuzz.log
status=0
"$fuzzer" -seed=1 -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$@" "$work/corpus" "$seeds" >"$log" 2>&1 || status=$?
# The last status line (#N DONE cov: ... ft: ... corp: ... exec/s: ...) and
# the final statistics.
grep -E '^#[0-9]+' "$log" | tail -n 1 || true
grep -E '^stat::' "$log" || true
if [ "$status" -ne 0 ]; then
    echo "fuzzer failed ($status); the end of $log:"
    tail -n 60 "$log"
    ls -l "$work/artifacts"
fi
exit "$status"
