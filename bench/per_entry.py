"""Reads Google Benchmark's JSON output from bench_readers and prints, for
each reader, its time per entry at 1,000, 10,000 and 100,000 entries and the
ratio of the last to the first (goal: at most 1.5), and the window's ReCharger
on a 1 MiB file of one line beside one of short lines."""
import json
import sys

medians = {}
for run in json.load(open(sys.argv[1]))["benchmarks"]:
    if run.get("aggregate_name") == "median":
        medians[run["run_name"]] = run["real_time"]

readers = sorted({name.split("/")[0] for name in medians if "/" in name})
for reader in readers:
    per_entry = {n: medians[f"{reader}/{n}"] * 1000 / n for n in (1000, 10000, 100000)}
    ratio = per_entry[100000] / per_entry[1000]
    times = ", ".join(f"{n}: {t:.2f} µs" for n, t in per_entry.items())
    print(f"{reader[3:]:22} per entry {times}; ratio {ratio:.2f} ({'met' if ratio <= 1.5 else 'NOT met'})")
short, one = medians["BM_WindowReloadShortLines"], medians["BM_WindowReloadOneLine"]
print(f"ReCharger, 1 MiB: short lines {short:.1f} ms, one line {one:.1f} ms "
      f"({'met' if one <= short else 'NOT met'}: the single line no slower)")
