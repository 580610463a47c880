# The Debian packages (debian/): built with dpkg-buildpackage for this
# machine's architecture, a second time in another folder to compare the
# bytes, and cross-built for arm64; checked with lintian, for their contents,
# fields and modules; then the native ones installed with apt-get into a
# Debian 12 root, used there as a user does, and purged. The checks are the
# CTest project in tests/debian.
#
# The root is cached in build/debian12/root (build/debian12/root.ready is
# written only after a complete set-up, and a root without it, or made for
# another package list, is built again). Every run installs into a fresh
# overlay on it, so the cache stays as debootstrap left it. /proc and /dev
# are bind-mounted into the overlay while the checks run, and everything is
# unmounted at the end. Needs root.
set -euo pipefail
source scripts/lib.sh

if [ "$(id -u)" -ne 0 ]; then
    echo "The Debian packages stage needs root: it installs the arm64 build dependencies," >&2
    echo "runs debootstrap and chroot and mounts into build/debian12. Run it as root:" >&2
    echo "  sudo scripts/test.sh    (or: sudo bash scripts/test.d/55-debian.sh)" >&2
    exit 1
fi

stage_start=$SECONDS
version=$(sed -n 's/^project(Ostrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
builds=$PWD/build/debian
cache=$PWD/build/debian12
root=$cache/root
ready=$cache/root.ready
run=$cache/run
merged=$run/merged
suite=bookworm
# man-db for `man`; nothing that the packages need, so that the install shows
# what they pull in. lilv-utils is installed by the lv2info check itself.
root_packages=(man-db)
recipe="debootstrap --variant=minbase $suite; apt-get install --no-install-recommends ${root_packages[*]}"
reports=${OSTREL_TEST_REPORTS:-$(mktemp -d)}
mkdir -p "$builds" "$cache" "$reports"
reports=$(cd "$reports" && pwd)

exec 9>"$cache/lock"
flock 9

# The cross build's dependencies for arm64, as debian/control names them.
if ! dpkg-checkbuilddeps -aarm64 >/dev/null 2>&1; then
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
        echo "Adding the arm64 architecture to dpkg for the cross build's libraries"
        dpkg --add-architecture arm64
    fi
    echo "Installing the arm64 build dependencies: apt-get build-dep -aarm64 ./"
    apt-get update -qq >/dev/null
    DEBIAN_FRONTEND=noninteractive apt-get build-dep -y -qq --no-install-recommends -aarm64 ./ \
        >"$builds/arm64-build-deps.log" 2>&1 || tail -n 20 "$builds/arm64-build-deps.log" >&2
fi

mounts_below() {
    awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

unmount_below() {
    local mount
    for mount in $(mounts_below "$1"); do
        umount "$mount" 2>/dev/null || umount -l "$mount" || true
    done
    local left
    left=$(mounts_below "$1")
    if [ -n "$left" ]; then
        echo "could not unmount: $left" >&2
        return 1
    fi
}

cleanup() {
    local status=$?
    unmount_below "$run" || status=1
    unmount_below "$root" || status=1
    exit $status
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

in_root() {
    chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "${@:2}"
}

bind_systems() {
    local system
    for system in proc dev; do
        mountpoint -q "$1/$system" || mount --bind "/$system" "$1/$system"
    done
}

build_root() {
    rm -f "$ready"
    unmount_below "$run"
    unmount_below "$root"
    rm -rf --one-file-system "$root" "$run"
    local mirror
    mirror=$(machine_mirror)
    local from="debootstrap's default mirror"
    if [ -n "$mirror" ]; then from="the machine's apt mirror"; fi
    echo "Debian 12 root: debootstrap --variant=minbase $suite from $from"
    local log=$cache/setup.log
    if ! debootstrap --variant=minbase "$suite" "$root" ${mirror:+"$mirror"} >"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "debootstrap failed; its log: $log" >&2
        return 1
    fi
    if apt-config dump | grep -qx 'Acquire::Check-Valid-Until "false";'; then
        echo 'Acquire::Check-Valid-Until "false";' >"$root/etc/apt/apt.conf.d/99check-valid-until"
    fi
    bind_systems "$root"
    echo "Debian 12 root: apt-get install --no-install-recommends ${root_packages[*]}"
    if ! in_root "$root" apt-get update >>"$log" 2>&1 ||
        ! in_root "$root" apt-get install -y --no-install-recommends "${root_packages[@]}" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "installing into the Debian 12 root failed; the log: $log" >&2
        return 1
    fi
    in_root "$root" apt-get clean
    unmount_below "$root"
    printf '%s\n' "$recipe" >"$ready.new"
    mv "$ready.new" "$ready"
}

root_is_ready() {
    [ -f "$ready" ] && [ "$(cat "$ready")" = "$recipe" ] &&
        [ -x "$root/usr/bin/man" ]
}

setup_start=$SECONDS
if root_is_ready; then
    echo "Debian 12 root: cached in $root"
else
    build_root
fi
# A fresh overlay for this run: what the install and the purge change stays
# in run/upper and is thrown away.
unmount_below "$run"
rm -rf --one-file-system "$run"
mkdir -p "$run/upper" "$run/work" "$merged"
mount -t overlay overlay -o "lowerdir=$root,upperdir=$run/upper,workdir=$run/work" "$merged"
bind_systems "$merged"
echo "Debian 12 root: ready after $((SECONDS - setup_start)) s"

cmake -S tests/debian -B "$builds/tests" -DOSTREL_SOURCE_DIR="$PWD" -DOSTREL_VERSION="$version" \
    -DDEBIAN_BUILD_DIR="$builds" -DDEBIAN12_ROOT="$merged" >/dev/null
status=0
ctest --test-dir "$builds/tests" --output-on-failure --no-tests=error \
    --output-junit "$reports/55-debian.xml" || status=$?
echo "Debian packages stage: $((SECONDS - stage_start)) s"
exit $status
