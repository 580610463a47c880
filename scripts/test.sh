#!/usr/bin/env bash
# Builds and runs every test of the project. Each stage in scripts/test.d is
# a script NN-name.sh, with the Debian packages it needs listed beside it in
# NN-name.packages; all packages are installed first, in one go.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh

packages=("${BASE_PACKAGES[@]}")
for list in scripts/test.d/*.packages; do
    [ -e "$list" ] || continue
    while read -r package; do
        if [ -n "$package" ]; then packages+=("$package"); fi
    done < <(grep -v '^#' "$list")
done
ensure_packages "${packages[@]}"

summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
failed_stages=()
for stage in scripts/test.d/*.sh; do
    name=$(basename "$stage" .sh)
    echo "=== stage $name"
    log=$(mktemp)
    if bash "$stage" 2>&1 | tee "$log"; then status=0; else status=1; fi
    # ctest closes with "N% tests passed, F tests failed out of T".
    grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" |
        sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1 \2/' >>"$summary" || true
    rm -f "$log"
    if [ $status -ne 0 ]; then failed_stages+=("$name"); fi
done

total=0
failures=0
while read -r f t; do
    total=$((total + t))
    failures=$((failures + f))
done <"$summary"
echo
if [ ${#failed_stages[@]} -ne 0 ]; then
    echo "failed stages: ${failed_stages[*]}"
fi
echo "$((total - failures)) passed, $failures failed"
[ ${#failed_stages[@]} -eq 0 ] && [ "$failures" -eq 0 ]
