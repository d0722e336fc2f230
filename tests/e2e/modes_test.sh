#!/usr/bin/env bash
# The clock elsewhere than full screen on the first screen: in an 800x600 window with
# the picture fitted as dotclock-snap --fit draws it, following a resize; full screen
# on a second X screen; inside another program's window as a screensaver.
# Usage: modes_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-X-WINDOW
E2E_MORE_SCREENS="-screen 1 1280x720x24"
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 x_window=$3
start_xvfb

# The status line's box (WxH+X+Y) within $3 of a shot of window $1 as file $2; sets BOX.
window_box() { import -window "$1" "$2" && BOX=$(green_box "$2" "$3"); }

# ---- A window: its size, title and place, the fitted picture between bars, a
# resize, a click that leaves it running.
start_app "$app" --window=800x600
geometry=$(xdotool getwindowgeometry "$APP_WINDOW")
grep -q "Geometry: 800x600" <<<"$geometry" || fail "--window=800x600 gave: $geometry"
grep -q "Position: 560,240" <<<"$geometry" || fail "--window=800x600 is not centred: $geometry"
title=$(xprop -id "$APP_WINDOW" WM_NAME _NET_WM_STATE)
grep -qx 'WM_NAME(STRING) = "dotclock"' <<<"$title" && ! grep -q MODAL <<<"$title" ||
  fail "the window's title or state: $title"
# size | the status line's rows | the black bars
while IFS='|' read -r size status bars; do
  QT_QPA_PLATFORM=offscreen "$snap" --size "$size" --fit --png "$E2E_TMP/snap.png" 2>/dev/null
  expected=$(green_box "$E2E_TMP/snap.png" "$status")
  [ "$size" = 800x600 ] || xdotool windowsize "$APP_WINDOW" "${size%x*}" "${size#*x}"
  fitted() { window_box "$APP_WINDOW" "$E2E_TMP/window.png" "$status" && same_place "$BOX" "$expected"; }
  wait_for 10 fitted || fail "$size: status line at $BOX in the window, at $expected from dotclock-snap --fit"
  for bar in $bars; do black "$E2E_TMP/window.png" "$bar" || fail "$size: no black bar at $bar"; done
  echo "ok: a $size window shows the fitted picture: status line at $BOX, snap's at $expected; bars $bars"
done <<'SIZES'
800x600|800x14+0+73|800x75+0+0 800x75+0+525
1200x500|1200x14+0+0|155x500+0+0 155x500+1045+0
SIZES
# A key typed after the click shows on the status line (it grows by the key's
# code): by then the click was handled, and the clock runs on.
width=${BOX%%x*}
xdotool mousemove --window "$APP_WINDOW" 200 200 click 1
keys a  # typed, as a person would, into the window the click left focused
key_shown() { window_box "$APP_WINDOW" "$E2E_TMP/window.png" 1200x14+0+0 && [ "${BOX%%x*}" -gt $((width + 10)) ]; }
wait_for 10 key_shown || fail "after a click the status line does not show a key typed then: $BOX, $width wide before"
keys Escape
wait_exit 5
[ "$APP_RC" = 0 ] || fail "exit code $APP_RC after Escape in the window: $(cat "$E2E_TMP/app.err")"
echo "ok: a window titled dotclock, not modal: a click leaves it running, Escape ends it with code 0"

# --window=WxH+X+Y and -X-Y: from the screen's top left, or its bottom right corner;
# a window that would lie wholly off the screen comes onto it, said in a line.
while read -r size offsets position moved; do
  place=$size$offsets
  start_app "$app" --window="$place"
  geometry=$(xdotool getwindowgeometry "$APP_WINDOW")
  grep -q "Position: $position " <<<"$geometry" || fail "--window=$place gave: $geometry"
  said="dotclock: a window at $offsets would be off every screen: its frame is at +${position/,/+}"
  if [ "$moved" = moved ]; then
    grep -qxF "$said" "$E2E_TMP/app.err" || fail "--window=$place: no line about the move: $(cat "$E2E_TMP/app.err")"
  else
    ! grep -q "off every screen" "$E2E_TMP/app.err" || fail "--window=$place: $(cat "$E2E_TMP/app.err")"
  fi
  kill "$APP_PID"
  wait_exit 5
  echo "ok: --window=$place is at $position${moved:+ ($moved onto the screen)}"
done <<'PLACES'
400x300 +50+60 50,60
400x300 -0-0 1520,780
400x300 -10+0 1510,0
400x300 +5000+5000 1520,780 moved
400x300 -32767-32767 0,0 moved
PLACES

