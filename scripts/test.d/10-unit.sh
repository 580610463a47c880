# The module and the whole GoogleTest suite, warnings as errors.
set -euo pipefail
source scripts/lib.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(jobs)"
ctest --preset dev -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/10-unit.xml"
