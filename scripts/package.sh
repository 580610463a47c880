#!/usr/bin/env bash
# Installs what is missing, builds every format for release on every
# platform and packs each platform's with its own README and the licence:
#   build/packages/ostrel-<version>-linux-x86_64.tar.gz   (ostrel.so, Ostrel.clap, ostrel.lv2/, Ostrel.vst3/)
#   build/packages/ostrel-<version>-linux-aarch64.tar.gz  (ostrel.so, Ostrel.clap, ostrel.lv2/, Ostrel.vst3/)
#   build/packages/ostrel-<version>-windows-x64.zip       (ostrel.dll, Ostrel.clap, ostrel.lv2/, Ostrel.vst3/)
#   build/packages/ostrel-<version>-windows-x64-setup.exe (the installer, NSIS)
# The version is the CMake project's. Every file's time, and the Windows
# modules' header time, is the commit's (SOURCE_DATE_EPOCH when set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages_for package
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || stat -c %Y CMakeLists.txt)
fi
export SOURCE_DATE_EPOCH

out="$root/build/packages"
mkdir -p "$out"
# The date the packages were made with: the Package.Repeat tests pack again
# with it and compare the bytes.
echo "$SOURCE_DATE_EPOCH" >"$out/source-date-epoch"
for preset in release linux-arm64-release windows-release; do
    build_preset "$preset"
    (cd "build/$preset" && cpack -B "$out" >/dev/null)
done
rm -rf "$out/_CPack_Packages"
# The installer, of the Windows release build's files.
cmake --build --preset windows-release --target ostrel_setup
cp build/windows-release/ostrel-*-windows-x64-setup.exe "$out/"

echo
echo "Packages in $out:"
ls -1 "$out"/ostrel-*.tar.gz "$out"/ostrel-*.zip "$out"/ostrel-*-setup.exe
