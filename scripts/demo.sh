#!/usr/bin/env bash
# The README's first command. Installs what is missing, builds the module and
# the ostrel command-line host for release, synthesises a short plucked-string
# phrase, renders it through each of the four factory programs and draws
# their transfer curves, then says where everything is and how to listen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages "${BASE_PACKAGES[@]}" libsndfile1-dev libcli11-dev nlohmann-json3-dev sox

echo "Building the module and ostrel (release)..."
cmake --preset release >/dev/null
cmake --build --preset release -j "$(jobs)" >/dev/null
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

echo
echo "Built $root/build/release/ostrel.so and $root/build/release/ostrel"
echo "Wrote:"
for file in "${written[@]}"; do
    printf '  %s\n' "$root/$file"
done
echo
echo "Listen with any audio player, for example (sox's player):"
echo "  play $out/phrase.wav $out/phrase-max.wav"
echo "Look at the transfer curves in a browser:"
echo "  xdg-open $out/curves.svg"
echo "Try your own file:"
echo "  $ostrel render your.wav your-max.wav --program Max --set Wet=0.7"
echo "To use the module in a workstation, copy build/release/ostrel.so into ~/.vst"
