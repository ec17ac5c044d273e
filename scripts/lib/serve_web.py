"""The server of serve-web.sh: the browser build's folder served on 127.0.0.1 with the browser
tests' page server (tests/web/page_server.py), gzip-compressed to a browser that accepts it,
until Ctrl+C.

    python3 serve_web.py FOLDER PORT       (PORT 0 takes any free port)"""

import os
import sys
import threading

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "web"))

import page_server  # noqa: E402  (found through the path above)


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        sys.exit("usage: serve_web.py FOLDER PORT")
    folder, port = sys.argv[1], int(sys.argv[2])
    try:
        server = page_server.PageServer(folder, port)
    except OSError as error:
        sys.exit(f"Cannot serve on 127.0.0.1:{port}: {error.strerror}")
    print(f"Varonel in the browser: {server.url()}", flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        server.close()


if __name__ == "__main__":
    main()
