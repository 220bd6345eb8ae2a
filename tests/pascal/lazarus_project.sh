#!/usr/bin/env bash
# The Lazarus worked example built as its README says: lazbuild in the
# project's Debug build mode (range and overflow checks), its "Execute
# before" command writing the unit Secrets from messages.txt with the key
# from the environment. The build log holds no text, the window shows its
# title exactly, and the binary holds no text in plain; a control build with
# the captions typed in the form designer holds them all.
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

build() { # directory
    (cd "$1" && lazbuild --build-mode=Debug bonjour.lpi >build.log 2>&1) \
        || { tail -20 "$1/build.log"; fail "lazbuild failed in $1"; }
    compgen -G "$1/lib/*-Debug/fenetre.o" >/dev/null || fail "lazbuild did not build the Debug mode"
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
"$project/bonjour" &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
shown=$(xprop -id "$window" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p')
[ "$shown" = "$title" ] || fail "the window's title is \"$shown\", not \"$title\""
echo "ok: the window's title is $shown"
kill "${pids[-1]}"

output=$(ombrelis-cli --check-binary "$project/bonjour" "$project/Secrets.pas") \
    || fail "--check-binary finds texts in plain: $output"
echo "ok: $(tail -1 <<< "$output")"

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
