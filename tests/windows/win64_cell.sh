#!/usr/bin/env bash
# One cell of the Windows matrix: a Win64 program built with Free Pascal
# around a listing (or a unit) that ombrelis-cli writes, run under Wine.
#
#   build CLI WINDOWS_BUILD_DIR MODE FORM WAY
#       writes and compiles the cell's program: MODE objfpc|delphi|delphiunicode,
#       FORM an --encoding, WAY pasted-utf8|pasted-1252|included|unit.
#   run WINDOWS_BUILD_DIR MODE FORM WAY CODEPAGE
#       runs it under Wine with Windows's ANSI code page CODEPAGE (1252 or
#       65001), which the program must report, and keeps what it prints.
#   check WINDOWS_BUILD_DIR MODE FORM WAY CODEPAGE CHECK
#       checks, for each text of that run, CHECK: "text", that decode gives
#       its exact bytes in the program's strings (where they can hold it),
#       or "literal", that decode gives what the same text gives as a literal
#       wherever that literal shows the text, and the text where it does not.
#   check-binary CLI WINDOWS_BUILD_DIR MODE
#       ombrelis-cli --check-binary finds a program using the unit clean,
#       and the same program with one text as a literal not.
#
# The program prints, per text, "d<n>" (decode) and "l<n>" (the literal)
# lines: StringCodePage, then every character's code in hexadecimal.
set -euo pipefail

key="clé'1"
texts_of() { # form
    texts=("Hello, world" "Vidéo café — 5 €")
    [ "$1" = windows-1252 ] || texts+=("Ελληνικά" "日本")
}

mode_options() { # mode way
    case "$1" in
        objfpc) echo "-Mobjfpc -Sh" ;;
        delphi) echo "-Mdelphi" ;;
        # It reads a source as UTF-8 unless told otherwise after it.
        delphiunicode) echo "-Mdelphiunicode" ;;
        *) fail "unknown mode $1" ;;
    esac
    [ "$1-$2" != delphiunicode-pasted-1252 ] || echo "-Fccp1252"
}

# Writes cell.pas: the body (listing and decode, or the uses clause), the
# procedure that prints a string, and one decode and one literal per text.
write_program() { # body-file qualifier
    {
        echo "program cell;"
        cat "$1"
        cat <<'PASCAL'

procedure Show(const name: String; const s: String);
var
  i: Integer;
begin
  Write(name, ' ', StringCodePage(s), ' ');
  for i := 1 to Length(s) do
    Write(HexStr(Ord(s[i]), 2 * SizeOf(s[i])));
  WriteLn;
end;

begin
  WriteLn('acp ', DefaultSystemCodePage);
PASCAL
        local n=1
        for text in "${texts[@]}"; do
            echo "  Show('d$n', ${2}decode(${2}cle, ${2}_mess$n));"
            echo "  Show('l$n', '$text');"
            n=$((n + 1))
        done
        echo "end."
    } >cell.pas
}

build() { # cli mode form way
    local cli="$1" mode="$2" form="$3" way="$4"
    texts_of "$form"
    local dir="$windows_build/cells/$mode-$form-$way"
    rm -rf "$dir"
    mkdir -p "$dir"
    cd "$dir"
    case "$way" in
        pasted-utf8 | pasted-1252)
            "$cli" --encoding "$form" --decoder --key "$key" "${texts[@]}" >body.txt
            write_program body.txt ""
            if [ "$way" = pasted-1252 ]; then
                iconv -f UTF-8 -t WINDOWS-1252 cell.pas >cell-1252.pas
                mv cell-1252.pas cell.pas
            fi
            ;;
        included)
            "$cli" --encoding "$form" --decoder --key "$key" "${texts[@]}" >display.txt
            { echo '{$I CODE.DTA}'; sed '1,/^$/d' display.txt; } >body.txt
            write_program body.txt ""
            ;;
        unit)
            "$cli" --encoding "$form" --unit Secrets --key "$key" "${texts[@]}" >/dev/null
            echo "uses Secrets;" >body.txt
            write_program body.txt "Secrets."
            ;;
        *) fail "unknown way $way" ;;
    esac
    # shellcheck disable=SC2046
    fpc -Twin64 -Fu"$rtl_cache" $(mode_options "$mode" "$way") -Criot cell.pas >build.log 2>&1 \
        || { tail -20 build.log; fail "fpc -Twin64 failed on $dir/cell.pas"; }
    echo "built $dir/cell.exe"
}

