#!/usr/bin/env bash
# reference_test.sh DEMO REFERENCE IMAGE_DIFF WORKDIR
# Renders the demo scene twice, by orlith-demo headless and by CEGUI's own
# OpenGL3 renderer under Xvfb, with the same frames, time step and mouse
# position, and compares the last frames pixel by pixel. Leaves orlith.png,
# reference.png and difference.png in WORKDIR.
set -euo pipefail
[ $# -eq 4 ] || { echo "usage: reference_test.sh DEMO REFERENCE IMAGE_DIFF WORKDIR" >&2; exit 2; }
demo=$1 reference=$2 image_diff=$3 workdir=$4
here=$(cd "$(dirname "$0")" && pwd)
datafiles=$(dirname "$demo")/datafiles
# The headless engine reports the mouse at the window's origin and no input;
# the time step only matters for what animates, and the scene at rest has
# nothing that does.
frames=${ORLITH_REFERENCE_FRAMES:-5}

mkdir -p "$workdir"
cd "$workdir"
rm -f orlith.png reference.png difference.png

env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen \
  ORLITH_FRAMES="$frames" ORLITH_SCREENSHOT="$PWD/orlith.png" "$demo" >orlith-demo.log 2>&1 || {
  echo "orlith-demo failed:" >&2; cat orlith-demo.log >&2; exit 1; }
[ -s orlith.png ] || { echo "orlith-demo wrote no screenshot" >&2; cat orlith-demo.log >&2; exit 1; }

# CEGUI's GL3 renderer on GLX leaves allocations in GL driver code that is
# unloaded before LeakSanitizer looks (its frames show as unknown modules),
# so they cannot be named in a suppression. The reference is a measuring tool: it keeps the address and
# undefined-behaviour checks, not the leak check.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
"$here/with-xvfb.sh" "$reference" --datafiles "$datafiles" --out "$PWD/reference.png" \
  --frames "$frames" --delta 0.0166667 --mouse 0 0

echo "images: $PWD/reference.png $PWD/orlith.png, differences: $PWD/difference.png"
"$image_diff" match reference.png orlith.png difference.png --tolerance 8 --min-percent 99.5
