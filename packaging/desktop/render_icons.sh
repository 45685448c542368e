#!/usr/bin/env bash
# Renders the application icon's PNG sizes from its SVG: into this folder's icons/ (the files kept
# in git, run it after changing the SVG), or into the folder given as the first argument.
# Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/icons}
mkdir -p "$out"
for size in 16 22 24 32 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --output "$out/net.rcterm.Rcterm-$size.png" \
        "$here/net.rcterm.Rcterm.svg"
done
