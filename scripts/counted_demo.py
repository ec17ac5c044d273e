"""What the memcheck and soak scripts share: the end-to-end harness, and a demo of a build
folder made by scripts/demo-build.sh, run on the repository's data/ with that folder's frame
counter preloaded."""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402  (found through the path above)


def demo(xvfb, build, init_txt, **kwargs):
    """A harness.Demo of build/varonel with build/frame_counter.so preloaded; further keyword
    arguments (env, launcher, count_frames) go to harness.Demo."""
    return harness.Demo(xvfb, init_txt=init_txt, binary=os.path.join(build, "varonel"),
                        data_dir=os.path.join(ROOT, "data"),
                        frame_counter=os.path.join(build, "frame_counter.so"), **kwargs)
