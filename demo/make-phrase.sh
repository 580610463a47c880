#!/usr/bin/env bash
# Synthesises the demo clip with sox: a plucked-string phrase of four
# arpeggiated chords (Am, F, G, Am), each string panned a little to its side,
# in a small room. Made at run time, so nothing audio is kept in the repo.
# Usage: demo/make-phrase.sh OUT.wav
set -euo pipefail
out=${1:?usage: make-phrase.sh OUT.wav}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

notes=(A2 E3 A3 C4 E4 C4 A3 E3
       F2 C3 F3 A3 C4 A3 F3 C3
       G2 D3 G3 B3 D4 B3 G3 D3
       A2 E3 A3 C4 E4 A4)
step=0.21   # seconds between plucks
ring=1.8    # how long each string rings

inputs=()
for i in "${!notes[@]}"; do
    start=$(awk -v i="$i" -v s="$step" 'BEGIN { printf "%.3f", i * s }')
    # Alternate the strings between left and right of centre.
    if (( i % 2 == 0 )); then pan="1v0.9 1v0.55"; else pan="1v0.55 1v0.9"; fi
    sox -n -r 44100 -b 24 -c 2 "$work/note$i.wav" \
        synth "$ring" pluck "${notes[$i]}" fade 0 "$ring" 0.6 \
        remix $pan pad "$start"
    inputs+=("$work/note$i.wav")
done
sox -m "${inputs[@]}" "$work/mix.wav"
sox "$work/mix.wav" -b 16 "$out" highpass 25 lowpass 6000 reverb 30 50 60 norm -1
