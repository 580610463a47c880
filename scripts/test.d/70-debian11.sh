# The release module on an older system: a Debian 11 (bullseye) root with
# glibc 2.31, Debian 11's g++ 10 and Debian 11's Ardour 6. Inside it, a small
# host compiled there loads build/release/ostrel.so, checks its identity and
# compares the output bits of many blocks with the reference, and Ardour 6's
# VST scanner scans the module. The checks are the CTest project in
# tests/debian11.
#
# The root is cached in build/debian11/root: build/debian11/root.ready is
# written only after a complete set-up, and a root without it (or made for
# another package list) is built again. /proc and /dev are bind-mounted into
# the root while the checks run and always unmounted at the end. Needs root.
set -euo pipefail
source scripts/lib.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "The Debian 11 stage needs root: it runs debootstrap and chroot and bind-mounts" >&2
    echo "/proc and /dev into build/debian11/root. Run it as root:" >&2
    echo "  sudo scripts/test.sh    (or: sudo bash scripts/test.d/70-debian11.sh)" >&2
    exit 1
fi

stage_start=$SECONDS
suite=bullseye
root_packages=(g++ ardour)
# What the cached root was made from; a root made from anything else is rebuilt.
recipe="debootstrap --variant=minbase $suite; apt-get install --no-install-recommends ${root_packages[*]}"

cache=$PWD/build/debian11
root=$cache/root
ready=$cache/root.ready
reports=${OSTREL_TEST_REPORTS:-$(mktemp -d)}
mkdir -p "$cache" "$reports"
reports=$(cd "$reports" && pwd)

# One run at a time on this root.
exec 9>"$cache/lock"
flock 9

# Every mount point at or below the root, deepest first.
mounts_below_root() {
    awk -v root="$root" '$2 == root || index($2, root "/") == 1 { print $2 }' /proc/self/mounts |
        sort -r
}

unmount_root() {
    local mount
    for mount in $(mounts_below_root); do
        umount "$mount" 2>/dev/null || umount -l "$mount" || true
    done
    local left
    left=$(mounts_below_root)
    if [ -n "$left" ]; then
        echo "could not unmount: $left" >&2
        return 1
    fi
}

mount_root() {
    local system
    for system in proc dev; do
        if ! mountpoint -q "$root/$system"; then
            mount --bind "/$system" "$root/$system"
        fi
    done
}

cleanup() {
    local status=$?
    unmount_root || status=1
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

in_root() {
    chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

build_root() {
    rm -f "$ready"
    unmount_root
    # --one-file-system: never into anything still mounted below the root.
    rm -rf --one-file-system "$root"
    local mirror
    mirror=$(machine_mirror)
    # The mirror's name stays out of the log.
    local from="debootstrap's default mirror"
    if [ -n "$mirror" ]; then from="the machine's apt mirror"; fi
    echo "Debian 11 root: debootstrap --variant=minbase $suite from $from"
    local log=$cache/setup.log
    if ! debootstrap --variant=minbase "$suite" "$root" ${mirror:+"$mirror"} >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "debootstrap failed; its log: $log" >&2
        return 1
    fi
    # A machine whose archive is a dated copy has told apt not to reject old
    # release files; the root needs the same to read that archive.
    if apt-config dump | grep -qx 'Acquire::Check-Valid-Until "false";'; then
        echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99check-valid-until"
    fi
    mount_root
    echo "Debian 11 root: apt-get install --no-install-recommends ${root_packages[*]}"
    if ! in_root apt-get update >>"$log" 2>&1 ||
        ! in_root apt-get install -y --no-install-recommends "${root_packages[@]}" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "installing into the Debian 11 root failed; the log: $log" >&2
        return 1
    fi
    in_root apt-get clean
    printf '%s\n' "$recipe" >"$ready.new"
    mv "$ready.new" "$ready"
}

root_is_ready() {
    [ -f "$ready" ] && [ "$(cat "$ready")" = "$recipe" ] &&
        [ -x "$root/usr/bin/g++" ] && [ -x "$root/usr/lib/ardour6/ardour-vst-scanner" ]
}

# The release module, built or brought up to date.
cmake --preset release >/dev/null
cmake --build --preset release -j "$(jobs)" --target ostrel

setup_start=$SECONDS
if root_is_ready; then
    echo "Debian 11 root: cached in $root"
else
    build_root
fi
mount_root
echo "Debian 11 root: ready after $((SECONDS - setup_start)) s"

# The module and the loader's sources, fresh in /ostrel for every run.
rm -rf --one-file-system "$root/ostrel"
mkdir -p "$root/ostrel/src/tests/debian11" "$root/ostrel/src/tests/reference"
cp build/release/ostrel.so "$root/ostrel/"
cp tests/debian11/loader.cpp "$root/ostrel/src/tests/debian11/"
mkdir -p "$root/ostrel/src/frame"
cp frame/Descriptor.h frame/Opcodes.h "$root/ostrel/src/frame/"
cp tests/reference/ShapingReference.h tests/reference/ShapingReference.cpp \
    tests/reference/FloatBits.h tests/reference/SpecialInputs.h "$root/ostrel/src/tests/reference/"

cmake -S tests/debian11 -B "$cache/tests" -DDEBIAN11_ROOT="$root" >/dev/null
status=0
ctest --test-dir "$cache/tests" --output-on-failure --no-tests=error \
    --output-junit "$reports/70-debian11.xml" || status=$?
echo "Debian 11 stage: $((SECONDS - stage_start)) s"
exit $status
