# Ostrel in Ardour 7: its VST 3 scanner on the bundle, and a headless
# session (ardour7-lua on the dummy backend) rendering through the VST 3,
# VST 2 and LV2 plug-ins, every sample compared with the reference. Builds
# only what the tests need in the dev build (nothing when 10-unit ran
# first); the tests carry the label "ardour" and run under the test preset
# of that name.
set -euo pipefail
source scripts/lib.sh
build_preset dev ostrel_ardour_tests
ctest --preset ardour --output-junit "$OSTREL_TEST_REPORTS/65-ardour.xml"
