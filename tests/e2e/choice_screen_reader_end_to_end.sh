#!/usr/bin/env bash
# A screen reader, through AT-SPI, hears the current item of the closed
# choice "Programme cible", and the new one once the keyboard changed it.
# Usage: choice_screen_reader_end_to_end.sh OMBRELIS
set -euo pipefail
ombrelis="$1"
probe="$(dirname "$0")/accessible_choice.py"

# The accessibility bus hangs off a D-Bus session: a private one.
source "$(dirname "$0")/../support/private_bus.sh"

source "$(dirname "$0")/../support/private_display.sh"
# The system's Python has the AT-SPI bindings; another first on PATH may not.
python=""
for candidate in /usr/bin/python3 python3; do
    if "$candidate" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
        python="$candidate"
        break
    fi
done
if [ -z "$python" ]; then
    echo "SKIP: Python's AT-SPI bindings are not installed (tools/install-packages.sh test installs them)"
    exit 77
fi
dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null \
    || fail "the AT-SPI bus did not start (at-spi2-core)"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$work/run"
cd "$work/run"

# Waits until the reader hears the item $1 as the closed choice's name.
expect_heard() {
    local item="$1"
    (wait_for '"$python" "$probe" "$item" 2>"$work/probe.err"' "$2") || fail "$2: $(cat "$work/probe.err")"
}

start_window "$ombrelis"
expect_heard "Chaînes Windows-1252 : textes d'Europe de l'Ouest" "the closed choice does not name its item"
# Alt+P gives the choice the focus; Down turns it without opening its list.
xdotool key alt+p Down
expect_heard "Chaînes UTF-8 : tout texte" "the choice turned does not name its new item"
close_window
echo "PASS: a screen reader hears the choice's current item"
