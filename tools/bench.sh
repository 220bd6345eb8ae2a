#!/usr/bin/env bash
# Builds the benchmarks in release mode and runs them: the core's Google
# Benchmark suite; --check-binary beside grep -F, the searches it was weighed
# against, every reader of outside input at growing sizes, and the readers
# of names on names crafted to share one slot of an unkeyed hash; then the
# start-up of the main window against a bare window of the same size, with
# hyperfine (wall time) and GNU time (peak memory), on Qt's offscreen
# platform and under a private Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/tools/install-packages.sh" bench
build="$root/build/bench"
(cd "$root" && cmake --preset bench >/dev/null && cmake --build --preset bench --parallel "$(nproc)")

echo "== Core"
"$build/bench/bench_core" --benchmark_min_time=0.2

echo "== --check-binary beside grep -F"
bash "$root/bench/check_binary_vs_grep.sh" "$build/cli/ombrelis-cli"

echo "== The searches weighed for --check-binary (64 MiB in memory)"
"$build/bench/bench_search" --benchmark_min_time=0.5

# A Google Benchmark program run 5 times over, its medians read by a script of bench/.
medians() {
    local out
    out="$(mktemp)"
    "$build/bench/$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$out" --benchmark_out_format=json >/dev/null 2>&1
    python3 "$root/bench/$2" "$out"
    rm -f "$out"
}

echo "== Readers at 1,000, 10,000 and 100,000 entries"
medians bench_readers per_entry.py

echo "== Names crafted for an unkeyed hash beside random names"
medians bench_name_flooding flooding_ratio.py

work="$(mktemp -d)"
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb"; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" # no saved placement: both windows start alike

peak_kib() { # median over 15 runs of the peak resident memory, in KiB
    for _ in $(seq 15); do /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; done | sort -n | sed -n 8p
}

compare() {
    echo "== Start-up on $1"
    hyperfine --warmup 5 --runs 40 --export-json "$work/$1.json" \
        -n bare "$build/bench/startup_bare" -n codeform "$build/bench/startup_codeform"
    python3 - "$work/$1.json" <<'PY'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
bare, form = results["bare"]["median"], results["codeform"]["median"]
print(f"median wall time: bare {bare*1000:.1f} ms, CodeForm {form*1000:.1f} ms, ratio {form/bare:.3f}")
PY
    local bare form
    bare="$(peak_kib "$build/bench/startup_bare")"
    form="$(peak_kib "$build/bench/startup_codeform")"
    python3 -c "print(f'peak memory: bare $bare KiB, CodeForm $form KiB, ratio {$form/$bare:.3f}')"
}

QT_QPA_PLATFORM=offscreen compare offscreen

# Xvfb writes its display's number once it takes clients: reading it from a
# pipe waits for that, and ends the script should Xvfb die first.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
read -r display <"$work/display"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb compare xcb
