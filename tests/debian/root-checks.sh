#!/usr/bin/env bash
# root-checks.sh ROOT CHECK: one check of the packages installed as a user
# installs them, in the Debian 12 root ROOT that scripts/test.d/55-debian.sh
# set up (a fresh overlay on the cached root, the packages in /ostrel/debs).
#
#   bookworm   the root is Debian 12
#   install    apt-get install ./ostrel*.deb: succeeds, and what it adds
#              besides the three packages is what they depend on or
#              recommend, and what that needs in turn
#   files      the files are where hosts look for them
#   info       `ostrel info` from PATH finds its module in /usr/lib/vst
#   validate   `ostrel validate` passes on the installed module
#   man        `man -w ostrel` finds the page and `man ostrel` shows it
#   lv2info    lilv finds the bundle in /usr/lib/lv2 without LV2_PATH
#              (installs lilv-utils, as a user who wants to look would)
#   purge      apt-get purge of the packages and lilv-utils, and
#              autoremove, leave the root's files and packages as they
#              were before the install
set -euo pipefail
root=$1
check=$2
here=$(cd "$(dirname "$0")" && pwd)
state=$root/ostrel/state
packages=(ostrel ostrel-vst ostrel-lv2 ostrel-vst3 ostrel-clap)

in_root() { "$here/../../scripts/in-root.sh" "$root" "$@"; }
fail() {
    echo "FAIL $*"
    exit 1
}

# Every path of the root outside what apt and dpkg keep of their own doing
# (logs, caches, package lists, dpkg's records) and outside the test's files.
file_list() {
    in_root find / -xdev \( -path /proc -o -path /dev -o -path /sys -o -path /tmp -o -path /run \
        -o -path /ostrel -o -path /var/log -o -path /var/cache -o -path /var/lib/apt \
        -o -path /var/lib/dpkg -o -path /root \) -prune -o -print | LC_ALL=C sort
}

installed_packages() {
    dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${db:Status-Abbrev} ${Package}\n' |
        awk '$1 == "ii" { print $2 }' | LC_ALL=C sort
}

case $check in
bookworm)
    cat "$root/etc/debian_version"
    grep -q '^12\.' "$root/etc/debian_version" || fail "not Debian 12"
    ;;
