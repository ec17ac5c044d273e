#!/usr/bin/env python3
"""Takes the README's pictures of the split view, the error maps and the help panel with the
program itself, each in a window of its own on a private Xvfb, driven with xdotool as the
end-to-end tests drive it (tests/e2e/harness.py): the keys, then F, whose PNG is copied into the
output folder. Prints the figures each error map's line gives (VARONEL_TRACE=1).

    python3 scripts/take_pictures.py [--binary build/varonel] [--out docs] [split maps help]
"""

import argparse
import os
import shutil
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402

# (file name, arguments, keys before F); an error map's keys end with Z, and F waits for the map.
SPLIT = [("split-view", ["--lights", "5", "--size", "128"], ["c", "o"])]
MAPS = [(f"error-map-{name}-{lights}x{size}",
         ["--lights", str(lights), "--size", str(size), "--technique", technique], ["c", "z"])
        for lights, size in ((2, 128), (10, 512))
        for technique, name in (("textures", "textures"), ("cube", "cube-maps"),
                                ("cube-pcf", "cube-maps-pcf"))]
HELP = [("help-panel", [], ["h+f"]), ("help-panel-slovak", [], ["ctrl+l", "wait", "h+f"])]

# The lines under the statistics (the pointer captured, the language, the map's colours) go
# after two seconds.
LINE_SECONDS = 2.5


def take(xvfb, binary, out, name, args, keys):
    demo = harness.Demo(xvfb, init_txt=harness.WINDOWED_800, count_frames=True, binary=binary,
                        args=args, env={"VARONEL_TRACE": "1"})
    try:
        demo.start()
        wid = demo.find_window("Varonel")
        if wid is None:
            raise RuntimeError(f"{name}: no window: {demo.stderr()}")
        demo.focus(wid)
        demo.wait_frames(20)
        time.sleep(LINE_SECONDS)
        before = demo.files(r"screen\d\d\.png")
        for key in keys:
            if key == "wait":
                time.sleep(LINE_SECONDS)
            elif key == "h+f":
                demo.hold("h", "f")
            else:
                demo.hold(key)
        if keys[-1] == "z":
            if not demo.wait_stderr("error map, ", timeout=300):
                raise RuntimeError(f"{name}: no map: {demo.stderr()}")
            time.sleep(LINE_SECONDS)
        if keys[-1] != "h+f":
            demo.hold("f")
        shot = demo.wait_new_file(r"screen\d\d\.png", before, 1000)
        if shot is None:
            raise RuntimeError(f"{name}: no screenshot: {demo.stderr()}")
        time.sleep(0.5)  # the file is complete once the program has closed it
        shutil.copy(os.path.join(demo.dir, shot), os.path.join(out, name + ".png"))
        for line in demo.stderr().splitlines():
            if line.startswith("error map, "):
                print(f"{name}: {line}")
        demo.hold("Escape")
        demo.wait_exit()
    finally:
        demo.cleanup()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "varonel"))
    parser.add_argument("--data", default=os.path.join(ROOT, "data"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs"))
    parser.add_argument("which", nargs="*", help="split, maps, help (default: all three)")
    args = parser.parse_args()
    args.which = args.which or ["split", "maps", "help"]
    if set(args.which) - {"split", "maps", "help"}:
        parser.error("pictures: split, maps, help")
    harness.ARGS = argparse.Namespace(binary=args.binary, data=args.data, launcher=[],
                                      reference_binary="")
    pictures = {"split": SPLIT, "maps": MAPS, "help": HELP}
    xvfb = harness.Xvfb()
    try:
        for which in args.which:
            for name, program_args, keys in pictures[which]:
                take(xvfb, args.binary, args.out, name, program_args, keys)
                print(f"{args.out}/{name}.png")
    finally:
        xvfb.close()


if __name__ == "__main__":
    main()
