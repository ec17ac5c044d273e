#!/usr/bin/env bash
# Builds the program for the browser with Debian's Emscripten: build-web/varonel.js with
# varonel.wasm and varonel.data (data/, preloaded) beside it, and build-web/index.html, the
# page that runs them. Serve the folder over HTTP (scripts/serve-web.sh) and open the address
# it prints: the page fetches the .wasm and .data files, which a file:// page cannot.
#
# Installs what is missing (through sudo when not root): emscripten (clang, lld, binaryen,
# node and acorn come with it), cmake and make, python3 and dpkg-dev for the source package.
# Once, into build-web/sysroot: libjpeg-turbo built static from Debian's own source package
# (scripts/lib/fetch-jpeg-source.sh). Safe to run again; only the program is rebuilt.
#
# Everything runs offline: Emscripten's system libraries come from Debian's prebuilt cache
# (read-only, and holding every library this build links). Emscripten's downloaded ports (SDL2,
# libjpeg) are not used: the window, the events and GL come from its built-in SDL 1.2 and
# legacy GL emulation (platform/PlatformWeb.cpp). The GL calls that emulation lacks are named
# by warnings of the final link.
set -euo pipefail
if [ $# -ne 0 ]; then echo "usage: $0" >&2; exit 2; fi
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-web
sysroot=$out/sysroot
work=$out/deps
jobs=$(nproc)


# --- Packages --------------------------------------------------------------------------------
packages=(emscripten node-acorn nodejs cmake make python3 dpkg-dev libstb-dev)
# The page is tried in headless Chromium (software WebGL through SwiftShader).
packages+=(chromium)
bash "$root/scripts/lib/apt-install-missing.sh" "${packages[@]}"

mkdir -p "$out" "$sysroot" "$work"
# Emscripten's JavaScript optimiser (-O2 and above) needs acorn, which Debian keeps here.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# --- libjpeg-turbo from Debian's source package ------------------------------------------------
if [ ! -f "$sysroot/lib/libjpeg.a" ]; then
  jpeg_source=$(bash "$root/scripts/lib/fetch-jpeg-source.sh" "$work")
  rm -rf "$work/jpeg-build"
  # No SIMD (no wasm SIMD path in libjpeg-turbo), and the type sizes given, since CMake's size
  # checks cannot run a wasm32 program.
  emcmake cmake -S "$jpeg_source" -B "$work/jpeg-build" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$sysroot" -DCMAKE_INSTALL_LIBDIR="$sysroot/lib" -DCMAKE_INSTALL_INCLUDEDIR="$sysroot/include" \
        -DENABLE_SHARED=0 -DENABLE_STATIC=1 -DWITH_TURBOJPEG=0 -DWITH_SIMD=0 \
        -DSIZE_T=4 -DUNSIGNED_LONG=4 >/dev/null
  cmake --build "$work/jpeg-build" -j"$jobs" >/dev/null
  cmake --install "$work/jpeg-build" >/dev/null
  [ -f "$sysroot/lib/libjpeg.a" ] || { echo "libjpeg-turbo did not install libjpeg.a" >&2; exit 1; }
fi

# --- The program --------------------------------------------------------------------------------
emcmake cmake -S "$root" -B "$out/program" -DCMAKE_BUILD_TYPE=Release \
      -DVARONEL_BUILD_TESTS=OFF -DVARONEL_BUILD_BENCH=OFF \
      -DJPEG_INCLUDE_DIR="$sysroot/include" -DJPEG_LIBRARY="$sysroot/lib/libjpeg.a" >/dev/null
cmake --build "$out/program" -j"$jobs" --target varonel
for f in varonel.js varonel.wasm varonel.data; do cp "$out/program/$f" "$out/$f"; done
# The page's progress bar counts the bytes of the program and of its data.
sed -e "s/@WASM_SIZE@/$(stat -c %s "$out/varonel.wasm")/" \
    -e "s/@DATA_SIZE@/$(stat -c %s "$out/varonel.data")/" \
    "$root/platform/web/index.html" > "$out/index.html"
cp "$root/platform/Varonel.ico" "$out/favicon.ico"  # the Windows program's icon
echo "$out/index.html"
