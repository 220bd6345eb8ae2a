#!/usr/bin/env bash
# Builds Ombrelis and runs every test: the whole suite once normally and once
# under AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz
# target for a bounded number of runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-packages.sh" test
jobs="$(nproc)"

suite() {
    local build="$1"; shift
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
    cmake --build "$build" --parallel "$jobs"
    ctest --test-dir "$build" --output-on-failure --parallel "$jobs"
}

echo "== Suite"
suite "$root/build/test" -DBUILD_TESTING=ON
echo "== Suite under the sanitizers"
suite "$root/build/sanitize" -DBUILD_TESTING=ON -DOMBRELIS_SANITIZE=ON
echo "== Fuzz targets"
suite "$root/build/fuzz" -DBUILD_TESTING=OFF -DOMBRELIS_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
