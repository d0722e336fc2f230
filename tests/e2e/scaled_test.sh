#!/usr/bin/env bash
# The window shows, pixel for pixel, what dotclock-snap --fit draws for the same
# state, at Qt scale factors above and below 1 and at window sizes that do not
# divide evenly: nothing of an earlier frame or size is left, every device pixel
# is painted, and text drawn again lands where it was first drawn. The clock is
# frozen at 12:34:56 (libfaketime), paused with Space and reset with Home, then
# the window is resized while paused.
# Usage: scaled_test.sh DOTCLOCK DOTCLOCK-SNAP [no-shm|no-present]
#   no-shm: a server without MIT-SHM, frames through Qt; no-present: frames copied
#   as they come, not at the screen's refresh (as where the server has no Present).
[ "${3:-}" = no-shm ] && E2E_XVFB_OPTIONS="-extension MIT-SHM"
[ "${3:-}" = no-present ] && export DOTCLOCK_NO_PRESENT=1
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2
faketime_library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1)
[ -n "$faketime_library" ] || fail "libfaketime is not installed (scripts/deps test installs it)"
start_xvfb

# Succeeds when the window looks as $1 does; sets DIFFERING.
window_equals() {
  import -window "$APP_WINDOW" "$E2E_TMP/window.png" 2>/dev/null || return 1
  DIFFERING=$(pixels_differing "$E2E_TMP/window.png" "$1")
  [ "$DIFFERING" = 0 ]
}

# Succeeds when the window shows anything but black.
# Two shots of the window 300 ms apart are the same (the clock's time is frozen).
window_still() {
  import -window "$APP_WINDOW" "$E2E_TMP/still1.png" 2>/dev/null && sleep 0.3 &&
    import -window "$APP_WINDOW" "$E2E_TMP/still2.png" 2>/dev/null &&
    [ "$(pixels_differing "$E2E_TMP/still1.png" "$E2E_TMP/still2.png")" = 0 ]
}

clock_in_window() {
  import -window "$APP_WINDOW" "$E2E_TMP/first.png" 2>/dev/null &&
    [ "$(convert "$E2E_TMP/first.png" -format '%[max]' info:)" != 0 ]
}

# scale | window size in device pixels
while IFS='|' read -r scale size; do
  QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys space,home, --size "$size" --fit \
    --png "$E2E_TMP/snap.png" 2>/dev/null || fail "dotclock-snap --size $size failed"
  # ASan must come first among the libraries unless told otherwise.
  start_app env LD_PRELOAD="$faketime_library" FAKETIME="2026-12-14 12:34:56" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" QT_SCALE_FACTOR="$scale" "$app" --window=640x360
  wait_for 10 clock_in_window || fail "scale $scale: nothing drawn in the window"
  # The program keeps only the newest unread key: Home goes once Space has paused it.
  keys space
  wait_for 10 window_still || fail "scale $scale: Space did not hold the picture still"
  keys Home
  xdotool windowsize "$APP_WINDOW" "${size%x*}" "${size#*x}"
  DIFFERING=unknown
  wait_for 10 window_equals "$E2E_TMP/snap.png" ||
    fail "scale $scale, $size: $DIFFERING pixels differ from dotclock-snap --size $size --fit"
  # Shown again after a while, the still picture is the same.
  sleep 0.6
  window_equals "$E2E_TMP/snap.png" || fail "scale $scale, $size: $DIFFERING pixels changed in the still picture"
  kill "$APP_PID"
  wait_exit 5
  echo "ok: scale $scale, $size${3:+ ($3)}: the window equals dotclock-snap --fit"
done <<'CASES'
1.25|1199x674
1.25|1003x577
1|800x450
1|1200x675
0.75|1000x600
0.9|1200x675
CASES
echo "PASS: scaled windows equal dotclock-snap's pictures${3:+ ($3)}"
