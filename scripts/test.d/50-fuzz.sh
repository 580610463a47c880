# The fuzzers (the fuzz preset: clang, libFuzzer, ASan, UBSan): each runs
# every seed of its corpus once, then fuzzes for a bounded time with a fixed
# seed. Any finding fails; the input is kept under
# build/fuzz/fuzz/<fuzzer>.run/artifacts. To fuzz longer, see docs/testing.md.
set -euo pipefail
source scripts/lib.sh
build_preset fuzz ostrel_fuzzers
# One fuzzer at a time: each has the machine's attention for its whole run.
ctest --preset fuzz --output-junit "$OSTREL_TEST_REPORTS/50-fuzz.xml"
for log in build/fuzz/fuzz/*.run/fuzz.log; do
    echo "$(basename "$(dirname "$log")" .run):"
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::number_of_executed_units' "$log"
done
