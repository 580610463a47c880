# The install commands of README.md, docs/installing.md and the archives'
# README, taken from the documents and run as written in a fresh Debian 12
# root: scripts/package.sh from a fresh clone, the source install, every
# copy command after all three archives are unpacked in one folder (for
# x86-64, and for aarch64 as the page says), the Debian packages' install
# line; each format's files checked, with their architecture, in the
# folders the documents name. The checks are the CTest project in
# tests/install (tests/install/run.sh).
#
# Two fresh overlays on the cached root of stage 55-debian
# (build/debian12/root, scripts/debian-root.sh): one with the user ann, who
# may use sudo, and a clone in her home; one with a clone in root's home
# for the Debian packages, which root builds and installs there. Needs
# root: run by another user, the stage is skipped.
set -euo pipefail
source scripts/lib.sh
source scripts/debian-root.sh
root_stage 56-install "it runs debootstrap and chroot and mounts into build/debian12" \
    "$PWD/build/debian12"
user_run=$cache/install-user
debian_run=$cache/install-debian

# clone_into DIR: a clone of this repository with this work tree's files:
# what git knows, changed or not yet committed, nothing ignored or built.
clone_into() {
    git clone -q --no-local "$PWD" "$1"
    git ls-files -z --cached --others --exclude-standard -- . ':!build/' |
        tar --null --ignore-failed-read -cf - -T - 2>/dev/null | tar -xf - -C "$1"
}

setup_start=$SECONDS
debian12_root
fresh_overlay "$cache/root" "$user_run"
fresh_overlay "$cache/root" "$debian_run"
user_root=$user_run/merged
debian_root_dir=$debian_run/merged
# Package lists as fresh as a machine's; ann, who may use sudo: a minimal
# Debian has no sudo, so it is installed for her.
log=$cache/install-setup.log
{ in_root "$user_root" apt-get update && in_root "$debian_root_dir" apt-get update &&
    in_root "$user_root" apt-get install -y --no-install-recommends sudo; } >"$log" 2>&1 ||
    { tail -n 20 "$log" >&2; exit 1; }
in_root "$user_root" useradd --create-home --shell /bin/bash ann
echo 'ann ALL=(ALL:ALL) NOPASSWD: ALL' >"$user_root/etc/sudoers.d/ann"
# sudo looks up the machine's name, which a machine's /etc/hosts has.
grep -qw "$(hostname)" "$user_root/etc/hosts" || echo "127.0.1.1 $(hostname)" >>"$user_root/etc/hosts"
chmod 0440 "$user_root/etc/sudoers.d/ann"
clone_into "$user_root/home/ann/ostrel"
in_root "$user_root" chown -R ann:ann /home/ann/ostrel
clone_into "$debian_root_dir/root/ostrel"
echo "Debian 12 roots: ready after $((SECONDS - setup_start)) s"

cmake -S tests/install -B build/install-tests -DOSTREL_SOURCE_DIR="$PWD" \
    -DINSTALL_ROOT="$user_root" -DDEBIAN_ROOT="$debian_root_dir" >/dev/null
status=0
ctest --test-dir build/install-tests --output-on-failure --no-tests=error \
    --output-junit "$reports/56-install.xml" || status=$?
# What the installs wrote stays for a look only when a check failed.
if [ $status -eq 0 ]; then
    unmount_below "$user_run" && unmount_below "$debian_run" &&
        rm -rf --one-file-system "$user_run" "$debian_run"
fi
echo "Install stage: $((SECONDS - stage_start)) s"
exit $status
