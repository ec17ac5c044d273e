#!/usr/bin/env bash
# Fetches and unpacks Debian's libjpeg-turbo source package into WORK/src, for the builds that
# compile the library themselves (scripts/build-windows.sh, scripts/build-web.sh), and prints
# the unpacked folder. The deb-src lines come from the machine's own apt sources, each deb line
# (one-line or deb822 form) turned into a deb-src line (deb_src_list.py beside this file), in a
# private apt state under WORK/apt: the system's apt setup is left as it is. Needs dpkg-dev
# (dpkg-source) and python3.
#
#   scripts/lib/fetch-jpeg-source.sh WORK     # prints WORK/src/libjpeg-turbo-<version>
set -euo pipefail
if [ $# -ne 1 ]; then echo "usage: $0 WORK" >&2; exit 2; fi
mkdir -p "$1"
work=$(cd "$1" && pwd)

sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi

apt_dir=$work/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial"
# The machine's own sources, each deb line (one-line or deb822 form) as a deb-src line.
python3 "$(dirname "$0")/deb_src_list.py" "$apt_dir/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=-"
             -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::pkgcache="
             -o "Dir::Cache::srcpkgcache=")
echo "Fetching the libjpeg-turbo source package" >&2
"${sudo[@]}" apt-get "${apt_options[@]}" update -qq >&2
src=$work/src
rm -rf "$src"
mkdir -p "$src"
(cd "$src" && apt-get "${apt_options[@]}" source -qq libjpeg-turbo >&2)
if [ -n "${sudo[*]}" ]; then "${sudo[@]}" chown -R "$(id -u):$(id -g)" "$apt_dir" 2>/dev/null || true; fi
jpeg_source=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name 'libjpeg-turbo-*' | head -n1)
[ -n "$jpeg_source" ] || { echo "No libjpeg-turbo source was unpacked" >&2; exit 1; }
echo "$jpeg_source"