# A window no larger than the screen's free area: one at start, said in a line, or
# made larger afterwards is brought down to it.
start_app "$app" --window=16384x16384
geometry=$(xdotool getwindowgeometry "$APP_WINDOW")
grep -q "Geometry: 1920x1080" <<<"$geometry" || fail "--window=16384x16384 gave: $geometry"
grep -qx "dotclock: a 16384x16384 window is larger than the screen's free area: it is 1920x1080" "$E2E_TMP/app.err" ||
  fail "no line about the window's size: $(cat "$E2E_TMP/app.err")"
xdotool windowsize "$APP_WINDOW" 5000 5000
shrunk() { xdotool getwindowgeometry "$APP_WINDOW" | grep -q "Geometry: 1920x1080"; }
wait_for 10 shrunk || fail "resized to 5000x5000, it stays: $(xdotool getwindowgeometry "$APP_WINDOW")"
kill "$APP_PID"
wait_exit 5
echo "ok: a window larger than the screen is brought down to it, at start and on a resize"

# ---- Full screen on the second X screen.
start_app "$app" --screen 1
geometry=$(xdotool getwindowgeometry "$APP_WINDOW")
grep -q "Geometry: 1280x720" <<<"$geometry" || fail "--screen 1 gave: $geometry"
wait_for 10 clock_drawn "$E2E_TMP/screen1.png" 1 || fail "no clock drawn on screen 1"
echo "ok: --screen 1 covers the second screen, 1280x720, and draws there"
kill "$APP_PID"
wait_exit 5

# ---- As a screensaver, in a window made here: named by --window-id, it follows a
# resize and ends when the window goes; named by XSCREENSAVER_WINDOW (which wins
# over the placing options, as xscreensaver's preview passes them), SIGTERM ends
# it by that signal. No key reaches a screensaver: the status line and key help
# are drawn only when --status asks for them.
# Succeeds when the clock's window inside $host has the geometry $1 (WxH: at +0+0).
inner_window() {
  local geometry=$1
  [[ $geometry == *+* ]] || geometry=$geometry+0+0
  xwininfo -id "$host" -children | grep -q "\"dotclock\".* $geometry "
}
# Succeeds when the clock is drawn inside $host, with the status line if $1 is "status".
drawn_inside() {  # import finds a window only through its own X screen
  DISPLAY="$DISPLAY.${screen:-0}" import -window "$host" "$E2E_TMP/inside.png"
  RED=$(count_where "$E2E_TMP/inside.png" "r>0.3 && g<0.6*r && abs(g-b)<0.02")
  local status; status=$(green_box "$E2E_TMP/inside.png" 640x20+0+0 | grep -v '^0x0' || true)
  [ "$RED" -gt 10 ] || return 1
  if [ "$1" = status ]; then [ -n "$status" ]; else [ -z "$status" ]; fi
}
for way in --window-id XSCREENSAVER_WINDOW; do
  # Not yet truncated by the new helper, the last one's id would pass the wait below.
  rm -f "$E2E_TMP/id"
  "$x_window" 640 360 >"$E2E_TMP/id" &
  helper=$!
  wait_for 10 test -s "$E2E_TMP/id" || fail "the test window did not appear"
  host=$(cat "$E2E_TMP/id")
  if [ "$way" = XSCREENSAVER_WINDOW ]; then
    XSCREENSAVER_WINDOW=$host "$app" --root --window-id "$host" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  else
    "$app" --window-id "$host" --status >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  fi
  APP_PID=$!
  wait_for 10 inner_window 640x360 ||
    fail "$way: no dotclock window inside $host: $(cat "$E2E_TMP/app.err"); $(xwininfo -root -tree 2>&1)"
  status=no-status
  [ "$way" = --window-id ] && status=status
  wait_for 10 drawn_inside $status || fail "$way: no clock drawn inside $host ($RED red samples), or not $status"
  # The clock follows a resize made after the click: by then it had the click too.
  xdotool mousemove --window "$host" 100 100 click 1
  xdotool windowsize "$host" 320 180
  wait_for 10 inner_window 320x180 || fail "$way: the clock's window did not follow a resize"
  kill -0 "$APP_PID" 2>/dev/null || fail "$way: a click ended the screensaver"
  if [ "$way" = --window-id ]; then
    # A window larger than the screen gets a screen's worth of clock, centred, and no more memory.
    xdotool windowsize "$host" 32767 32767
    wait_for 10 inner_window 1920x1080+15423+15843 ||
      fail "$way: in a 32767x32767 window: $(xwininfo -id "$host" -children | grep dotclock)"
    # Moved so that the clock's part lies on the screen, where its pixels can be read.
    xdotool windowmove "$host" -15423 -15843
    inner=$(xwininfo -id "$host" -children | awk '/"dotclock"/ { print $1 }')
    drawn_centred() {
      import -window "$inner" "$E2E_TMP/centred.png" &&
        [ "$(count_where "$E2E_TMP/centred.png" "r>0.3 && g<0.6*r && abs(g-b)<0.02")" -gt 10 ]
    }
    wait_for 10 drawn_centred || fail "$way: nothing drawn in the 32767x32767 window"
    peak=$(awk '/^VmHWM/ { print $2 }' "/proc/$APP_PID/status")
    [ "$peak" -lt 300000 ] || fail "$way: $peak kB resident at most in a 32767x32767 window"
    echo "ok: $way in a 32767x32767 window draws 1920x1080 centred, $peak kB resident at most"
    kill "$helper"
    wait_exit 10
    [ "$APP_RC" = 0 ] || fail "$way: exit code $APP_RC when the window went away"
    echo "ok: $way --status draws inside the window with the status line, ignores clicks, follows a resize, ends with 0 when it goes"
  else
    kill -TERM "$APP_PID"
    wait_exit 5
    [ "$APP_RC" = 143 ] || fail "$way: exit code $APP_RC after SIGTERM, not 143"
    kill "$helper"
    echo "ok: $way with --root --window-id draws inside the window without the status line, ignores clicks, follows a resize, ends by SIGTERM (143)"
  fi
