"""Drives the real varonel binary as a person would: its own Xvfb, a scratch working
directory with a copy of data/, keys pressed with xdotool, message boxes found by title and
answered, the window's close button sent through Xlib, screenshots read back.

The demos of a DemoTestCase run with frame_counter.c (beside this file) preloaded, which
reports every buffer swap on standard error; the harness waits on that count (a key held until
frames have passed, the program running some frames) instead of on the clock, and leaves those
lines out of what stderr() returns.

The harness is the one place that builds the frame counters (frame_counter_library()). The soak
and memcheck runs use the same classes on a build of their own: a Demo takes the binary, the
data folder, a built frame counter, extra environment variables and a command to run the binary
under (valgrind) as arguments; without them it runs what the test run was given (--binary,
--data).

--launcher runs the binary under a command, e.g. wine for the cross-built Windows program.
Under Wine the frames are counted by frame_counter_glx.c instead, at glXSwapBuffers, which
Wine's OpenGL reaches through dlsym; a window there keeps its frame, so its client area may lie
offset from the corner of a screen without a window manager (window_is())."""

import argparse
import atexit
import ctypes
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ARGS = None
HERE = os.path.dirname(os.path.abspath(__file__))
FRAME_LINE = re.compile(r"^frames: (\d+) heap: \d+$", re.M)
COUNTER_LINE = re.compile(r"^frames: (\d+) heap: (\d+)$", re.M)
_frame_counter = None


def parse_args():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", required=True)
    parser.add_argument("--data", required=True)
    parser.add_argument("--launcher", default="",
                        help="the command the binary runs under, e.g. wine")
    parser.add_argument("--reference-binary", default="",
                        help="a native build of the same program, whose frames the binary's "
                             "are compared with")
    ARGS, rest = parser.parse_known_args()
    ARGS.launcher = shlex.split(ARGS.launcher)
    return [sys.argv[0]] + rest


def under_wine(launcher=None):
    """True when the program runs under Wine (the given launcher, else --launcher)."""
    if launcher is None and ARGS is not None:
        launcher = ARGS.launcher
    elif launcher is None:
        # Before main() has parsed the arguments, e.g. in a skip decorator.
        parser = argparse.ArgumentParser(add_help=False)
        parser.add_argument("--launcher", default="")
        launcher = shlex.split(parser.parse_known_args()[0].launcher)
    return bool(launcher) and os.path.basename(launcher[0]).startswith("wine")


def main():
    argv = parse_args()
    unittest.main(argv=argv, verbosity=2)


def frame_counter_library(source="frame_counter.c"):
    """frame_counter.c beside this file (or the named variant), built once per process into a
    scratch folder of its own with the system C compiler."""
    global _frame_counter
    if _frame_counter is None:
        _frame_counter = {}
    if source not in _frame_counter:
        folder = tempfile.mkdtemp(prefix="varonel-e2e-counter-")
        atexit.register(shutil.rmtree, folder, True)
        library = os.path.join(folder, os.path.splitext(source)[0] + ".so")
        subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library,
                        os.path.join(HERE, source), "-ldl"], check=True)
        _frame_counter[source] = library
    return _frame_counter[source]


