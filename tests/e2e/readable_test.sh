#!/usr/bin/env bash
# The readable sign fills a window of any shape: in a strip (-geometry 800x120) and
# a portrait window (300x600) its lit pixels cover 70% to 90% of the window's width
# or height and keep clear of its edges, the window shows pixel for pixel what
# dotclock-snap --readable --fit draws for that size, and dotclock-snap run 61,000
# ticks on still has the sign inside; so too for long and several-line texts.
# Usage: readable_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3
start_xvfb

window_shot() { import -window "$APP_WINDOW" "$1" 2>/dev/null; }
clock_in_window() { window_shot "$E2E_TMP/first.png" && [ "$(convert "$E2E_TMP/first.png" -format '%[max]' info:)" != 0 ]; }

# Succeeds when the lit pixels of image $1, a picture of size $2 (WxH), lie inside
# it clear of its edges and span 70% to 90% of its width or its height, the larger
# share; sets LIT to their box.
sign_fills() {
  local w=${2%x*} h=${2#*x} bw bh x y
  LIT=$(convert "$1" -format '%@' info:)
  IFS='x+' read -r bw bh x y <<<"$LIT"
  [ "$x" -gt 0 ] && [ "$y" -gt 0 ] && [ $((x + bw)) -lt "$w" ] && [ $((y + bh)) -lt "$h" ] || return 1
  # Shares in per mille, the larger binding.
  local share=$((bw * 1000 / w))
  [ $((bh * 1000 / h)) -gt "$share" ] && share=$((bh * 1000 / h))
  [ "$share" -ge 700 ] && [ "$share" -le 900 ]
}

for size in 800x120 300x600; do
  QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys space,home, --size "$size" --fit --readable --no-status \
    --png "$E2E_TMP/snap.png" 2>/dev/null || fail "dotclock-snap --size $size --readable failed"
  sign_fills "$E2E_TMP/snap.png" "$size" || fail "$size: dotclock-snap's sign is at $LIT"
  QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --ticks 61000 --size "$size" --fit --readable --no-status \
    --png "$E2E_TMP/late.png" 2>/dev/null || fail "dotclock-snap --size $size --readable --ticks 61000 failed"
  sign_fills "$E2E_TMP/late.png" "$size" || fail "$size: 61,000 ticks on, dotclock-snap's sign is at $LIT"

  start_frozen_app "$app" --readable --no-status -geometry "$size+0+0"
  geometry=$(xdotool getwindowgeometry "$APP_WINDOW")
  grep -q "Geometry: $size" <<<"$geometry" || fail "-geometry $size: the window is $geometry"
  pause_at_home "$image_counter" clock_in_window "$size"
  DIFFERING=unknown
  wait_for 10 picture_is window_shot "$E2E_TMP/snap.png" ||
    fail "$size: $DIFFERING pixels differ from dotclock-snap --size $size --fit --readable"
  sign_fills "$E2E_TMP/picture.png" "$size" || fail "$size: the window's sign is at $LIT"
  kill "$APP_PID"
  wait_exit 5
  stop_image_counter
  echo "ok: -geometry $size: the lit sign at $LIT fills the window, as dotclock-snap draws it"
done

# Long and several-line texts: the whole sign in the window, 70% to 90% of its width.
for format in '%d %b%n%H:%M' '%A %d %B %Y %H:%M:%S' '%A%n%d %B %Y%n%H:%M:%S'; do
  size=1280x720
  QT_QPA_PLATFORM=offscreen "$snap" --date 2026-12-14 --time 12:34:56 --keys space,home, --size "$size" --fit --readable \
    --no-status --format "$format" --png "$E2E_TMP/snap.png" 2>/dev/null || fail "dotclock-snap --format '$format' failed"
  sign_fills "$E2E_TMP/snap.png" "$size" || fail "--format '$format': dotclock-snap's sign is at $LIT"
  start_frozen_app "$app" --readable --no-status -geometry "$size+0+0" --format "$format"
  pause_at_home "$image_counter" clock_in_window "$size"
  DIFFERING=unknown
  wait_for 10 picture_is window_shot "$E2E_TMP/snap.png" ||
    fail "--format '$format': $DIFFERING pixels differ from dotclock-snap --fit --readable"
  kill "$APP_PID"
  wait_exit 5
  stop_image_counter
  echo "ok: --format '$format': the lit sign at $LIT fills the window, as dotclock-snap draws it"
done
echo "PASS: the readable sign fills strip and portrait windows, and long and several-line texts"
