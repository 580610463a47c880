# The aarch64 Linux module: ostrel.so cross-built for 64-bit ARM, and every
# black-box test program built for aarch64 and run under qemu-aarch64 against
# it: processing bit for bit against the reference, the special inputs, the
# identity checksums (the same stored values as on x86-64), and the exports
# and symbol versions of both modules.
set -euo pipefail
source scripts/lib.sh

# Where the JUnit report goes: the test command's folder, else a scratch one.
if [ -n "${OSTREL_TEST_REPORTS:-}" ]; then
    mkdir -p "$OSTREL_TEST_REPORTS"
    reports=$(cd "$OSTREL_TEST_REPORTS" && pwd)
else
    reports=$(mktemp -d)
    trap 'rm -rf "$reports"' EXIT
fi

cmake --preset linux-arm64 >/dev/null
cmake --build --preset linux-arm64 -j "$(jobs)"
ctest --preset linux-arm64 -j "$(jobs)" --output-junit "$reports/45-arm64.xml"
