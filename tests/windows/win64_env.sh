# shellcheck shell=bash
# Sourced by the Windows tests. Finds Free Pascal's sources and Wine, skips
# the test (exit 77) when one is missing, and sets up an environment in which
# Wine runs in the build tree's own prefix, needs no display and asks nothing.
# Expects $windows_build (the tests' build folder); defines $fpc_rtl_source,
# $rtl_cache, $wine, $wineserver and fail MESSAGE.

skip() { echo "SKIP: $* (tools/install-packages.sh test installs it)"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v fpc >/dev/null || skip "fpc is not installed"
fpc_rtl_source="/usr/share/fpcsrc/$(fpc -iV)/rtl"
[ -f "$fpc_rtl_source/win64/system.pp" ] || skip "fpc-source is not installed: no $fpc_rtl_source"

# Debian's wine64 package puts its loader outside PATH.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(dirname "$wine")/wineserver
if [ ! -x "$wine" ] || [ ! -x "$wineserver" ]; then skip "wine64 is not installed"; fi

rtl_cache="$windows_build/rtl"
export WINEPREFIX="$windows_build/prefix" WINEDEBUG=-all DISPLAY=
# No Mono or Gecko to install, no menu entries in the user's desktop.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
