#!/usr/bin/env python3
"""Runs the browser program's benchmark mode in headless Chromium and saves its CSV.

    bench_browser.py --site build-web --query 'bench=1&frames=30&lights=2,10' --out rows.csv

The page turns its query into the program's command line; the program writes its rows to
varonel-bench.csv and offers it as a download, which lands in the browser's download folder.
In the benchmark mode the page gives the canvas the window's size as its drawing buffer (800 x
600, or width and height of the query), whatever room the browser's window leaves it, so that
the cells are the same work as on the desktop."""
import argparse
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))

import browser       # noqa: E402
import page_server   # noqa: E402

NAME = "varonel-bench.csv"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--site", required=True)
    parser.add_argument("--query", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--timeout", type=float, default=900)
    args = parser.parse_args()

    server = page_server.PageServer(args.site)
    chromium = browser.Browser()
    try:
        page = chromium.open_page()
        page.navigate(server.url("index.html?" + args.query))
        path = os.path.join(chromium.downloads, NAME)
        deadline = time.time() + args.timeout
        while time.time() < deadline:
            page.pump()
            if os.path.exists(path) and os.path.getsize(path) > 0:
                time.sleep(0.5)  # the download's last bytes
                shutil.copy(path, args.out)
                return 0
            time.sleep(0.5)
        sys.stderr.write(f"no {NAME} from the page within {args.timeout:.0f} s; console:\n")
        for line in page.errors():
            sys.stderr.write(f"  {line}\n")
        return 1
    finally:
        chromium.close()
        server.close()


if __name__ == "__main__":
    sys.exit(main())
