#!/usr/bin/env bash
# Builds the demo (Release, in build-demo/) and runs it: in a window when a
# display is there, otherwise headless for a few seconds of frames, writing
# a screenshot to out/demo.png. Installs missing Debian packages first.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLITH_DEMO_BUILD_DIR:-$root/build-demo}
out=$root/out

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORLITH_BUILD_TESTS=OFF -DORLITH_BUILD_BENCH=OFF -DORLITH_BUILD_DEMO=ON
cmake --build "$build" --target orlith-demo -j "$(nproc)"

# CEGUI writes CEGUI.log into the working directory.
mkdir -p "$out"
cd "$out"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$build/demo/orlith-demo"
fi
rm -f "$out/demo.png"
ORLITH_FRAMES=180 ORLITH_SCREENSHOT="$out/demo.png" "$build/demo/orlith-demo"
[ -s "$out/demo.png" ] || { echo "demo.sh: the demo wrote no screenshot (see $out/CEGUI.log)" >&2; exit 1; }
echo "screenshot: $out/demo.png"
