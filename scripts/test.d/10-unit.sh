# The module and the whole GoogleTest suite, warnings as errors.
set -euo pipefail
source scripts/lib.sh
cmake --preset dev >/dev/null
cmake --build --preset dev -j "$(jobs)"
# A locale with a decimal comma, for the tests that show texts and read them
# back under one: built into the build tree, so no system setting changes.
locales=$PWD/build/dev/locale
if [ ! -d "$locales/de_DE.UTF-8" ]; then
    mkdir -p "$locales"
    localedef -i de_DE -f UTF-8 -c "$locales/de_DE.UTF-8" || true
fi
export LOCPATH=$locales
ctest --preset dev -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/10-unit.xml"
