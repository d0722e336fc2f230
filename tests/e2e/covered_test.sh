#!/usr/bin/env bash
# Another window over the whole clock: while covered the clock sends the X server no
# image (its ticks go on), and once uncovered it draws again, showing its state as it
# is then: moving when running; paused, the view a key changed while it was covered.
# Usage: covered_test.sh DOTCLOCK DOTCLOCK-X-WINDOW DOTCLOCK-IMAGE-COUNTER
source "$(dirname "$0")/lib.sh"
app=$1 x_window=$2 image_counter=$3
start_xvfb
start_app "$app"
wait_for 10 clock_drawn "$E2E_TMP/start.png" || fail "no clock drawn ($RED red, $GREEN green)"

start_image_counter "$image_counter"
cover_pid=""
cover() {
  rm -f "$E2E_TMP/cover"
  "$x_window" "$E2E_WIDTH" "$E2E_HEIGHT" >"$E2E_TMP/cover" &
  cover_pid=$!
  wait_for 10 test -s "$E2E_TMP/cover" || fail "the covering window did not appear"
}
uncover() { kill "$cover_pid"; wait "$cover_pid" 2>/dev/null || true; }

wait_for 10 images_above 2 || fail "the uncovered clock sends no images"
# state | key pressed while covered | what must show once uncovered. Over 200
# ticks uncovered it sends images, a running clock one a frame, a paused one one a
# second as its digits change.
while IFS='|' read -r state key after; do
  [ "$state" = paused ] && { keys space; status_paused "$E2E_TMP/before.png" || fail "Space did not pause"; }
  [ "$state" = running ] && status_shot "$E2E_TMP/before.png"
  cover
  # Until the clock has heard of the cover, a frame may still be on its way.
  wait_for 10 no_images_while_ticking 20 || fail "$state: still sending images after being covered"
  [ -n "$key" ] && keys "$key"
  no_images_while_ticking 200 || fail "$state: $(images) images in all sent by the end of 200 ticks while covered"
  uncover
  count=$(images)
  wait_for 10 images_above "$count" || fail "$state: no images once uncovered"
  wait_for 10 clock_drawn "$E2E_TMP/after.png" || fail "$state: no clock drawn once uncovered"
  wait_for 10 status_moved_from "$E2E_TMP/before.png" || fail "$state: the status line still shows the frame from before"
  if [ "$after" = still ]; then
    status_paused "$E2E_TMP/still.png" || fail "$state: the status line moves after uncovering"
  else
    cp "$E2E_TMP/now.png" "$E2E_TMP/moving.png"
    wait_for 10 status_moved_from "$E2E_TMP/moving.png" || fail "$state: the status line does not move after uncovering"
  fi
  echo "ok: $state: no image sent while covered (200 ticks of the clock), $after once uncovered"
done <<'CASES'
running||moving
paused|Home|still
CASES

keys Escape
wait_exit 5
[ "$APP_RC" = 0 ] || fail "exit code $APP_RC after Escape"
echo "PASS: a covered clock draws nothing and shows its state at once when uncovered"
