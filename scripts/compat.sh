#!/usr/bin/env bash
# Opt-in: validates other vendors' plug-ins with `ostrel validate`, as a
# check of the validator and the host against real modules. Not part of
# scripts/test.sh.
#
#   ./scripts/compat.sh              every VST 2 module under the usual folders
#   ./scripts/compat.sh PATH...      these plug-ins (a VST 2 module, a .vst3
#                                    bundle, a .clap file, an .lv2 bundle or an
#                                    LV2 URI), or the VST 2 modules in these folders
#   ./scripts/compat.sh --debian     the VST 2 and LV2 plug-ins of Debian's
#                                    zam-plugins, x42-plugins, lsp-plugins-vst
#                                    and dpf-plugins, each validated and also
#                                    rendered
#
# The usual folders: ~/.vst, ~/.lxvst, /usr/lib/vst, /usr/lib/lxvst,
# /usr/local/lib/vst, /usr/local/lib/lxvst and those named in VST_PATH and
# LXVST_PATH. --debian installs the four packages when run as root (else it
# prints the apt-get line to run first). Prints a table of plug-in, result
# and first failing check (with --debian also whether `ostrel render` made a
# finite, non-silent file of a second of noise and tone). Each check runs in
# a process of its own and is stopped after OSTREL_COMPAT_TIMEOUT seconds
# (default 120), so a plug-in that crashes or hangs fails a check and the
# table goes on; OSTREL_COMPAT_JOBS plug-ins are checked at once (default 2:
# the VST 2 check of 100 instances at once takes some plug-ins several GB).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh

debian=0
if [ "${1:-}" = "--debian" ]; then
    debian=1
    shift
    ensure_packages_for compat-debian
else
    ensure_packages_for compat
fi

build_preset release ostrel_cli >/dev/null
ostrel=$root/build/release/ostrel

plugins=()
if [ $debian -eq 1 ]; then
    owned=$(dpkg -L zam-plugins x42-plugins lsp-plugins-vst dpf-plugins-vst dpf-plugins-lv2 \
        2>/dev/null | sort -u)
    while IFS= read -r module; do
        [ -f "$module" ] && plugins+=("$module")
    done < <(printf '%s\n' "$owned" | grep -E '^/usr/lib/(vst|lxvst)/.*\.so$' || true)
    # Each LV2 plug-in by its URI, where its bundle is one of theirs.
    bundles=$(printf '%s\n' "$owned" | grep -E '^/usr/lib/lv2/[^/]+\.lv2$' || true)
    while IFS= read -r uri; do
        bundle=$(lv2info "$uri" 2>/dev/null | sed -n 's|^[[:space:]]*Bundle:[[:space:]]*file://||p' | head -n 1)
        bundle=${bundle%/}
        if [ -n "$bundle" ] && printf '%s\n' "$bundles" | grep -qxF "$bundle"; then
            plugins+=("$uri")
        fi
    done < <(lv2ls)
