#!/usr/bin/env bash
# Installs a build into a throw-away prefix and checks what the desktop finds there: each
# metainfo file with the desktop entry it launches (appstreamcli validate-tree), and the icon in
# every hicolor size, each PNG as large as its folder says. Usage: check_installed_tree.sh BUILD [CMAKE]
set -euo pipefail

prefix=$(mktemp -d "${TMPDIR:-/tmp}/rcterm-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT

"${2:-cmake}" --install "$1" --prefix "$prefix" >/dev/null
share=$prefix/share
status=0
appstreamcli validate-tree --no-net "$prefix" || status=1

icons=$share/icons/hicolor
[ -f "$icons/scalable/apps/net.rcterm.Rcterm.svg" ] || { echo "missing: scalable icon" >&2; status=1; }
for size in 16 22 24 32 48 64 128 256; do
    png=$icons/${size}x$size/apps/net.rcterm.Rcterm.png
    if [ ! -f "$png" ]; then
        echo "missing: $png" >&2
        status=1
        continue
    fi
    # Width and height are the big-endian words at bytes 16 and 20 of a PNG file.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    if [ "$width" != "$size" ] || [ "$height" != "$size" ]; then
        echo "$png is ${width}x$height" >&2
        status=1
    fi
done
exit "$status"
