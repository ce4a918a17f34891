#!/usr/bin/env bash
# soak.sh [FRAMES] - the demo headless and unpaced for FRAMES frames (default
# 100,000) of scripted play (soak_input.sh: window drags, the combo list,
# scrolling, typing, over and over), from an optimised build of its own with
# the engine's debug checks on and no sanitizers (build-soak/, or
# $ORLITH_SOAK_BUILD_DIR), so that the engine checks for GL errors every frame. Samples the resident memory twice a
# second, plots it (soak.png, with gnuplot) and fails if the run fails, if
# anything at all is written to stderr (a GL error, say), or if the resident
# memory grows by 1 MiB or more from the warm-up (the first tenth of the
# run) to the end of play, a second before the demo exits: writing the last
# frame's PNG takes about 1.7 MiB for the moment it lasts, which is not
# growth. Takes several minutes: it is run by hand.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=${ORLITH_SOAK_BUILD_DIR:-$root/build-soak}
frames=${1:-100000}
out=$build/soak

"$root/scripts/install-deps.sh"
if ! command -v gnuplot >/dev/null; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends gnuplot-nox
fi
# Optimised, but without NDEBUG: the engine's debug checks (GL errors after
# every frame) stay on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g" \
  -DORLITH_SANITIZE=OFF -DORLITH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orlith-demo orlith-scene-probe
mkdir -p "$out"
cd "$out"
"$here/soak_input.sh" "$frames" "$build" >play.input

echo "soak: $frames frames of scripted play, resident memory every 0.5 s"
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ORLITH_FRAMES="$frames" ORLITH_FPS=0 \
  ORLITH_INPUT="$out/play.input" ORLITH_SCREENSHOT="$out/last-frame.png" \
  "$build/demo/orlith-demo" >demo.out 2>demo.err &
pid=$!
start=$(date +%s.%N)
: >rss.dat
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(echo "$(date +%s.%N) - $start" | bc) $rss" >>rss.dat
  sleep 0.5
done
status=0
wait "$pid" || status=$?
seconds=$(echo "$(date +%s.%N) - $start" | bc)

samples=$(wc -l <rss.dat)
[ "$samples" -ge 10 ] || { echo "soak: too short a run to judge ($samples samples)" >&2; exit 1; }
warm=$(awk -v n="$samples" 'NR == int(n / 10) + 1 { print $2 }' rss.dat)
last=$(awk -v end="$seconds" '$1 <= end - 1 { rss = $2 } END { print rss }' rss.dat)
exiting=$(tail -1 rss.dat | awk '{ print $2 }')
peak=$(awk 'max < $2 { max = $2 } END { print max }' rss.dat)
growth=$((last - warm))
fps=$(echo "$frames / $seconds" | bc)
gnuplot -e "data='rss.dat'; out='soak.png'; frames=$frames; warm=$warm" "$here/soak_plot.gp"

echo "soak: $frames frames in ${seconds%.*} s ($fps frames a second), exit status $status"
echo "soak: resident memory ${warm} KiB after warm-up, ${last} KiB at the end of play (${growth} KiB more), ${exiting} KiB writing the last frame, peak ${peak} KiB"
echo "soak: memory curve $out/soak.png, last frame $out/last-frame.png"
failed=0
[ "$status" -eq 0 ] || { echo "soak: FAILED: the demo exited with $status" >&2; failed=1; }
if [ -s demo.err ]; then
  echo "soak: FAILED: the demo wrote to stderr:" >&2
  head -5 demo.err >&2
  failed=1
fi
[ "$growth" -lt 1024 ] || { echo "soak: FAILED: resident memory grew by $growth KiB from warm-up to the end of play" >&2; failed=1; }
exit "$failed"
