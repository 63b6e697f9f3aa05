#!/usr/bin/env bash
# Draws the user guide's pictures into docs/guide/pictures/: every window the guide shows, as
# the program draws it against the in-process simulated drive, offscreen, at the main window's
# size with the design's fonts. Run from the repository root after changing a window, and
# commit the pictures with the change (ctest's guide_pictures test fails on a window that no
# picture shows, or a picture that a page names and nobody drew).
#
#   scripts/render-guide-pictures.sh [BUILD_DIR] [LANGUAGE]     (default: build, en)
#
# With zh_CN the pictures go into docs/guide/zh_CN/pictures/, for the Chinese pages in
# docs/guide/zh_CN/ (the same file names as docs/guide/).
set -euo pipefail

tree=${1:-build}
language=${2:-en}
out=docs/guide/pictures
[ "$language" = en ] || out=docs/guide/$language/pictures
if [ ! -f "$tree/CMakeCache.txt" ]; then
    source scripts/build-env.sh
    cmake -S . -B "$tree" "${test_tree_options[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$tree" --target veltrane-guide-pictures -j"$(nproc)"

start=$(date +%s%N)
QT_QPA_PLATFORM=offscreen "$tree/src/app/veltrane-guide-pictures" --out "$out" --language "$language"
# Lossless: optipng picks the smallest encoding (a palette where the colours allow).
if command -v optipng >/dev/null; then
    optipng -quiet -o2 -strip all "$out"/*.png
else
    echo "optipng is not installed (scripts/setup.sh): the pictures stay as Qt wrote them" >&2
fi
echo "drawn in $(( ($(date +%s%N) - start) / 1000000 )) ms; $(du -ch "$out"/*.png | tail -1 | cut -f1) in $out"