done

# ---- A window on the second X screen is drawn into there, though DISPLAY names the
# first; a window that takes input only is refused in one line.
# Starts the test window with options $@ on X screen $screen; sets host and helper.
test_window() {
  rm -f "$E2E_TMP/id"
  DISPLAY="$DISPLAY.$screen" "$x_window" "$@" >"$E2E_TMP/id" &
  helper=$!
  wait_for 10 test -s "$E2E_TMP/id" || fail "the test window did not appear on X screen $screen"
  host=$(cat "$E2E_TMP/id")
}
screen=1
test_window 640 360
"$app" --window-id "$host" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
APP_PID=$!
wait_for 10 inner_window 640x360 ||
  fail "X screen 1: no dotclock window inside $host: $(cat "$E2E_TMP/app.err"); $(xwininfo -root -tree 2>&1)"
wait_for 10 drawn_inside no-status || fail "X screen 1: no clock drawn inside $host ($RED red samples), or a status line"
kill "$helper"
wait_exit 10
[ "$APP_RC" = 0 ] || fail "X screen 1: exit code $APP_RC when the window went away"
echo "ok: --window-id of a window on the second X screen draws inside it"

screen=0
# what is made | what the one line names it
while IFS='|' read -r kind named; do
  test_window 640 360 "$kind"
  rc=0
  timeout $((20 * E2E_STRETCH)) "$app" --window-id "$host" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" || rc=$?
  kill "$helper"
  [ "$rc" = 2 ] && [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ] && grep -q "$named" "$E2E_TMP/app.err" ||
    fail "--window-id of a $kind: exit $rc, $(cat "$E2E_TMP/app.err")"
  echo "ok: --window-id of a $kind: one line naming it as $named, exit 2"
done <<'KINDS'
input-only|takes input only
pixmap|is an X pixmap, not a window
KINDS
# SIGTERM, SIGINT and SIGHUP close the window, then end the program by the signal;
# a signal ignored from the start (nohup) stays ignored. (env gives the background
# job back the SIGINT a script's background jobs start without.)
for signal in TERM:143 INT:130 HUP:129; do
  start_app env --default-signal=INT "$app" --window
  kill -"${signal%:*}" "$APP_PID"
  wait_exit 5
  [ "$APP_RC" = "${signal#*:}" ] || fail "SIG${signal%:*}: exit $APP_RC, not ${signal#*:}"
  echo "ok: SIG${signal%:*} ends the clock by the signal (${signal#*:})"
done
# Under nohup the clock leaves SIGHUP ignored, so the kernel drops it; a SIGTERM
# after it is the one that ends the clock.
start_app nohup "$app" --window
ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$APP_PID/status")
(( 0x$ignored & 1 )) || fail "under nohup, SIGHUP is not ignored (SigIgn $ignored)"
kill -HUP "$APP_PID"
kill -TERM "$APP_PID"
wait_exit 5
[ "$APP_RC" = 143 ] || fail "under nohup, SIGHUP then SIGTERM: exit $APP_RC, not 143"
echo "ok: under nohup SIGHUP is ignored"
echo "PASS: window, second screen and screensaver placements"
