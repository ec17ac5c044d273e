#!/usr/bin/env python3
"""Draws a bench-platforms CSV: the median frame against the number of lights, one line per
platform and technique, one panel per shadow texture size.

    plot_platforms.py ROWS.csv OUT.png
"""
import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    series = defaultdict(list)
    sizes = set()
    with open(sys.argv[1]) as f:
        for row in csv.DictReader(f):
            size = int(row["size"])
            sizes.add(size)
            series[(size, row["platform"], row["technique"])].append(
                (int(row["lights"]), float(row["p50_ms"])))
    sizes = sorted(sizes)
    figure, axes = plt.subplots(1, len(sizes), figsize=(6 * len(sizes), 4.5), squeeze=False)
    for axis, size in zip(axes[0], sizes):
        for (s, platform, technique), points in sorted(series.items()):
            if s != size:
                continue
            points.sort()
            axis.plot([p[0] for p in points], [p[1] for p in points], marker="o",
                      linestyle={"textures": "-", "cube": "--"}.get(technique, ":"),
                      label=f"{platform}, {technique}")
        axis.set_title(f"shadow texture size {size}")
        axis.set_xlabel("lights")
        axis.set_ylabel("median frame (ms)")
        axis.grid(alpha=0.3)
        axis.legend(fontsize=8)
    figure.tight_layout()
    figure.savefig(sys.argv[2], dpi=100)


if __name__ == "__main__":
    main()
