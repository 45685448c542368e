#!/usr/bin/env bash
# Validates a desktop entry with desktop-file-validate (Debian package desktop-file-utils) and
# fails on its warnings as well as its errors; hints pass.
set -euo pipefail

if ! command -v desktop-file-validate >/dev/null; then
    echo "check_desktop_entry: desktop-file-validate is missing (Debian package desktop-file-utils)" >&2
    exit 1
fi
status=0
report=$(desktop-file-validate "$1") || status=$?
[ -n "$report" ] && echo "$report"
if [ "$status" -ne 0 ] || grep -qE ': (warning|error):' <<<"$report"; then
    exit 1
fi
