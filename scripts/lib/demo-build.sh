# Sourced by the memcheck and soak scripts: builds the demo they run.
#
#   build_demo <build type> <build folder>
#
# Configures and builds the varonel target alone (no tests, no benchmark) into the folder. The
# frame counter those runs preload to count the frames and the bytes held from malloc is built
# by the end-to-end harness (tests/e2e/harness.py), as for the tests.

build_demo() {
    local type=$1 dir=$2
    local source
    source=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DVARONEL_BUILD_TESTS=OFF \
        -DVARONEL_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target varonel >/dev/null
}
