# The descriptor fuzzers (the fuzz preset: clang, libFuzzer, ASan, UBSan):
# each runs every seed of fuzz/corpus once, then fuzzes for a bounded time
# with a fixed seed. Any finding fails; the input is kept under
# build/fuzz/fuzz/<fuzzer>.run/artifacts. To fuzz longer, see docs/testing.md.
set -euo pipefail
source scripts/lib.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(jobs)" --target ostrel_descriptor_fuzzer ostrel_descriptor_fuzzer_portable
# One fuzzer at a time: each has the machine's attention for its whole run.
ctest --preset fuzz --output-junit "$OSTREL_TEST_REPORTS/50-fuzz.xml"
for fuzzer in ostrel_descriptor_fuzzer ostrel_descriptor_fuzzer_portable; do
    echo "$fuzzer:"
    log=build/fuzz/fuzz/$fuzzer.run/fuzz.log
    grep -E '^#[0-9]+' "$log" | tail -n 1
    grep -E '^stat::number_of_executed_units' "$log"
done
