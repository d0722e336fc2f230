#!/usr/bin/env bash
# --fps N on X11: the frames the clock sends the X server, counted as the server
# takes them, are no more than N a second allows over the server's time between
# them, and keep coming (at least one a second of the test's wall time), whether
# they are shown by Present at the screen's refresh or copied as they come.
# Usage: capped_test.sh DOTCLOCK DOTCLOCK-IMAGE-COUNTER [no-present]
variant=${3:-}
[ "$variant" = no-present ] && export DOTCLOCK_NO_PRESENT=1
source "$(dirname "$0")/lib.sh"
app=$1 image_counter=$2
start_xvfb

# The first images show the window as it comes (Qt's, then the first frames):
# counting starts after them.
first=5
# Prints how many images came from the (first + 1)th on, and the server's
# seconds from that one to the last.
images_and_span() {
  awk -v first="$first" '/^image / { if (++n == first + 1) from = $2; last = $2 }
                         END { printf "%d %.3f\n", n - first, (last - from) / 1000 }' "$E2E_TMP/images"
}

# cap | frames to count (three seconds' worth)
while IFS='|' read -r cap want; do
  start_app "$app" --window=640x360 --fps "$cap"
  start_image_counter "$image_counter"
  started=$(date +%s%N)
  wait_for 20 images_above $((first + want)) ||
    fail "--fps $cap${variant:+ ($variant)}: $(images) images in $(( ($(date +%s%N) - started) / 1000000 )) ms"
  waited=$(( $(date +%s%N) - started ))
  stop_image_counter
  kill "$APP_PID"
  wait_exit 5
  read -r count span < <(images_and_span)
  # The cap's times go on a gap from where the last frame was due: over a span, one
  # interval between frames more than whole gaps fit; and as many again as a tenth
  # of a second holds (one at least), for a busy server that took the first late.
  awk -v n="$count" -v s="$span" -v cap="$cap" 'BEGIN { late = cap / 10 < 1 ? 1 : cap / 10
                                                        exit !(n - 1 <= cap * s + 1 + late) }' ||
    fail "--fps $cap${variant:+ ($variant)}: $count frames in $span s of the server's"
  awk -v n="$count" -v ns="$waited" 'BEGIN { exit !(n >= ns / 1e9) }' ||
    fail "--fps $cap${variant:+ ($variant)}: $count frames in $((waited / 1000000)) ms of wall time"
  echo "ok: --fps $cap${variant:+ ($variant)}: $count frames in $span s of the server's, $((waited / 1000000)) ms waited"
done <<'CASES'
10|30
30|90
CASES
echo "PASS: --fps caps the frames on X11${variant:+ ($variant)}, and they keep coming"
