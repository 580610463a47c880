#!/usr/bin/env bash
# ardour-scan.sh ROOT MODULE: Debian 11's Ardour 6 VST scanner run on MODULE
# (a path inside ROOT), as Ardour runs it for a new plug-in, in a home
# folder of its own. The scanner writes what it found to a cache file, one
# value a line: name, vendor, unique ID (decimal), category, inputs,
# outputs, parameters, wants MIDI, has an editor, can process replacing,
# then the parameter names and their labels. A module it cannot load goes
# to its blacklist instead.
set -euo pipefail
root=$1
module=$2
here=$(cd "$(dirname "$0")" && pwd)
home=/ostrel/scan-home
rm -rf "${root:?}$home"
mkdir -p "$root$home"

status=0
"$here/../../scripts/in-root.sh" "$root" /usr/bin/env HOME="$home" LD_LIBRARY_PATH=/usr/lib/ardour6 \
    /usr/lib/ardour6/ardour-vst-scanner -f "$module" || status=$?
if [ $status -ne 0 ]; then
    echo "FAIL the scanner exited with status $status"
    exit 1
fi
blacklist=$root$home/.cache/ardour6/vst64_blacklist.txt
if [ -s "$blacklist" ] && grep -qxF "$module" "$blacklist"; then
    echo "FAIL the scanner blacklisted $module"
    exit 1
fi
mapfile -t caches < <(find "$root$home/.cache/ardour6/vst" -name '*.fsi64' 2>/dev/null)
if [ ${#caches[@]} -ne 1 ]; then
    echo "FAIL expected one scanner cache file, found ${#caches[@]}"
    exit 1
fi
echo "scanner cache ${caches[0]#"$root"}:"
sed 's/^/  /' "${caches[0]}"
mapfile -t found <"${caches[0]}"

failures=0
expect() {
    local line=$1 what=$2 expected=$3
    local actual=${found[$((line - 1))]-}
    if [ "$actual" != "$expected" ]; then
        echo "FAIL $what (line $line): \"$actual\", expected \"$expected\""
        failures=$((failures + 1))
    fi
}
expect 1 name "Ostrel (Optimized)"
expect 2 vendor "Tarnwick"
# 'QOXT' as a decimal number.
expect 3 "unique ID" "$((0x514F5854))"
expect 5 inputs 2
expect 6 outputs 2
expect 7 parameters 6
expect 8 "wants MIDI" 0
expect 9 "has an editor" 0
expect 10 "can process replacing" 1
parameter_names=(GainIn Shape1 Shape2 Shape1/2 Wet GainOut)
for i in "${!parameter_names[@]}"; do
    expect $((11 + i)) "parameter $i name" "${parameter_names[$i]}"
done
[ $failures -eq 0 ]
