# The Windows module: ostrel.dll cross-built with MinGW-w64, and every
# black-box test program built for Windows and run under Wine against it
# (headless; the Wine prefix lives in build/windows/wine-prefix). Then the
# release packages, checked for their contents, and the Windows installer,
# installed and uninstalled under Wine in a scratch prefix of its own.
set -euo pipefail
source scripts/lib.sh

cmake --preset windows >/dev/null
# One lasting Wine server for the stage, serving this build's prefix only.
cmake/wine-run.sh --start build/windows
trap 'cmake/wine-run.sh --stop build/windows' EXIT
cmake --build --preset windows -j "$(jobs)"
# No reruns: a test that ran and failed fails. Only a program that Wine did
# not start at all (no output) is started once more, by cmake/wine-run.sh.
ctest --preset windows -j "$(jobs)" --output-junit "$OSTREL_TEST_REPORTS/40-windows.xml"

# The release packages, then their contents and the packed modules' exports
# and imports, and the installer's install and uninstall, as tests of their
# own.
./scripts/package.sh
ctest --preset windows-packages --output-junit "$OSTREL_TEST_REPORTS/40-windows-packages.xml"
