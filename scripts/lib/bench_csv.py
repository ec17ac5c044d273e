"""Joins the benchmark's runs into one CSV: the grid rows each run wrote (varonel_bench --csv)
and the cube-map rows of varonel_peer_shot's "peer lights=L size=S median_ms=X" lines, whose
ratio is taken to the reference frame of the same cell and thread count.

usage: bench_csv.py OUT DEFAULT_THREADS SCRATCH_DIR
SCRATCH_DIR holds grid-<t>.csv and peer-<t>.txt for t in default, 2, 1."""

import csv
import os
import re
import sys

HEADER = ["threads", "lights", "size", "variant", "median_ms", "ratio_to_reference",
          "same_picture"]
PEER_LINE = re.compile(r"^peer lights=(\d+) size=(\d+) median_ms=([0-9.]+)$")


def main():
    out, default_threads, scratch = sys.argv[1], sys.argv[2], sys.argv[3]
    rows = []
    for run in ("default", "2", "1"):
        threads = default_threads if run == "default" else run
        grid = os.path.join(scratch, f"grid-{run}.csv")
        references = {}
        if os.path.exists(grid):
            with open(grid, newline="") as f:
                for row in csv.DictReader(f):
                    row["threads"] = threads
                    rows.append(row)
                    if row["variant"] == "reference":
                        references[(row["lights"], row["size"])] = float(row["median_ms"])
        peers = os.path.join(scratch, f"peer-{run}.txt")
        if os.path.exists(peers):
            with open(peers) as f:
                for line in f:
                    m = PEER_LINE.match(line.strip())
                    if not m:
                        continue
                    lights, size, median = m.group(1), m.group(2), float(m.group(3))
                    reference = references.get((lights, size))
                    ratio = f"{median / reference:.3f}" if reference else ""
                    # Another technique: its picture is not the program's by design.
                    rows.append({"threads": threads, "lights": lights, "size": size,
                                 "variant": "cube_maps", "median_ms": f"{median:.3f}",
                                 "ratio_to_reference": ratio, "same_picture": "no"})
    with open(out, "w", newline="") as f:
        writer = csv.DictWriter(f, fieldnames=HEADER, lineterminator="\n")
        writer.writeheader()
        writer.writerows(rows)


if __name__ == "__main__":
    main()
