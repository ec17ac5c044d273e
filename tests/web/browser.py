"""The browser program as a person meets it: build-web/ served on 127.0.0.1 (page_server.py),
the page opened in headless Chromium (software WebGL through SwiftShader), keys pressed on the
canvas, the mouse moved and clicked and the screen touched where a person would, the
screenshots (F) taken from the browser's downloads, the console read.

Chromium is driven over the DevTools protocol through --remote-debugging-pipe: commands go in
on its file descriptor 3 and answers and events come out on 4, each one JSON message ended by
a NUL byte. No WebSocket and no package beyond Python and Chromium are needed.

The program counts its frames in Module.frames (at every buffer swap); keys are held until a
number of frames have passed, as the desktop tests do with the swap counter. Screenshots arrive
as PNG files, decoded here."""

import base64
import json
import os
import queue
import shutil
import subprocess
import tempfile
import threading
import time
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SITE = os.path.join(ROOT, "build-web")


def chromium_binary():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class DevToolsError(Exception):
    pass


class Browser:
    """One headless Chromium with its own profile and download folder."""

    def __init__(self, width=800, height=600, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="varonel-chromium-")
        self.downloads = os.path.join(self.profile, "downloads")
        os.makedirs(self.downloads)
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        command = [chromium_binary(), "--headless", "--no-sandbox", "--remote-debugging-pipe",
                   "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                   "--no-first-run", "--no-default-browser-check", "--disable-extensions",
                   "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                   "--disable-backgrounding-occluded-windows", "--mute-audio",
                   "--disable-dev-shm-usage",  # a small /dev/shm (containers) crashes it
                   f"--user-data-dir={self.profile}", f"--window-size={width},{height}",
                   *extra_args, "about:blank"]
        # The pipe ends become descriptors 3 and 4 of Chromium; its own output goes to a file.
        self.log_path = os.path.join(self.profile, "chromium.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            ["sh", "-c", 'exec "$@" 3<&0 4>&1 0</dev/null 1>&2', "sh", *command],
            stdin=to_browser_r, stdout=from_browser_w, stderr=self._log)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next_id = 0
        self._answers = {}
        self._answered = threading.Condition()
        self.events = queue.Queue()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    # --- Protocol ------------------------------------------------------------------------------

    def _read(self):
        buffered = b""
        while True:
            try:
                chunk = os.read(self._from_browser, 1 << 16)
            except OSError:
                chunk = b""
            if not chunk:
                with self._answered:
                    self._answers[None] = "closed"
                    self._answered.notify_all()
                return
            buffered += chunk
            while b"\0" in buffered:
                raw, buffered = buffered.split(b"\0", 1)
                message = json.loads(raw)
                if "id" in message:
                    with self._answered:
                        self._answers[message["id"]] = message
                        self._answered.notify_all()
                else:
                    self.events.put(message)

    def send(self, method, params=None, session=None, timeout=30):
        self._next_id += 1
        number = self._next_id
        message = {"id": number, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        os.write(self._to_browser, data)
        deadline = time.time() + timeout
        with self._answered:
            while number not in self._answers:
                if None in self._answers:
                    raise DevToolsError(f"Chromium went away during {method}")
                left = deadline - time.time()
                if left <= 0:
                    raise DevToolsError(f"no answer to {method} in {timeout} s")
                self._answered.wait(left)
            answer = self._answers.pop(number)
        if "error" in answer:
            raise DevToolsError(f"{method}: {answer['error']}")
        return answer.get("result", {})

    def open_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        self.send("Browser.setDownloadBehavior",
                  {"behavior": "allow", "downloadPath": self.downloads, "eventsEnabled": True})
        return Page(self, session)

    def close(self):
        try:
            self.send("Browser.close", timeout=5)
        except DevToolsError:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self._log.close()
        shutil.rmtree(self.profile, ignore_errors=True)


# Keys as DevTools sends them: the DOM key and code and the Windows key code, which is what
# the page's keyboard events carry as keyCode.
KEYS = {
    "KP_Add": ("+", "NumpadAdd", 107, 3),
    "KP_Subtract": ("-", "NumpadSubtract", 109, 3),
    "space": (" ", "Space", 32, 0),
    "Escape": ("Escape", "Escape", 27, 0),
    "F1": ("F1", "F1", 112, 0),
    "F5": ("F5", "F5", 116, 0),
    "F11": ("F11", "F11", 122, 0),
    "F12": ("F12", "F12", 123, 0),
    "Tab": ("Tab", "Tab", 9, 0),
    "Left": ("ArrowLeft", "ArrowLeft", 37, 0),
    "Right": ("ArrowRight", "ArrowRight", 39, 0),
    "Page_Up": ("PageUp", "PageUp", 33, 0),
    "Page_Down": ("PageDown", "PageDown", 34, 0),
    "plus": ("+", "Equal", 187, 0),
    "minus": ("-", "Minus", 189, 0),
}

# DevTools' modifier bits.
CTRL = 2
SHIFT = 8

# DevTools' mouse buttons and the bits of each in a mouse event's "buttons".
BUTTONS = {"none": 0, "left": 1, "right": 2, "middle": 4}


def key_event(name):
    if name in KEYS:
        key, code, keycode, location = KEYS[name]
    elif len(name) == 1 and name.isalpha():
        key, code, keycode, location = name, "Key" + name.upper(), ord(name.upper()), 0
    elif len(name) == 1 and name.isdigit():
        key, code, keycode, location = name, "Digit" + name, ord(name), 0
    else:
        raise ValueError(f"no key {name!r}")
    return {"key": key, "code": code, "windowsVirtualKeyCode": keycode,
            "nativeVirtualKeyCode": keycode, "location": location}


class Page:
    def __init__(self, browser, session):
        self.browser = browser
        self.session = session
        self.console = []     # (level, text) of every console message and uncaught exception
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")

    def send(self, method, params=None, timeout=30):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def pump(self):
        """Takes the events that have come in: console lines and downloads."""
        while True:
            try:
                event = self.browser.events.get_nowait()
            except queue.Empty:
                return
            method, params = event.get("method"), event.get("params", {})
            if method == "Runtime.consoleAPICalled":
                text = " ".join(str(a.get("value", a.get("description", "")))
                                for a in params.get("args", []))
                self.console.append((params.get("type"), text))
            elif method == "Runtime.exceptionThrown":
                details = params.get("exceptionDetails", {})
                text = details.get("exception", {}).get("description") or details.get("text")
                self.console.append(("exception", text))
            elif method == "Log.entryAdded":
                entry = params.get("entry", {})
                self.console.append((entry.get("level"), entry.get("text")))

    def errors(self):
        self.pump()
        return [(level, text) for level, text in self.console
                if level in ("error", "assert", "exception")]

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True})
        if "exceptionDetails" in result:
            raise DevToolsError(f"{expression}: {result['exceptionDetails']}")
        return result.get("result", {}).get("value")

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def frames(self):
        return self.evaluate("(window.Module && Module.frames) || 0")

    def wait(self, condition, timeout=60):
        deadline = time.time() + timeout
        while time.time() < deadline:
            self.pump()
            if condition():
                return True
            time.sleep(0.05)
        return condition()

    def wait_frames(self, count, timeout=60):
        """True once count more frames have been drawn."""
        target = self.frames() + count
        return self.wait(lambda: self.frames() >= target, timeout)

    def key(self, name, down, modifiers=0):
        params = key_event(name)
        params["type"] = "keyDown" if down else "keyUp"
        params["modifiers"] = modifiers
        if down and len(params["key"]) == 1 and not modifiers:
            params["text"] = params["key"]
        self.send("Input.dispatchKeyEvent", params)

    def set_viewport(self, width, height, ratio=1, mobile=False):
        """The page's viewport in CSS pixels and its device pixel ratio; mobile as a phone's.
        Returns once the browser has rendered the page twice since, so that its layout and
        resize observers have seen the new size: the program may draw several frames between
        two renderings of the page."""
        self.send("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": ratio,
                   "mobile": mobile})
        self.send("Runtime.evaluate", {
            "expression": "new Promise(function (done) { requestAnimationFrame(function () {"
                          " requestAnimationFrame(function () { done(true); }); }); })",
            "awaitPromise": True, "returnByValue": True})

    # --- Pointer and touch, at page coordinates in CSS pixels ----------------------------------

    def box(self, selector):
        """(left, top, width, height) of the element on the page."""
        return tuple(self.evaluate(
            f"(function (r) {{ return [r.left, r.top, r.width, r.height]; }})"
            f"(document.querySelector({json.dumps(selector)}).getBoundingClientRect())"))

    def centre(self, selector):
        left, top, width, height = self.box(selector)
        return left + width / 2, top + height / 2

    def mouse(self, kind, x, y, button="none", held=()):
        """One mouse event: kind is "mouseMoved", "mousePressed" or "mouseReleased"; held names
        the buttons down during it."""
        self.send("Input.dispatchMouseEvent",
                  {"type": kind, "x": x, "y": y, "button": button,
                   "buttons": sum(BUTTONS[b] for b in held),
                   "clickCount": 0 if kind == "mouseMoved" else 1})

    def click(self, x, y, button="left"):
        """The pointer moved there, the button pressed and released."""
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, (button,))
        self.mouse("mouseReleased", x, y, button)

    def click_on(self, selector):
        self.click(*self.centre(selector))

    def enable_touch(self):
        self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})

    def touch(self, kind, points):
        """One touch event: kind is "touchStart", "touchMove", "touchEnd" or "touchCancel";
        points the (x, y) of every finger on the screen, each finger by its place in the list."""
        self.send("Input.dispatchTouchEvent",
                  {"type": kind, "touchPoints": [{"x": x, "y": y, "id": i}
                                                 for i, (x, y) in enumerate(points)]})

    def canvas_size(self):
        return tuple(self.evaluate("[Module.canvas.width, Module.canvas.height]"))

    def fit_canvas(self, width, height):
        """A viewport at ratio 1 in which the canvas's drawing buffer is width x height, and the
        frames drawn once the program has taken that size."""
        viewport = [width + 400, height + 300]
        for _ in range(4):
            self.set_viewport(*viewport)
            self.wait(lambda: self.evaluate("innerWidth") == viewport[0], timeout=10)
            room = self.evaluate("[document.getElementById('stage').clientWidth,"
                                 " document.getElementById('stage').clientHeight]")
            viewport = [viewport[0] + width + 2 - room[0], viewport[1] + height + 2 - room[1]]
            self.set_viewport(*viewport)
            if self.wait(lambda: self.canvas_size() == (width, height), timeout=5):
                break
        if self.canvas_size() != (width, height):
            raise DevToolsError(f"the canvas is {self.canvas_size()}, not {width} x {height}")
        self.wait_frames(3)

    def hold(self, *names, frames=3):
        """Presses the keys, keeps them down while the program draws frames, lets them go."""
        for name in names:
            self.key(name, True)
        ok = self.wait_frames(frames)
        for name in reversed(names):
            self.key(name, False)
        if not ok:
            raise DevToolsError(f"the program drew no {frames} frames while {names} were held")
        self.wait_frames(2)

    def screenshot(self, timeout=60):
        """Presses F and returns the name and the RGB pixels (top row first) of the PNG file
        the page offers, with its width and height as self.shot_size."""
        before = set(os.listdir(self.browser.downloads))
        self.hold("f")

        def arrived():
            for name in set(os.listdir(self.browser.downloads)) - before:
                if name.endswith(".crdownload"):
                    continue
                with open(os.path.join(self.browser.downloads, name), "rb") as f:
                    data = f.read()
                if data.endswith(b"IEND\xaeB`\x82"):
                    return name, data
            return None

        if not self.wait(lambda: arrived() is not None, timeout):
            raise DevToolsError("no screenshot was downloaded")
        name, data = arrived()
        width, height, rgb = decode_png(data)
        self.shot_size = (width, height)
        return name, rgb

    def capture(self):
        """The page as the browser shows it: (width, height, RGB bytes, top row first)."""
        data = base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])
        return decode_png(data)


def decode_png(data):
    """Width, height and RGB rows (top first) of an 8-bit RGB or RGBA PNG without interlace."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, chunks, header = 8, [], None
    while pos < len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        crc = int.from_bytes(data[pos + 8 + length:pos + 12 + length], "big")
        assert zlib.crc32(kind + body) == crc, f"the CRC of a {kind} chunk is wrong"
        pos += 12 + length
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            chunks.append(body)
        elif kind == b"IEND":
            break
    width, height = int.from_bytes(header[0:4], "big"), int.from_bytes(header[4:8], "big")
    depth, colour, interlace = header[8], header[9], header[12]
    assert depth == 8 and colour in (2, 6) and interlace == 0, "unsupported PNG"
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
        previous = line
        if channels == 3:
            out += line
        else:
            for x in range(width):
                out += line[x * 4:x * 4 + 3]
    return width, height, bytes(out)
