#!/usr/bin/env bash
# runs_get_their_settings.sh CTEST BUILD_DIR
# Each of the engine tests' two runs must reach the tests with its own
# ORLITH_TARGET_COPIES and with the offscreen driver, as ctest will set them.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: runs_get_their_settings.sh CTEST BUILD_DIR" >&2; exit 2; }
failed=0
for run in "engine. on" "engine.without_target_copies. off"; do
  read -r prefix copies <<<"$run"
  said=$("$1" --test-dir "$2" -N -V -R "^${prefix//./\\.}Queue\\.ReservesVerticesUpToItsBound\$")
  for wanted in "ORLITH_TARGET_COPIES=$copies" "SDL_VIDEODRIVER=set:offscreen"; do
    if ! grep -qF "$wanted" <<<"$said"; then
      echo "the ${prefix}* tests run without $wanted" >&2
      failed=1
    fi
  done
done
exit $failed
