#!/usr/bin/env bash
# run.sh CHECK ROOT: one check of stage 56-install, in a fresh Debian 12
# root ROOT that scripts/test.d/56-install.sh set up, an overlay on the
# cached root with a clone of the repository: for the Debian checks root's
# clone /root/ostrel in a root of their own, for the others the user ann's
# /home/ann/ostrel, in a root where ann may use sudo. Each check
# runs commands taken from the documents of that clone, as the documents
# give them, and looks at what they installed.
#
#   package              docs/installing.md "package" (scripts/package.sh), as ann
#   source               docs/installing.md "source", then "source-remove", as ann
#   readme-source        README.md "readme-source", then "source-remove", as ann
#   archives-ARCH        all three archives unpacked in build/packages, then
#                        docs/installing.md "unpack", "vst2", "lv2", "vst3",
#                        "clap", "system" and "archive-remove" as ann, for
#                        ARCH (x86_64 as written, aarch64 with aarch64 in
#                        place of x86_64, as the page says)
#   readme-archive-ARCH  README.md "readme-archive", likewise
#   archive-readme-ARCH  the archive's own README.md: nothing in it that
#                        points into the source tree; its first block (the
#                        install for the user) and its second (the removal),
#                        run in build/packages
#   named-paths          every archive path the documents name is in the
#                        unpacked archives; the zip's README names the
#                        Windows folders
#   debian               docs/installing.md "debian" as root (without sudo, as
#                        the page says), in root's clone, then "debian-purge"
#   readme-debian        README.md "readme-debian" likewise
#
# A block that stops on "Missing Debian packages" is run again after the
# apt-get line it printed, with sudo, as its user would.
set -euo pipefail
check=$1
root=$2
here=$(cd "$(dirname "$0")" && pwd)
blocks=$here/doc_blocks.py
user_tree=/home/ann/ostrel
root_tree=/root/ostrel
# The Debian checks work in root's clone, in a root of their own.
tree=$user_tree
case $check in debian | readme-debian) tree=$root_tree ;; esac
version=$(sed -n 's/^project(Ostrel VERSION \([0-9.]*\).*/\1/p' "$root$tree/CMakeLists.txt")

fail() {
    echo "FAIL $*"
    exit 1
}

# as USER HOME DIR SCRIPT: SCRIPT run by bash -e as USER (ann or root) in DIR,
# with HOME and a clean environment; to every question (apt-get's "Do you
# want to continue?") the answer is yes.
as() {
    local user=$1 home=$2 dir=$3 script=$4
    local owner=0:0
    [ "$user" = root ] || owner=$(stat -c %u:%g "$root/home/$user")
    chroot --userspec="$owner" "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
        /bin/bash -c "set -eo pipefail; cd '$dir'; $script" < <(yes)
}

# block FILE NAME [SED]: the block, with SED applied when given.
block() {
    local text
    text=$(python3 "$blocks" block "$root$tree/$1" "$2") || fail "no block $2 in $1"
    if [ -n "${3:-}" ]; then text=$(sed "$3" <<<"$text"); fi
    printf '%s\n' "$text"
}

# run_block USER HOME DIR TEXT: runs TEXT and shows it; when it stops on
# missing packages, installs them with the line it printed and runs again.
run_block() {
    local user=$1 home=$2 dir=$3 text=$4
    local attempt output status
    for attempt in 1 2 3; do
        echo "--- as $user in $dir:"
        sed 's/^/  $ /' <<<"$text"
        status=0
        output=$(as "$user" "$home" "$dir" "$text" 2>&1) || status=$?
        printf '%s\n' "$output" | tail -n 15
        [ $status -eq 0 ] && return 0
        local line
        line=$(grep -A1 '^Missing Debian packages' <<<"$output" | sed -n 's/^  \(apt-get install .*\)$/\1/p')
        [ -n "$line" ] || fail "exited with status $status"
        echo "--- as $user: sudo $line"
        as "$user" "$home" / "sudo $line" >/dev/null 2>&1 || fail "sudo $line failed"
    done
    fail "still missing packages after installing them"
}

# machine FILE: the ELF machine of FILE, as readelf names it.
machine() {
    readelf -h "$1" | sed -n 's/^ *Machine: *//p'
}

elf_machine() {
    case $1 in
    x86_64) echo "Advanced Micro Devices X86-64" ;;
    aarch64) echo "AArch64" ;;
    esac
}

