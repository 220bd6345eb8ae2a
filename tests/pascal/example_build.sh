#!/bin/bash
# Builds examples/pascal the way its Makefile is meant to be used, with the
# freshly built ombrelis-cli, in a private copy of the example: the program
# must print every message of messages.txt, its binary must hold none of them
# in plain, and a binary that does must fail the check naming the message.
# A second build with nothing changed compiles nothing again, a changed
# messages.txt remakes the unit, and a fresh copy builds, with make and with
# the plain fpc script alike, each as the README shows it.
# Usage: example_build.sh OMBRELIS_CLI EXAMPLE_DIR README
set -u

cli=$1
example=$2
readme=$3
for tool in make fpc; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fresh_copy() { # directory
    mkdir "$1" && cp "$example"/Makefile "$example"/build.sh "$example"/hello.pas "$example"/messages.txt "$1"/
}
fresh_copy "$work/make" || exit 1
cd "$work/make" || exit 1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The texts of messages.txt, in file order: everything after the first "=".
texts() {
    sed 's/^[^=]*=//' messages.txt
}

# Nothing a build prints may hold a text: its log is often public.
no_text_in() { # what output
    while IFS= read -r text; do
        ! grep -qF -- "$text" <<< "$2" || fail "$1 printed a plain text: $text"
    done < <(texts)
}

# Without a key the build stops before anything is written, and says why.
unset OMBRELIS_KEY
output=$(make OMBRELIS_CLI="$cli" 2>&1) && fail "make without OMBRELIS_KEY succeeded"
grep -q "OMBRELIS_KEY est vide ou absente" <<< "$output" || fail "no French message about the missing key: $output"
[ ! -e Secrets.pas ] || fail "Secrets.pas written without a key"

export OMBRELIS_KEY="clé d'essai ☂"
output=$(make OMBRELIS_CLI="$cli" 2>&1) || fail "make failed: $output"
no_text_in "make" "$output"
grep -q "Secrets.pas écrit : unité Secrets, 3 messages chiffrés" <<< "$output" || fail "no summary in the log: $output"
run=$(./hello) || fail "hello failed"
[ "$run" = "$(texts)" ] || fail "hello printed: $run"
while IFS= read -r text; do
    ! grep -qF -- "$text" hello || fail "hello holds in plain: $text"
done < <(texts)

output=$(make OMBRELIS_CLI="$cli" check 2>&1) || fail "make check failed on a clean binary: $output"
no_text_in "make check" "$output"

# The times of the files a build makes, to the nanosecond.
times() {
    stat -c '%n %y' "$@"
}

# Nothing changed: nothing to make. A messages.txt saved again without a
# change runs ombrelis-cli, which leaves the unit as it is, and neither the
# unit nor the program is compiled again.
built=$(times Secrets.pas Secrets.ppu Secrets.o hello)
make -q OMBRELIS_CLI="$cli" || fail "a second make has something to do"
touch messages.txt
output=$(make OMBRELIS_CLI="$cli" 2>&1) || fail "make after saving messages.txt unchanged failed: $output"
grep -q "Secrets.pas déjà à jour, non réécrit : unité Secrets, 3 messages chiffrés" <<< "$output" \
    || fail "no summary of a unit left as it is: $output"
! grep -q "^fpc " <<< "$output" || fail "fpc ran for an unchanged unit: $output"
[ "$(times Secrets.pas Secrets.ppu Secrets.o hello)" = "$built" ] || fail "an unchanged build touched: $(times Secrets.pas Secrets.ppu Secrets.o hello)"

# A changed text is enciphered again on the next build, and its unit
# compiled again.
sed -i 's/^SALUTATION=.*/SALUTATION=Salut, texte modifié !/' messages.txt
output=$(make OMBRELIS_CLI="$cli" 2>&1) || fail "make after changing messages.txt failed: $output"
[ "$(./hello | head -n 1)" = "Salut, texte modifié !" ] || fail "Secrets.pas not regenerated: $(./hello)"
[ "$(times Secrets.ppu)" != "$(grep Secrets.ppu <<< "$built")" ] || fail "the unit was not compiled again"

