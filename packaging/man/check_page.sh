#!/bin/sh
# Formats a manual page as man does and fails on any warning: groff with every warning on, and
# man itself where it is installed.
# usage: check_page.sh PAGE
set -u
page=$1
status=0
warnings=$(LC_ALL=C.UTF-8 groff -ww -z -man -Tutf8 "$page" 2>&1 >/dev/null) || status=1
if command -v man >/dev/null 2>&1; then
    manwarnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=all -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
        status=1
    warnings=$(printf '%s\n%s\n' "$warnings" "$manwarnings" | sed '/^$/d')
fi
if [ -n "$warnings" ] || [ "$status" -ne 0 ]; then
    echo "$page:" >&2
    echo "$warnings" >&2
    exit 1
fi
echo "$page: no warnings"
