#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Retakes the README's screenshots (docs/startup-dialog.png, docs/device-page.png), which the
# metainfo names too, from the current build, under a virtual X server of their own.
#
#   scripts/screenshots.sh [DUMP-FILE]
#
# Without DUMP-FILE the pictures show this machine's bus, saved with lspci first (run as root
# for the whole configuration space): the browser's caption then names the file, which tells
# its window from the startup dialog's. SLOTWEAVE_DISPLAY=:N picks the X display to use; by default Xvfb
# chooses a free one. Needs Xvfb, xdotool and ImageMagick's import.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
dump=""
if [ $# -gt 0 ]; then
    dump="$(realpath "$1")"
fi
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots: $tool is missing (apt-get install xvfb xdotool imagemagick)" >&2; exit 1; }
done

cd "$repo"
cmake --preset default >/dev/null
cmake --build --preset default --target slotweave >/dev/null

work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

if [ -n "${SLOTWEAVE_DISPLAY:-}" ]; then
    display="$SLOTWEAVE_DISPLAY"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
    pids+=($!)
    sleep 1
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pids+=($!)
    for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=":$(cat "$work/display")"
fi
export DISPLAY="$display"

# A user with no settings yet, so the default driver path shows; no window manager, so the
# pictures hold the windows' contents without a frame.
export XDG_CONFIG_HOME="$work/config" HOME="$work"
unset QT_QPA_PLATFORM
if [ -z "$dump" ]; then
    dump="$work/this-machine.txt"
    lspci -D -xxxx >"$dump" 2>/dev/null || lspci -D -xxx >"$dump"
fi
"$repo/build/default/bin/slotweave" "$dump" >"$work/slotweave.log" 2>&1 &
pids+=($!)

# Waits up to 20 s for a visible window whose name is $1 and prints its id.
window() {
    for _ in $(seq 200); do
        if id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)" && [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "screenshots: no window '$1' came up; the program said:" >&2
    cat "$work/slotweave.log" >&2
    return 1
}

sheet="$(window "Slotweave - $(basename "$dump")")"
sleep 1
# The first device page: Ctrl+Tab from the index page.
xdotool windowfocus "$sheet" 2>/dev/null || true
xdotool mousemove --window "$sheet" 40 70 click 1
xdotool key --window "$sheet" ctrl+Tab
sleep 1
import -window "$sheet" "$repo/docs/device-page.png"

# Closing the browser ends the run; the startup dialog then says that processing is complete.
xdotool key --window "$sheet" alt+c
startup="$(window Slotweave)"
sleep 1
import -window "$startup" "$repo/docs/startup-dialog.png"
xdotool key --window "$startup" alt+x 2>/dev/null || true
echo "docs/device-page.png docs/startup-dialog.png"
