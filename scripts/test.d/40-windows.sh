# The Windows module: ostrel.dll cross-built with MinGW-w64, and every
# black-box test program built for Windows and run under Wine against it
# (headless; the Wine prefix lives in build/windows/wine-prefix). Then both
# release packages, checked for their contents.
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

./scripts/package.sh
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt)
check_package() {
    local archive=$1 module=$2
    local folder
    folder=$(basename "$archive" | sed -E 's/\.(tar\.gz|zip)$//')
    local listing
    listing=$(cmake -E tar tf "$archive" | sort | tr '\n' ' ')
    local expected="$folder/LICENSE $folder/README.md $folder/$module "
    if [ "$listing" != "$expected" ]; then
        echo "package $archive holds: $listing; expected: $expected" >&2
        return 1
    fi
    echo "package $(basename "$archive"): $listing"
}
check_package "build/packages/ostrel-$version-linux-x86_64.tar.gz" ostrel.so
check_package "build/packages/ostrel-$version-windows-x64.zip" ostrel.dll

# The packed DLL still exports the two names only and needs no MinGW DLL.
unpacked=$(mktemp -d)
cmake -E chdir "$unpacked" cmake -E tar xf "$PWD/build/packages/ostrel-$version-windows-x64.zip"
cmake -DOBJDUMP=x86_64-w64-mingw32-objdump \
    -DMODULE="$unpacked/ostrel-$version-windows-x64/ostrel.dll" \
    -P cmake/CheckWindowsModule.cmake
rm -rf "$unpacked"
