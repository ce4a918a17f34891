#!/usr/bin/env bash
# fuzz.sh [SECONDS] [--keep] - builds the fuzzers with clang-14, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in their own build
# directory (build-fuzz/, or $ORLITH_FUZZ_BUILD_DIR) and runs each for
# SECONDS (default 60) on its kept corpus (tests/fuzz/corpus/NAME) and on
# seeds of small valid files that the build makes. Up to $ORLITH_FUZZ_JOBS
# fuzzers (default: one per core) run at once. Inputs that reach new code go
# to the build's corpus/NAME; --keep also merges them, minimised, into the
# kept corpus. Prints the executions of each fuzzer, and fails on any crash,
# leak, timeout or out-of-memory, whose input it leaves in artifacts/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLITH_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=60 keep=0
for arg in "$@"; do
  case $arg in
    --keep) keep=1 ;;
    *[!0-9]* | '') echo "usage: fuzz.sh [SECONDS] [--keep]" >&2; exit 2 ;;
    *) seconds=$arg ;;
  esac
done
fuzzers=(image_decode texture_raw input_script resource_names utf8 markup_check queue_differential tile_split_differential)

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DORLITH_SANITIZE=ON -DORLITH_BUILD_FUZZERS=ON \
  -DORLITH_BUILD_TESTS=OFF -DORLITH_BUILD_BENCH=OFF -DORLITH_BUILD_DEMO=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target orlith_fuzz_seeds "${fuzzers[@]/#/fuzz_}"

rm -rf "$build/seeds"
SDL_VIDEODRIVER=offscreen "$build/tests/fuzz/orlith_fuzz_seeds" "$build/seeds"
mkdir -p "$build/artifacts" "$build/logs"
rm -f "$build"/logs/*.result

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=offscreen

run() {
  local name=$1 status=0 dict=()
  mkdir -p "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" "$build/seeds/$name"
  [ -f "$root/tests/fuzz/$name.dict" ] && dict=(-dict="$root/tests/fuzz/$name.dict")
  # 4 KiB inputs reach every structure the formats have. A decode takes
  # about a second at most (the image fuzzer's pixel budget is 2048 x 2048),
  # a hang takes ten; 2.5 GiB is far above what any input can ask for.
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -rss_limit_mb=2560 -print_final_stats=1 -artifact_prefix="$build/artifacts/$name-" "${dict[@]}" \
    "$build/corpus/$name" "$root/tests/fuzz/corpus/$name" "$build/seeds/$name" \
    >"$build/logs/$name.log" 2>&1 || status=$?
  local runs found
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/logs/$name.log" | tail -1)
  found=$(find "$build/corpus/$name" -type f | wc -l)
  if [ "$status" -ne 0 ]; then
    echo "fuzz_$name: FAILED after ${runs:-?} executions (status $status); see $build/logs/$name.log:"
    grep -E "^==[0-9]+==ERROR|SUMMARY|runtime error|Test unit written" "$build/logs/$name.log" | head -5
    return 1
  fi
  echo "fuzz_$name: ${runs:-0} executions in ${seconds} s, $found inputs in its corpus"
}

jobs=${ORLITH_FUZZ_JOBS:-$(nproc)}
for name in "${fuzzers[@]}"; do
  { run "$name" && echo ok >"$build/logs/$name.result" || echo failed >"$build/logs/$name.result"; } &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait
failed=0
for name in "${fuzzers[@]}"; do
  [ "$(cat "$build/logs/$name.result")" = ok ] || failed=1
done

if [ "$keep" -eq 1 ] && [ "$failed" -eq 0 ]; then
  for name in "${fuzzers[@]}"; do
    "$build/tests/fuzz/fuzz_$name" -merge=1 -max_len=4096 "$root/tests/fuzz/corpus/$name" \
      "$build/corpus/$name" >"$build/logs/$name-merge.log" 2>&1
    echo "kept corpus $name: $(find "$root/tests/fuzz/corpus/$name" -type f | wc -l) inputs"
  done
fi
exit "$failed"
