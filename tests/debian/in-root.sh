#!/usr/bin/env bash
# in-root.sh ROOT COMMAND [ARGUMENT...]: runs COMMAND inside the Debian 12
# root with a clean environment (no LV2_PATH, no VST_PATH). The stage
# mounts /proc and /dev there for the length of its tests.
set -euo pipefail
root=$1
shift
for mount in proc dev; do
    if ! mountpoint -q "$root/$mount"; then
        echo "$root/$mount is not mounted: run the tests through scripts/test.d/55-debian.sh" >&2
        exit 1
    fi
done
exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"
