#!/usr/bin/env bash
# memcheck.sh [FRAMES] - runs the headless demo under valgrind's memcheck for
# FRAMES frames (default 300) of scripted play (bench/soak_input.sh: window
# drags, the combo list, scrolling, typing), from a build of its own without
# sanitizers (build-memcheck/, or $ORLITH_MEMCHECK_BUILD_DIR). Fails on any
# memory error and on any byte definitely or indirectly lost that the
# suppressions in memcheck.supp (library-owned allocations only, each with
# its proof) do not cover. Takes several minutes: it is run by hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${ORLITH_MEMCHECK_BUILD_DIR:-$root/build-memcheck}
frames=${1:-300}
out=$build/memcheck
command -v valgrind >/dev/null || { echo "memcheck.sh: install valgrind" >&2; exit 2; }

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORLITH_SANITIZE=OFF \
  -DORLITH_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orlith-demo orlith-scene-probe
mkdir -p "$out"
cd "$out"
"$root/bench/soak_input.sh" "$frames" "$build" >play.input

echo "memcheck: $frames frames of scripted play; this takes a while"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen ORLITH_FRAMES="$frames" ORLITH_FPS=0 \
  ORLITH_INPUT="$out/play.input" ORLITH_SCREENSHOT="$out/last-frame.png" \
  valgrind --tool=memcheck --keep-debuginfo=yes --leak-check=full --show-leak-kinds=definite,indirect \
  --errors-for-leak-kinds=definite,indirect --error-exitcode=99 --num-callers=40 \
  --suppressions="$root/tests/valgrind/memcheck.supp" --gen-suppressions=all \
  --log-file="$out/memcheck.log" "$build/demo/orlith-demo" >demo.out 2>demo.err || status=$?

sed -n '/HEAP SUMMARY/,$p' memcheck.log | sed 's/^==[0-9]*== //' | grep -E \
  "in use at exit|definitely lost|indirectly lost|possibly lost|still reachable|suppressed:|ERROR SUMMARY" || true
if [ "$status" -ne 0 ]; then
  echo "memcheck: FAILED (status $status); see $out/memcheck.log and $out/demo.err"
  exit 1
fi
echo "memcheck: clean; the last frame is $out/last-frame.png"
