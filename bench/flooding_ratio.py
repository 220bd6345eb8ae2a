"""Reads Google Benchmark's JSON output from bench_name_flooding and prints,
for each reader, the median CPU time on random names and on names crafted for
FNV-1a, and the ratio of the two (goal: at most 3)."""
import json
import sys

medians = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") == "median":
        medians[run["run_name"]] = run["cpu_time"]

for reader in sorted({name.split("/")[0] for name in medians}):
    random, crafted = medians[f"{reader}/0"], medians[f"{reader}/1"]
    ratio = crafted / random
    print(f"{reader[3:]:20} random names {random:.1f} ms, crafted names {crafted:.1f} ms; "
          f"ratio {ratio:.2f} ({'met' if ratio <= 3 else 'NOT met'})")
