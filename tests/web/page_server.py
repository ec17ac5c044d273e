"""The browser program's folder served over HTTP on 127.0.0.1, from a thread of this process:
the browser tests open the page through it, and the serve command shows it to a person.
A file is sent gzip-compressed when the browser accepts it (each file compressed once, again
when it changes)."""

import functools
import gzip
import http.server
import os
import socketserver
import threading

# The kinds of file worth compressing: text, the program's code and its data.
COMPRESSED = (".html", ".js", ".wasm", ".data", ".css", ".txt", ".json", ".ico")


class Compressor:
    """The gzip form of files, kept while a file's size and time stay the same."""

    def __init__(self):
        self.lock = threading.Lock()
        self.cache = {}

    def compressed(self, path):
        info = os.stat(path)
        key = (path, info.st_size, info.st_mtime_ns)
        with self.lock:
            if key in self.cache:
                return self.cache[key]
        with open(path, "rb") as f:
            body = gzip.compress(f.read(), compresslevel=6, mtime=0)
        with self.lock:
            self.cache = {k: v for k, v in self.cache.items() if k[0] != path}
            self.cache[key] = body
        return body


def accepts_gzip(header):
    """Whether an Accept-Encoding value takes gzip (a q of 0 refuses it)."""
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        if fields[0].lower() not in ("gzip", "*"):
            continue
        quality = 1.0
        for field in fields[1:]:
            if field.startswith("q="):
                try:
                    quality = float(field[2:])
                except ValueError:
                    quality = 0.0
        return quality > 0
    return False


class PageServer:
    """The folder served at a free port unless one is given; only this machine can reach it."""

    def __init__(self, folder, port=0):
        compressor = Compressor()
        self.compressed_sent = []  # the paths sent compressed, for the tests

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".js": "text/javascript"}

            def do_GET(handler):
                path = handler.translate_path(handler.path)
                if os.path.isdir(path):
                    path = os.path.join(path, "index.html")
                if (path.endswith(COMPRESSED) and os.path.isfile(path) and
                        accepts_gzip(handler.headers.get("Accept-Encoding"))):
                    body = compressor.compressed(path)
                    handler.send_response(200)
                    handler.send_header("Content-Type", handler.guess_type(path))
                    handler.send_header("Content-Encoding", "gzip")
                    handler.send_header("Content-Length", str(len(body)))
                    handler.send_header("Vary", "Accept-Encoding")
                    handler.end_headers()
                    handler.wfile.write(body)
                    self.compressed_sent.append(os.path.basename(path))
                    return
                super().do_GET()

            def log_message(self, *args):
                pass

        handler = functools.partial(Handler, directory=folder)
        self.httpd = socketserver.ThreadingTCPServer(("127.0.0.1", port), handler)
        self.httpd.daemon_threads = True
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()
