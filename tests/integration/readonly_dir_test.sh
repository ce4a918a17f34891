#!/usr/bin/env bash
# readonly_dir_test.sh DEMO WORKDIR
# A player starts the demo from a directory they cannot write (cd / as an
# ordinary user): it used to stop with "Failed to open file 'CEGUI.log' for
# writing". It must run, put its log in the user's state directory and say
# so in one line. As root (who may write anywhere) the demo runs as the user
# nobody; the test is skipped (status 77) when nobody cannot reach the build.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: readonly_dir_test.sh DEMO WORKDIR" >&2; exit 2; }
demo=$(realpath "$1") workdir=$2
rm -rf "$workdir"
mkdir -p "$workdir/locked" "$workdir/home"
workdir=$(realpath "$workdir")
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$workdir/home"
  chmod 755 "$workdir"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  "${as_user[@]}" test -x "$demo" || { echo "nobody cannot run $demo: skipped"; exit 77; }
fi
chmod 555 "$workdir/locked"

status=0
(cd "$workdir/locked" && env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_STATE_HOME HOME="$workdir/home" \
   SDL_VIDEODRIVER=offscreen ORLITH_FRAMES=3 "${as_user[@]}" "$demo" >"$workdir/stdout.txt" \
   2>"$workdir/stderr.txt") || status=$?
log=$workdir/home/.local/state/orlith/CEGUI.log
expected="orlith: CEGUI's log goes to '$log': 'CEGUI.log' cannot be written in '$workdir/locked' (Permission denied)."
failed=0
[ "$status" -eq 0 ] || { echo "the demo ended with status $status" >&2; failed=1; }
[ "$(cat "$workdir/stderr.txt")" = "$expected" ] \
  || { echo "stderr was not the one line: $expected" >&2; cat "$workdir/stderr.txt" >&2; failed=1; }
[ -s "$log" ] || { echo "no log in $log" >&2; failed=1; }
[ -z "$(ls -A "$workdir/locked")" ] || { echo "the demo left files in $workdir/locked" >&2; failed=1; }
[ "$failed" -eq 0 ] && echo "from $workdir/locked the log went to $log, and the demo said so"
exit "$failed"
