"""Joins the benchmark's runs into one CSV: the rows each run wrote (varonel_bench --csv). Each
run names its own thread count: LP_NUM_THREADS, or for the default run the CPU threads that
llvmpipe takes (DEFAULT_THREADS where the run wrote none).

usage: bench_csv.py OUT DEFAULT_THREADS SCRATCH_DIR
SCRATCH_DIR holds grid-<t>.csv for t in default, 2, 1."""

import csv
import os
import sys

HEADER = ["threads", "lights", "size", "variant", "median_ms", "ratio_to_reference",
          "same_picture", "truth_error", "load_average", "truth_error_shadowed"]


def main():
    out, default_threads, scratch = sys.argv[1], sys.argv[2], sys.argv[3]
    rows = []
    for run in ("default", "2", "1"):
        grid = os.path.join(scratch, f"grid-{run}.csv")
        if not os.path.exists(grid):
            continue
        with open(grid, newline="") as f:
            for row in csv.DictReader(f):
                if not row.get("threads"):
                    row["threads"] = default_threads if run == "default" else run
                rows.append({key: row.get(key, "") for key in HEADER})
    with open(out, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=HEADER, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)


if __name__ == "__main__":
    main()
