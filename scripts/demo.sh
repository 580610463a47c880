#!/usr/bin/env bash
# Builds the module for release and shows where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages "${BASE_PACKAGES[@]}"
cmake --preset release >/dev/null
cmake --build --preset release -j "$(jobs)"
echo
echo "Built $root/build/release/ostrel.so"
echo "Copy it into a folder your host scans, for example: mkdir -p ~/.vst && cp build/release/ostrel.so ~/.vst/"
