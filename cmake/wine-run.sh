#!/bin/sh
# Runs Windows programs under Wine (Debian package wine64), headless and quiet.
#
#   wine-run.sh PROGRAM ARGS...       run one program (CMake's emulator)
#   wine-run.sh --start BUILD_DIR     create the prefix, start a lasting server
#   wine-run.sh --stop BUILD_DIR      stop that server and its processes
#
# The Wine prefix lives in the build tree (BUILD_DIR/wine-prefix; for a
# program, the first folder upwards holding a CMakeCache.txt) and is created
# on first use, under a lock, since test discovery starts many programs at
# once. Wine's own diagnostics are silenced, so the output is the program's.
#
# Why --start: the first Wine process of a server starts Wine's background
# services, and they inherit its output pipes, so whoever reads those pipes
# (CTest) waits until the server shuts down, three seconds after its last
# program. A lasting server whose services were started with no pipes
# attached avoids that wait for every test.
set -eu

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

build_tree_of() {
    dir=$(cd "$(dirname "$1")" && pwd)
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
if command -v wineserver >/dev/null 2>&1; then
    wineserver=$(command -v wineserver)
else
    wineserver=$(dirname "$wine")/wineserver
fi
export WINEDEBUG=-all
# No Mono or Gecko downloads, no dialogs asking for them.
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY

ensure_prefix() {
    if [ -f "$WINEPREFIX/.ostrel-ready" ]; then
        return
    fi
    mkdir -p "$WINEPREFIX"
    (
        flock 9
        if [ ! -f "$WINEPREFIX/.ostrel-ready" ]; then
            "$wine" wineboot -i </dev/null >/dev/null 2>&1 || true
            # The registry reaches the disk when the prefix's server ends.
            "$wineserver" -w || true
            if [ ! -f "$WINEPREFIX/system.reg" ]; then
                echo "wine-run.sh: could not create the Wine prefix $WINEPREFIX" >&2
                exit 1
            fi
            touch "$WINEPREFIX/.ostrel-ready"
        fi
    ) 9>"$WINEPREFIX.lock"
}

case "${1:-}" in
    --start)
        export WINEPREFIX="$(cd "$2" && pwd)/wine-prefix"
        ensure_prefix
        # Fails harmlessly when a server for the prefix is running already.
        "$wineserver" -p </dev/null >/dev/null 2>&1 || true
        # Starts the services now, detached from any pipe.
        "$wine" wineboot </dev/null >/dev/null 2>&1 || true
        ;;
    --stop)
        export WINEPREFIX="$(cd "$2" && pwd)/wine-prefix"
        "$wineserver" -k >/dev/null 2>&1 || true
        "$wineserver" -w >/dev/null 2>&1 || true
        ;;
    *)
        program=$1
        shift
        export WINEPREFIX="${OSTREL_WINEPREFIX:-$(build_tree_of "$program")/wine-prefix}"
        ensure_prefix
        # Now and then Wine fails to start a program at all: nothing of the
        # program runs, and it writes not a byte. Every program run here is a
        # GoogleTest program, whose main writes to standard output before it
        # does anything else, so an empty standard output means the program
        # never started: it is started once more, and only then. A program
        # that wrote anything ran, and its status stands.
        out=$(mktemp)
        err=$(mktemp)
        trap 'rm -f "$out" "$err"' EXIT
        status=0
        "$wine" "$program" "$@" >"$out" 2>"$err" </dev/null || status=$?
        if [ ! -s "$out" ]; then
            echo "wine-run.sh: Wine did not start $program (no output, status $status); starting it once more" >&2
            cat "$err" >&2
            status=0
            "$wine" "$program" "$@" >"$out" 2>"$err" </dev/null || status=$?
            if [ ! -s "$out" ]; then
                echo "wine-run.sh: Wine did not start $program again (no output, status $status)" >&2
                [ "$status" -ne 0 ] || status=1
            fi
        fi
        cat "$out"
        cat "$err" >&2
        exit "$status"
        ;;
esac
