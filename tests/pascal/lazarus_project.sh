#!/usr/bin/env bash
# The Lazarus worked example built as its README says: lazbuild in the
# project's Debug build mode (range and overflow checks), its "Execute
# before" command writing the unit Secrets from messages.txt with the key
# from the environment. The build log holds no text, the window shows its
# title exactly, and the binary holds no text in plain; a control build with
# the captions typed in the form designer holds them all. A second build with
# nothing changed compiles nothing again, a changed messages.txt remakes the
# unit, and the README's two-key command builds a fresh copy in the Default
# mode.
# Usage: lazarus_project.sh OMBRELIS_CLI EXAMPLE_DIR README
set -euo pipefail
cli="$1"
example="$2"
readme="$3"

if ! command -v lazbuild >/dev/null; then
    echo "SKIP: lazbuild is not installed (tools/install-packages.sh test installs Lazarus and the LCL)"
    exit 77
fi
source "$(dirname "$0")/../support/private_display.sh"
export PATH="$(dirname "$cli"):$PATH" OMBRELIS_KEY="clé d'essai ☂"

# The texts of messages.txt as ombrelis-cli takes them: blanks around an
# unquoted text dropped, a quoted one exact with its apostrophes undoubled.
texts() {
    sed -E -e 's/^[^=]*=[[:blank:]]*//' -e 's/[[:blank:]]*$//' \
           -e "/^'.*'\$/{s/^'//; s/'\$//; s/''/'/g}" "$1/messages.txt"
}

# The README's "Execute before" command is the project's, in every build mode.
command=$(sed -n 's/.*<Command Value="\(.*\)"\/>.*/\1/p' "$example/bonjour.lpi" | sort -u)
[ "$(wc -l <<< "$command")" -eq 1 ] || fail "the build modes run different commands: $command"
grep -qF -- "$command" "$readme" || fail "the README does not show the project's command: $command"
modes=$(grep -c '<Item Name=' "$example/bonjour.lpi")
[ "$(grep -c '<ExecuteBefore>' "$example/bonjour.lpi")" -eq "$modes" ] \
    || fail "not every one of the $modes build modes runs the command"

build() { # directory [mode]
    local mode=${2:-Debug}
    (cd "$1" && lazbuild --build-mode="$mode" bonjour.lpi >build.log 2>&1) \
        || { tail -20 "$1/build.log"; fail "lazbuild failed in $1"; }
    compgen -G "$1/lib/*-$mode/fenetre.o" >/dev/null || fail "lazbuild did not build the $mode mode"
}

# The program's window shows the title given.
shows_title() { # program title
    "$1" &
    pids+=($!)
    local window shown
    window=$(xdotool search --sync --onlyvisible --name "^$2\$" | head -1)
    shown=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
    [ "$shown" = "$2" ] || fail "the window's title is \"$shown\", not \"$2\""
    echo "ok: the window's title is $shown"
    kill "${pids[-1]}"
}

project="$work/bonjour"
cp -r "$example" "$project"
rm -rf "$project/lib" "$project/Secrets.pas" "$project/bonjour"
build "$project"
while IFS= read -r text; do
    ! grep -qF -- "$text" "$project/build.log" || fail "the build log holds the plain text: $text"
done < <(texts "$project")
grep -q "Secrets.pas écrit : unité Secrets, 2 messages chiffrés" "$project/build.log" \
    || fail "no summary in the build log: $(cat "$project/build.log")"
! grep -E "Secrets\.pas\([0-9]+,[0-9]+\) (Hint|Warning|Note)" "$project/build.log" \
    || fail "the unit Secrets raises remarks"

title=$(texts "$project" | head -1)
shows_title "$project/bonjour" "$title"

output=$(ombrelis-cli --check-binary "$project/bonjour" "$project/Secrets.pas") \
    || fail "--check-binary finds texts in plain: $output"
echo "ok: $(tail -1 <<< "$output")"

