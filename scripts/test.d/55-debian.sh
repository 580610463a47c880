# The Debian packages (debian/): built with dpkg-buildpackage for this
# machine's architecture, a second time in another folder to compare the
# bytes, and cross-built for arm64; checked with lintian, for their contents,
# fields and modules; then the native ones installed with apt-get into a
# Debian 12 root, used there as a user does, and purged. The checks are the
# CTest project in tests/debian.
#
# The root is cached in build/debian12/root (scripts/debian-root.sh). Every
# run installs into a fresh overlay on it, so the cache stays as debootstrap
# left it. /proc and /dev are bind-mounted into the overlay while the checks
# run, and everything is unmounted at the end. Needs root: run by another
# user, the stage is skipped.
set -euo pipefail
source scripts/lib.sh
source scripts/debian-root.sh
root_stage 55-debian "it installs the arm64 build dependencies, runs debootstrap and chroot and mounts into build/debian12" \
    "$PWD/build/debian12"
version=$(sed -n 's/^project(Ostrel VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
builds=$PWD/build/debian
run=$cache/run
merged=$run/merged
mkdir -p "$builds"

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

setup_start=$SECONDS
debian12_root
fresh_overlay "$cache/root" "$run"
echo "Debian 12 root: ready after $((SECONDS - setup_start)) s"

cmake -S tests/debian -B "$builds/tests" -DOSTREL_SOURCE_DIR="$PWD" -DOSTREL_VERSION="$version" \
    -DDEBIAN_BUILD_DIR="$builds" -DDEBIAN12_ROOT="$merged" >/dev/null
status=0
ctest --test-dir "$builds/tests" --output-on-failure --no-tests=error \
    --output-junit "$reports/55-debian.xml" || status=$?
echo "Debian packages stage: $((SECONDS - stage_start)) s"
exit $status
