#!/bin/bash
# Builds examples/pascal the way its Makefile is meant to be used, with the
# freshly built ombrelis-cli, in a private copy of the example: the program
# must print every message of messages.txt, its binary must hold none of them
# in plain, and a binary that does must fail the check naming the message.
# Usage: example_build.sh OMBRELIS_CLI EXAMPLE_DIR
set -u

cli=$1
example=$2
for tool in make fpc; do
    if ! command -v "$tool" > /dev/null; then
        echo "SKIP: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$example"/Makefile "$example"/hello.pas "$example"/messages.txt "$work"/
cd "$work" || exit 1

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

# A changed text is enciphered again on the next build.
sed -i 's/^SALUTATION=.*/SALUTATION=Salut, texte modifié !/' messages.txt
output=$(make OMBRELIS_CLI="$cli" 2>&1) || fail "make after changing messages.txt failed: $output"
[ "$(./hello | head -n 1)" = "Salut, texte modifié !" ] || fail "Secrets.pas not regenerated: $(./hello)"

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

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
