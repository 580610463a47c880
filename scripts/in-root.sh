#!/usr/bin/env bash
# in-root.sh ROOT COMMAND [ARGUMENT...]: runs COMMAND as root inside a Debian
# root a stage has set up (55-debian's Debian 12 root, 70-debian11's Debian
# 11 root), with a clean environment (no LV2_PATH, no VST_PATH). The stage
# mounts /proc and /dev there for the length of its tests; without them the
# run is refused rather than failing in some less obvious way.
set -euo pipefail
source "$(dirname "$0")/debian-root.sh"
root=$1
shift
for mount in proc dev; do
    if ! mountpoint -q "$root/$mount"; then
        echo "$root/$mount is not mounted: run the tests through their stage" \
            "(scripts/test.d/55-debian.sh, 70-debian11.sh)" >&2
        exit 1
    fi
done
in_root "$root" "$@"
