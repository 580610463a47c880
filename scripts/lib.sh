# Shared by the set-up scripts: installing Debian packages that are missing.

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
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
    echo "Installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >/dev/null
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Packages every build needs; python3 reads the test reports (scripts/test.sh).
BASE_PACKAGES=(g++ cmake make python3)

jobs() { nproc 2>/dev/null || echo 2; }

# Where a stage's ctest calls write their JUnit reports (--output-junit
# "$OSTREL_TEST_REPORTS/NAME.xml"): a fresh folder set by scripts/test.sh,
# build/test-reports for a stage run on its own.
if [ -z "${OSTREL_TEST_REPORTS:-}" ]; then
    OSTREL_TEST_REPORTS=$PWD/build/test-reports
fi
export OSTREL_TEST_REPORTS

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
