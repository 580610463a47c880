# The memcheck test programs under Valgrind (the valgrind preset: the
# module and the programs built as for the dev preset, without sanitizers).
# Any invalid read or write, use of unwritten memory, or definite or
# indirect leak fails.
set -euo pipefail
source scripts/lib.sh
build_preset valgrind
ctest --preset valgrind -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/60-valgrind.xml"
