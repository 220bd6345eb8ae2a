#!/usr/bin/env bash
# Builds Ombrelis and runs every test: the whole suite once normally and once
# under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz
# target for a bounded number of runs. Each stage is a preset of
# CMakePresets.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-packages.sh" test
cd "$root"
jobs="$(nproc)"

stage() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" --parallel "$jobs"
    ctest --preset "$1" --parallel "$jobs"
}

echo "== Suite"
stage dev
echo "== Suite under the sanitizers"
stage sanitize
echo "== Fuzz targets"
stage fuzz
