#!/usr/bin/env bash
# check-package.sh CHECK ARGUMENT...: one check of a built Debian package.
#
#   contents DEB LIST          dpkg-deb -c: exactly the modes, owners and
#                              paths in LIST, every time the changelog's date
#   field DEB NAME VALUE       the control field NAME is exactly VALUE
#   depends-on DEB PACKAGE...  Depends names exactly these packages
#   extract DEB DIR            unpacks DEB into DIR (for the checks below)
#   same DIR_A DIR_B           the .deb files of two builds are byte-identical
#   tool-hardening TOOL        the program is PIE, RELRO, bound at load, with
#                              the stack protector and fortified functions
set -euo pipefail
check=$1
shift
here=$(cd "$(dirname "$0")" && pwd)

fail() {
    echo "FAIL $*"
    exit 1
}

case $check in
contents)
    deb=$1 list=$2
    echo "dpkg-deb -c $(basename "$deb"):"
    dpkg-deb -c "$deb" | sed 's/^/  /'
    actual=$(dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }')
    if ! diff -u "$list" <(echo "$actual"); then fail "contents differ from $list (- expected, + actual)"; fi
    # Reproducible: every entry is dated by SOURCE_DATE_EPOCH, the changelog's date.
    date=$(date -u -d "@$(dpkg-parsechangelog -l "$here/../../debian/changelog" -S Timestamp)" '+%Y-%m-%d %H:%M')
    others=$(dpkg-deb -c "$deb" | awk -v date="$date" '$4 " " $5 != date')
    if [ -n "$others" ]; then fail "entries not dated $date: $others"; fi
    ;;
field)
    deb=$1 name=$2 expected=$3
    actual=$(dpkg-deb -f "$deb" "$name")
    echo "$name: $actual"
    [ "$actual" = "$expected" ] || fail "$name is \"$actual\", expected \"$expected\""
    ;;
depends-on)
    deb=$1
    shift
    line=$(dpkg-deb -f "$deb" Depends)
    echo "Depends: $line"
    actual=$(echo "$line" | tr ',|' '\n\n' | sed 's/(.*)//; s/:any//; s/ //g' | grep . | sort -u | tr '\n' ' ')
    expected=$(printf '%s\n' "$@" | sort -u | tr '\n' ' ')
    [ "$actual" = "$expected" ] || fail "Depends names $actual, expected $expected"
    ;;
extract)
    deb=$1 dir=$2
    mkdir -p "$dir"
    dpkg-deb -x "$deb" "$dir"
    ;;
same)
    a=$1 b=$2
    count=0
    for deb in "$a"/*.deb; do
        other=$b/$(basename "$deb")
        [ -f "$other" ] || fail "$(basename "$deb") only in $a"
        sum=$(sha256sum <"$deb" | cut -d' ' -f1)
        if cmp -s "$deb" "$other"; then
            echo "identical  $sum  $(basename "$deb") ($(stat -c %s "$deb") bytes)"
        else
            echo "DIFFERENT  $sum  $(basename "$deb")"
            count=$((count + 1))
        fi
    done
    [ "$(ls "$a"/*.deb | wc -l)" = "$(ls "$b"/*.deb | wc -l)" ] || fail "the builds made different packages"
    [ $count -eq 0 ] || fail "$count packages differ between the two builds"
    ;;
tool-hardening)
    tool=$1
    problems=0
    readelf -h "$tool" | grep -q 'Type: *DYN' || { echo "FAIL not position-independent"; problems=1; }
    readelf -lW "$tool" | grep -q GNU_RELRO || { echo "FAIL no RELRO segment"; problems=1; }
    readelf -dW "$tool" | grep -q 'BIND_NOW' || { echo "FAIL not bound at load (-z now)"; problems=1; }
    symbols=$("${OBJDUMP:-objdump}" -T "$tool")
    grep -q '__stack_chk_fail' <<<"$symbols" || { echo "FAIL no stack protector"; problems=1; }
    grep -q '__[a-z]*_chk$' <<<"$symbols" || { echo "FAIL no fortified functions"; problems=1; }
    [ $problems -eq 0 ] || exit 1
    echo "PIE, RELRO, BIND_NOW, stack protector, fortified functions: $(grep -o '__[a-z]*_chk$' <<<"$symbols" | sort -u | tr '\n' ' ')"
    ;;
*)
    echo "check-package.sh: no check $check" >&2
    exit 2
    ;;
esac