# Wine takes Windows's locale, and with it the ANSI code page, from LC_ALL:
# English (United States) has 1252; Hindi has none, for which Wine, as
# Windows with its UTF-8 option, takes 65001.
locale_for() { # codepage
    case "$1" in
        1252) echo en_US.UTF-8 ;;
        65001) echo hi_IN.UTF-8 ;;
        *) fail "no locale known for code page $1" ;;
    esac
}

# The hexadecimal of a text in a code page (1200: UTF-16), nothing when the
# code page cannot hold it.
hex_in() { # codepage text
    case "$1" in
        1200) printf '%s' "$2" | iconv -f UTF-8 -t UTF-16BE | xxd -p -u | tr -d '\n' ;;
        65001) printf '%s' "$2" | xxd -p -u | tr -d '\n' ;;
        1252)
            local hex
            hex=$(printf '%s' "$2" | iconv -f UTF-8 -t WINDOWS-1252 2>/dev/null | xxd -p -u | tr -d '\n') || return 0
            printf '%s' "$hex"
            ;;
    esac
}

# The code page of the program's strings: 16-bit in delphiunicode, the ANSI
# code page otherwise.
strings_codepage() { # mode codepage
    if [ "$1" = delphiunicode ]; then echo 1200; else echo "$2"; fi
}

# A line, "code page hexadecimal", holding the text in the program's
# strings; nothing when they cannot hold it.
text_line() { # mode codepage text
    local strings hex
    strings=$(strings_codepage "$1" "$2")
    hex=$(hex_in "$strings" "$3")
    [ -z "$hex" ] || echo "$strings $hex"
}

# Whether a literal's line holds the text in the literal's own code page.
# It does not where the source is not in the encoding the program's strings
# take it in: a UTF-8 source under code page 1252, a Windows-1252 source
# under 65001 give the source's bytes read in another code page.
literal_shows() { # line text
    local hex
    hex=$(hex_in "${1%% *}" "$2")
    [ -n "$hex" ] && [ "${1#* }" = "$hex" ]
}

# The lines of a run's output by name, "code page hexadecimal", code page 0
# (CP_ACP) read as the ANSI code page: into the array lines.
read_lines() { # output codepage
    declare -gA lines=()
    local name page hex
    while read -r name page hex; do
        [ "$page" != 0 ] || page=$2
        lines[$name]="$page $hex"
    done <"$1"
}

run() { # mode form way codepage
    local mode="$1" form="$2" way="$3" codepage="$4"
    local dir="$windows_build/cells/$mode-$form-$way"
    [ -f "$dir/cell.exe" ] || fail "no $dir/cell.exe: its build failed"
    cd "$dir"
    rm -f "run-$codepage.txt"
    # Into a file, not a pipe: Wine's own processes, started by the first
    # program, keep what it was given open as long as the wineserver runs.
    LC_ALL=$(locale_for "$codepage") "$wine" ./cell.exe </dev/null >"run-$codepage.wine" 2>&1 \
        || fail "cell.exe failed under Wine: $(cat "run-$codepage.wine")"
    tr -d '\r' <"run-$codepage.wine" >"run-$codepage.partial"
    local acp
    acp=$(awk '$1 == "acp" { print $2 }' "run-$codepage.partial")
    [ "$acp" = "$codepage" ] || fail "Wine gave the program DefaultSystemCodePage ${acp:-none}, not $codepage"
    mv "run-$codepage.partial" "run-$codepage.txt"
    cat "run-$codepage.txt"
}

