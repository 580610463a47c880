# Shared by the scripts: installing the Debian packages that are missing
# (the lists are scripts/packages.list), the test reports' folder, skipping
# a stage that needs root.

# ensure_packages PKG...: installs the packages that are not installed yet
# when running as root; otherwise prints the one command that would, and
# fails.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
        # Stages share packages: each is named once.
        if [[ " ${missing[*]} " == *" $package "* ]]; then continue; fi
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing Debian packages. Install them as root (or with sudo before it):" >&2
        echo "  apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# packages_for NAME...: the packages of NAME's lists in scripts/packages.list,
# groups expanded, one a line, each once. Fails on a name with no list.
packages_for() {
    local list
    list=$(dirname "${BASH_SOURCE[0]}")/packages.list
    awk -v names="$*" '
        { sub(/#.*/, ""); gsub(/[ \t]+/, "") }
        /^\[.*\]$/ { section = substr($0, 2, length($0) - 2); known[section] = 1; next }
        $0 != "" { count[section]++; item[section, count[section]] = $0 }
        function expand(name,    i, entry) {
            if (!(name in known)) { print "packages.list: no list [" name "]" > "/dev/stderr"; failed = 1; return }
            if (name in expanding) return
            expanding[name] = 1
            for (i = 1; i <= count[name]; i++) {
                entry = item[name, i]
                if (entry ~ /^@/) expand(substr(entry, 2))
                else if (!(entry in seen)) { seen[entry] = 1; print entry }
            }
        }
        END {
            n = split(names, wanted, " ")
            for (i = 1; i <= n; i++) expand(wanted[i])
            exit failed
        }' "$list"
}

# ensure_packages_for NAME...: ensure_packages with NAME's lists.
ensure_packages_for() {
    local packages
    packages=$(packages_for "$@") || return 1
    # shellcheck disable=SC2086 # package names have no spaces
    ensure_packages $packages
}

jobs() { nproc 2>/dev/null || echo 2; }

# build_preset PRESET [TARGET...]: the CMake preset PRESET configured
# (quietly, but for its errors) and built on every core, whole or only
# TARGETs.
build_preset() {
    local preset=$1
    shift
    cmake --preset "$preset" >/dev/null
    if [ $# -eq 0 ]; then
        cmake --build --preset "$preset" -j "$(jobs)"
    else
        cmake --build --preset "$preset" -j "$(jobs)" --target "$@"
    fi
}

# Where a stage's ctest calls write their JUnit reports (--output-junit
# "$OSTREL_TEST_REPORTS/NAME.xml"): a fresh folder set by scripts/test.sh,
# build/test-reports for a stage run on its own.
if [ -z "${OSTREL_TEST_REPORTS:-}" ]; then
    OSTREL_TEST_REPORTS=$PWD/build/test-reports
fi
export OSTREL_TEST_REPORTS

# stage_needs_root STAGE WHY: a stage run by a user other than root says so
# and stops, its one test case skipped in its report: it is counted as
# skipped, with WHY, not as failed.
stage_needs_root() {
    local stage=$1 why=$2
    [ "$(id -u)" -eq 0 ] && return 0
    echo "Stage $stage skipped: it needs root ($why). Run it as root:"
    echo "  sudo ./scripts/test.sh $stage"
    mkdir -p "$OSTREL_TEST_REPORTS"
    cat >"$OSTREL_TEST_REPORTS/$stage.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<testsuite name="$stage" tests="1" failures="0" skipped="1">
  <testcase name="$stage" classname="$stage" status="notrun">
    <skipped message="needs root: $why"/>
  </testcase>
</testsuite>
EOF
    exit 0
}

# use_decimal_comma_locale DIR: builds de_DE.UTF-8, a locale whose decimal
# separator is a comma, into DIR (once; needs the locales package) and points
# LOCPATH at it, so that tests can switch to it without a system setting.
use_decimal_comma_locale() {
    local folder=$1
    if [ ! -d "$folder/de_DE.UTF-8" ]; then
        mkdir -p "$folder"
        localedef -i de_DE -f UTF-8 -c "$folder/de_DE.UTF-8" || true
    fi
    export LOCPATH=$folder
}

# The Debian archive this machine's apt uses, if its sources name one: the
# first plain-http source of the machine's own release with the main
# component, in either format of apt's sources. Empty: debootstrap's default.
machine_mirror() {
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$codename" ] || return 0
    local lists=() sources=() file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] && lists+=("$file")
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] && sources+=("$file")
    done
    {
        if [ ${#lists[@]} -ne 0 ]; then
            awk -v suite="$codename" '
                $1 == "deb" {
                    i = 2
                    if ($i ~ /^\[/) { while (i < NF && $i !~ /\]$/) i++; i++ }
                    if ($(i + 1) != suite) next
                    for (j = i + 2; j <= NF; j++) if ($j == "main") { print $i; exit }
                }' "${lists[@]}"
        fi
        if [ ${#sources[@]} -ne 0 ]; then
            awk -v suite="$codename" '
                BEGIN { RS = ""; FS = "\n" }
                {
                    delete field
                    for (i = 1; i <= NF; i++) {
                        if ($i ~ /^#/ || !match($i, /^[A-Za-z-]+:/)) continue
                        field[tolower(substr($i, 1, RLENGTH - 1))] = " " substr($i, RLENGTH + 1) " "
                    }
                    if (field["enabled"] ~ / no /) next
                    if (field["types"] !~ / deb / || field["suites"] !~ (" " suite " ")) next
                    if (field["components"] !~ / main /) next
                    split(field["uris"], uri, " ")
                    print uri[1]
                    exit
                }' "${sources[@]}"
        fi
    } | grep -m 1 '^http://' || true
}
