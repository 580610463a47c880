#!/usr/bin/env bash
# Opt-in: the AVX-512 kernel against the AVX kernel over every one of the
# 2^32 input bit patterns (each with both signs), for every coefficient set
# of WideKernelPatterns, instead of the suite's every 257th pattern. Not part
# of scripts/test.sh: it takes minutes. Needs a processor with AVX-512F;
# elsewhere every case is skipped, and the script says so and fails.
#
#   ./scripts/exhaustive.sh
#
# Builds with the dev preset (optimised, with the tests) and runs the sets
# in parallel, one per core; prints each set's count of samples compared and
# differing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages_for exhaustive
build_preset dev ostrel_wide_kernel_tests >/dev/null
program=$root/build/dev/tests/ostrel_wide_kernel_tests
cases=$("$program" --gtest_list_tests --gtest_filter='*WideKernelPatterns*' |
    awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
log=$(mktemp -d)
trap 'rm -rf "$log"' EXIT
start=$(date +%s)
status=0
printf '%s\n' $cases | xargs -P "$(jobs)" -I{} sh -c \
    'OSTREL_PATTERN_STRIDE=1 "$1" --gtest_filter="$2" > "$3/$(echo "$2" | tr / _).log" 2>&1' \
    sh "$program" {} "$log" || status=$?
cat "$log"/*.log | grep -E "samples compared|Failure|input 0x|SKIPPED" || true
if grep -q "SKIPPED" "$log"/*.log; then
    echo "skipped: this processor cannot run the AVX-512 kernel" >&2
    exit 1
fi
echo "$(printf '%s\n' $cases | wc -l) coefficient sets in $(($(date +%s) - start)) s"
exit $status
