#!/usr/bin/env bash
# build.sh SOURCE ARCH DIR: the Debian packages of the repository SOURCE for
# ARCH, built as a packager builds them: the files git knows copied into
# DIR/ostrel-VERSION (nothing built, nothing ignored), then
# `dpkg-buildpackage -us -uc -b` there, with -aARCH when ARCH is not this
# machine's. The packages, .changes and .buildinfo land in DIR; the log is
# DIR/build.log.
set -euo pipefail
source_dir=$1
arch=$2
dir=$3
version=$(sed -n 's/^project(Ostrel VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
tree=$dir/ostrel-$version

rm -rf "$dir"
mkdir -p "$tree"
(cd "$source_dir" && git ls-files -z --cached --others --exclude-standard -- . ':!build/' |
    tar --null --ignore-failed-read -cf - -T - 2>/dev/null) | tar -xf - -C "$tree"

options=(-us -uc -b)
if [ "$arch" != "$(dpkg --print-architecture)" ]; then options+=("-a$arch"); fi
start=$SECONDS
if ! (cd "$tree" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage "${options[@]}") \
    >"$dir/build.log" 2>&1; then
    tail -n 40 "$dir/build.log"
    echo "FAIL dpkg-buildpackage ${options[*]} failed; the log: $dir/build.log"
    exit 1
fi
echo "dpkg-buildpackage ${options[*]}: $((SECONDS - start)) s"
(cd "$dir" && ls -1 ./*.deb ./*.changes)