# Control: the same program also carrying one message in plain.
url=$(sed -n 's/^URL_API=//p' messages.txt)
url_replacement=$(sed 's/[&|\\]/\\&/g' <<< "$url")
sed -i "s|^end\.|  if ParamCount > 99 then WriteLn('$url_replacement');\nend.|" hello.pas
output=$(make OMBRELIS_CLI="$cli" 2>&1) || fail "control build failed: $output"
grep -qF -- "$url" hello || fail "the control binary does not hold the plain text"
output=$("$cli" --check-binary hello Secrets.pas 2>&1)
status=$?
[ "$status" -eq 3 ] || fail "--check-binary on the control binary exited $status, not 3: $output"
# One line per message: the planted one found, the others absent.
grep "URL_API" <<< "$output" | grep -qv "absent" || fail "--check-binary does not report URL_API found: $output"
for name in SALUTATION MOT_DE_PASSE_BASE; do
    grep "$name" <<< "$output" | grep -q "absent" || fail "--check-binary does not report $name absent: $output"
done
make OMBRELIS_CLI="$cli" check > /dev/null 2>&1 && fail "make check passed on the control binary"

# Plain fpc, through the script the README shows, from a fresh copy: the
# unit is written before the compiler runs, compiled again only when its
# texts change.
fresh_copy "$work/fpc" || exit 1
cd "$work/fpc" || exit 1
while IFS= read -r line; do
    grep -qxF -- "$line" "$readme" || fail "the README does not show build.sh's command: $line"
done < <(sed -n '/^set -e$/,$p' build.sh | tail -n +2)
output=$(PATH="$(dirname "$cli"):$PATH" ./build.sh 2>&1) || fail "build.sh failed in a fresh copy: $output"
no_text_in "build.sh" "$output"
[ "$(./hello)" = "$(texts)" ] || fail "hello built by build.sh printed: $(./hello)"
built=$(times Secrets.pas Secrets.ppu Secrets.o)
output=$(PATH="$(dirname "$cli"):$PATH" ./build.sh 2>&1) || fail "build.sh failed a second time: $output"
grep -q "Secrets.pas déjà à jour, non réécrit" <<< "$output" || fail "build.sh rewrote the unit: $output"
! grep -q "Compiling Secrets.pas" <<< "$output" || fail "fpc compiled an unchanged unit again: $output"
[ "$(times Secrets.pas Secrets.ppu Secrets.o)" = "$built" ] || fail "build.sh touched: $(times Secrets.pas Secrets.ppu Secrets.o)"
sed -i 's/^SALUTATION=.*/SALUTATION=Texte changé/' messages.txt
output=$(PATH="$(dirname "$cli"):$PATH" ./build.sh 2>&1) || fail "build.sh failed after a change: $output"
grep -q "Compiling Secrets.pas" <<< "$output" || fail "fpc did not compile the changed unit: $output"
[ "$(./hello | head -n 1)" = "Texte changé" ] || fail "build.sh did not remake the unit: $(./hello)"

# A project's own Makefile, as the README gives its rules, from a fresh
# copy and then after a change.
fresh_copy "$work/own" || exit 1
cd "$work/own" || exit 1
sed -n '/^```make$/,/^```$/{/^```/d;p}' "$readme" > Makefile
grep -q '^Secrets.pas: messages.txt$' Makefile || fail "the README shows no make rule for Secrets.pas"
export PATH="$(dirname "$cli"):$PATH"
output=$(make 2>&1) || fail "the README's Makefile failed in a fresh copy: $output"
[ "$(./hello)" = "$(texts)" ] || fail "hello built by the README's Makefile printed: $(./hello)"
make -q || fail "the README's Makefile has something to do a second time"
sed -i 's/^SALUTATION=.*/SALUTATION=Texte remplacé/' messages.txt
output=$(make 2>&1) || fail "the README's Makefile failed after a change: $output"
[ "$(./hello | head -n 1)" = "Texte remplacé" ] || fail "the README's Makefile kept a stale unit: $(./hello)"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