# "text": decode gives the text in the program's strings, where they can
# hold it. "literal": decode gives what the same text gives as a literal,
# bytes and code page, wherever the literal shows the text; where it does
# not (its source in another encoding than the program's strings), decode
# gives the text instead.
check() { # mode form way codepage check
    local mode="$1" form="$2" way="$3" codepage="$4" check="$5"
    texts_of "$form"
    local output="$windows_build/cells/$mode-$form-$way/run-$codepage.txt"
    [ -f "$output" ] || fail "no $output: the program did not run"
    read_lines "$output" "$codepage"
    local failures=0 n=1 got want literal what
    for text in "${texts[@]}"; do
        got=${lines[d$n]-} literal=${lines[l$n]-}
        n=$((n + 1))
        if [ "$check" = literal ] && literal_shows "$literal" "$text"; then
            want=$literal what="the literal"
        else
            want=$(text_line "$mode" "$codepage" "$text") what="the text"
            [ "$check" = text ] || what="the text (the literal gives [$literal])"
            if [ -z "$want" ]; then
                echo "not held by the strings of code page $codepage: $text (decode gives $got, the literal $literal)"
                continue
            fi
        fi
        if [ "$got" = "$want" ]; then
            echo "ok: $text ($got, $what)"
        else
            echo "FAIL: $text: decode gives [$got], $what [$want]"
            failures=$((failures + 1))
        fi
    done
    [ "$failures" -eq 0 ] || exit 1
}

check_binary() { # cli mode
    local cli="$1" mode="$2"
    texts=("Vidéo café — 5 €" "Ελληνικά")
    local dir="$windows_build/cells/check-$mode"
    rm -rf "$dir"
    mkdir -p "$dir"
    cd "$dir"
    "$cli" --encoding utf-8 --unit Secrets --key "$key" "${texts[@]}" >/dev/null
    cat >clean.pas <<PASCAL
program clean;
uses Secrets;
begin
  WriteLn(Secrets.decode(Secrets.cle, Secrets._mess1));
  WriteLn(Secrets.decode(Secrets.cle, Secrets._mess2));
end.
PASCAL
    sed "s/^begin\$/begin\n  if ParamCount > 99 then WriteLn('${texts[0]}');/; s/program clean/program control/" clean.pas >control.pas
    local program output status
    for program in clean control; do
        # shellcheck disable=SC2046
        fpc -Twin64 -Fu"$rtl_cache" $(mode_options "$mode" unit) -Criot "$program.pas" >"$program.log" 2>&1 \
            || { tail -20 "$program.log"; fail "fpc -Twin64 failed on $dir/$program.pas"; }
    done
    output=$("$cli" --check-binary clean.exe Secrets.pas 2>&1) \
        || fail "--check-binary on a clean Win64 program exited $?: $output"
    echo "clean.exe: $output"
    status=0
    output=$("$cli" --check-binary control.exe Secrets.pas 2>&1) || status=$?
    [ "$status" -eq 3 ] || fail "--check-binary on the control exited $status, not 3: $output"
    grep -q "^Message 1 : TROUVÉ" <<<"$output" || fail "--check-binary does not report message 1 found: $output"
    grep -q "^Message 2 : absent" <<<"$output" || fail "--check-binary does not report message 2 absent: $output"
    echo "control.exe: $output"
}

command="$1"
shift
case "$command" in
    build) cli="$1"; windows_build="$2"; shift 2 ;;
    run | check) windows_build="$1"; shift ;;
    check-binary) cli="$1"; windows_build="$2"; shift 2 ;;
    *) echo "usage: see $0" >&2; exit 2 ;;
esac
# shellcheck source=win64_env.sh
source "$(dirname "$0")/win64_env.sh"
case "$command" in
    build) build "$cli" "$@" ;;
    run) run "$@" ;;
    check) check "$@" ;;
    check-binary) check_binary "$cli" "$@" ;;
esac
