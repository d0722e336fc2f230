#!/usr/bin/env bash
# The running program as a person sees it: boxes and status line, pause and resume,
# the floor, and Escape.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_app "$1"

sleep 1
shot "$E2E_TMP/start.png"
red=$(count_where "$E2E_TMP/start.png" "r>0.3 && g<0.6*r && abs(g-b)<0.02")
green=$(convert "$E2E_TMP/start.png" -crop "${E2E_WIDTH}x20+0+0" -fuzz 25% -fill white -opaque '#00ff00' \
          -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)
echo "after 1 s: $red red box samples, $green green status pixels"
[ "$red" -gt 20 ] || fail "no red boxes within a second of start"
[ "$green" -gt 100 ] || fail "no green status line within a second of start"

# The clock's own digits change every second, so motion is judged on the status line,
# which shows the zoom and the angles: its pure green text pixels, whatever is behind.
status_shot() {
  shot "$1.full.png"
  convert "$1.full.png" -crop "${E2E_WIDTH}x20+0+0" +repage -fill black +opaque '#00ff00' "$1"
}
status_shot "$E2E_TMP/run1.png"; sleep 0.5; status_shot "$E2E_TMP/run2.png"
running=$(pixels_differing "$E2E_TMP/run1.png" "$E2E_TMP/run2.png")
keys space; sleep 0.3
status_shot "$E2E_TMP/pause1.png"; sleep 0.5; status_shot "$E2E_TMP/pause2.png"
paused=$(pixels_differing "$E2E_TMP/pause1.png" "$E2E_TMP/pause2.png")
keys space; sleep 0.3
status_shot "$E2E_TMP/resume1.png"; sleep 0.5; status_shot "$E2E_TMP/resume2.png"
resumed=$(pixels_differing "$E2E_TMP/resume1.png" "$E2E_TMP/resume2.png")
echo "status line pixels changed in 0.5 s: running $running, paused $paused, resumed $resumed"
[ "$running" -gt 100 ] || fail "the status line does not move while running"
[ "$paused" -lt $(( running / 10 )) ] || fail "Space did not stop the motion"
[ "$resumed" -gt $(( running / 4 )) ] || fail "Space again did not restart the motion"

# The floor's pink side faces away at the start; turn the view half around to see it.
keys space q
keys Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior Prior
sleep 0.5
shot "$E2E_TMP/floor.png"
pink=$(count_where "$E2E_TMP/floor.png" "r>0.5 && b>g+0.02")
echo "floor turned towards the viewer: $pink pink samples"
[ "$pink" -gt 200 ] || fail "no pink floor after q and turning the view"

keys Escape
wait_exit 1
[ "$APP_RC" = 0 ] || fail "exit code $APP_RC after Escape"
echo "PASS: boxes, status line, pause, floor and Escape behave"
