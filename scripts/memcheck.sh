#!/usr/bin/env bash
# Runs the real binary under valgrind's memcheck on a private Xvfb for a few hundred frames,
# drives it with a fixed sequence of keys (lights added past ten and removed past none,
# every shadow texture size, preview, help, screenshot, wireframe, lighting, language, the
# refused fullscreen toggle with both of its boxes answered), ends it with Escape and
# classifies what memcheck reports.
#
#   scripts/memcheck.sh [frames]        default 300
#
# Builds RelWithDebInfo into build-memcheck/. An error counts against the project when the
# innermost frame of its stack that is not the allocator or a libc string routine lies in the
# varonel binary; the rest (Mesa, LLVM, SDL, X) is listed as the libraries' and does not fail
# the run. Fails on any invalid access or definitely lost block of the project's own, on a
# non-zero exit code, and when the program does not end. valgrind's full report is kept in
# build-memcheck/memcheck.<pid>.xml and the program's standard error in
# build-memcheck/stderr.txt.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
frames=${1:-300}
build=${MEMCHECK_BUILD:-$root/build-memcheck}

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARONEL_BUILD_TESTS=OFF \
    -DVARONEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target varonel >/dev/null

# Frames, each one reported (scripts/frame_counter.c).
cc -shared -fPIC -O2 -o "$build/frame_counter.so" "$root/scripts/frame_counter.c" -ldl

rm -f "$build"/memcheck.*.xml
cat >"$build/varonel-under-memcheck" <<EOF
#!/bin/sh
export LD_PRELOAD=$build/frame_counter.so LP_NUM_THREADS=0
exec valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite \\
    --errors-for-leak-kinds=definite --num-callers=40 --error-limit=no \\
    --child-silent-after-fork=yes --xml=yes --xml-file=$build/memcheck.%p.xml $build/varonel
EOF
chmod +x "$build/varonel-under-memcheck"

python3 - "$root" "$build" "$frames" <<'EOF'
import os, re, shutil, sys, time
import xml.etree.ElementTree as ET

root, build, target = sys.argv[1], sys.argv[2], int(sys.argv[3])
sys.path.insert(0, os.path.join(root, "tests", "e2e"))
import harness

harness.ARGS = type("Args", (), {"binary": os.path.join(build, "varonel-under-memcheck"),
                                 "data": os.path.join(root, "data")})
xvfb = harness.Xvfb()
demo = harness.Demo(xvfb, init_txt="width = 320\nheight = 240\nfullscreen = n\nlanguage = 0\n")
failures = []


def frames():
    found = re.findall(r"^frames: (\d+) heap: \d+$", demo.stderr(), re.M)
    return int(found[-1]) if found else 0


def wait_frames(count, timeout=120):
    """Waits until count more frames have been drawn."""
    start = frames()
    deadline = time.time() + timeout
    while frames() < start + count and time.time() < deadline and demo.proc.poll() is None:
        time.sleep(0.1)


def press(*keys, hold=2):
    """Holds the keys down for hold frames, then one more frame after their release."""
    for k in keys:
        demo.x("xdotool", "keydown", k)
    wait_frames(hold)
    for k in reversed(keys):
        demo.x("xdotool", "keyup", k)
    wait_frames(1)


try:
    demo.start()
    wid = demo.find_window("Varonel", timeout=300)
    if wid is None:
        raise RuntimeError("no window")
    demo.focus(wid)
    wait_frames(5, timeout=300)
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
    while frames() < target and demo.proc.poll() is None:
        press("Insert", hold=5); press("Delete", hold=5)
    for f in demo.files(r"screen\d\d\.raw"):
        os.remove(os.path.join(demo.dir, f))
    demo.focus(wid)
    demo.x("xdotool", "keydown", "Escape")
    code = demo.wait_exit(timeout=600)
    demo.x("xdotool", "keyup", "Escape")
    if code != 0:
        failures.append(f"exit code {code}")
    counted = frames()
    shutil.copy(demo.stderr_path, os.path.join(build, "stderr.txt"))
finally:
    demo.cleanup()
    xvfb.close()

# --- classify ------------------------------------------------------------------------------
binary = os.path.realpath(os.path.join(build, "varonel"))
TRANSPARENT = re.compile(r"vgpreload_|/libc\.so|/libstdc\+\+\.so")
reports = [os.path.join(build, f) for f in os.listdir(build) if re.fullmatch(r"memcheck\.\d+\.xml", f)]
errors = [e for r in reports for e in ET.parse(r).getroot().iter("error")]
if not reports:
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

print(f"frames: {counted}")
print(f"errors of the project's own code: {len(own)}")
for line in own:
    print("  " + line)
print("errors inside the libraries (not counted):")
for (kind, owner), n in sorted(theirs.items()):
    print(f"  {n:5d}  {kind:20s} {owner}")
lost = sum(int(e.find("xwhat").findtext("leakedbytes") or 0) for e in errors
           if e.findtext("kind") == "Leak_DefinitelyLost" and e.find("xwhat") is not None)
print(f"definitely lost in all: {lost} bytes")
for f in failures:
    print("FAILED: " + f)
sys.exit(1 if own or failures or counted < target else 0)
EOF
