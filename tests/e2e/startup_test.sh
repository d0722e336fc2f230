#!/usr/bin/env bash
# Without a display the program says so in one line and exits 1 (not a silent 0).
set -uo pipefail
app=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for case in "no display variables" "a display that does not answer"; do
  if [ "$case" = "no display variables" ]; then
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" 2>"$err"
  else
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 "$app" 2>"$err"
  fi
  rc=$?
  [ "$rc" = 1 ] || { echo "FAIL: $case: exit code $rc"; exit 1; }
  [ "$(wc -l <"$err")" = 1 ] || { echo "FAIL: $case: stderr is not one line:"; cat "$err"; exit 1; }
  grep -q "cannot open a display" "$err" || { echo "FAIL: $case: unclear message"; exit 1; }
  echo "ok: $case: $(cat "$err")"
done
