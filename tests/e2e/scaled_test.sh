#!/usr/bin/env bash
# The window shows, pixel for pixel, what dotclock-snap --fit draws for the same
# state, at Qt scale factors above and below 1 and at window sizes that do not
# divide evenly: nothing of an earlier frame or size is left, every device pixel
# is painted, and text drawn again lands where it was first drawn. The clock is
# frozen at 12:34:56 (libfaketime), paused with Space and reset with Home, then
# the window is resized while paused.
# Usage: scaled_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER [no-shm|no-present]
#   no-shm: a server without MIT-SHM, frames through Qt; no-present: frames copied
#   as they come, not at the screen's refresh (as where the server has no Present).
variant=${4:-}
[ "$variant" = no-shm ] && E2E_XVFB_OPTIONS="-extension MIT-SHM"
[ "$variant" = no-present ] && export DOTCLOCK_NO_PRESENT=1
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3
start_xvfb

# Saves a shot of the window to $1.
window_shot() { import -window "$APP_WINDOW" "$1" 2>/dev/null; }

clock_in_window() {
  import -window "$APP_WINDOW" "$E2E_TMP/first.png" 2>/dev/null &&
    [ "$(convert "$E2E_TMP/first.png" -format '%[max]' info:)" != 0 ]
}

# scale | window size in device pixels
while IFS='|' read -r scale size; do
  for picture in snap:space,home, snap_turned:space,home,y,Y,; do
    QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys "${picture#*:}" --size "$size" --fit \
      --png "$E2E_TMP/${picture%%:*}.png" 2>/dev/null || fail "dotclock-snap --size $size --keys ${picture#*:} failed"
  done
  start_frozen_app QT_SCALE_FACTOR="$scale" "$app" --window=640x360
  pause_at_home "$image_counter" clock_in_window "scale $scale"
  xdotool windowsize "$APP_WINDOW" "${size%x*}" "${size#*x}"
  DIFFERING=unknown
  wait_for 10 picture_is window_shot "$E2E_TMP/snap.png" ||
    fail "scale $scale, $size: $DIFFERING pixels differ from dotclock-snap --size $size --fit"
  turned_and_back window_shot "$E2E_TMP/snap_turned.png" ||
    fail "scale $scale, $size: turned and back while paused, $DIFFERING pixels differ from dotclock-snap's"
  kill "$APP_PID"
  wait_exit 5
  stop_image_counter
  echo "ok: scale $scale, $size${variant:+ ($variant)}: the window equals dotclock-snap --fit"
done <<'CASES'
1.25|1199x674
1.25|1003x577
1|800x450
1|1200x675
0.75|1000x600
0.9|1200x675
CASES
echo "PASS: scaled windows equal dotclock-snap's pictures${variant:+ ($variant)}"
