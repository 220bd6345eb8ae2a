#!/usr/bin/env bash
# Starts the real ombrelis on a private X server with a settings file it
# cannot read (a directory stands in its place): the error box that says so
# must stand over the window, shown in its place, not in a corner of the
# screen; the box at close says it again, over the window too.
# Usage: start_error_end_to_end.sh OMBRELIS
set -euo pipefail
ombrelis="$1"

source "$(dirname "$0")/../support/private_display.sh"
mkdir -p "$work/run" "$XDG_CONFIG_HOME/$(basename "$ombrelis").INI"
cd "$work/run"

# Sets $window to the program's main window (602 x 406) once it shows, and
# $box to another window of the program that shows, if any.
find_windows() {
    window="" box=""
    for id in $(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$id")"
        if [ "$WIDTH" = 602 ] && [ "$HEIGHT" = 406 ]; then window="$id"; else box="$id"; fi
    done
    [ -n "$window" ]
}

# The box must stand wholly over the window. (Qt centres it there, less what
# it allows for a frame when there is no window manager to draw one.)
check_box_over_window() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    local left=$X top=$Y right=$((X + WIDTH)) bottom=$((Y + HEIGHT))
    eval "$(xdotool getwindowgeometry --shell "$box")"
    [ "$X" -ge "$left" ] && [ "$Y" -ge "$top" ] && [ $((X + WIDTH)) -le "$right" ] && [ $((Y + HEIGHT)) -le "$bottom" ] \
        || fail "$1: the box stands at $X,$Y (${WIDTH}x$HEIGHT), the window at $left,$top-$right,$bottom"
}

# Presses Enter over the box, whose OK button has the focus.
press_enter_in_box() {
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove --window "$box" $((WIDTH / 2)) $((HEIGHT / 2)) key Return
}

"$ombrelis" 2>"$work/window.err" &
app_pid=$!
pids+=("$app_pid")
wait_for 'find_windows && [ -n "$box" ]' "the window and its error box did not show together"
check_box_over_window "at start"
[ "$(xdotool getwindowname "$box")" = "$(basename "$ombrelis")" ] || fail "the box has another title"
press_enter_in_box
wait_for 'find_windows && [ -z "$box" ]' "Enter did not close the box"

xdotool mousemove --window "$window" 300 250 key alt+f
wait_for 'find_windows && [ -n "$box" ]' "no error box at close"
check_box_over_window "at close"
press_enter_in_box
wait_for '! kill -0 "$app_pid" 2>/dev/null' "the program did not end once its box at close was closed"
[ -d "$XDG_CONFIG_HOME/$(basename "$ombrelis").INI" ] || fail "the settings path was replaced"
echo "PASS: the settings error boxes stood over the window, at start and at close"
