#!/usr/bin/env bash
# Cross-builds the native Windows program on Debian: build-windows/varonel.exe and
# build-windows/varonel-windows.zip (the program and data/).
#
# Installs what is missing (through sudo when not root): mingw-w64 (posix threads), Wine to run
# what the build runs, dpkg-dev for apt-get source, zip. Once, into build-windows/sysroot:
# libjpeg-turbo built static from Debian's own source package, and GoogleTest from
# /usr/src/googletest. Safe to run again; only the program is rebuilt.
#
# --tests also builds the unit and GL tests and the program for Windows (build-windows/tests)
# and runs them with ctest under Wine: the GL tests in an Xvfb display (xvfb-run), the end-to-end
# tests each on an Xvfb of their own, driven from Linux as the Linux build's are.
set -euo pipefail
tests=0
for arg in "$@"; do
  case $arg in
    --tests) tests=1 ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
  esac
done
root=$(cd "$(dirname "$0")/.." && pwd)
out=$root/build-windows
sysroot=$out/sysroot
work=$out/deps
jobs=$(nproc)


# --- Packages --------------------------------------------------------------------------------
packages=(cmake make python3 dpkg-dev zip libgtest-dev libstb-dev
          g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
          mingw-w64-x86-64-dev
          wine wine64)
if [ "$tests" -eq 1 ]; then packages+=(xvfb xauth xdotool x11-utils gcc libc6-dev); fi
bash "$root/scripts/lib/apt-install-missing.sh" "${packages[@]}"

toolchain=$root/cmake/mingw-w64-x86_64.cmake
mkdir -p "$sysroot" "$work"

# --- libjpeg-turbo from Debian's source package ------------------------------------------------
if [ ! -f "$sysroot/lib/libjpeg.a" ]; then
  jpeg_source=$(bash "$root/scripts/lib/fetch-jpeg-source.sh" "$work")
  cmake -S "$jpeg_source" -B "$work/jpeg-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sysroot" \
        -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF \
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF >/dev/null
  cmake --build "$work/jpeg-build" -j"$jobs" >/dev/null
  cmake --install "$work/jpeg-build" >/dev/null
  # The static library goes by the name CMake's FindJPEG looks for first.
  [ -f "$sysroot/lib/libjpeg.a" ] || cp "$sysroot"/lib*/libjpeg.a "$sysroot/lib/" 2>/dev/null || true
fi

# --- GoogleTest ---------------------------------------------------------------------------------
if [ ! -f "$sysroot/lib/libgtest.a" ] && [ -d /usr/src/googletest ]; then
  cmake -S /usr/src/googletest -B "$work/gtest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$sysroot" -DBUILD_GMOCK=OFF \
        -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$work/gtest-build" -j"$jobs" >/dev/null
  cmake --install "$work/gtest-build" >/dev/null
fi

# --- The tests, under Wine --------------------------------------------------------------------
if [ "$tests" -eq 1 ]; then
  # The Linux build's program, when there is one, draws the frames the Windows one must equal.
  reference=""
  if [ -x "$root/build/varonel" ]; then reference=$root/build/varonel; fi
  cmake -S "$root" -B "$out/tests" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DVARONEL_WINDOWS_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
        -DVARONEL_BUILD_TESTS=ON -DVARONEL_BUILD_BENCH=OFF \
        -DVARONEL_REFERENCE_BINARY="$reference" >/dev/null
  cmake --build "$out/tests" -j"$jobs" --target varonel_unit_tests varonel_gl_tests \
        varonel
  export WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
  # One display and one Wine server for every test: the server stays up (-p) and is started
  # by a first program, since a bare `wineserver -p` leaves the tests waiting on it.
  status=0
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    wineserver -p
    wine cmd /c exit >/dev/null 2>&1 || true
    cd "$1"
    status=0
    # A Wine process now and then fails to start at all (no output, 0.00 s); such a test gets
    # one more run, and a test that fails twice fails the tier.
    ctest -L unit --output-on-failure -j"$2" --repeat until-pass:2 || status=1
    ctest -L gl --output-on-failure --repeat until-pass:2 || status=1
    ctest -L e2e --output-on-failure -j"$2" --timeout 900 --repeat until-pass:2 || status=1
    wineserver -k || true
    exit $status' bash "$out/tests" "$jobs" || status=$?
  if [ "$status" -ne 0 ]; then
    echo "Windows tests failed" >&2
    exit "$status"
  fi
fi

# --- The program --------------------------------------------------------------------------------
cmake -S "$root" -B "$out/program" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DVARONEL_WINDOWS_SYSROOT="$sysroot" -DCMAKE_BUILD_TYPE=Release \
      -DVARONEL_BUILD_TESTS=OFF -DVARONEL_BUILD_BENCH=OFF >/dev/null
cmake --build "$out/program" -j"$jobs" --target varonel
# The shipped program carries no debugging sections; the test build keeps them.
x86_64-w64-mingw32-strip -o "$out/varonel.exe" "$out/program/varonel.exe"

rm -rf "$out/package" "$out/varonel-windows.zip"
mkdir -p "$out/package/varonel"
cp "$out/varonel.exe" "$out/package/varonel/"
cp -r "$root/data" "$out/package/varonel/"
# What the program is and how to start and steer it, with Windows line ends.
sed 's/$/\r/' "$root/platform/windows/README.txt" > "$out/package/varonel/README.txt"
(cd "$out/package" && zip -qr "$out/varonel-windows.zip" varonel)
echo "$out/varonel.exe"
echo "$out/varonel-windows.zip"
if [ "$tests" -eq 1 ]; then python3 "$root/tests/windows/test_package.py" "$out/varonel-windows.zip"; fi
