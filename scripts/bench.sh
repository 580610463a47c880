#!/usr/bin/env bash
# Builds the module for release and runs the whole benchmark (ostrel_bench
# through the "bench" target): every block size through the descriptor, the
# divider bound, the kernels alone, subnormal inputs, and the peers. Installs
# what is missing, the peers' Debian packages included; extra arguments go to
# ostrel_bench itself instead of the target's defaults.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages_for bench
cmake --preset release >/dev/null
if [ $# -eq 0 ]; then
    cmake --build --preset release -j "$(jobs)" --target bench
else
    cmake --build --preset release -j "$(jobs)" --target ostrel_bench
    ./build/release/bench/ostrel_bench "$@"
fi
