#!/usr/bin/env bash
# The names of the units the installed Free Pascal compiler and Lazarus's LCL
# and LazUtils provide, from their .ppu files: a unit of Ombrelis named so
# would stand in place of one a program uses.
#
#   compiler_unit_names.sh --names   prints them, one a line, in small letters
#   compiler_unit_names.sh           writes core/compiler_unit_names.cpp
#
# The compiler's units are where it says it looks for them; Lazarus's under
# LAZARUS_DIR (/usr/lib/lazarus/default unless given).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
lazarus="${LAZARUS_DIR:-/usr/lib/lazarus/default}"

compiler_unit_dirs() {
    local work
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' RETURN
    printf 'begin end.\n' >"$work/empty.pas"
    (cd "$work" && fpc -vt empty.pas 2>&1 || true) | sed -n 's/^Using unit path: //p'
}

lazarus_unit_dirs() {
    local target
    target="$(fpc -iTP)-$(fpc -iTO)"
    for dir in "$lazarus/lcl/units/$target" "$lazarus/lcl/units/$target"/*/ \
        "$lazarus/components/lazutils/lib/$target"; do
        [ -d "$dir" ] && printf '%s\n' "$dir"
    done
    return 0
}

unit_names() {
    { compiler_unit_dirs; lazarus_unit_dirs; } | while read -r dir; do
        find "$dir" -maxdepth 1 -name '*.ppu' -printf '%f\n'
    done | sed 's/\.ppu$//' | tr '[:upper:]' '[:lower:]' | grep -x '[a-z_][a-z0-9_]*' | LC_ALL=C sort -u
}

write_table() {
    local names
    names="$(unit_names)"
    [ -n "$names" ] || { echo "compiler_unit_names.sh: no unit found: is fpc installed?" >&2; exit 1; }
    cat <<EOF
// Written by tools/compiler_unit_names.sh from the units of Free Pascal $(fpc -iV)
// and Lazarus's LCL and LazUtils; run it again rather than editing this file.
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
    write_table >"$root/core/compiler_unit_names.cpp"
fi
