# The aarch64 Linux module: ostrel.so cross-built for 64-bit ARM, and every
# black-box test program built for aarch64 and run under qemu-aarch64 against
# it: processing bit for bit against the reference, the special inputs, the
# identity checksums (the same stored values as on x86-64), and the exports
# and symbol versions of both modules.
set -euo pipefail
source scripts/lib.sh
build_preset linux-arm64
# A decimal-comma locale for the texts' locale tests, built by the build
# machine's localedef (the files are the same for aarch64's C library).
use_decimal_comma_locale "$PWD/build/linux-arm64/locale"
ctest --preset linux-arm64 -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/45-arm64.xml"
