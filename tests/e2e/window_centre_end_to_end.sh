#!/usr/bin/env bash
# At first start, with no place saved, the whole window, frame included, is
# centred on the screen's work area under a window manager that frames it,
# not its client area alone.
# Usage: window_centre_end_to_end.sh OMBRELIS
set -euo pipefail
ombrelis="$1"

source "$(dirname "$0")/../support/private_display.sh"
command -v xwininfo >/dev/null || { echo "SKIP: xwininfo is not installed"; exit 77; }
mkdir -p "$work/run"
cd "$work/run"
start_window_manager

# How far the frame's centre stands from the work area's, as "dx dy".
frame_offset() {
    local extents client area
    extents="$(xprop -id "$window" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | tr -d ,)"
    [ -n "$extents" ] || return 1
    client="$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
                                           /^ *Width/ {w=$2} /^ *Height/ {h=$2} END {print x, y, w, h}')"
    area="$(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | cut -d, -f1-4 | tr -d ,)"
    # Twice the offset, so that half pixels stay whole.
    read -r left right top bottom <<<"$extents"
    read -r x y w h <<<"$client"
    read -r ax ay aw ah <<<"$area"
    echo $(((x - left) * 2 + left + w + right - (ax * 2 + aw))) $(((y - top) * 2 + top + h + bottom - (ay * 2 + ah)))
}

centred() {
    local offset dx dy
    offset="$(frame_offset)" || return 1
    read -r dx dy <<<"$offset"
    [ "${dx#-}" -le 2 ] && [ "${dy#-}" -le 2 ]
}

start_window "$ombrelis"
wait_for centred "the framed window is not centred on the screen"
close_window
echo "PASS: the window opened centred, frame and all"
