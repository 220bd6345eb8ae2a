#!/usr/bin/env bash
# The user's real path into a Lazarus program: a listing made in the real
# window (driven with xdotool, the program's strings chosen in it) or by
# ombrelis-cli, pasted from the clipboard or included as CODE.DTA, built with
# lazbuild against the LCL with range and overflow checks, and shown in a
# TLabel. The label's caption must be exactly the text typed. Then the
# Lazarus worked example, its title from the unit or typed as a literal,
# started in the C locale: the window's title is the literal's.
# Usage: lazarus_caption.sh OMBRELIS OMBRELIS_CLI LAZARUS_PROJECT_DIR LAZARUS_EXAMPLE_DIR
set -euo pipefail
ombrelis="$1"
cli="$2"
project="$3"
example="$4"

if ! command -v lazbuild >/dev/null; then
    echo "SKIP: lazbuild is not installed (tools/install-packages.sh test installs Lazarus and the LCL)"
    exit 77
fi
source "$(dirname "$0")/../support/private_display.sh"
mkdir -p "$work/run"
cd "$work/run"

key="clé'1"
text="Été à Noël ☂"

# Builds the LCL program around listing.inc (and CODE.DTA when given), runs
# it on our display and checks the bytes of its label's caption.
check_caption() { # what listing.inc [CODE.DTA]
    local what="$1" build="$work/lcl"
    rm -rf "$build"
    cp -r "$project" "$build"
    cp "$2" "$build/listing.inc"
    [ $# -lt 3 ] || cp "$3" "$build/CODE.DTA"
    (cd "$build" && lazbuild caption.lpi >build.log 2>&1) || { tail -20 "$build/build.log"; fail "$what: lazbuild failed"; }
    "$build/caption" "$build/caption.txt" || fail "$what: the program failed"
    cmp -s "$build/caption.txt" <(printf '%s' "$text") \
        || fail "$what: the caption holds $(xxd -p "$build/caption.txt"), not $(printf '%s' "$text" | xxd -p)"
    echo "ok: $what"
}

# In the window: the program's strings chosen with the keyboard (Alt+P, then
# the item counted from the first), the decoder ticked, the key and the
# message typed, Enter; then Copier's text from the clipboard.
make_in_window() { # choice clipboard-file
    start_window "$ombrelis"
    xdotool key alt+p Home
    for _ in $(seq "$1"); do xdotool key Down; done
    click_at 20 15           # Ajoute la procédure decrypte
    click_at 300 15          # the key field
    xdotool type --delay 30 "$key"
    click_at 100 45          # message 1
    xdotool type --delay 30 "$text"
    rm -f CODE.DTA
    xdotool key Return
    wait_for '[ -s CODE.DTA ]' "Enter did not save the listing"
    xdotool key alt+c
    wait_for '[ -n "$(xclip -o -selection clipboard 2>/dev/null)" ]' "Alt+C put nothing on the clipboard"
    xclip -o -selection clipboard >"$2"
    grep -q '^Function decode(' "$2" || fail "the box ticked did not add decode() to the listing copied: $(cat "$2")"
    close_window
}

make_in_window 1 pasted_utf8.txt
grep -q "cle = 'cl'#195#169'''1';" CODE.DTA || fail "the window did not write a UTF-8 listing: $(cat CODE.DTA)"
check_caption "window, 8-bit UTF-8, pasted" pasted_utf8.txt

make_in_window 2 pasted_unicode.txt
grep -q "cle : array\[0..5\] of Byte" CODE.DTA || fail "the window did not write a 16-bit listing: $(cat CODE.DTA)"
# CODE.DTA included, and decode() taken from after the listing's empty line.
{ echo '{$I CODE.DTA}'; sed '1,/^$/d' pasted_unicode.txt; } >included.txt
check_caption "window, 16-bit Unicode, included" included.txt CODE.DTA

for encoding in utf-8 unicode; do
    "$cli" --encoding "$encoding" --decoder --key "$key" "$text" >"cli_$encoding.txt"
    check_caption "ombrelis-cli --encoding $encoding, pasted" "cli_$encoding.txt"
done
# A Windows-1252 listing's text reaches the LCL's UTF-8 strings as well.
text="Été à Noël, œuvre — 5 €"
"$cli" --encoding windows-1252 --decoder --key "$key" "$text" | iconv -f UTF-8 -t WINDOWS-1252 >cli_windows-1252.txt
check_caption "ombrelis-cli --encoding windows-1252, pasted into a Windows-1252 source" cli_windows-1252.txt
"$cli" --encoding windows-1252 --decoder --key "$key" "$text" >cli_windows-1252_utf8.txt
check_caption "ombrelis-cli --encoding windows-1252, pasted into a UTF-8 source" cli_windows-1252_utf8.txt

# The worked example built with DefaultTranslator, as many programs are,
# which brings the system's code page conversions, and started with LANG=C.
# There the title bar shows the program's name whatever the title, so the
# window writes its title's bytes, as it holds them, next to the program.
title_in_c_locale() { # directory
    sed -i 's/^  Interfaces, Forms, fenetre;$/  Interfaces, Forms, DefaultTranslator, fenetre;/' "$1/bonjour.lpr"
    sed -i -e 's/^  FenetrePrincipale: TFenetre;$/&\n  TitreLu: RawByteString;/' \
           -e "s/^  Label1.Caption := [A-Za-z]*;\$/&\n  TitreLu := Caption;\n  with TFileStream.Create(ParamStr(0) + '.titre', fmCreate) do\n    try WriteBuffer(TitreLu[1], Length(TitreLu)) finally Free end;/" \
           "$1/fenetre.pas"
    grep -q DefaultTranslator "$1/bonjour.lpr" && grep -q "TitreLu := Caption" "$1/fenetre.pas" \
        || fail "the example's sources are not the ones expected"
    (cd "$1" && PATH="$(dirname "$cli"):$PATH" OMBRELIS_KEY="$key" lazbuild bonjour.lpi >build.log 2>&1) \
        || { tail -20 "$1/build.log"; fail "lazbuild failed in $1"; }
    env -u LC_ALL -u LC_CTYPE LANG=C "$1/bonjour" 2>/dev/null &
    pids+=($!)
    wait_for "[ -s '$1/bonjour.titre' ]" "the example did not write its title in $1"
    kill "${pids[-1]}"
}
hex() { xxd -p | tr -d '\n'; }
title=$(sed -n 's/^TITRE = //p' "$example/messages.txt")
cp -r "$example" "$work/from_unit"
cp -r "$example" "$work/literal"
rm -rf "$work"/{from_unit,literal}/{lib,Secrets.pas,bonjour}
sed -i "s/^  Caption := [A-Za-z]*;\$/  Caption := '$title';/" "$work/literal/fenetre.pas"
grep -qF "'$title'" "$work/literal/fenetre.pas" || fail "fenetre.pas does not set the title where expected"
title_in_c_locale "$work/literal"
literal_title=$(hex <"$work/literal/bonjour.titre")
[ "$literal_title" = "$(printf '%s' "$title" | hex)" ] \
    || fail "with LANG=C the literal gives the title $literal_title, not $title"
title_in_c_locale "$work/from_unit"
unit_title=$(hex <"$work/from_unit/bonjour.titre")
[ "$unit_title" = "$literal_title" ] \
    || fail "with LANG=C the unit gives the title $unit_title where the literal gives $literal_title"
echo "ok: with LANG=C the unit gives the title the literal gives, $title"
echo "PASS: every listing shows its text exactly in a Lazarus label, and the example's title is the literal's"