# formats_in ARCH VST VST3 CLAP LV2: each format's files, exactly, in the
# four folders (paths in the root), its binaries built for ARCH.
formats_in() {
    local arch=$1 vst=$2 vst3=$3 clap=$4 lv2=$5
    local failures=0 expected actual file
    expected=$'Ostrel.vst3/Contents/Resources/moduleinfo.json\n'"Ostrel.vst3/Contents/$arch-linux/Ostrel.so"
    actual=$(cd "$root$vst3" 2>/dev/null && find Ostrel.vst3 -type f | LC_ALL=C sort) || true
    [ "$actual" = "$expected" ] || { echo "FAIL $vst3 holds [$(echo $actual)], not [$(echo $expected)]"; failures=$((failures + 1)); }
    expected=$'ostrel.lv2/manifest.ttl\nostrel.lv2/ostrel.ttl\nostrel.lv2/ostrel_lv2.so\nostrel.lv2/presets.ttl'
    actual=$(cd "$root$lv2" 2>/dev/null && find ostrel.lv2 -type f | LC_ALL=C sort) || true
    [ "$actual" = "$expected" ] || { echo "FAIL $lv2 holds [$(echo $actual)], not [$(echo $expected)]"; failures=$((failures + 1)); }
    for file in "$vst/ostrel.so" "$vst3/Ostrel.vst3/Contents/$arch-linux/Ostrel.so" "$clap/Ostrel.clap" \
        "$lv2/ostrel.lv2/ostrel_lv2.so"; do
        if [ ! -f "$root$file" ]; then
            echo "FAIL $file is missing"
            failures=$((failures + 1))
        elif [ "$(machine "$root$file")" != "$(elf_machine "$arch")" ]; then
            echo "FAIL $file is for $(machine "$root$file"), not $arch"
            failures=$((failures + 1))
        else
            echo "ok   $file ($(machine "$root$file"))"
        fi
    done
    [ $failures -eq 0 ] || fail "$failures files missing or for another machine"
}

# none_left DIR...: no Ostrel file or folder below the DIRs.
none_left() {
    local left
    left=$(cd "$root" && find "${@#/}" -iname '*ostrel*' 2>/dev/null || true)
    [ -z "$left" ] || fail "left after the removal: $(echo $left)"
    echo "ok   nothing of Ostrel left in $*"
}

# fresh_home NAME: an empty home for ann, /home/ann/NAME.
fresh_home() {
    local home=/home/ann/$1
    rm -rf "$root$home"
    mkdir -p "$root$home"
    chown "$(stat -c %u:%g "$root/home/ann")" "$root$home"
    echo "$home"
}

user_folders=".vst .vst3 .clap .lv2"
system_folders="/usr/lib/vst /usr/lib/vst3 /usr/lib/clap /usr/lib/lv2"

source_install() {
    local file=$1 name=$2
    run_block ann /home/ann "$user_tree" "$(block "$file" "$name")"
    formats_in x86_64 /usr/lib/vst /usr/lib/vst3 /usr/lib/clap /usr/lib/lv2
    for file in /usr/bin/ostrel /usr/share/man/man1/ostrel.1; do
        [ -f "$root$file" ] || fail "$file is missing"
        echo "ok   $file"
    done
    local output
    output=$(as ann /home/ann / "ostrel info") || fail "ostrel info failed"
    grep -qE '^Module +/usr/lib/vst/ostrel\.so$' <<<"$output" || fail "ostrel info: not the module in /usr/lib/vst"
    echo "ok   ostrel info shows /usr/lib/vst/ostrel.so"
    run_block ann /home/ann "$user_tree" "$(block docs/installing.md source-remove)"
    none_left $system_folders /usr/bin /usr/share/man/man1
}

case $check in
package)
    run_block ann /home/ann "$user_tree" "$(block docs/installing.md package)"
    for file in linux-x86_64.tar.gz linux-aarch64.tar.gz windows-x64.zip windows-x64-setup.exe; do
        [ -f "$root$user_tree/build/packages/ostrel-$version-$file" ] || fail "no ostrel-$version-$file"
        echo "ok   build/packages/ostrel-$version-$file"
    done
    ;;
