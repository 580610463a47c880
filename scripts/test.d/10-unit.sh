# The module and the whole GoogleTest suite, warnings as errors.
set -euo pipefail
source scripts/lib.sh
build_preset dev
# A locale with a decimal comma, for the tests that show texts and read them
# back under one.
use_decimal_comma_locale "$PWD/build/dev/locale"
ctest --preset dev -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/10-unit.xml"
