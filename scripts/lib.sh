# Shared by the set-up scripts: installing Debian packages that are missing.

# ensure_packages PKG...: installs the packages that are not installed yet
# when running as root; otherwise prints the one command that would, and
# fails.
ensure_packages() {
    local missing=()
    local package
    for package in "$@"; do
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
