#!/usr/bin/env bash
# Starts a terminal on the current X server under a name other than its own, finds its main
# window by caption and checks what the desktop sees of it: the class of WM_CLASS is the desktop
# entry's StartupWMClass (so docks group the window with the entry), and the window carries the
# program's icon. Usage: check_window_class.sh PROGRAM DESKTOP_ENTRY CAPTION
# Run it through tests/support/under_window_manager.sh; needs wmctrl and xprop (x11-utils).
set -euo pipefail

program=$1
entry=$2
caption=$3

expected=$(sed -n 's/^StartupWMClass=//p' "$entry")
if [ -z "$expected" ]; then
    echo "check_window_class: $entry has no StartupWMClass" >&2
    exit 1
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/rcterm-wmclass.XXXXXX")
pid=
cleanup() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    fi
    rm -rf "$dir"
}
trap cleanup EXIT

mkdir -m 700 "$dir/config" "$dir/runtime" "$dir/ftdi"
# Started as "launched-terminal": the class must not follow the executable's name.
ln -s "$(realpath "$program")" "$dir/launched-terminal"
XDG_CONFIG_HOME=$dir/config XDG_RUNTIME_DIR=$dir/runtime XDG_STATE_HOME=$dir/state \
    RCTERM_FTDI_SIM=$dir/ftdi \
    "$dir/launched-terminal" >"$dir/program.log" 2>&1 &
pid=$!

window=
for _ in $(seq 300); do
    window=$(wmctrl -l -p | awk -v pid="$pid" -v caption="$caption" '
        $3 == pid { title = $0; for (i = 1; i <= 4; ++i) sub(/^[^ ]+ +/, "", title);
                    if (title == caption) { print $1; exit } }')
    [ -n "$window" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "check_window_class: no window \"$caption\" of $program appeared" >&2
    cat "$dir/program.log" >&2
    exit 1
fi

wm_class=$(xprop -id "$window" WM_CLASS)
echo "$wm_class"
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")
if [ "$class" != "$expected" ]; then
    echo "check_window_class: WM_CLASS class \"$class\", the desktop entry expects \"$expected\"" >&2
    exit 1
fi

icons=$(xprop -id "$window" _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort -u | tr '\n' ' ')
echo "_NET_WM_ICON: $icons"
for size in 16 32 48; do
    if ! grep -q "Icon ($size x $size)" <<<"$icons"; then
        echo "check_window_class: the window has no ${size}x$size icon" >&2
        exit 1
    fi
done
