#!/usr/bin/env bash
# Installs the Debian packages that the build, the demo and the tests need, when missing.
# Runs apt-get through sudo when not root. Safe to run again: installs nothing when all is there.
#
# xfonts-base: SDL draws its X11 message boxes with X core fonts; an X server with only its
# built-in "fixed" font cannot open them at all (the start-up question then counts as No).
set -euo pipefail

packages=(
  cmake g++ make pkg-config
  libsdl2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libjpeg62-turbo-dev
  libgtest-dev libstb-dev
  xvfb xauth xdotool x11-utils xfonts-base imagemagick python3 procps
)
if [ "${VARONEL_SANITIZE_TOOLS:-0}" = 1 ]; then packages+=(clang libclang-rt-14-dev valgrind); fi
# The benchmark's cube-map pictures (PNG through zlib) and its plot.
if [ "${VARONEL_BENCH_TOOLS:-0}" = 1 ]; then packages+=(zlib1g-dev python3-matplotlib); fi

bash "$(dirname "$0")/lib/apt-install-missing.sh" "${packages[@]}"
