#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and prints the side-by-side
# table: the demo's scenes and CEGUI's sample layouts drawn by this system, by
# CEGUI's OpenGL3, legacy OpenGL and Null renderers and by a floor, under one
# Xvfb, in interleaved rounds, with llvmpipe's default threads and
# single-threaded. Installs missing Debian packages first. Arguments go to
# orlith-bench-compare (e.g. --rounds 3 --scenes demo,list1000, or --scenes
# samples for the sample layouts alone). The table is also written to
# out/bench/table.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLITH_BENCH_BUILD_DIR:-$root/build-bench}
work=$root/out/bench

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DORLITH_BUILD_TESTS=ON -DORLITH_BUILD_BENCH=ON -DORLITH_BUILD_DEMO=ON >/dev/null
cmake --build "$build" --target orlith-bench-compare orlith-frame-bench orlith_bench_module \
  orlith_bench_batches orlith_bench_input -j "$(nproc)"

mkdir -p "$work"
cd "$work"
"$root/tests/integration/with-xvfb.sh" "$build/bench/orlith-bench-compare" --work "$work" "$@" \
  | tee "$work/table.md"
