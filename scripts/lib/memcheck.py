"""The memcheck run of scripts/memcheck.sh: the demo of a RelWithDebInfo build under valgrind on
a private Xvfb, driven through a fixed sequence of keys, ended with Escape; then what memcheck
reported, sorted into the project's own errors and the libraries'.

    python3 scripts/lib/memcheck.py --build BUILD [--frames N]

BUILD holds varonel (demo-build.sh); the frame counter is the end-to-end harness's. Exits 1 on
any error whose innermost frame outside the allocator and the libc string routines lies in the
varonel binary, on a missing report, a non-zero exit code, or fewer frames than asked for."""

import argparse
import os
import re
import shutil
import sys
import xml.etree.ElementTree as ET

import counted_demo
from counted_demo import harness

SMALL_WINDOW = "width = 320\nheight = 240\nfullscreen = n\nlanguage = 0\n"
# Stack frames that say nothing about who made the error: valgrind's allocator replacements,
# libc's string routines and the C++ allocation functions.
TRANSPARENT = re.compile(r"vgpreload_|/libc\.so|/libstdc\+\+\.so")


def valgrind_command(build):
    return ["valgrind", "--tool=memcheck", "--leak-check=full", "--show-leak-kinds=definite",
            "--errors-for-leak-kinds=definite", "--num-callers=40", "--error-limit=no",
            "--child-silent-after-fork=yes", "--xml=yes",
            "--xml-file=" + os.path.join(build, "memcheck.%p.xml")]


def reports(build):
    return [os.path.join(build, f) for f in os.listdir(build)
            if re.fullmatch(r"memcheck\.\d+\.xml", f)]


def drive(demo, target, failures):
    """Runs the key sequence until target frames have been drawn, then Escape. Returns the
    frames counted."""

    def press(*keys, hold=2):
        """Holds the keys down for hold frames, then one more frame after their release. Frames
        are slow under memcheck: each wait allows two minutes."""
        for k in keys:
            demo.x("xdotool", "keydown", k)
        demo.wait_frames(hold, timeout=120)
        for k in reversed(keys):
            demo.x("xdotool", "keyup", k)
        demo.wait_frames(1, timeout=120)

    demo.start()
    wid = demo.find_window("Varonel", timeout=300)
    if wid is None:
        raise RuntimeError("no window")
    demo.focus(wid)
    demo.wait_frames(5, timeout=300)
    for _ in range(9):
        press("KP_Add")                       # two lights to ten, then one more
    for digit in "1234567890":
        press(digit)                          # shadow texture sizes 2 to 512, then 1
    press("7")
    press("t"); press("t")                    # texture preview on and off
    press("h", hold=6)                        # help while held
    press("f")                                # screenshot
    press("p"); press("p"); press("l"); press("l"); press("ctrl+l"); press("ctrl+l")
    press("space"); press("k"); press("k"); press("c"); press("c")
    for _ in range(11):
        press("KP_Subtract")                  # ten lights to none, then once more
    press("KP_Add"); press("KP_Add")
    for keys in (("Up",), ("Left",), ("Next",), ("d",), ("shift", "w"), ("y",), ("r",)):
        press(*keys)
    demo.focus(wid)
    demo.x("xdotool", "keydown", "F1")        # fullscreen is refused on Xvfb
    if not demo.answer_box("Chyba pri inicializacii grafickeho rezimu", timeout=300):
        failures.append("no box for the refused fullscreen mode")
    demo.x("xdotool", "keyup", "F1")
    if not demo.answer_box("Chyba", key="Return", timeout=300):  # Yes: go on in a window
        failures.append("no question about going on in a window")
    wid = demo.find_window("Varonel", timeout=300)
    if wid is None:
        raise RuntimeError("no window after the fullscreen toggle")
    demo.focus(wid)
    while demo.frames() < target and demo.proc.poll() is None:
        press("Insert", hold=5); press("Delete", hold=5)
    for f in demo.files(r"screen\d\d\.raw"):
        os.remove(os.path.join(demo.dir, f))
    demo.focus(wid)
    demo.x("xdotool", "keydown", "Escape")
    code = demo.wait_exit(timeout=600)
    demo.x("xdotool", "keyup", "Escape")
    if code != 0:
        failures.append(f"exit code {code}")
    return demo.frames()


def classify(build, failures):
    """Prints what memcheck reported; returns the errors of the project's own code and the
    bytes definitely lost in all."""
    binary = os.path.realpath(os.path.join(build, "varonel"))
    found = reports(build)
    errors = [e for r in found for e in ET.parse(r).getroot().iter("error")]
    if not found:
        failures.append("no valgrind report")
    own, theirs = [], {}
    for error in errors:
        kind = error.findtext("kind")
        stack = error.find("stack")
        owner = "?"
        top = ""
        for frame in stack.iter("frame") if stack is not None else []:
            obj = frame.findtext("obj") or ""
            if TRANSPARENT.search(obj):
                continue
            if not obj:
                owner = "code of no file (JIT code or an unloaded library)"
            else:
                owner = "varonel" if os.path.realpath(obj) == binary else os.path.basename(obj)
            fn = frame.findtext("fn") or "?"
            where = frame.findtext("file")
            top = f"{fn} ({where}:{frame.findtext('line')})" if where else fn
            break
        what = error.findtext("what") or (error.find("xwhat").findtext("text")
                                          if error.find("xwhat") is not None else "")
        if owner == "varonel":
            own.append(f"{kind}: {what}\n    at {top}")
        else:
            theirs[(kind, owner)] = theirs.get((kind, owner), 0) + 1
    lost = sum(int(e.find("xwhat").findtext("leakedbytes") or 0) for e in errors
               if e.findtext("kind") == "Leak_DefinitelyLost" and e.find("xwhat") is not None)
    return own, theirs, lost


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", required=True, help="the build folder")
    parser.add_argument("--frames", type=int, default=300, help="frames to run at least")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    for r in reports(build):
        os.remove(r)

    failures = []
    xvfb = harness.Xvfb()
    demo = counted_demo.demo(xvfb, build, SMALL_WINDOW, count_frames=True,
                             env={"LP_NUM_THREADS": "0"}, launcher=valgrind_command(build))
    try:
        counted = drive(demo, args.frames, failures)
        shutil.copy(demo.stderr_path, os.path.join(build, "stderr.txt"))
    finally:
        demo.cleanup()
        xvfb.close()

    own, theirs, lost = classify(build, failures)
    print(f"frames: {counted}")
    print(f"errors of the project's own code: {len(own)}")
    for line in own:
        print("  " + line)
    print("errors inside the libraries (not counted):")
    for (kind, owner), n in sorted(theirs.items()):
        print(f"  {n:5d}  {kind:20s} {owner}")
    print(f"definitely lost in all: {lost} bytes")
    for f in failures:
        print("FAILED: " + f)
    return 1 if own or failures or counted < args.frames else 0


if __name__ == "__main__":
    sys.exit(main())
