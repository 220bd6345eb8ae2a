#!/usr/bin/env bash
# Builds Ombrelis and starts it; arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-packages.sh" run

(cd "$root" && cmake --preset release >/dev/null && cmake --build --preset release --parallel "$(nproc)")
exec "$root/build/release/ui/ombrelis" "$@"