class Xvfb:
    """A private X server, so that tests never share a screen or a keyboard focus."""

    def __init__(self, width=1280, height=1024, depth=24, args=()):
        read_fd, write_fd = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x{depth}",
             "-nolisten", "tcp", *args],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("XAUTHORITY", None)

    def close(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def link_tree(source, target):
    """The folders of source made again under target, each file a link to its original (as
    cp -rs does); a file or folder that goes while the tree is walked, such as another Wine
    program's temporary file, is left out instead of failing the copy."""
    for root, dirs, files in os.walk(source):
        here = os.path.join(target, os.path.relpath(root, source))
        os.makedirs(here, exist_ok=True)
        for name in files + [d for d in dirs if os.path.islink(os.path.join(root, d))]:
            try:
                os.symlink(os.path.join(root, name), os.path.join(here, name))
            except FileExistsError:
                pass


class WinePrefix:
    """A Wine prefix of one X server's own, so that Wine takes its display modes from that
    server and tests never share a Wine server: the registry copied from the prefix Wine would
    use (WINEPREFIX, else ~/.wine), its C: drive linked file by file, and a server kept up
    until close()."""

    def __init__(self, env):
        template = env.get("WINEPREFIX") or os.path.expanduser("~/.wine")
        self.path = tempfile.mkdtemp(prefix="varonel-e2e-wine-")
        for name in os.listdir(template):
            source, target = os.path.join(template, name), os.path.join(self.path, name)
            if name == "drive_c":
                link_tree(source, target)
            elif os.path.isdir(source) and not os.path.islink(source):
                shutil.copytree(source, target, symlinks=True)
            else:
                shutil.copy2(source, target, follow_symlinks=False)
        self.env = dict(env, WINEPREFIX=self.path)
        # The server stays up (-p) and is started by a first program: a bare `wineserver -p`
        # leaves the next program waiting on it.
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=30)
        shutil.rmtree(self.path, ignore_errors=True)


