#!/usr/bin/env bash
# The README's first command. Installs what is missing, builds every format
# and the ostrel command-line host for release, synthesises a short plucked-string
# phrase, renders it through each of the four factory programs and draws
# their transfer curves, then says where everything is and how to listen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages_for demo

echo "Building the module and ostrel (release)..."
build_preset release >/dev/null
ostrel=build/release/ostrel

out=demo/out
mkdir -p "$out"
demo/make-phrase.sh "$out/phrase.wav"
written=("$out/phrase.wav")
for program in Subtle Max Medium Default; do
    file="$out/phrase-$(echo "$program" | tr '[:upper:]' '[:lower:]').wav"
    "$ostrel" render "$out/phrase.wav" "$file" --program "$program" --quiet
    written+=("$file")
done
"$ostrel" curve --all-programs --svg "$out/curves.svg"
written+=("$out/curves.svg")

release=$root/build/release
echo
echo "Built every format and the command-line host in $release:"
echo "  VST 3   $release/vst3/Ostrel.vst3 (a folder: copy it whole into ~/.vst3)"
echo "  VST 2   $release/ostrel.so (into ~/.vst)"
echo "  CLAP    $release/clap/Ostrel.clap (into ~/.clap)"
echo "  LV2     $release/lv2/ostrel.lv2 (a folder: copy it whole into ~/.lv2)"
echo "  ostrel  $release/ostrel"
echo "or install them all for everyone, as root (or with sudo before it):"
echo "  cmake --install build/release --prefix /usr"
echo
echo "Wrote:"
for file in "${written[@]}"; do
    printf '  %s\n' "$root/$file"
done
echo
echo "Listen on this machine's audio device with sox's player (or any audio player):"
echo "  play $out/phrase.wav $out/phrase-max.wav"
echo "Without an audio device here, copy the .wav files in $out to a machine that has one."
echo "Look at the transfer curves in a web browser: file://$root/$out/curves.svg"
echo "  (on a desktop: xdg-open $out/curves.svg)"
echo "Try your own file:"
echo "  $ostrel render your.wav your-max.wav --program Max --set Wet=0.7"