# Nothing changed: the command leaves the unit as it is, and neither it nor
# the units that use it are compiled again.
compiled() {
    stat -c '%n %y' "$project/Secrets.pas" "$project"/lib/*-Debug/{Secrets,fenetre}.{ppu,o}
}
before=$(compiled)
build "$project"
grep -q "Secrets.pas déjà à jour, non réécrit : unité Secrets" "$project/build.log" \
    || fail "no summary of a unit left as it is: $(cat "$project/build.log")"
! grep -E "Compiling .*(Secrets|fenetre)\.pas" "$project/build.log" \
    || fail "lazbuild compiled units again with nothing changed"
[ "$(compiled)" = "$before" ] || fail "a build with nothing changed touched: $(compiled)"
echo "ok: a second build compiles nothing again"

# A changed messages.txt remakes the unit, and the program shows the new text.
sed -i 's/^TITRE = .*/TITRE = Titre changé à la construction/' "$project/messages.txt"
build "$project"
grep -q "Secrets.pas écrit : unité Secrets" "$project/build.log" || fail "the unit was not written again"
grep -qE "Compiling .*Secrets\.pas" "$project/build.log" || fail "lazbuild did not compile the changed unit"
shows_title "$project/bonjour" "Titre changé à la construction"

# Two units under two keys, from the README's one command, in a fresh copy
# built in the Default mode.
two_keys=$(grep -m1 "^sh -c 'ombrelis-cli --key-env" "$readme") || fail "the README shows no two-key command"
keys="$work/keys"
cp -r "$example" "$keys"
rm -rf "$keys/lib" "$keys/Secrets.pas" "$keys/bonjour"
printf 'AUTEUR = Pozsár Zsolt\n' >"$keys/autres.txt"
# As the IDE stores it: "&" is "&amp;" in the project file.
stored=$(sed 's/&/\&amp;/g' <<< "$two_keys")
sed -i "s|<Command Value=\"[^\"]*\"/>|<Command Value=\"$(sed 's/[&|\\]/\\&/g' <<< "$stored")\"/>|" "$keys/bonjour.lpi"
[ "$(grep -c -F -- "<Command Value=\"$stored\"/>" "$keys/bonjour.lpi")" -eq "$modes" ] \
    || fail "the two-key command is not in every build mode: $(grep Command "$keys/bonjour.lpi")"
(unset OMBRELIS_KEY; export CLE_SECRETS="première clé" CLE_AUTRES="seconde clé"; build "$keys" Default)
grep -q "Autres.pas écrit : unité Autres, 1 message chiffré" "$keys/build.log" \
    || fail "the two-key command did not write Autres: $(cat "$keys/build.log")"
for unit in Secrets:messages.txt:"première clé" Autres:autres.txt:"seconde clé"; do
    IFS=: read -r name messages key <<< "$unit"
    expected=$(cd "$keys" && ombrelis-cli -k "$key" --messages-file "$messages" --named --encoding utf-8 \
        --unit "$name" -o "$work/$name.pas" >/dev/null && cat "$work/$name.pas")
    [ "$(cat "$keys/$name.pas")" = "$expected" ] || fail "$name.pas is not enciphered under its own key"
done
echo "ok: the two-key command writes each unit under its own key"

# Control: the same program with its captions typed in the form designer.
control="$work/control"
cp -r "$example" "$control"
rm -rf "$control/lib" "$control/Secrets.pas" "$control/bonjour"
accueil=$(texts "$control" | sed -n 2p)
sed -i -e "s/^  OnCreate = FormCreate\$/  Caption = '$title'/" \
       -e "s/^    Width = 360\$/    Width = 360\n    Caption = '${accueil% }'/" "$control/fenetre.lfm"
sed -i -e '/procedure FormCreate/d' -e '/^{ The designer/,$d' "$control/fenetre.pas"
echo "end." >>"$control/fenetre.pas"
sed -i -e '/^uses$/{N;/Secrets;/d}' "$control/fenetre.pas"
build "$control"
set +e
output=$(ombrelis-cli --check-binary "$control/bonjour" "$control/Secrets.pas")
status=$?
set -e
[ "$status" -eq 3 ] || fail "--check-binary on the control build exited $status: $output"
grep -q "Message TITRE : TROUVÉ en clair (UTF-8)" <<< "$output" || fail "the designer's title is not found: $output"
grep -q "Message ACCUEIL : TROUVÉ en clair sans ses blancs de début ou de fin (UTF-8)" <<< "$output" \
    || fail "the designer's caption is not found: $output"
echo "PASS: the Lazarus example builds, shows its texts and holds none in plain"
