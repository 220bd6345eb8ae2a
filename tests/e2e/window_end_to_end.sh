#!/usr/bin/env bash
# Drives the real ombrelis as a person would, on a private X server: types a
# key and messages, presses Enter, scrolls over the choice of strings without
# giving it the focus, copies with Alt+C, closes with Alt+F, and checks the
# listing, the clipboard, the choice kept and the window's place on the next
# start.
# Usage: window_end_to_end.sh OMBRELIS OMBRELIS_CLI
set -euo pipefail
ombrelis="$1"
cli="$2"

source "$(dirname "$0")/../support/private_display.sh"
mkdir -p "$work/run" "$work/expected"
cd "$work/run"

key="clé'1"
message1="Bonjour l'été"
message3="À bientôt, ça « marche » !"

start_window "$ombrelis"
click_at 300 15          # the key field
xdotool type --delay 30 "$key"
click_at 100 45          # message 1
xdotool type --delay 30 "$message1"
click_at 100 99          # message 3
xdotool type --delay 30 "$message3"
xdotool key Return
wait_for '[ -s CODE.DTA ]' "Enter did not save the listing"

(cd "$work/expected" && "$cli" --key "$key" "$message1" "" "$message3" >display.txt)
cmp CODE.DTA "$work/expected/CODE.DTA" || { iconv -f cp1252 -t utf-8 CODE.DTA; fail "CODE.DTA differs from the listing of the same input"; }

# The wheel over the choice, unfocused, must leave it and the listing shown:
# Copier would be disabled, and the clipboard stay empty.
xdotool mousemove --window "$window" 290 388 click 5 click 5 click 4 mousemove --window "$window" 100 99
xdotool key alt+c
wait_for '[ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]' "Alt+C put nothing on the clipboard"
diff <(xclip -o -selection clipboard; echo) "$work/expected/display.txt" \
    || fail "the clipboard does not hold the displayed listing"
targets="$(xclip -o -selection clipboard -t TARGETS)"
! grep -qi "html\|markdown\|opendocument" <<<"$targets" || fail "Copier put rich text on the clipboard: $targets"

xdotool windowmove "$window" 100 120 windowsize "$window" 700 450
placed() { xdotool getwindowgeometry "$window" | tr '\n' ' ' | grep -q "Position: 100,120 .*Geometry: 700x450"; }
wait_for placed "the window did not take the place it was given"
close_window
settings="$XDG_CONFIG_HOME/$(basename "$ombrelis").INI"
[ -f "$settings" ] || fail "no settings file was written at $settings"
grep -qx 'NormPos=100,120,800,570' "$settings" || { cat "$settings"; fail "the settings file holds another place"; }
grep -qx 'Encoding=windows-1252' "$settings" || { cat "$settings"; fail "the wheel changed the choice of strings"; }

start_window "$ombrelis"
geometry="$(xdotool getwindowgeometry "$window")"
echo "$geometry" | grep -q 'Position: 100,120' || fail "reopened elsewhere: $geometry"
echo "$geometry" | grep -q 'Geometry: 700x450' || fail "reopened at another size: $geometry"
close_window
echo "PASS: typed, saved, copied, closed and reopened in place"
