#!/usr/bin/env bash
# The real window covers the 1920x1080 screen from 0,0 and a left click ends it with
# code 0; with --no-status and --floor the sign is drawn and the corner of the
# status line and help stays black.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_app "$1"

geometry=$(xdotool getwindowgeometry "$APP_WINDOW")
echo "$geometry"
grep -q "Position: 0,0" <<<"$geometry" || fail "window not at 0,0"
grep -q "Geometry: ${E2E_WIDTH}x${E2E_HEIGHT}" <<<"$geometry" || fail "window does not cover the screen"

wait_for 10 clock_drawn "$E2E_TMP/drawn.png" || fail "the clock was not drawn within 10 s"
xdotool mousemove 700 400 click 1
wait_exit 5
[ "$APP_RC" = 0 ] || fail "exit code $APP_RC after a click"

start_app "$1" --no-status --floor
quiet_corner() {
  shot "$E2E_TMP/quiet.png" && RED=$(count_where "$E2E_TMP/quiet.png" "r>0.3 && g<0.6*r && abs(g-b)<0.02") &&
    [ "$RED" -gt 20 ] && [ "$(convert "$E2E_TMP/quiet.png" -crop 600x300+0+0 -format '%[max]' info:)" = 0 ]
}
wait_for 10 quiet_corner || fail "--no-status --floor: no sign ($RED red samples) or a lit corner"
kill "$APP_PID"
wait_exit 5
echo "PASS: window covers the screen, a click ends it with exit code 0; --no-status leaves the corner black"
