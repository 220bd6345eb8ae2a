#!/usr/bin/env bash
# start: makes the tests' Wine prefix in the build tree (once) and starts a
# persistent wineserver on it, so that the tests' programs share it.
# stop: stops that wineserver and waits for its end.
# Usage: wine_prefix.sh WINDOWS_BUILD_DIR start|stop
set -euo pipefail
windows_build="$1"
# shellcheck source=win64_env.sh
source "$(dirname "$0")/win64_env.sh"
ready="$WINEPREFIX/.ombrelis-ready"

case "$2" in
    start)
        # A prefix whose making was interrupted is made again from nothing.
        [ -f "$ready" ] || rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
        # Exit status 2: a server runs on the prefix already (a run before
        # this one was interrupted), which serves as well.
        "$wineserver" -p </dev/null >/dev/null 2>&1 || [ $? -eq 2 ] || fail "wineserver -p did not start on $WINEPREFIX"
        # Makes the prefix the first time, and starts Wine's own processes
        # for the server's lifetime, their output to a log of their own.
        "$wine" wineboot -i </dev/null >"$windows_build/wineboot.log" 2>&1 \
            || { tail -20 "$windows_build/wineboot.log"; fail "wineboot -i failed in $WINEPREFIX"; }
        touch "$ready"
        ;;
    stop)
        # Waits for the server to end, so that no Wine process of the run
        # outlives it; none running is fine.
        "$wineserver" -k 2>/dev/null || true
        "$wineserver" -w 2>/dev/null || true
        ;;
    *) fail "usage: $0 WINDOWS_BUILD_DIR start|stop" ;;
esac
