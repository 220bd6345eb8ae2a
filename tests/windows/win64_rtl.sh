#!/usr/bin/env bash
# Builds Free Pascal's Win64 run-time units (System, ObjPas, SysUtils,
# Classes and the rest of buildrtl, UUChar for -Mdelphiunicode) from
# Debian's fpc-source into the build tree, once: `fpc -Twin64 -Fu<cache>`
# then builds Windows programs.
# Usage: win64_rtl.sh WINDOWS_BUILD_DIR
set -euo pipefail
windows_build="$1"
# shellcheck source=win64_env.sh
source "$(dirname "$0")/win64_env.sh"

[ -f "$rtl_cache/buildrtl.ppu" ] && [ -f "$rtl_cache/uuchar.ppu" ] && exit 0

rtl="$fpc_rtl_source"
staging=$(mktemp -d "$rtl_cache.XXXXXX")
trap 'rm -rf "$staging"' EXIT
compile() {
    ppcx64 -Twin64 -n -FE"$staging" -Fu"$staging" -Fi"$rtl/inc" -Fi"$rtl/x86_64" -Fi"$rtl/win64" \
        -Fu"$rtl/inc" -Fu"$rtl/x86_64" "$@" >>"$staging/build.log" 2>&1 \
        || { tail -20 "$staging/build.log"; fail "ppcx64 -Twin64 $* failed"; }
}
compile -Us -Sg -Fi"$rtl/win" "$rtl/win64/system.pp"
compile -Fi"$rtl/objpas" "$rtl/objpas/objpas.pp"
compile -Fi"$rtl/objpas/sysutils" -Fi"$rtl/objpas/classes" -Fi"$rtl/win" -Fi"$rtl/objpas" \
    -Fi"$rtl/win/wininc" -Fu"$rtl/win/wininc" -Fu"$rtl/win" -Fu"$rtl/objpas" \
    -Fi"$rtl/charmaps" -Fu"$rtl/charmaps" "$rtl/win64/buildrtl.pp"
compile "$rtl/inc/uuchar.pp"
rm -rf "$rtl_cache"
mv "$staging" "$rtl_cache"
echo "Win64 RTL built in $rtl_cache"
