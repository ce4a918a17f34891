#!/usr/bin/env bash
# reference_test.sh DEMO REFERENCE PROBE IMAGE_DIFF WORKDIR [FRAME_BENCH]
# Renders the demo scene twice, by orlith-demo headless and by CEGUI's own
# OpenGL3 renderer under Xvfb, with the same frames, time step and mouse
# input, and compares the last frames pixel by pixel, for three scenes: the
# GUI at rest, the combo box's list opened with the mouse on an item, and
# the GUI at rest on a layout with only the windows the scene needs.
# Leaves SCENE-orlith.png, SCENE-reference.png and SCENE-difference.png in
# WORKDIR. With FRAME_BENCH (orlith-frame-bench), the benchmark's scenes and
# workloads are compared too (reference_workloads.sh).
set -euo pipefail
[ $# -eq 5 ] || [ $# -eq 6 ] || {
  echo "usage: reference_test.sh DEMO REFERENCE PROBE IMAGE_DIFF WORKDIR [FRAME_BENCH]" >&2; exit 2; }
demo=$1 reference=$2 probe=$3 image_diff=$4 workdir=$5 frame_bench=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
datafiles=$(dirname "$demo")/datafiles
frames=10

mkdir -p "$workdir"
cd "$workdir"
rm -f ./*.png ./*.input

# The headless engine reports the mouse at the window's origin until a
# script moves it: the scene at rest needs no script.
: >rest.input
"$probe" --datafiles "$datafiles" >probe.txt || { echo "orlith-scene-probe failed" >&2; exit 1; }
centre() { awk -v n="$1" '$1 == n { printf "%d %d", ($2 + $4) / 2, ($3 + $5) / 2 }' probe.txt; }
cat >list-open.input <<SCRIPT
# a click on the combo box's button, then the mouse rests on an item
frame 2
move $(centre combobox-button)
frame 3
down left
frame 4
up left
frame 6
move $(centre combobox-item)
SCRIPT

# The demo's layout with every window the scene can do without taken out:
# the demo in a folder of its own, beside a copy of its data with that layout.
stripped=$PWD/stripped-demo
rm -rf "$stripped"
mkdir -p "$stripped"
cp -rs "$datafiles" "$stripped/datafiles"
rm "$stripped/datafiles/layouts/Demo7Windows.layout"
cp "$here/stripped/Demo7Windows.layout" "$stripped/datafiles/layouts/Demo7Windows.layout"
ln "$demo" "$stripped/orlith-demo" 2>/dev/null || cp "$demo" "$stripped/orlith-demo"
cp rest.input stripped.input

failed=0
for scene in rest list-open stripped; do
  scene_demo=$demo scene_data=$datafiles
  if [ "$scene" = stripped ]; then scene_demo=$stripped/orlith-demo scene_data=$stripped/datafiles; fi
  env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ORLITH_FRAMES="$frames" \
    ORLITH_INPUT="$PWD/$scene.input" ORLITH_SCREENSHOT="$PWD/$scene-orlith.png" \
    "$scene_demo" >"$scene-orlith-demo.log" 2>&1 || {
    echo "orlith-demo failed ($scene):" >&2; cat "$scene-orlith-demo.log" >&2; exit 1; }
  [ -s "$scene-orlith.png" ] || { echo "orlith-demo wrote no screenshot ($scene)" >&2; exit 1; }

  # CEGUI's GL3 renderer on GLX leaves allocations in GL driver code that is
  # unloaded before LeakSanitizer looks (its frames show as unknown modules),
  # so they cannot be named in a suppression. The reference is a measuring
  # tool: it keeps the address and undefined-behaviour checks, not the leak
  # check. Its time step is its default, 1/60 s, the very float the scripted
  # demo's frames last.
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$here/with-xvfb.sh" "$reference" --datafiles "$scene_data" --out "$PWD/$scene-reference.png" \
    --frames "$frames" --input "$PWD/$scene.input"

  echo "$scene: $PWD/$scene-reference.png against $PWD/$scene-orlith.png"
  # The two renderers agree exactly today. A handful of pixels leaves room for
  # a driver's rounding and nothing more: a missing cursor (about 200 pixels)
  # or a lost label fails.
  "$image_diff" match "$scene-reference.png" "$scene-orlith.png" "$scene-difference.png" \
    --tolerance 8 --max-differing 16 || failed=1
done

if [ -n "$frame_bench" ]; then
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    "$here/with-xvfb.sh" "$here/reference_workloads.sh" "$frame_bench" "$image_diff" "$PWD" || failed=1
fi
exit "$failed"