install)
    mkdir -p "$state"
    file_list >"$state/files-before"
    installed_packages >"$state/packages-before"
    in_root apt-get update -qq
    debs=()
    for package in "${packages[@]}"; do
        debs+=("$(cd "$root" && ls ./ostrel/debs/"${package}"_*.deb)")
    done
    debs=("${debs[@]#.}")
    echo "apt-get install -y ${debs[*]}"
    in_root apt-get install -y "${debs[@]}" || fail "apt-get install failed"
    installed_packages >"$state/packages-installed"
    added=$(LC_ALL=C comm -13 "$state/packages-before" "$state/packages-installed")
    echo "added: $(echo $added)"
    # What the packages ask for: their Depends, Pre-Depends and Recommends,
    # and those of every package that brings in, alternatives included.
    wanted=("${packages[@]}")
    queue=("${packages[@]}")
    while [ ${#queue[@]} -gt 0 ]; do
        next=()
        for package in "${queue[@]}"; do
            relations=$(dpkg-query --admindir="$root/var/lib/dpkg" -W \
                -f '${Depends}, ${Pre-Depends}, ${Recommends}\n' "$package" 2>/dev/null || true)
            for name in $(echo "$relations" | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/ //g' | grep .); do
                if ! printf '%s\n' "${wanted[@]}" | grep -qxF "$name"; then
                    wanted+=("$name")
                    next+=("$name")
                fi
            done
        done
        queue=("${next[@]}")
    done
    unasked=$(LC_ALL=C comm -23 <(echo "$added") <(printf '%s\n' "${wanted[@]}" | LC_ALL=C sort -u))
    [ -z "$unasked" ] || fail "installed without being asked for: $(echo $unasked)"
    for package in "${packages[@]}"; do
        grep -qxF "$package" <<<"$added" || fail "$package is not installed"
    done
    ;;
files)
    failures=0
    for file in /usr/bin/ostrel /usr/lib/vst/ostrel.so /usr/lib/lv2/ostrel.lv2/manifest.ttl \
        /usr/lib/lv2/ostrel.lv2/ostrel.ttl /usr/lib/lv2/ostrel.lv2/presets.ttl \
        /usr/lib/lv2/ostrel.lv2/ostrel_lv2.so /usr/share/man/man1/ostrel.1.gz \
        "/usr/lib/vst3/Ostrel.vst3/Contents/$(in_root uname -m)-linux/Ostrel.so" \
        /usr/lib/vst3/Ostrel.vst3/Contents/Resources/moduleinfo.json /usr/lib/clap/Ostrel.clap; do
        if [ -f "$root$file" ]; then
            echo "$file $(dpkg-query --admindir="$root/var/lib/dpkg" -S "$file" | cut -d: -f1)"
        else
            echo "FAIL $file is missing"
            failures=$((failures + 1))
        fi
    done
    [ $failures -eq 0 ]
    ;;
info)
    output=$(in_root ostrel info) || fail "ostrel info exited with $?"
    echo "$output"
    grep -qE '^Module +/usr/lib/vst/ostrel\.so$' <<<"$output" || fail "not the module in /usr/lib/vst"
    grep -qE '^Effect +Ostrel \(Optimized\)$' <<<"$output" || fail "no effect name"
    grep -qE '^Vendor +Tarnwick$' <<<"$output" || fail "no vendor"
    ;;
validate)
    output=$(in_root ostrel validate) || { echo "$output"; fail "ostrel validate exited with $?"; }
    echo "$output"
    grep -qE '^[1-9][0-9]* passed, 0 failed$' <<<"$output" || fail "no passing summary"
    ;;
man)
    page=$(in_root man -w ostrel) || fail "man -w ostrel found no page"
    echo "man -w ostrel: $page"
    [ "$page" = /usr/share/man/man1/ostrel.1.gz ] || fail "not the packaged page"
    text=$(in_root env MANWIDTH=80 man ostrel 2>&1) || fail "man ostrel exited with $?"
    # From a here-string: echo into a pipe dies of SIGPIPE when head stops early.
    head -n 12 <<<"$text"
    grep -qE 'ostrel +- +command-line +host +for +the +Ostrel +effect' <<<"$text" || fail "no NAME line"
    grep -qE '^ +ostrel render \[options\] IN OUT$' <<<"$text" || fail "no render section"
    ;;
lv2info)
    in_root apt-get install -y -qq --no-install-recommends lilv-utils >/dev/null || fail "installing lilv-utils failed"
    output=$(in_root lv2info urn:tarnwick:ostrel) || fail "lv2info exited with $?"
    head -n 20 <<<"$output"
    grep -qF 'Ostrel (Optimized)' <<<"$output" || fail "no plug-in name"
    grep -qE 'Bundle: +file:///usr/lib/lv2/ostrel\.lv2/$' <<<"$output" || fail "not the bundle in /usr/lib/lv2"
    ;;
purge)
    echo "apt-get purge -y ${packages[*]} lilv-utils; apt-get autoremove --purge -y"
    in_root apt-get purge -y "${packages[@]}" lilv-utils || fail "apt-get purge failed"
    in_root apt-get autoremove --purge -y || fail "apt-get autoremove failed"
    file_list >"$state/files-after"
    installed_packages >"$state/packages-after"
    echo "files before the install: $(wc -l <"$state/files-before"), after the purge: $(wc -l <"$state/files-after")"
    status=0
    diff -u "$state/files-before" "$state/files-after" || { echo "FAIL files differ (- before, + after)"; status=1; }
    diff -u "$state/packages-before" "$state/packages-after" || { echo "FAIL packages differ"; status=1; }
    exit $status
    ;;
*)
    echo "root-checks.sh: no check $check" >&2
    exit 2
    ;;
esac
