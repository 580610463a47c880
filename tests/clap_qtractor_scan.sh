#!/bin/sh
# clap_qtractor_scan.sh FILE: Qtractor's plug-in scanner on one CLAP file, as
# Qtractor runs it (the request on standard input, one line per plug-in on
# standard output). No display is needed: the scanner makes no window.
set -eu
scanner=
for candidate in /usr/lib/*/qtractor/qtractor_plugin_scan /usr/lib/qtractor/qtractor_plugin_scan; do
    if [ -x "$candidate" ]; then
        scanner=$candidate
        break
    fi
done
if [ -z "$scanner" ]; then
    echo "missing package: qtractor (no qtractor_plugin_scan)"
    exit 0
fi
echo "CLAP:$1" | QT_QPA_PLATFORM=offscreen timeout 60 "$scanner"
