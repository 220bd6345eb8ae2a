#!/usr/bin/env bash
# Builds Ombrelis and runs every test: the whole suite once built with GCC
# and once built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, then every fuzz target for a bounded number of
# runs. The release and benchmark builds are built too, so that no command
# of the README breaks unseen. Each stage is a preset of CMakePresets.json.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-packages.sh" test
cd "$root"
jobs="$(nproc)"

build() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1" --parallel "$jobs"
}

stage() {
    build "$1"
    ctest --preset "$1" --parallel "$jobs"
}

echo "== Suite (GCC)"
stage dev
echo "== Suite under the sanitizers (clang)"
stage sanitize
echo "== Fuzz targets"
stage fuzz
echo "== Release and benchmark builds"
build release
build bench