source) source_install docs/installing.md source ;;
readme-source) source_install README.md readme-source ;;
archives-* | readme-archive-* | archive-readme-*)
    arch=${check##*-}
    packages=$user_tree/build/packages
    # All three archives unpacked side by side, as a user who tried them all has them.
    for archive in "$root$packages"/ostrel-"$version"-*.tar.gz "$root$packages"/ostrel-"$version"-*.zip; do
        (cd "$root$packages" && cmake -E tar xf "$(basename "$archive")") || fail "cannot unpack $archive"
    done
    chown -R "$(stat -c %u:%g "$root/home/ann")" "$root$packages"
    change=
    [ "$arch" = x86_64 ] || change="s/x86_64/$arch/g"
    case $check in
    archives-*)
        text=""
        for name in unpack vst2 lv2 vst3 clap system; do
            text+="$(block docs/installing.md $name "$change")"$'\n'
        done
        dir=$user_tree
        ;;
    readme-archive-*)
        text=$(block README.md readme-archive "$change")
        dir=$user_tree
        ;;
    archive-readme-*)
        readme=$packages/ostrel-$version-linux-$arch/README.md
        [ -f "$root$readme" ] || fail "no $readme"
        grep -q "^# Ostrel $version for " "$root$readme" || fail "$readme is not the archive's README"
        # Nothing in it that points into the source tree or at a script.
        if grep -nE '\]\((docs/|\.\./|[a-z]+\.md)|scripts/|\.svg' "$root$readme"; then
            fail "$readme links into the source tree or names a script"
        fi
        # Its first block installs for the user, its second removes.
        text=$(python3 "$blocks" block "$root$readme" 1) || fail "no first block in $readme"
        dir=$packages
        ;;
    esac
    home=$(fresh_home "home-$check")
    run_block ann "$home" "$dir" "$text"
    formats_in "$arch" "$home/.vst" "$home/.vst3" "$home/.clap" "$home/.lv2"
    if [[ $check == archives-* ]]; then
        formats_in "$arch" /usr/lib/vst /usr/lib/vst3 /usr/lib/clap /usr/lib/lv2
        run_block ann "$home" "$packages" "$(block docs/installing.md archive-remove)"
        none_left $system_folders
    elif [[ $check == archive-readme-* ]]; then
        run_block ann "$home" "$packages" "$(python3 "$blocks" block "$root$readme" 2)"
    else
        run_block ann "$home" "$packages" "$(block docs/installing.md archive-remove | grep -v '^sudo ')"
    fi
    none_left $(for folder in $user_folders; do echo "$home/$folder"; done)
    ;;
named-paths)
    packages=$root$user_tree/build/packages
    failures=0
    readmes=$(ls "$packages"/ostrel-"$version"-*/README.md)
    while read -r named; do
        if [ -e "$packages/$named" ]; then
            echo "ok   $named"
        else
            echo "FAIL $named is named but not in the archives"
            failures=$((failures + 1))
        fi
    done < <(python3 "$blocks" paths "$root$user_tree/README.md" "$root$user_tree/docs/installing.md" $readmes)
    # The zip's README gives the Windows folders, and no Linux one.
    windows=$packages/ostrel-$version-windows-x64/README.md
    for folder in 'C:\Program Files\Common Files\VST3' 'C:\Program Files\Common Files\CLAP' \
        'C:\Program Files\Common Files\LV2' 'C:\Program Files\VSTPlugins'; do
        grep -qF "$folder" "$windows" || { echo "FAIL the zip's README does not name $folder"; failures=$((failures + 1)); }
    done
    if grep -nE '~/\.|/usr/lib' "$windows"; then
        echo "FAIL the zip's README names Linux folders"
        failures=$((failures + 1))
    fi
    [ $failures -eq 0 ]
    ;;
debian | readme-debian)
    if [ "$check" = debian ]; then file=docs/installing.md; else file=README.md; fi
    git=(git -c safe.directory='*' -C "$root$root_tree")
    before=$("${git[@]}" status --porcelain --untracked-files=all)
    # As root, without sudo.
    text=$(block "$file" "$check" 's/^sudo //; s/&& sudo /\&\& /g')
    run_block root /root "$root_tree" "$text"
    installed=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f '${db:Status-Abbrev} ${Package}\n' |
        awk '$1 == "ii" && $2 ~ /^ostrel/ { print $2 }' | LC_ALL=C sort | tr '\n' ' ')
    echo "installed: $installed"
    [ "$installed" = "ostrel ostrel-clap ostrel-lv2 ostrel-vst ostrel-vst3 " ] ||
        fail "installed [$installed], not the five packages"
    formats_in x86_64 /usr/lib/vst /usr/lib/vst3 /usr/lib/clap /usr/lib/lv2
    [ -f "$root/usr/share/man/man1/ostrel.1.gz" ] || fail "no manual page"
    after=$("${git[@]}" status --porcelain --untracked-files=all)
    if [ "$before" != "$after" ]; then
        diff <(echo "$before") <(echo "$after") || true
        fail "the package build left files that .gitignore does not cover"
    fi
    echo "ok   git status is as before the build"
    run_block root /root "$root_tree" "$(block docs/installing.md debian-purge 's/^sudo //')"
    none_left $system_folders /usr/bin /usr/share/man/man1
    ;;
*)
    echo "run.sh: no check $check" >&2
    exit 2
    ;;
esac
