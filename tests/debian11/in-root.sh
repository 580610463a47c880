#!/usr/bin/env bash
# in-root.sh ROOT COMMAND [ARGUMENT...]: runs COMMAND inside the Debian 11
# root with a clean environment. The stage mounts /proc and /dev there for
# the length of its tests; without them the run is refused rather than
# failing in some less obvious way.
set -euo pipefail
root=$1
shift
for mount in proc dev; do
    if ! mountpoint -q "$root/$mount"; then
        echo "$root/$mount is not mounted: run the tests through scripts/test.d/70-debian11.sh" >&2
        exit 1
    fi
done
exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    "$@"
