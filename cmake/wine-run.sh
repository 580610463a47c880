#!/bin/sh
# Runs a Windows program under Wine: wine-run.sh PROGRAM ARGS...
#
# The Wine prefix lives beside the program's build (OSTREL_WINEPREFIX, or
# wine-prefix in the current build tree found from the program's path) and is
# created on first use, under a lock, since test discovery starts many
# programs at once. No display is needed and Wine's own diagnostics are
# silenced, so the output is the program's alone.
set -eu

program=$1
shift

find_wine() {
    if command -v wine64 >/dev/null 2>&1; then
        command -v wine64
    elif [ -x /usr/lib/wine/wine64 ]; then
        echo /usr/lib/wine/wine64
    else
        echo "wine-run.sh: wine64 not found (Debian package wine64)" >&2
        exit 127
    fi
}

build_tree() {
    # The first directory upwards from the program that holds a CMakeCache.txt.
    dir=$(cd "$(dirname "$program")" && pwd)
    while [ "$dir" != / ]; do
        if [ -f "$dir/CMakeCache.txt" ]; then
            echo "$dir"
            return
        fi
        dir=$(dirname "$dir")
    done
    pwd
}

wine=$(find_wine)
wineserver=$(dirname "$wine")/wineserver
if command -v wineserver >/dev/null 2>&1; then wineserver=$(command -v wineserver); fi
export WINEPREFIX="${OSTREL_WINEPREFIX:-$(build_tree)/wine-prefix}"
export WINEDEBUG=-all
# No Mono or Gecko downloads, no dialogs asking for them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

if [ ! -f "$WINEPREFIX/.ostrel-ready" ]; then
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ostrel-ready" ]; then
            "$wine" wineboot -i >/dev/null 2>&1 || true
            # The registry reaches the disk when the prefix's server ends.
            "$wineserver" -w || true
            if [ ! -f "$WINEPREFIX/system.reg" ]; then
                echo "wine-run.sh: could not create the Wine prefix $WINEPREFIX" >&2
                exit 1
            fi
            touch "$WINEPREFIX/.ostrel-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
fi

exec "$wine" "$program" "$@"
