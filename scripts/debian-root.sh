# Shared by the stages that work in a Debian root made with debootstrap
# (55-debian, 56-install: Debian 12; 70-debian11: Debian 11) and
# scripts/in-root.sh. Source it after scripts/lib.sh; everything here needs
# root.
#
# A root is cached in CACHE/root: CACHE/root.ready is written only after a
# complete set-up and holds the recipe it was made from; a root without it,
# made from another recipe or missing one of its files, is made again.
# /proc and /dev are bind-mounted while a stage works in it, and the stage's
# cleanup unmounts everything below its folders.

# mounts_below DIR: every mount point at or below DIR, deepest first.
mounts_below() {
    awk -v dir="$1" '$2 == dir || index($2, dir "/") == 1 { print $2 }' /proc/self/mounts | sort -r
}

# unmount_below DIR: unmounts them all; fails if one stays.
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

# bind_systems ROOT: /proc and /dev bound into ROOT.
bind_systems() {
    local system
    for system in proc dev; do
        mountpoint -q "$1/$system" || mount --bind "/$system" "$1/$system"
    done
}

# in_root ROOT COMMAND...: COMMAND inside ROOT as root, in a clean environment.
in_root() {
    chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "${@:2}"
}

# debian_root CACHE SUITE LABEL "FILE..." PACKAGE...: CACHE/root ready, a
# `debootstrap --variant=minbase SUITE` root with PACKAGES installed
# (--no-install-recommends), taken from the cache when it was made so and
# still has every FILE. LABEL names it in the messages ("Debian 12 root").
debian_root() {
    local cache=$1 suite=$2 label=$3 files=$4
    shift 4
    local packages=("$@")
    local root=$cache/root ready=$cache/root.ready
    local recipe="debootstrap --variant=minbase $suite; apt-get install --no-install-recommends ${packages[*]}"
    local file complete=1
    if [ -f "$ready" ] && [ "$(cat "$ready")" = "$recipe" ]; then
        for file in $files; do
            [ -e "$root$file" ] || complete=0
        done
        if [ $complete -eq 1 ]; then
            echo "$label: cached in $root"
            return 0
        fi
    fi
    rm -f "$ready"
    unmount_below "$cache"
    # --one-file-system: never into anything still mounted below the root.
    rm -rf --one-file-system "$root"
    mkdir -p "$cache"
    local mirror
    mirror=$(machine_mirror)
    # The mirror's name stays out of the log.
    local from="debootstrap's default mirror"
    if [ -n "$mirror" ]; then from="the machine's apt mirror"; fi
    echo "$label: debootstrap --variant=minbase $suite from $from"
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
    bind_systems "$root"
    echo "$label: apt-get install --no-install-recommends ${packages[*]}"
    if ! in_root "$root" apt-get update >>"$log" 2>&1 ||
        ! in_root "$root" apt-get install -y --no-install-recommends "${packages[@]}" >>"$log" 2>&1; then
        tail -n 30 "$log" >&2
        echo "installing into the $label failed; the log: $log" >&2
        unmount_below "$root"
        return 1
    fi
    in_root "$root" apt-get clean
    unmount_below "$root"
    printf '%s\n' "$recipe" >"$ready.new"
    mv "$ready.new" "$ready"
}

# debian12_root: the cached Debian 12 root of the stages that install into
# it (55-debian, 56-install), build/debian12/root. man-db for `man`; nothing
# the packages or the installs need, so that they show what they pull in.
debian12_root() {
    debian_root "$PWD/build/debian12" bookworm "Debian 12 root" /usr/bin/man man-db
}

# fresh_overlay LOWER RUN: a fresh overlay of LOWER mounted at RUN/merged,
# /proc and /dev bound in it; what is changed there stays in RUN/upper,
# and the cache stays as debootstrap left it.
fresh_overlay() {
    local lower=$1 run=$2
    unmount_below "$run"
    rm -rf --one-file-system "$run"
    mkdir -p "$run/upper" "$run/work" "$run/merged"
    mount -t overlay overlay -o "lowerdir=$lower,upperdir=$run/upper,workdir=$run/work" "$run/merged"
    bind_systems "$run/merged"
}

# root_stage STAGE WHY CACHE: the start of a stage that works in a root
# below CACHE: skipped unless run by root (stage_needs_root, which says
# WHY); then $cache is CACHE, $stage_start the stage's start, and
# root_stage_begin CACHE has run.
root_stage() {
    stage_needs_root "$1" "$2"
    stage_start=$SECONDS
    cache=$3
    root_stage_begin "$cache"
}

# root_stage_begin CACHE: what a stage working in a root below CACHE does
# first: $reports set to the reports folder, one run at a time on CACHE, and
# everything mounted below CACHE unmounted when the stage ends, however it
# ends.
root_stage_begin() {
    root_stage_cache=$1
    reports=${OSTREL_TEST_REPORTS:-$(mktemp -d)}
    mkdir -p "$root_stage_cache" "$reports"
    reports=$(cd "$reports" && pwd)
    exec 9>"$root_stage_cache/lock"
    flock 9
    trap root_stage_end EXIT
    trap 'exit 130' INT
    trap 'exit 143' TERM
    trap 'exit 129' HUP
}

root_stage_end() {
    local status=$?
    unmount_below "$root_stage_cache" || status=1
    exit $status
}
