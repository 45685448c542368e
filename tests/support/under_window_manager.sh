#!/usr/bin/env bash
# Runs one command on a private X server (Xvfb) with the openbox window manager, for the tests of
# what a window frame changes. The server picks a free display itself (-displayfd), so runs in
# parallel never collide; server and window manager end with the command, or with this script
# if it is killed.
set -euo pipefail

for tool in Xvfb openbox; do
    if ! command -v "$tool" >/dev/null; then
        echo "under_window_manager: $tool is missing (Debian packages xvfb and openbox)" >&2
        exit 1
    fi
done

dir=$(mktemp -d "${TMPDIR:-/tmp}/rcterm-wm.XXXXXX")
xvfb_pid=
wm_pid=
watch_pid=
cleanup() {
    for pid in $wm_pid $xvfb_pid $watch_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A screen large enough for the largest factory preset.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
# Should this script be killed outright, the server still goes once it is gone.
(
    while kill -0 $$ 2>/dev/null; do sleep 1; done
    kill "$xvfb_pid" 2>/dev/null
) </dev/null >/dev/null 2>&1 &
watch_pid=$!

for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$dir/display" ]; then
    echo "under_window_manager: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"

# openbox runs its start-up command once it manages the screen.
openbox --startup "touch $dir/wm-ready" >"$dir/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 200); do
    [ -e "$dir/wm-ready" ] && break
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
done
if [ ! -e "$dir/wm-ready" ]; then
    echo "under_window_manager: openbox did not start" >&2
    cat "$dir/openbox.log" >&2
    exit 1
fi

# The private server has no desktop session and so no session bus: D-Bus clients (Qt's
# accessibility bridge) get none, rather than trying to start one through the X server.
export DBUS_SESSION_BUS_ADDRESS=disabled:
export QT_QPA_PLATFORM=xcb
"$@"
