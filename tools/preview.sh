#!/bin/sh
# Renders each model of data/ and the font atlas once under Xvfb and writes PNG pictures
# for a person to look at: tools/preview.sh BUILD_DIR [OUT_DIR, default ./preview].
# Needs a build with the GL tests, xvfb-run and ImageMagick's convert.
set -eu
build=${1:?usage: tools/preview.sh BUILD_DIR [OUT_DIR]}
out=${2:-preview}
mkdir -p "$out"
out=$(cd "$out" && pwd)
VARONEL_PREVIEW_DIR=$out xvfb-run -a "$build/tests/varonel_gl_tests" \
    --gtest_filter='DataRender.*:Data/DataModelRender.*' >/dev/null
for raw in "$out"/*.rgb; do
    name=$(basename "$raw" .rgb)
    if [ "$name" = font ]; then size=256x256; else size=512x512; fi
    convert -size "$size" -depth 8 "rgb:$raw" "$out/$name.png"
    rm "$raw"
done
ls "$out"/*.png
