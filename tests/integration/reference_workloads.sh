#!/usr/bin/env bash
# reference_workloads.sh FRAME_BENCH IMAGE_DIFF WORKDIR
# The benchmark's scenes drawn by this system and by CEGUI's own OpenGL3
# renderer through orlith-frame-bench, the same frames for both, and their
# last frames compared: the demo's scenes with every window invalidated in
# each frame and with the mouse sweeping over the widgets, exactly; CEGUI's
# sample layouts and windows not aligned to pixels, at rest and
# invalidated, within the reference margin. Needs an X display
# (with-xvfb.sh). Leaves SCENE-WORKLOAD-orlith.png, -gl3.png and
# -difference.png in WORKDIR, and each comparison's report in
# SCENE-WORKLOAD.txt.
set -euo pipefail
[ $# -eq 3 ] || { echo "usage: reference_workloads.sh FRAME_BENCH IMAGE_DIFF WORKDIR" >&2; exit 2; }
frame_bench=$1 image_diff=$2 workdir=$3
cd "$workdir"

# compare_workload SCENE WORKLOAD FRAMES TOLERANCE MAX_DIFFERING: its report
# goes to SCENE-WORKLOAD.txt, its status is the comparison's.
compare_workload() {
  local scene=$1 workload=$2 frames=$3 tolerance=$4 most=$5 base="$1-$2" renderer
  for renderer in orlith gl3; do
    "$frame_bench" --renderer "$renderer" --scene "$scene" --workloads "$workload" --warmup 0 \
      --frames "$frames" --counting 0 --screenshot "$PWD/$base-$renderer.png" \
      >"$base-$renderer.log" 2>&1 || {
      { echo "orlith-frame-bench failed ($renderer, $scene, $workload):"; cat "$base-$renderer.log"; } \
        >"$base.txt"
      return 1
    }
  done
  { echo "$scene, $workload: $PWD/$base-gl3.png against $PWD/$base-orlith.png"
    "$image_diff" match "$base-gl3.png" "$base-orlith.png" "$base-difference.png" \
      --tolerance "$tolerance" --max-differing "$most"; } >"$base.txt" 2>&1
}

cases=()
for scene in demo windows30 list1000 text uncached; do
  cases+=("$scene invalidated 3 0 0")
done
# Long enough for the pointer to cross buttons, a list and a frame's edge.
for scene in demo windows30; do
  cases+=("$scene sweep 60 0 0")
done
# A few pixels of the sample layouts' skins differ by a step or two: they
# get the margin of the demo's own comparison, a handful within 8/255.
samples=$("$frame_bench" --list-samples)
[ -n "$samples" ] || { echo "orlith-frame-bench names no sample layout" >&2; exit 1; }
for scene in fractional $samples; do
  cases+=("$scene rest 3 8 16" "$scene invalidated 3 8 16")
done

# Four at a time: each case is two short programs on one display.
failed=0
pids=()
for c in "${cases[@]}"; do
  # shellcheck disable=SC2086
  compare_workload $c &
  pids+=($!)
  if [ ${#pids[@]} -ge 4 ]; then
    wait "${pids[0]}" || failed=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
for c in "${cases[@]}"; do
  read -r scene workload _ <<<"$c"
  cat "$scene-$workload.txt"
done
exit "$failed"
