"""What the memcheck and soak runs share: the end-to-end harness of tests/e2e, and a demo of a
build folder made by demo-build.sh, run on the repository's data/ with the harness's frame
counter preloaded."""

import os
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))

import harness  # noqa: E402  (found through the path above)


def demo(xvfb, build, init_txt, **kwargs):
    """A harness.Demo of build/varonel with the harness's frame counter (frame_counter.c)
    preloaded; further keyword arguments (env, launcher, count_frames) go to harness.Demo."""
    return harness.Demo(xvfb, init_txt=init_txt, binary=os.path.join(build, "varonel"),
                        data_dir=os.path.join(ROOT, "data"),
                        frame_counter=harness.frame_counter_library(), **kwargs)
