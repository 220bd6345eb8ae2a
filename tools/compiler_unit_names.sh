#!/usr/bin/env bash
# The names of the units of Free Pascal, for every target, and of Lazarus's
# LCL and components: a unit of Ombrelis named so would stand in place of one
# a program uses, on Linux as on Windows or macOS.
#
#   compiler_unit_names.sh --names   prints them, one a line, in small letters
#   compiler_unit_names.sh           writes core/compiler_unit_names.cpp
#
# The names come from the .ppu files where the compiler says it looks for
# units, from the units declared in Free Pascal's sources under FPC_SOURCE_DIR
# (/usr/share/fpcsrc/<version>, package fpc-source) for the targets not
# installed, and from the .ppu files and sources of the LCL and the run-time
# components under LAZARUS_DIR (/usr/lib/lazarus/default unless given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lazarus="${LAZARUS_DIR:-/usr/lib/lazarus/default}"
fpc_source="${FPC_SOURCE_DIR:-/usr/share/fpcsrc/$(fpc -iV)}"

compiler_unit_dirs() {
    local work
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' RETURN
    printf 'begin end.\n' >"$work/empty.pas"
    (cd "$work" && fpc -vt empty.pas 2>&1 || true) | sed -n 's/^Using unit path: //p'
}

# The LCL and the components a program may use, as NUL-ended paths; the
# IDE's plugins and design-time packages hold no program's unit.
lazarus_dirs() {
    local dir
    for dir in "$lazarus/lcl" "$lazarus/components"; do
        if [ -d "$dir" ]; then printf '%s\0' "$dir"; fi
    done
}

lazarus_files() {
    lazarus_dirs | xargs -0 -r -I{} find {} -type d \( -iname ideplugin -o -iname design -o -iname ide \
        -o -iname 'example*' -o -iname 'demo*' -o -iname 'test*' \) -prune -o -type f \( "$@" \) -print0
}

installed_unit_names() {
    compiler_unit_dirs | while read -r dir; do
        find "$dir" -maxdepth 1 -name '*.ppu' -printf '%f\n'
    done
    lazarus_files -name '*.ppu' | tr '\0' '\n' | sed 's|.*/||'
}

# The RTL of every target and the packages' sources, with Lazarus's where
# they are installed; examples and tests are left out.
source_files() {
    {
        if [ -d "$fpc_source/rtl" ]; then printf '%s\0' "$fpc_source/rtl"; fi
        if [ -d "$fpc_source/packages" ]; then
            find "$fpc_source/packages" -mindepth 2 -maxdepth 2 -name src -type d -print0
        fi
    } | xargs -0 -r -I{} find {} -type d \( -iname 'example*' -o -iname 'demo*' -o -iname 'test*' \) -prune \
        -o -type f \( -iname '*.pp' -o -iname '*.pas' \) -print0
    lazarus_files -iname '*.pp' -o -iname '*.pas'
}

# A unit's name is the one its source declares after the leading comments:
# the file's name may differ, and a program or an include file declares none.
declared_unit_names() {
    perl -e '
        local $/ = "\0";
        while (my $path = <STDIN>) {
            chomp $path;
            open(my $file, "<", $path) or die "compiler_unit_names.sh: $path: $!\n";
            read($file, my $text, 65536);
            close $file;
            $text =~ s/^\xEF\xBB\xBF//;
            1 while $text =~ s/^(?:\s+|\{.*?\}|\(\*.*?\*\)|\/\/[^\n]*)//s;
            print "$1\n" if $text =~ /^unit\s+([A-Za-z_][\w.]*)(?=[\s;{(\/])/i;
        }
    '
}

unit_names() {
    { installed_unit_names | sed 's/\.ppu$//'; source_files | declared_unit_names; } |
        tr '[:upper:]' '[:lower:]' | grep -xE '[a-z_][a-z0-9_]*(\.[a-z_][a-z0-9_]*)*' | LC_ALL=C sort -u
}

write_table() {
    local names
    [ -d "$fpc_source/rtl" ] || {
        echo "compiler_unit_names.sh: no Free Pascal sources in $fpc_source: install fpc-source or give FPC_SOURCE_DIR" >&2
        exit 1
    }
    names="$(unit_names)"
    [ -n "$names" ] || { echo "compiler_unit_names.sh: no unit found: is fpc installed?" >&2; exit 1; }
    cat <<EOF
// Written by tools/compiler_unit_names.sh from the units of Free Pascal $(fpc -iV)
// for every target and of Lazarus's LCL and components; run it again rather
// than editing this file.
#include "core/compiler_unit_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ombrelis {

namespace {

// In byte order, for a binary search.
constexpr std::array<std::string_view, $(printf '%s\n' "$names" | wc -l)> CompilerUnitNames = {
EOF
    printf '%s\n' "$names" | sed 's/.*/    "&",/'
    cat <<'EOF'
};

} // namespace

bool isCompilerUnitName(const QString &name)
{
    const QByteArray small = name.toLower().toLatin1();
    return std::binary_search(CompilerUnitNames.cbegin(), CompilerUnitNames.cend(),
                              std::string_view(small.constData(), size_t(small.size())));
}

} // namespace ombrelis
EOF
}

if [ "${1:-}" = --names ]; then
    unit_names
else
    table="$(write_table)"
    printf '%s\n' "$table" >"$root/core/compiler_unit_names.cpp"
fi