class Demo:
    """One run of the program in a scratch directory.

    binary: the program (default: --binary); data_dir: the folder copied to data/ when data
    is true (default: --data); env: variables set over those of the X server and the frame
    counter; launcher: the command the program runs under, e.g. valgrind and its options;
    args: the program's own arguments.
    frame_counter: a built frame counter to preload (frame_counter_library()); with
    count_frames and none given, one is built for this process. count_frames makes the harness
    wait on frames (see hold()); a preloaded counter's lines are left out of stderr() either
    way."""

    def __init__(self, xvfb, init_txt=None, data=True, prepare=None, count_frames=False,
                 binary=None, data_dir=None, env=None, launcher=None, frame_counter=None,
                 args=()):
        self.xvfb = xvfb
        self.count_frames = count_frames
        self.binary = os.path.abspath(binary if binary is not None else ARGS.binary)
        self.launcher = list(launcher if launcher is not None else (ARGS.launcher if ARGS else []))
        self.wine = under_wine(self.launcher)
        self.extra_env = dict(env or {})
        self.frame_counter = frame_counter
        self.args = list(args)
        self.frames_seen = 0
        self.dir = tempfile.mkdtemp(prefix="varonel-e2e-")
        if data:
            shutil.copytree(data_dir if data_dir is not None else ARGS.data,
                            os.path.join(self.dir, "data"))
        if init_txt is not None:
            os.makedirs(os.path.join(self.dir, "data"), exist_ok=True)
            with open(os.path.join(self.dir, "data", "init.txt"), "w") as f:
                f.write(init_txt)
        elif data:
            path = os.path.join(self.dir, "data", "init.txt")
            if os.path.exists(path):
                os.remove(path)
        if prepare:
            prepare(self.dir)
        self.stderr_path = os.path.join(self.dir, "stderr.txt")
        self.stdout_path = os.path.join(self.dir, "stdout.txt")
        self.proc = None

    def start(self):
        env = dict(self.xvfb.env)
        if self.count_frames and self.frame_counter is None:
            self.frame_counter = frame_counter_library(
                "frame_counter_glx.c" if self.wine else "frame_counter.c")
        if self.frame_counter is not None:
            env["LD_PRELOAD"] = ":".join(
                p for p in (self.frame_counter, env.get("LD_PRELOAD")) if p)
            env["FRAME_COUNTER_EVERY"] = "1"
            # A sanitizer build wants its runtime first among the loaded libraries.
            env["ASAN_OPTIONS"] = ":".join(
                p for p in (env.get("ASAN_OPTIONS"), "verify_asan_link_order=0") if p)
        env.update(self.extra_env)
        with open(self.stdout_path, "w") as out, open(self.stderr_path, "w") as err:
            self.proc = subprocess.Popen(
                self.launcher + [self.binary] + self.args, cwd=self.dir, env=env,
                stdin=subprocess.DEVNULL, stdout=out, stderr=err, start_new_session=True)
        return self

    def stderr(self):
        """The program's standard error, without the frame counter's lines."""
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        if self.count_frames or self.frame_counter is not None:
            text = "".join(line for line in text.splitlines(keepends=True)
                           if not line.startswith("frames: "))
        return text

    def frames(self):
        """The frames drawn so far, as last reported by the frame counter."""
        found = FRAME_LINE.findall(self._stderr_tail())
        # A long message after the last report can push it out of the tail read here.
        self.frames_seen = max(self.frames_seen, int(found[-1]) if found else 0)
        return self.frames_seen

    def counters(self):
        """(frames, bytes held from malloc) at the frame counter's last report; (0, 0) before
        the first one."""
        found = COUNTER_LINE.findall(self._stderr_tail())
        if not found:
            with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
                found = COUNTER_LINE.findall(f.read())
        return (int(found[-1][0]), int(found[-1][1])) if found else (0, 0)

    def _stderr_tail(self):
        """The last 4 KiB of standard error, up to its last complete line."""
        with open(self.stderr_path, "rb") as f:
            f.seek(max(0, os.path.getsize(self.stderr_path) - 4096))
            tail = f.read().decode("utf-8", "replace")
        return tail[:tail.rfind("\n") + 1]

    def wait_frames(self, count, timeout=20, until=None):
        """True once count more frames have been drawn, or until() holds; False when the
        program has ended or the deadline has passed first."""
        assert self.count_frames, "the frame counter is off in this demo"
        target = self.frames() + count
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.frames() >= target or (until and until()):
                return True
            if self.proc.poll() is not None:
                return self.frames() >= target
            time.sleep(0.01)
        return False

    def wait_exit(self, timeout=20):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def kill(self):
        """Ends the program's whole process group, also what outlived the program itself (a
        message box's helper process)."""
        if not self.proc:
            return
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        if self.proc.poll() is None:
            self.proc.wait(5)

    def group_processes(self):
        """The pids of the live processes in the program's process group, the program's own
        included while it runs; a message box's helper stays in the group when orphaned."""
        found = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open(f"/proc/{entry}/stat") as f:
                    stat = f.read()
            except OSError:
                continue
            fields = stat[stat.rindex(")") + 2:].split()  # state, ppid, pgrp, ...
            if fields[0] != "Z" and int(fields[2]) == self.proc.pid:
                found.append(int(entry))
        return found

    def children(self):
        """The pids of the program's child processes."""
        try:
            with open(f"/proc/{self.proc.pid}/task/{self.proc.pid}/children") as f:
                return [int(p) for p in f.read().split()]
        except OSError:
            return []

    def cleanup(self):
        self.kill()
        shutil.rmtree(self.dir, ignore_errors=True)

    # --- X helpers -----------------------------------------------------------------------

    def x(self, *args, check=False, timeout=10):
        return subprocess.run(list(args), env=self.xvfb.env, capture_output=True, text=True,
                              check=check, timeout=timeout)

    def find_window(self, title="Varonel", timeout=20):
        """The id of the mapped top-level window with exactly this title."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            for wid, name in self.top_windows():
                if name == title and self.is_viewable(wid):
                    return wid
            if self.proc.poll() is not None:
                return None
            time.sleep(0.1)
        return None

    def top_windows(self):
        out = self.x("xwininfo", "-root", "-tree").stdout
        found = []
        for line in out.splitlines():
            m = re.match(r'\s+(0x[0-9a-f]+) "(.*)":', line)
            if m:
                found.append((int(m.group(1), 16), m.group(2)))
        return found

    def is_viewable(self, wid):
        out = self.x("xwininfo", "-id", str(wid)).stdout
        return "IsViewable" in out

    def geometry(self, wid):
        out = self.x("xwininfo", "-id", str(wid)).stdout
        values = {}
        for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
            m = re.search(re.escape(key) + r":\s+(-?\d+)", out)
            values[key] = int(m.group(1)) if m else None
        return (values["Absolute upper-left X"], values["Absolute upper-left Y"],
                values["Width"], values["Height"])

    def window_is(self, wid, width, height):
        """True when the window's client area is width x height at the top left corner of the
        screen. Under Wine a window keeps its frame, so there the client area may lie offset
        by the frame's width and caption (at most 16 and 48 pixels)."""
        x, y, w, h = self.geometry(wid)
        if (w, h) != (width, height):
            return False
        if self.wine:
            return 0 <= x <= 16 and 0 <= y <= 48
        return (x, y) == (0, 0)

    def wait_stderr(self, text, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in self.stderr():
                return True
            if self.proc.poll() is not None:
                return text in self.stderr()
            time.sleep(0.1)
        return False

    def answer_box(self, title, key="Return", timeout=20):
        """Finds the message box by its title, focuses it and presses key."""
        wid = self.find_window(title, timeout)
        if wid is None:
            sys.stderr.write(f"no box titled {title!r}; top windows: {self.top_windows()}\n")
            return False
        # Wait for the box to go, so that a following key never lands in it; a key that
        # reached the box before it took the focus is pressed again. An SDL box belongs to a
        # helper process of its own, which ends with it: the next box may well get the same
        # window id. A box of the program's own (Wine's) is gone once its window is no longer
        # viewable; the X window itself stays listed for a while.
        helpers = set(self.children())

        def box_shown():
            return (wid, title) in self.top_windows() and self.is_viewable(wid)

        def gone():
            if helpers:
                return not helpers & set(self.children())
            return not box_shown()

        for _ in range(3):
            self.x("xdotool", "windowfocus", "--sync", str(wid))
            self.x("xdotool", "key", key)
            if wait_until(gone, timeout=5):
                return True
            # A box whose window has gone took the key, though its helper is slow to end (a
            # busy machine): the key must not be pressed again, or the program's window gets it.
            if not box_shown():
                return wait_until(gone, timeout=30)
        return False

    def focus(self, wid):
        self.x("xdotool", "windowfocus", "--sync", str(wid))

    def hold(self, *keys, frames=3, seconds=0.0, until=None):
        """Holds the keys down together, then releases them in reverse order. The program reads
        keys as "down now" once a frame, so with the frame counter on the keys stay down
        until frames more frames have been drawn (the first of them may have begun before the
        keys arrived), and for at least seconds for keys whose effect grows with the time they
        are held (flying, moving an object); until() ends the hold early (a key that stops
        the frames, like F1's message box). After the release one more frame passes, so that
        a following press is a new one. Without the counter the hold lasts seconds, or 0.2."""
        for k in keys:
            self.x("xdotool", "keydown", k)
        if self.count_frames:
            release = time.time() + seconds
            self.wait_frames(frames, timeout=seconds + 20, until=until)
            if time.time() < release and not (until and until()) and self.proc.poll() is None:
                time.sleep(release - time.time())  # the distance is the speed times this time
        else:
            time.sleep(seconds or 0.2)
        for k in reversed(keys):
            self.x("xdotool", "keyup", k)
        if self.count_frames:
            self.wait_frames(1, timeout=5, until=until)
        else:
            time.sleep(0.1)

    def press_until_stderr(self, wid, key, text, attempts=3):
        """Presses key in the window until text appears on the program's standard error: a key
        pressed while the window is still taking the focus can be lost."""
        for _ in range(attempts):
            self.focus(wid)
            self.hold(key, until=lambda: text in self.stderr())
            if self.wait_stderr(text, timeout=4):
                return True
        return False

    def press_until_new_window(self, wid, key, attempts=3, title="Varonel"):
        """Taps key in the window until another window of the title is up in its place (F1);
        its id, or None. A tap, not a hold: a key still down when the new window takes the
        focus would reach it too."""
        for _ in range(attempts):
            self.focus(wid)
            self.x("xdotool", "key", key)
            found = []

            def replaced():
                found[:] = [w for w, name in self.top_windows()
                            if name == title and w != wid and self.is_viewable(w)]
                return bool(found)

            if wait_until(replaced, timeout=10):
                return found[0]
        return None

    def close_window(self, wid):
        send_delete_window(self.xvfb.display, wid)

    def screenshot_root(self, path):
        self.x("import", "-window", "root", path, timeout=30)

    def files(self, pattern):
        return sorted(f for f in os.listdir(self.dir) if re.fullmatch(pattern, f))

    def wait_new_file(self, pattern, before, size, timeout=10):
        """The first file matching pattern that is not in before, once it has reached size
        bytes; None when none has by the deadline."""
        found = []

        def complete():
            new = sorted(set(self.files(pattern)) - set(before))
            if new and os.path.getsize(os.path.join(self.dir, new[0])) >= size:
                found.append(new[0])
                return True
            return False

        return found[0] if wait_until(complete, timeout) else None


def send_delete_window(display_name, wid):
    """The window manager's close request (WM_DELETE_WINDOW), sent with Xlib directly: there is
    no window manager on Xvfb."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class XEvent(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    dpy = x11.XOpenDisplay(display_name.encode())
    if not dpy:
        raise RuntimeError("cannot open " + display_name)
    protocols = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    delete = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = wid
    event.xclient.message_type = protocols
    event.xclient.format = 32
    event.xclient.data[0] = delete
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(event))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def read_raw(path, width, height):
    with open(path, "rb") as f:
        data = f.read()
    assert len(data) == width * height * 3, (len(data), width * height * 3)
    return data


def pixel(data, width, x, y):
    """(r, g, b) at column x of row y, row 0 being the top of the picture."""
    i = (y * width + x) * 3
    return data[i], data[i + 1], data[i + 2]


WINDOWED_640 = "width = 640\nheight = 480\nfullscreen = n\nlanguage = 0\n"
WINDOWED_800 = "width = 800\nheight = 600\nfullscreen = n\nlanguage = 0\n"


def wait_until(condition, timeout=10, interval=0.05):
    """True as soon as condition() holds (asked every interval seconds), False when it still
    does not at the deadline."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return True
        time.sleep(interval)
    return condition()


def outcome_failed(test):
    """In tearDown: whether the test failed or raised (True when that cannot be told)."""
    result = getattr(getattr(test, "_outcome", None), "result", None)
    if result is None:
        return True
    # A failing subTest is listed as its own object, which names the test it belongs to.
    return any(getattr(t, "test_case", t) is test for t, _ in result.failures + result.errors)


class DemoTestCase(unittest.TestCase):
    """Each test gets its own X server (SCREEN: width, height, depth; XVFB_ARGS: further
    arguments), under Wine also its own Wine prefix; demos made with self.demo() are cleaned
    up."""

    SCREEN = (1280, 1024, 24)
    XVFB_ARGS = ()

    def setUp(self):
        self.xvfb = Xvfb(*self.SCREEN, args=self.XVFB_ARGS)
        self.wine_prefix = None
        if under_wine():
            self.wine_prefix = WinePrefix(self.xvfb.env)
            self.xvfb.env = self.wine_prefix.env
        self.demos = []

    def tearDown(self):
        try:
            for d in self.demos:
                if self._outcome_failed() and os.path.exists(d.stderr_path):
                    sys.stderr.write("--- program stderr ---\n" + d.stderr() + "\n")
                d.cleanup()
        finally:
            if self.wine_prefix:
                self.wine_prefix.close()
            self.xvfb.close()

    def _outcome_failed(self):
        return outcome_failed(self)

    def demo(self, **kwargs):
        kwargs.setdefault("count_frames", True)
        d = Demo(self.xvfb, **kwargs)
        self.demos.append(d)
        return d
