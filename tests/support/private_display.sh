# Sourced by the shell tests that drive the real window.
# Starts an X server of our own (never the developer's desktop) and points
# DISPLAY at it; gives the programs a private home and configuration
# directory; skips the test (exit 77) when a tool is missing.
# Defines: fail MESSAGE, wait_for CONDITION MESSAGE, start_window,
# start_window_manager, click_at X Y, close_window, and a cleanup on exit that stops every process listed in
# $pids and removes $work.

for tool in Xvfb xdotool xclip xmodmap; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed (tools/install-packages.sh test installs it)"
        exit 77
    fi
done

work="$(mktemp -d)"
# Nothing the programs write may land in the developer's own home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# Polls a state every tenth of a second. The bound only ends a run that
# would never get there: a machine busy compiling can take many seconds to
# show a window, which is no fault of the program.
wait_for() { for _ in $(seq 600); do eval "$1" && return 0; sleep 0.1; done; fail "$2"; }

# -noreset: the key map set below must outlive its client.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
pids+=($!)
wait_for '[ -s "$work/display" ]' "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# French letters get keys of their own. Otherwise xdotool maps each one to a
# spare key just for the keystroke, and a slow client that reads the key map
# after it was put back loses the letter.
xmodmap -e "keycode 240 = eacute Eacute" -e "keycode 241 = egrave Egrave" \
        -e "keycode 242 = agrave Agrave" -e "keycode 243 = ccedilla Ccedilla" \
        -e "keycode 244 = guillemotleft guillemotright" -e "keycode 245 = ocircumflex Ocircumflex" \
        -e "keycode 246 = ecircumflex Ecircumflex" -e "keycode 247 = ugrave Ugrave" \
        -e "keycode 248 = ediaeresis Ediaeresis" -e "keycode 249 = U2602"

# Starts the window program $1 in the background and waits until it is shown
# and active (its title is deciphered on first activation); sets $window and
# $app_pid.
start_window() {
    "$1" 2>"$work/window.err" &
    app_pid=$!
    pids+=("$app_pid")
    window="$(xdotool search --sync --onlyvisible --name '^Ombrelis : textes chiffrés en constantes Pascal$' | head -1)"
    [ -n "$window" ] || fail "the window did not open"
}

# Starts openbox, a window manager that frames windows, and waits until it
# manages the display; skips the test when it is not installed.
start_window_manager() {
    command -v openbox >/dev/null || { echo "SKIP: openbox is not installed (tools/install-packages.sh test installs it)"; exit 77; }
    openbox --sm-disable 2>/dev/null &
    pids+=($!)
    wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' "openbox did not start"
}

# Clicks at X,Y in $window. Nothing is awaited after it: the X server takes
# the events of xdotool's runs in turn and the window handles them in turn,
# so the keys sent next reach the control the click focused. The caller
# checks the click's effect where the window shows it: the listing saved or
# copied.
click_at() { xdotool mousemove --window "$window" "$1" "$2" click 1; }

# Closes the window with Alt+F and waits for its process to end.
close_window() {
    xdotool key alt+f
    wait_for '! kill -0 "$app_pid" 2>/dev/null' "Alt+F did not close the window"
}
