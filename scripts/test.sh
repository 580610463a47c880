#!/usr/bin/env bash
# Builds and runs the project's tests, stage by stage.
#
#   ./scripts/test.sh             every stage in scripts/test.d, in order
#   ./scripts/test.sh STAGE...    only these (e.g. 10-unit 40-windows)
#
# Each stage is a script scripts/test.d/NN-name.sh; the Debian packages it
# needs are its list in scripts/packages.list. The packages of the stages
# that run, and the test command's own, are installed first, in one go. Every stage runs its
# checks as CTest tests and writes a JUnit report per ctest call into
# $OSTREL_TEST_REPORTS (--output-junit "$OSTREL_TEST_REPORTS/NAME[-suffix].xml").
# The closing line, "N passed, N failed, N skipped", is counted from those
# reports by scripts/count_reports.py; see docs/testing.md. Each stage's
# output is kept in build/test-logs/STAGE.log (OSTREL_TEST_VERBOSE=1 shows
# it as it runs too), and after it every failed and skipped test with its
# reason; the terminal shows the skips summed up by reason.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh

stages=()
if [ $# -eq 0 ]; then
    for stage in scripts/test.d/*.sh; do
        [ -e "$stage" ] && stages+=("$(basename "$stage" .sh)")
    done
else
    for name in "$@"; do
        name=$(basename "$name" .sh)
        if [ ! -f "scripts/test.d/$name.sh" ]; then
            echo "test.sh: no stage $name; the stages are:" >&2
            (cd scripts/test.d && ls -1 ./*.sh | sed 's|^\./||; s|\.sh$||; s|^|  |') >&2
            exit 2
        fi
        stages+=("$name")
    done
fi

# Every stage has a list in scripts/packages.list; they are installed in one go.
packages_for test "${stages[@]}" >/dev/null || exit 2
ensure_packages_for test "${stages[@]}"

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/ostrel-test-run.XXXXXX")
trap 'rm -rf "$run_dir"' EXIT
OSTREL_TEST_REPORTS=$run_dir/reports
export OSTREL_TEST_REPORTS
mkdir -p "$OSTREL_TEST_REPORTS" "$run_dir/packages"
manifest=$run_dir/manifest.tsv
: >"$manifest"

# Each stage's whole output goes to its log; the terminal gets one line per
# stage as it finishes (and the log's end when it failed), or everything
# with OSTREL_TEST_VERBOSE=1.
logs=build/test-logs
mkdir -p "$logs"
echo "Stage logs: $root/$logs/STAGE.log"
for name in "${stages[@]}"; do
    log=$logs/$name.log
    before=$(ls -1 "$OSTREL_TEST_REPORTS")
    start=$SECONDS
    status=0
    if [ "${OSTREL_TEST_VERBOSE:-0}" = 1 ]; then
        echo "=== stage $name"
        bash "scripts/test.d/$name.sh" 2>&1 | tee "$log" || true
        status=${PIPESTATUS[0]}
    else
        bash "scripts/test.d/$name.sh" >"$log" 2>&1 </dev/null || status=$?
    fi
    if [ "$status" -eq 0 ]; then
        echo "stage $name: done in $((SECONDS - start)) s ($log)"
    else
        echo "stage $name: exited with status $status after $((SECONDS - start)) s ($log); its end:"
        tail -n 25 "$log" | sed 's/^/  | /'
    fi
    # The stage's reports: the files it added.
    reports=()
    while read -r file; do
        [ -n "$file" ] && reports+=("$OSTREL_TEST_REPORTS/$file")
    done < <(comm -13 <(echo "$before") <(ls -1 "$OSTREL_TEST_REPORTS") || true)
    # The stage's packages, for CI's rule on "missing package" skips.
    packages_for "$name" >"$run_dir/packages/$name"
    (
        IFS=$'\t'
        echo "$name	$status	$run_dir/packages/$name	$root/$log	${reports[*]:-}"
    ) >>"$manifest"
done

echo
python3 scripts/count_reports.py "$manifest"