else
    places=("$@")
    if [ ${#places[@]} -eq 0 ]; then
        places=("$HOME/.vst" "$HOME/.lxvst" /usr/lib/vst /usr/lib/lxvst /usr/local/lib/vst /usr/local/lib/lxvst)
        IFS=: read -r -a extra <<<"${VST_PATH:-}:${LXVST_PATH:-}"
        for folder in "${extra[@]}"; do [ -n "$folder" ] && places+=("$folder"); done
    fi
    for place in "${places[@]}"; do
        if [ -f "$place" ] || [[ "$place" == *.vst3 || "$place" == *.lv2 ]]; then
            plugins+=("$(realpath "$place")")
        elif [ -d "$place" ]; then
            while IFS= read -r -d '' module; do
                plugins+=("$(realpath "$module")")
            done < <(find -L "$place" -type f -name '*.so' -print0 2>/dev/null)
        elif [[ "$place" =~ ^[a-z]+: ]]; then
            plugins+=("$place")
        fi
    done
fi
if [ ${#plugins[@]} -eq 0 ]; then
    echo "No plug-ins found"
    exit 0
fi
mapfile -t plugins < <(printf '%s\n' "${plugins[@]}" | sort -u)

timeout=${OSTREL_COMPAT_TIMEOUT:-120}
parallel=${OSTREL_COMPAT_JOBS:-2}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A second of a 440 Hz tone under noise, stereo float at 48 kHz, for render.
python3 - "$work/in.wav" <<'EOF'
import math, random, struct, sys, wave
random.seed(1)
frames = []
for i in range(48000):
    tone = 0.5 * math.sin(2 * math.pi * 440 * i / 48000)
    frames.append(struct.pack('<hh', *(int(32767 * max(-1, min(1, tone + random.uniform(-0.2, 0.2))))
                                       for _ in range(2))))
with wave.open(sys.argv[1], 'wb') as out:
    out.setnchannels(2); out.setsampwidth(2); out.setframerate(48000)
    out.writeframes(b''.join(frames))
EOF

# A mono copy, for plug-ins with one input.
python3 - "$work/in.wav" "$work/mono.wav" <<'EOF'
import struct, sys, wave
with wave.open(sys.argv[1]) as stereo:
    frames = stereo.readframes(stereo.getnframes())
samples = struct.unpack('<%dh' % (len(frames) // 2), frames)
with wave.open(sys.argv[2], 'wb') as out:
    out.setnchannels(1); out.setsampwidth(2); out.setframerate(48000)
    out.writeframes(struct.pack('<%dh' % (len(samples) // 2), *samples[::2]))
EOF

# The render's verdict: "n/a" and why for a plug-in ostrel does not render
# (not two outputs, an instrument), its first error line when it fails, or
# whether the file it wrote holds only finite samples and any sound.
render_result() {
    local plugin=$1 out=$2 input=$work/in.wav err
    for attempt in stereo mono; do
        if err=$(timeout "$timeout" "$ostrel" render -q --format wav:float --plugin "$plugin" \
                "$input" "$out" 2>&1); then
            break
        fi
        if [ $attempt = stereo ] && [[ "$err" == *"give it a mono file"* ]]; then
            input=$work/mono.wav
            continue
        fi
        case "$err" in
        *"not an effect with two outputs"*) printf 'n/a: %s' "${err##*: it has }" ;;
        *"is an instrument"*) printf 'n/a: an instrument' ;;
        *) printf 'FAIL: %s' "$(printf '%s\n' "$err" | head -n 1)" ;;
        esac
        return 0
    done
    python3 - "$out" <<'EOF' || printf 'FAIL: unreadable output'
import math, struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'data')
count = (len(data) - at - 8) // 4
samples = struct.unpack('<%df' % count, data[at + 8:at + 8 + 4 * count])
bad = sum(1 for s in samples if not math.isfinite(s))
peak = max((abs(s) for s in samples if math.isfinite(s)), default=0.0)
if bad: print('FAIL: %d samples NaN or infinite' % bad, end='')
elif peak == 0.0: print('silent', end='')
else: print('ok (peak %.2f)' % peak, end='')
EOF
}

check_one() {
    # In a job of its own: a pipe cut short by head or a failing step still
    # leaves a row.
    set +e +o pipefail
    local index=$1 plugin=$2
    local status=0 report summary first detail result rendered=-
    report=$("$ostrel" validate --timeout "$timeout" "$plugin" 2>&1) || status=$?
    summary=$(printf '%s\n' "$report" | tail -n 1)
    # The check by its short name: "processing at 44100 Hz", "parameters".
    first=$(printf '%s\n' "$report" | sed -n 's/^FAIL  //p' | head -n 1 | sed 's/[,:].*//')
    detail=$(printf '%s\n' "$report" | sed -n '/^FAIL  /{n;s/^ *//p;q}')
    if [[ "$summary" =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed$ ]]; then
        if [ "${BASH_REMATCH[2]}" -eq 0 ]; then
            result="pass (${BASH_REMATCH[1]} checks)"
        else
            result="FAIL (${BASH_REMATCH[2]} of $((BASH_REMATCH[1] + BASH_REMATCH[2])))"
        fi
    else
        result="no report (exit status $status)"
    fi
    if [ -n "$first" ] && [ -n "$detail" ]; then first="$first: $detail"; fi
    if [ $debian -eq 1 ]; then
        rendered=$(render_result "$plugin" "$work/out-$index.wav") || rendered="FAIL: no verdict"
        rm -f "$work/out-$index.wav"
    fi
    printf '%s\n' "$report" >"$work/report-$index.txt"
    printf '%s\t%s\t%s\t%s\n' "${plugin#"$HOME"/}" "$result" "${first:--}" "$rendered" \
        >"$work/row-$index"
}

index=0
for plugin in "${plugins[@]}"; do
    index=$((index + 1))
    echo "validating $plugin" >&2
    check_one "$index" "$plugin" &
    while [ "$(builtin jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
done
wait

width=6
for i in $(seq 1 "$index"); do
    [ -f "$work/row-$i" ] || printf '%s\t%s\t-\t-\n' "${plugins[$((i - 1))]}" \
        "no result (the check itself failed)" >"$work/row-$i"
    name=$(cut -f1 "$work/row-$i")
    [ ${#name} -gt "$width" ] && width=${#name}
done
printf "\n%-${width}s  %-16s  " plug-in result
[ $debian -eq 1 ] && printf "%-18s  " render
printf "%s\n" "first failing check"
for i in $(seq 1 "$index"); do
    IFS=$'\t' read -r name result first rendered <"$work/row-$i"
    printf "%-${width}s  %-16s  " "$name" "$result"
    [ $debian -eq 1 ] && printf "%-18s  " "$rendered"
    printf "%s\n" "$first"
done
if [ -n "${OSTREL_COMPAT_REPORTS:-}" ]; then
    mkdir -p "$OSTREL_COMPAT_REPORTS"
    for i in $(seq 1 "$index"); do
        [ -f "$work/report-$i.txt" ] && cp "$work/report-$i.txt" "$OSTREL_COMPAT_REPORTS/$i.txt"
    done
    echo "each plug-in's whole report: $OSTREL_COMPAT_REPORTS/N.txt, N its row"
fi
