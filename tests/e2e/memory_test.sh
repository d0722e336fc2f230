#!/usr/bin/env bash
# The clock under address-space limits (prlimit --as) from 64 MB to 256 MB, where
# start-up, the first frames or Qt's own threads and images run out: each run
# from the least the README gives (128 MB) up shows its window; one below it
# either shows its window or ends with exit 1 and its reason in a line (the notes
# of Qt about the image it could not map, or of Fontconfig about a file it could
# not read, may come before it), or, before main, with the loader's or the OpenMP
# runtime's own line; never an abort, a crash or a wait for ever. Under
# the sanitizers the limit means nothing: skipped.
source "$(dirname "$0")/lib.sh"
app=$1
# grep reads all of ldd's lines: stopping at the first would break ldd's pipe, and
# under pipefail the test would run where it means nothing.
if ldd "$app" | grep libasan >/dev/null; then
  echo "skip: address-space limits do not apply to a sanitizer build"
  exit 77
fi
start_xvfb
# Fontconfig under a limit may find it cannot map its caches and write them anew
# from what it could still read: that goes to a cache of the test's own, not the
# machine's, which tests running beside this one read.
mkdir "$E2E_TMP/font-cache"
cat >"$E2E_TMP/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$E2E_TMP/font-cache</cachedir>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
</fontconfig>
CONF
export FONTCONFIG_FILE="$E2E_TMP/fonts.conf"

ended() { ! kill -0 "$APP_PID" 2>/dev/null; }
shown() {
  ended || { xdotool search --onlyvisible --pid "$APP_PID" >/dev/null 2>&1 && clock_drawn "$E2E_TMP/shot.png"; }
}
# From the least the README gives up, the clock is always drawn: the C library's
# heaps do not reserve a band of limits away (232 to 240 MB, seen before one heap).
least=${DOTCLOCK_LEAST_MB:-128}
for megabytes in $(seq 64 4 160) $(seq 168 8 224) $(seq 226 2 250) 256; do
  prlimit --as=$((megabytes * 1024 * 1024)) "$app" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  wait_for 10 shown || fail "$megabytes MB: neither a clock drawn nor an end: $(cat "$E2E_TMP/app.err")"
  if ! ended; then
    kill "$APP_PID"
    wait_exit 10
    echo "ok: $megabytes MB: the clock is drawn"
    continue
  fi
  wait_exit 1
  [ "$megabytes" -lt "$least" ] || fail "$megabytes MB, at or above the least of $least MB: exit $APP_RC with: $(cat "$E2E_TMP/app.err")"
  last=$(tail -n 1 "$E2E_TMP/app.err")
  lines=$(wc -l <"$E2E_TMP/app.err")
  if [ "$APP_RC" = 127 ] && [ "$lines" = 1 ]; then
    echo "ok: $megabytes MB: the loader cannot map the libraries (exit 127, its one line: $last)"
  elif [ "$APP_RC" = 1 ] && [[ "$last" == "libgomp: Out of memory"* ]] && ! grep -qv "^$\|^libgomp: " "$E2E_TMP/app.err"; then
    # Before main: the OpenMP runtime (brought in by Qt's hashing library) ends the
    # process from its own initialiser, in its own line.
    echo "ok: $megabytes MB: exit 1 before main, $last"
  elif [ "$APP_RC" = 1 ] && [[ "$last" == dotclock:* ]] &&
       ! head -n -1 "$E2E_TMP/app.err" | grep -qvE "^(qt\.qpa\.|Fontconfig (error|warning): )"; then
    echo "ok: $megabytes MB: exit 1, $last"
  else
    fail "$megabytes MB: exit $APP_RC with: $(cat "$E2E_TMP/app.err")"
  fi
done
echo "PASS: every limit shows the clock or ends in a line"
