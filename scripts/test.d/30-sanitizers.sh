# The whole test suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (the asan preset). Any report fails: the
# sanitizers stop at the first one, the leak checker runs at every test
# program's exit, and the options come from the asan test preset.
set -euo pipefail
source scripts/lib.sh
build_preset asan
use_decimal_comma_locale "$PWD/build/asan/locale"
ctest --preset asan -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/30-sanitizers.xml"
