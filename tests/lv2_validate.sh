#!/bin/sh
# lv2_validate FILE...: Debian's LV2 validator on the given Turtle files;
# skipped (77) when it or its checker is not installed.
command -v lv2_validate >/dev/null || { echo "missing package: lv2-dev"; exit 77; }
command -v sord_validate >/dev/null || { echo "missing package: sordi"; exit 77; }
exec lv2_validate "$@"
