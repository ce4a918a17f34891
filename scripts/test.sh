#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and
# runs every test: unit tests on the recording engine, the real engine
# headless, and the tests that need an X server under Xvfb; then checks the
# install, the examples and the Debian package (scripts/check-install.sh),
# and runs each fuzzer briefly on its kept corpus (scripts/fuzz.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ORLITH_BUILD_DIR:-$root/build-test}
"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORLITH_SANITIZE=ON -DORLITH_WERROR=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
"$root/scripts/check-install.sh"
"$root/scripts/fuzz.sh" "${ORLITH_FUZZ_SECONDS:-15}"
