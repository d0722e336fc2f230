#!/usr/bin/env bash
# When the program cannot start it says why in one line and exits 1 (not a silent
# 0, nor Qt's abort): no display, a platform plugin that fails, no memory for the
# screen-sized surface.
E2E_WIDTH=7680 E2E_HEIGHT=4320
# shellcheck source=tests/e2e/lib.sh
source "$(dirname "$0")/lib.sh"
set +e
app=$1
start_xvfb
err="$E2E_TMP/err"
sanitized=false
grep -q __asan_init "$app" && sanitized=true  # ASan cannot run under ulimit -v
failures=0
while IFS='|' read -r what run message; do
  if [[ $what == *memory* ]] && $sanitized; then echo "skip: $what (sanitized build)"; continue; fi
  (eval "timeout 30 $run") 2>"$err"
  rc=$?
  if [ "$rc" = 1 ] && [ "$(wc -l <"$err")" = 1 ] && grep -q -- "$message" "$err"; then
    echo "ok: $what: $(cat "$err")"
  else
    echo "FAIL: $what: exit code $rc, stderr:"; cat "$err"; failures=$((failures + 1))
  fi
done <<'CASES'
no display variables|env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app"|cannot open a display
a display that does not answer|env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:987 "$app"|cannot open a display
QT_QPA_PLATFORM=bogus with a display|env QT_QPA_PLATFORM=bogus "$app"|platform plugin 'bogus' failed
-platform bogus with a display|env -u QT_QPA_PLATFORM "$app" -platform bogus|platform plugin 'bogus' failed
no memory for a 7680x4320 surface|env -u QT_QPA_PLATFORM sh -c 'ulimit -v 250000; exec "$0"' "$app"|cannot allocate the 7680x4320 drawing surface
CASES
[ "$failures" = 0 ]
