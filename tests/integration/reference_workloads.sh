#!/usr/bin/env bash
# reference_workloads.sh FRAME_BENCH IMAGE_DIFF WORKDIR
# The benchmark's scenes drawn by this system and by CEGUI's own OpenGL3
# renderer through orlith-frame-bench, the same frames for both: every
# window invalidated in each frame, and the mouse sweeping over the widgets.
# The last frames must agree exactly. Needs an X display (with-xvfb.sh).
# Leaves SCENE-WORKLOAD-orlith.png, -gl3.png and -difference.png in WORKDIR.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: reference_workloads.sh FRAME_BENCH IMAGE_DIFF WORKDIR" >&2; exit 2; }
frame_bench=$1 image_diff=$2 workdir=$3
cd "$workdir"

failed=0
compare_workload() {
  local scene=$1 workload=$2 frames=$3 base="$1-$2" renderer
  for renderer in orlith gl3; do
    "$frame_bench" --renderer "$renderer" --scene "$scene" --workloads "$workload" --warmup 0 \
      --frames "$frames" --counting 0 --screenshot "$PWD/$base-$renderer.png" \
      >"$base-$renderer.log" 2>&1 || {
      echo "orlith-frame-bench failed ($renderer, $scene, $workload):" >&2
      cat "$base-$renderer.log" >&2
      failed=1
      return
    }
  done
  echo "$scene, $workload: $PWD/$base-gl3.png against $PWD/$base-orlith.png"
  "$image_diff" match "$base-gl3.png" "$base-orlith.png" "$base-difference.png" \
    --tolerance 0 --max-differing 0 || failed=1
}

for scene in demo windows30 list1000 text uncached; do
  compare_workload "$scene" invalidated 3
done
# Long enough for the pointer to cross buttons, a list and a frame's edge.
for scene in demo windows30; do
  compare_workload "$scene" sweep 60
done
exit "$failed"
