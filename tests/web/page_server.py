"""The browser program's folder served over HTTP on 127.0.0.1, from a thread of this process:
the browser tests open the page through it, and the serve command shows it to a person."""

import functools
import http.server
import socketserver
import threading


class PageServer:
    """The folder served at a free port unless one is given; only this machine can reach it."""

    def __init__(self, folder, port=0):
        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                              ".wasm": "application/wasm", ".js": "text/javascript"}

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
