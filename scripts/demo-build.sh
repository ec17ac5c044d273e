# Sourced by the memcheck and soak scripts: builds the demo and the frame counter it runs with.
#
#   build_counted_demo <build type> <build folder>
#
# Configures and builds the varonel target alone (no tests, no benchmark) into the folder and
# compiles scripts/frame_counter.c next to it as frame_counter.so, which those scripts preload
# to count the frames and the bytes held from malloc.

build_counted_demo() {
    local type=$1 dir=$2
    local source
    source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE="$type" -DVARONEL_BUILD_TESTS=OFF \
        -DVARONEL_BUILD_BENCH=OFF >/dev/null
    cmake --build "$dir" -j"$(nproc)" --target varonel >/dev/null
    cc -shared -fPIC -O2 -o "$dir/frame_counter.so" "$source/scripts/frame_counter.c" -ldl
}
