#!/usr/bin/env bash
# The listing Copier puts on the clipboard outlives the window only where a
# clipboard manager takes it over when the window closes: Qt hands the
# CLIPBOARD to the owner of CLIPBOARD_MANAGER (SAVE_TARGETS). Checked with
# no manager, then with xfce4-clipman, which implements that protocol.
# Usage: clipboard_manager_end_to_end.sh OMBRELIS OMBRELIS_CLI
set -euo pipefail
ombrelis="$1"
cli="$2"

# The manager asks for a D-Bus session: a private one, never the developer's.
source "$(dirname "$0")/../support/private_bus.sh"

source "$(dirname "$0")/../support/private_display.sh"
if ! command -v xfce4-clipman >/dev/null; then
    echo "SKIP: xfce4-clipman is not installed (tools/install-packages.sh test installs it)"
    exit 77
fi
mkdir -p "$work/run" "$work/expected"
cd "$work/run"

key="clé"
message="Le presse-papiers survit à la fenêtre"
(cd "$work/expected" && "$cli" --key "$key" "$message" >display.txt)

# Whether some client owns the selection named $1.
selection_owned() {
    python3 - "$1" <<'PYTHON'
import ctypes, sys
x11 = ctypes.CDLL("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XInternAtom.restype = ctypes.c_ulong
x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x11.XGetSelectionOwner.restype = ctypes.c_ulong
x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
display = x11.XOpenDisplay(None)
sys.exit(0 if display and x11.XGetSelectionOwner(display, x11.XInternAtom(display, sys.argv[1].encode(), 0)) else 1)
PYTHON
}

# Saves the listing, cuts it to the clipboard with Copier, and closes.
copy_and_close() {
    rm -f CODE.DTA
    start_window "$ombrelis"
    xdotool mousemove --window "$window" 300 15 click 1 type --delay 30 "$key"
    xdotool mousemove --window "$window" 100 45 click 1 type --delay 30 "$message"
    xdotool key Return
    wait_for '[ -s CODE.DTA ]' "Enter did not save the listing"
    xdotool key alt+c
    wait_for 'diff -q <(xclip -o -selection clipboard 2>/dev/null; echo) "$work/expected/display.txt" >/dev/null' \
        "Alt+C did not put the listing on the clipboard"
    close_window
}

! selection_owned CLIPBOARD_MANAGER || fail "a clipboard manager runs before one was started"
copy_and_close
! xclip -o -selection clipboard >/dev/null 2>&1 || fail "the clipboard outlived the window with no manager"

xfce4-clipman 2>"$work/clipman.err" &
pids+=($!)
wait_for 'selection_owned CLIPBOARD_MANAGER' "xfce4-clipman did not take CLIPBOARD_MANAGER"
copy_and_close
diff <(xclip -o -selection clipboard; echo) "$work/expected/display.txt" \
    || fail "the clipboard manager does not hold the listing once the window closed"
echo "PASS: the listing copied outlives the window with a clipboard manager, and only with one"
