"""Draws the benchmark's CSV (scripts/bench.sh --csv) as frame time against the number of
lights: one panel per thread count, one line per variant and shadow size (the sizes 128 and
512): the program against the program under cube maps, with the cube maps as first written
and the first-built frame for scale.

usage: python3 scripts/plot_bench.py BENCH.csv OUT.png   (matplotlib: python3-matplotlib)"""

import csv
import sys
from collections import defaultdict

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

VARIANTS = [("program", "program (shadow textures)", "-"),
            ("cube_maps", "program under cube maps", ":"),
            ("cube_maps_first", "cube maps as first written", "-."),
            ("reference", "first-built frame", "--")]
SIZES = {"128": "tab:blue", "512": "tab:red"}


def main():
    source, out = sys.argv[1], sys.argv[2]
    series = defaultdict(list)
    threads = []
    with open(source, newline="") as f:
        for row in csv.DictReader(f):
            if row["size"] not in SIZES or not row["median_ms"]:
                continue
            if row["threads"] not in threads:
                threads.append(row["threads"])
            key = (row["threads"], row["variant"], row["size"])
            series[key].append((int(row["lights"]), float(row["median_ms"])))
    figure, axes = plt.subplots(1, len(threads), figsize=(5 * len(threads), 4.2), sharey=False,
                                squeeze=False)
    for axis, t in zip(axes[0], threads):
        for variant, label, style in VARIANTS:
            for size, colour in SIZES.items():
                points = sorted(series.get((t, variant, size), []))
                if not points:
                    continue
                axis.plot([p[0] for p in points], [p[1] for p in points], style, color=colour,
                          marker="o", markersize=3, label=f"{label}, S = {size}")
        axis.set_title(f"{t} rasteriser threads")
        axis.set_xlabel("lights")
        axis.set_ylabel("frame ms (median)")
        axis.set_ylim(bottom=0)
        axis.grid(True, alpha=0.3)
    axes[0][0].legend(fontsize=7, loc="upper left")
    figure.tight_layout()
    figure.savefig(out, dpi=110)


if __name__ == "__main__":
    main()
