#!/usr/bin/env bash
# The running program as a person sees it: boxes and status line, pause and resume,
# the floor, and Escape. Every step waits for what must show, up to a deadline.
source "$(dirname "$0")/lib.sh"
start_xvfb
start_app "$1"

wait_for 10 clock_drawn "$E2E_TMP/start.png" ||
  fail "no red boxes ($RED) and green status line ($GREEN) within 10 s of start"
echo "started: $RED red box samples, $GREEN green status pixels"

status_shot "$E2E_TMP/run.png"
wait_for 10 status_moved_from "$E2E_TMP/run.png" || fail "the status line does not move while running"
echo "ok: the status line moves while running"

keys space
status_paused "$E2E_TMP/paused.png" || fail "Space did not stop the motion, or it did not stay stopped while frames came"
echo "ok: Space stops the motion, and it stays stopped while frames come"

keys space
wait_for 10 status_moved_from "$E2E_TMP/paused.png" || fail "Space again did not restart the motion"
echo "ok: Space again restarts it"

# The program keeps only the newest unread key, so on a busy machine a key sent
# before the last one was read replaces it: each key waits for its effect.
keys space
status_paused "$E2E_TMP/paused.png" || fail "Space did not stop the motion again"
# Home starts the view afresh (still paused), so the turns below start from a known view.
keys Home
wait_for 10 status_moved_from "$E2E_TMP/paused.png" || fail "Home did not start the view afresh"
cp "$E2E_TMP/now.png" "$E2E_TMP/turn.png"
# The floor's pink side faces away at the start; turn the view half around to see it.
for turn in $(seq 18); do
  keys Prior
  wait_for 10 status_moved_from "$E2E_TMP/turn.png" || fail "Page Up number $turn did not turn the view"
  cp "$E2E_TMP/now.png" "$E2E_TMP/turn.png"
done
floor_shows() {
  shot "$E2E_TMP/floor.png"
  PINK=$(count_where "$E2E_TMP/floor.png" "r>0.5 && b>g+0.02")
  [ "$PINK" -gt 200 ]
}
floor_shows && fail "pink floor before q ($PINK pink samples)"
keys q
wait_for 10 floor_shows || fail "no pink floor after q and turning the view ($PINK pink samples)"
echo "ok: floor turned towards the viewer: $PINK pink samples"

keys Escape
wait_exit 5
[ "$APP_RC" = 0 ] || fail "exit code $APP_RC after Escape"
echo "PASS: boxes, status line, pause, floor and Escape behave"
