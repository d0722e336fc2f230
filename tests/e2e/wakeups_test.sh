#!/usr/bin/env bash
# A clock left alone lets the processor sleep: paused (Space), started --still, or
# unmapped, the clock's threads together wake no more often than the picture can
# change (once a second as its seconds turn, a little more for the word back from
# the X server), and not at all while nothing of it is seen. Wakeups are the context
# switches of all the process's threads, read from /proc over a span of wall time
# long enough that a slow machine wakes no more than a fast one; and a clock that
# sleeps there still shows the time when seen again. A --still clock shows the
# first view of its motion, as dotclock-snap --still draws it.
# Usage: wakeups_test.sh DOTCLOCK DOTCLOCK-SNAP
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2
start_xvfb
span=6

# Succeeds when the app woke at most $1 times a second over $span seconds; sets WOKE.
wakes_at_most() {
  local before
  before=$(wakes)
  sleep "$span"
  WOKE=$(($(wakes) - before))
  [ "$WOKE" -le $(($1 * span)) ]
}

# how it is started | what is done then | most wakeups a second
while IFS='|' read -r options action most; do
  read -r -a started <<<"$options"
  start_app "$app" "${started[@]}"
  wait_for 10 clock_drawn "$E2E_TMP/start.png" || fail "${options:-plain}: no clock drawn ($RED red, $GREEN green)"
  case "$action" in
    space) keys space ;;
    unmap) xdotool windowunmap "$APP_WINDOW" ;;
  esac
  sleep 1  # the last frames in flight settle
  wakes_at_most "$most" || fail "${options:-plain}, $action: $WOKE wakeups in $span s, more than $most a second"
  echo "ok: ${options:-plain}${action:+, $action}: $WOKE wakeups in $span s (at most $most a second)"
  if [ "$action" = unmap ]; then
    xdotool windowmap "$APP_WINDOW"
    wait_for 10 clock_drawn "$E2E_TMP/again.png" || fail "${options:-plain}: no clock drawn when mapped again"
    echo "ok: ${options:-plain}: drawn again once mapped"
  fi
  kill "$APP_PID"
  wait_exit 5
done <<'CASES'
|space|3
--still||3
|unmap|1
CASES
# The clock's wall clock frozen, the picture stays the first view, whichever motion.
for motion in "" --readable; do
  QT_QPA_PLATFORM=offscreen "$snap" --still $motion --time 12:34:56 --date 2026-12-14 --size "${E2E_WIDTH}x${E2E_HEIGHT}" \
    --fit --png "$E2E_TMP/still.png" 2>/dev/null || fail "dotclock-snap --still $motion failed"
  start_frozen_app "$app" --still $motion
  DIFFERING=unknown
  wait_for 10 picture_is shot "$E2E_TMP/still.png" ||
    fail "--still $motion: $DIFFERING pixels differ from dotclock-snap --still $motion"
  kill "$APP_PID"
  wait_exit 5
  echo "ok: --still${motion:+ $motion}: the picture of dotclock-snap --still${motion:+ $motion}"
done
echo "PASS: a paused, still or unmapped clock wakes no more than its picture can change"
