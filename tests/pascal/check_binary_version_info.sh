#!/usr/bin/env bash
# --check-binary on a real program built by lazbuild: the project's Version
# Info lands in plain, as UTF-16LE, in the resources Free Pascal links into
# the program, and so does a caption typed in a form; two units' texts are
# enciphered; a literal stays in plain in the data. One run searches both units and a file of texts no listing
# holds, says where each text lies and what to do, and never prints one. A
# form given wrongly by --encoding is refused, or still finds the text.
# Usage: check_binary_version_info.sh OMBRELIS_CLI FIXTURE_DIR
set -euo pipefail
cli="$1"
fixture="$2"

if ! command -v lazbuild >/dev/null || ! command -v readelf >/dev/null; then
    echo "SKIP: lazbuild or readelf is not installed (tools/install-packages.sh test installs them)"
    exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

cp "$fixture"/versions.lp? "$fixture"/fenetre.* "$work"
cd "$work"
printf 'TITRE=Titre à cacher\n' >titres.txt
printf 'AUTEUR=Pozsár Zsolt\n' >auteurs.txt
"$cli" --messages-file titres.txt --named --encoding utf-8 --unit Titres --key "clé une" >/dev/null
"$cli" --messages-file auteurs.txt --named --encoding windows-1252 --unit Auteurs --key "clé deux" >/dev/null
lazbuild versions.lpi >build.log 2>&1 || { tail -20 build.log; fail "lazbuild failed"; }

# Where readelf says Free Pascal keeps the resources.
read -r resources_start resources_size < <(readelf -SW versions | sed -E 's/^ *\[ *[0-9]+\] //' \
    | awk '$1 == "fpc.resources" { print $4, $5 }')
[ -n "${resources_start:-}" ] || fail "the program has no fpc.resources section: $(readelf -SW versions)"
resources_start=$((16#$resources_start))
resources_size=$((16#$resources_size))

# check EXPECTED_STATUS ARGUMENTS...: the run's output, its status checked;
# no text of the program's may show in it.
check() {
    local expected="$1"
    shift
    local status=0
    output=$("$cli" --check-binary versions "$@" 2>&1 <"${stdin:-/dev/null}") || status=$?
    [ "$status" -eq "$expected" ] || fail "--check-binary $* exited $status, not $expected: $output"
    for text in "Titre à cacher" "Pozsár" "Produit à cacher" "Ligne laissée" "Jamais écrit" "Légende"; do
        if grep -qF "$text" <<<"$output"; then fail "--check-binary $* prints a text: $output"; fi
    done
}

in_resources() { # LINE_PATTERN: the line's offset lies in fpc.resources
    local line offset
    line=$(grep -E "$1" <<<"$output") || fail "no line matches $1: $output"
    offset=$(sed -E "s/.*à l'octet ([0-9]+).*/\1/" <<<"$line")
    [ "$offset" -ge "$resources_start" ] && [ "$offset" -lt $((resources_start + resources_size)) ] \
        || fail "offset $offset is not in fpc.resources ($resources_start, $resources_size bytes): $line"
}

# Two units at once.
check 3 Titres.pas Auteurs.pas
grep -qx "Titres.pas : Message TITRE : absent" <<<"$output" || fail "TITRE is not reported absent: $output"
in_resources "^Auteurs.pas : Message AUTEUR : TROUVÉ en clair \(UTF-16LE\) à l'octet [0-9]+, dans fpc.resources \(ressources, Version Info\)$"
grep -q "^Auteurs.pas : Message AUTEUR : les informations de version (Version Info) .*laissez ce champ vide dans les options du projet" \
    <<<"$output" || fail "no advice for the Version Info: $output"
grep -qx "1 message(s) en clair sur 2 dans versions." <<<"$output" || fail "wrong summary: $output"

# Texts in no listing, from a file and from standard input.
printf 'Produit à cacher\r\n\r\nLigne laissée en clair\r\nJamais écrit\r\nLégende laissée dans la fiche\r\n' >textes.txt
check 3 Titres.pas --texts textes.txt
in_resources "^Texte de la ligne 1 de textes.txt : TROUVÉ en clair \(UTF-16LE\) à l'octet [0-9]+, dans fpc.resources \(ressources, Version Info\)$"
grep -qE "^Texte de la ligne 3 de textes.txt : TROUVÉ en clair \(UTF-8\) à l'octet [0-9]+, dans \.[a-z.]+ \(données\)" \
    <<<"$output" || fail "the literal is not found in the data: $output"
grep -qx "Texte de la ligne 4 de textes.txt : absent" <<<"$output" || fail "line 4 is not absent: $output"
in_resources "^Texte de la ligne 5 de textes.txt : TROUVÉ en clair \(UTF-8\) à l'octet [0-9]+, dans fpc.resources \(ressources, fiche\)$"
grep -q "^Texte de la ligne 5 de textes.txt : une fiche le garde en clair .*laissez la propriété vide dans le concepteur" \
    <<<"$output" || fail "no advice for the form: $output"
stdin=textes.txt check 3 --texts -
grep -q "^Texte de la ligne 1 de l'entrée standard : TROUVÉ" <<<"$output" || fail "standard input is not searched: $output"

# Each form given wrongly: a unit's and byte arrays' are known, and refused.
for wrong in windows-1252 unicode; do
    check 2 Titres.pas --encoding "$wrong"
    grep -q "Titres.pas" <<<"$output" || fail "the refusal does not name the unit: $output"
done
for wrong in utf-8 unicode; do
    check 2 Auteurs.pas --encoding "$wrong"
done
# A listing of strings is searched in both readings whatever --encoding
# says: a Windows-1252 text that is no UTF-8 is reported too.
"$cli" --key "clé trois" -o auteur.dta "Pozsár Zsolt" >/dev/null
"$cli" --key "clé quatre" --encoding utf-8 -o produit.dta "Produit à cacher" >/dev/null
check 2 auteur.dta --encoding unicode
check 3 auteur.dta --encoding utf-8
in_resources "^Message 1 : TROUVÉ en clair \(UTF-16LE\) à l'octet [0-9]+, dans fpc.resources"
grep -q "^Message 1 : sa constante ne se déchiffre pas en un texte de sa forme : ce n'est pas de l'UTF-8 valide" \
    <<<"$output" || fail "the wrong form is not reported: $output"
check 3 produit.dta --encoding windows-1252
in_resources "^Message 1 : TROUVÉ en clair \(UTF-16LE\) à l'octet [0-9]+, dans fpc.resources"
echo "PASS"
