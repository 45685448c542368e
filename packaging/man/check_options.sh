#!/usr/bin/env bash
# Fails when the OPTIONS or COMMANDS section of a manual page misses an option that the
# program's help names, so that the page cannot drift from the program.
# usage: check_options.sh PAGE PROGRAM [COMMAND...]   (each COMMAND's own "COMMAND --help" too)
set -euo pipefail
page=$1
program=$2
shift 2

# The program's own folders, as for every program a test starts.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME=$scratch/config XDG_RUNTIME_DIR=$scratch/runtime XDG_STATE_HOME=$scratch/state
mkdir -m 700 "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"

help=$("$program" --help)
for command in "$@"; do
    help+=$'\n'$("$program" "$command" --help)
done
options=$(grep -oE '(^|[][[:space:](|,])--?[A-Za-z][A-Za-z0-9-]*' <<<"$help" | sed 's/^[^-]*//' | sort -u)
if [ -z "$options" ]; then
    echo "$program --help names no option" >&2
    exit 1
fi

# The sections' text with roff's dashes, font changes and zero-width marks undone.
sections=$(awk '/^\.SH/ { keep = ($2 == "OPTIONS" || $2 == "COMMANDS") } keep' "$page" |
    sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\&//g')
missing=0
while read -r option; do
    if ! grep -qE -- "(^|[^A-Za-z0-9-])${option}([^A-Za-z0-9-]|\$)" <<<"$sections"; then
        echo "$page: $option (from $(basename "$program") --help) is not in OPTIONS or COMMANDS" >&2
        missing=1
    fi
done <<<"$options"
if [ "$missing" -eq 0 ]; then
    echo "$page: names every option of $(basename "$program") --help: ${options//$'\n'/ }"
fi
exit "$missing"
