# The release module on an older system: a Debian 11 (bullseye) root with
# glibc 2.31, Debian 11's g++ 10 and Debian 11's Ardour 6. Inside it, a small
# host compiled there loads build/release/ostrel.so, checks its identity and
# compares the output bits of many blocks with the reference, and Ardour 6's
# VST scanner scans the module. The checks are the CTest project in
# tests/debian11.
#
# The root is cached in build/debian11/root (scripts/debian-root.sh). /proc
# and /dev are bind-mounted into the root while the checks run and always
# unmounted at the end. Needs root: run by another user, the stage is
# skipped.
set -euo pipefail
source scripts/lib.sh
source scripts/debian-root.sh
root_stage 70-debian11 "it runs debootstrap and chroot and bind-mounts /proc and /dev into build/debian11/root" \
    "$PWD/build/debian11"
root=$cache/root

# The release module, built or brought up to date.
build_preset release ostrel

setup_start=$SECONDS
debian_root "$cache" bullseye "Debian 11 root" "/usr/bin/g++ /usr/lib/ardour6/ardour-vst-scanner" g++ ardour
bind_systems "$root"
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
