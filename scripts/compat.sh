#!/usr/bin/env bash
# Opt-in: validates other vendors' VST 2 modules with `ostrel validate`, as a
# check of the validator against real modules. Not part of scripts/test.sh.
#
#   ./scripts/compat.sh              every module under the usual folders
#   ./scripts/compat.sh PATH...      these modules, or the modules in these folders
#
# The usual folders: ~/.vst, ~/.lxvst, /usr/lib/vst, /usr/lib/lxvst,
# /usr/local/lib/vst, /usr/local/lib/lxvst and those named in VST_PATH and
# LXVST_PATH. Prints a table of module, result and first failing check.
# Each check runs in a process of its own and is stopped after
# OSTREL_COMPAT_TIMEOUT seconds (default 120), so a module that crashes or
# hangs fails a check and the table goes on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib.sh
ensure_packages_for compat

cmake --preset release >/dev/null
cmake --build --preset release -j "$(jobs)" --target ostrel_cli >/dev/null
ostrel=$root/build/release/ostrel

places=("$@")
if [ ${#places[@]} -eq 0 ]; then
    places=("$HOME/.vst" "$HOME/.lxvst" /usr/lib/vst /usr/lib/lxvst /usr/local/lib/vst /usr/local/lib/lxvst)
    IFS=: read -r -a extra <<<"${VST_PATH:-}:${LXVST_PATH:-}"
    for folder in "${extra[@]}"; do [ -n "$folder" ] && places+=("$folder"); done
fi

modules=()
for place in "${places[@]}"; do
    if [ -f "$place" ]; then
        modules+=("$(realpath "$place")")
    elif [ -d "$place" ]; then
        while IFS= read -r -d '' module; do
            modules+=("$(realpath "$module")")
        done < <(find -L "$place" -type f -name '*.so' -print0 2>/dev/null)
    fi
done
if [ ${#modules[@]} -eq 0 ]; then
    echo "No VST 2 modules found in: ${places[*]}"
    exit 0
fi
mapfile -t modules < <(printf '%s\n' "${modules[@]}" | sort -u)

timeout=${OSTREL_COMPAT_TIMEOUT:-120}
rows=()
width=6
for module in "${modules[@]}"; do
    echo "validating $module" >&2
    status=0
    report=$("$ostrel" validate --timeout "$timeout" "$module" 2>&1) || status=$?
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
    name=${module#"$HOME"/}
    [ ${#name} -gt "$width" ] && width=${#name}
    rows+=("$name"$'\t'"$result"$'\t'"${first:--}")
done

printf "\n%-${width}s  %-16s  %s\n" module result "first failing check"
for row in "${rows[@]}"; do
    IFS=$'\t' read -r name result first <<<"$row"
    printf "%-${width}s  %-16s  %s\n" "$name" "$result" "$first"
done
