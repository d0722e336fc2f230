#!/usr/bin/env bash
# Several monitors, under Xorg with its dummy video driver, made and removed as
# RandR monitors while the clock runs: --screen all puts a fitted clock on each,
# a key typed into any acts on all alike, a monitor removed takes its window with
# it and one added gets a clock; a single clock whose monitor goes comes back on
# the primary, fitted, saying so in one line (full screen there under openbox);
# one whose monitor changes size is fitted to the new size. Under a window manager
# (openbox) each monitor's clock is full screen on it, also where monitors overlap.
# Usage: screens_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER
E2E_WIDTH=3840 E2E_HEIGHT=720
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3
start_xorg_dummy

# Monitors as "NAME WxH+X+Y", made on the one output or on none.
monitor() {
  local name=$1 w h x y
  IFS='x+' read -r w h x y <<<"$2"
  xrandr --setmonitor "$name" "$w/$((w / 4))x$h/$((h / 4))+$x+$y" "${3:-none}" >/dev/null
}
WHOLE=3840x720+0+0 LEFT=1280x720+0+0 RIGHT=1280x720+1280+0 SMALL=800x600+1280+0 THIRD=800x600+2560+0
IN_RIGHT=960x540+1440+90 IN_LEFT=960x540+160+90  # windows centred on RIGHT and on LEFT
monitor LEFT "$LEFT" DUMMY0  # takes the place of the output's own monitor, as the primary
screens=$("$app" --list-screens)
grep -qx "0 LEFT $LEFT primary" <<<"$screens" || fail "the primary monitor: $screens"

# The app's windows that show, one "WxH+X+Y" a line.
shown_windows() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
    xwininfo -id "$window" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
                                  /Width:/ { w = $NF } /Height:/ { h = $NF } END { print w "x" h "+" x "+" y }'
  done | sort
}
# Succeeds when the windows that show are those given, and no others.
windows_are() { [ "$(shown_windows)" = "$(printf '%s\n' "$@" | sort)" ]; }
# The window at geometry $1.
window_at() {
  local window
  for window in $(xdotool search --onlyvisible --pid "$APP_PID"); do
    xwininfo -id "$window" | grep -q "geometry ${1%%+*}+${1#*+}\$" && { echo "$window"; return; }
  done
}

# Shoots the root window, then each monitor's part $1... as $E2E_TMP/NAME.png.
shoot_monitors() {
  shot "$E2E_TMP/root.png"
  local name
  for name in "$@"; do convert "$E2E_TMP/root.png" -crop "${!name}" +repage "$E2E_TMP/$name.png"; done
}
# Succeeds when the part of monitor $1 shows the whole sign of the readable clock,
# fitted as dotclock-snap --fit fits it to that size: its status line where snap's
# is, black bars $2 where snap has them, and every red box inside the picture, clear
# of its edges. On every screen the standard picture stays between bars, in the
# part $3 (WxH+X+Y) of the monitor: snap draws that part. Sets WHY when not.
fitted_clock() {
  local size=${!1%%+*} bars=$2 part=${3:-${!1%%+*}+0+0} box expected red
  local drawn=${part%%+*} at=${part#*+}
  QT_QPA_PLATFORM=offscreen "$snap" --size "$drawn" --fit --readable --png "$E2E_TMP/snap.png" 2>/dev/null
  local top="${drawn%x*}x$((${drawn#*x} / 4))"
  expected=$(green_box "$E2E_TMP/snap.png" "$top+0+0")
  box=$(green_box "$E2E_TMP/$1.png" "$top+$at")
  same_place "$box" "$expected" || { WHY="status line at $box, snap's at $expected"; return 1; }
  for bar in $bars; do black "$E2E_TMP/$1.png" "$bar" || { WHY="no black bar at $bar"; return 1; }; done
  # The box round the red pixels, sampled every 4th: x0 y0 x1 y1.
  red=$(convert "$E2E_TMP/$1.png" -sample 25% -depth 8 txt:- | awk -F'[(),:]' 'NR > 1 {
          x = $1 + 0; y = $2 + 0; r = $4 / 255; g = $5 / 255; b = $6 / 255
          if (r > 0.3 && g < 0.6 * r && g - b < 0.02 && b - g < 0.02) {
            if (n++ == 0) { x0 = x1 = x; y0 = y1 = y }
            if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y } }
          END { if (n > 20) print x0 * 4, y0 * 4, x1 * 4, y1 * 4 }')
  read -r x0 y0 x1 y1 <<<"${red:-}"
  local w=${size%x*} h=${size#*x}
  [ -n "${red:-}" ] && [ "$x0" -gt 4 ] && [ "$y0" -gt 4 ] && [ "$x1" -lt $((w - 8)) ] && [ "$y1" -lt $((h - 8)) ] &&
    [ $((x1 - x0)) -gt $((w / 2)) ] || { WHY="red boxes at ${red:-none}"; return 1; }
}
monitors_fitted() {
  shoot_monitors "${@%%:*}"
  local each rest
  for each in "$@"; do
    rest=${each#*:}
    fitted_clock "${each%%:*}" "$(tr , ' ' <<<"${rest%%:*}")" "$([[ $rest != *:* ]] || echo "${rest#*:}")" ||
      { WHY="$each: $WHY"; return 1; }
  done
}
# The status line of each monitor in the last shots, its green text alone (drawn
# scaled, its edges blend into the black).
status_lines() {
  local name
  for name in "$@"; do
    convert "$E2E_TMP/$name.png" -crop 1280x20+0+0 +repage -fuzz 25% -fill white -opaque '#00ff00' \
      -fill black +opaque white "$E2E_TMP/$name.status.png"
  done
}
# Succeeds when LEFT and RIGHT show the same status line, and it differs from the
# image $1 (none: any). Keeps LEFT's as $E2E_TMP/status.png.
same_status_on_both() {
  shoot_monitors LEFT RIGHT
  status_lines LEFT RIGHT
  [ "$(pixels_differing "$E2E_TMP/LEFT.status.png" "$E2E_TMP/RIGHT.status.png")" = 0 ] || return 1
  [ -z "${1:-}" ] || [ "$(pixels_differing "$E2E_TMP/LEFT.status.png" "$1")" != 0 ] || return 1
  cp "$E2E_TMP/LEFT.status.png" "$E2E_TMP/status.png"
}

# ---- --screen all on two monitors, a third added, one removed.
monitor RIGHT "$RIGHT"
start_app "$app" --screen all --readable
wait_for 10 windows_are "$LEFT" "$RIGHT" || fail "--screen all on LEFT and RIGHT shows windows at: $(shown_windows)"
wait_for 10 monitors_fitted LEFT: RIGHT: || fail "--screen all: not a fitted, whole clock on each monitor: $WHY"
echo "ok: --screen all: a window on each monitor, each with the whole sign fitted to it"

# Keys typed into either window act on both alike: Space pauses the one motion,
# y turns both, Y typed into the other turns both back.
left=$(window_at "$LEFT") right=$(window_at "$RIGHT")
xdotool windowfocus --sync "$right"
keys space
wait_for 10 status_still "$E2E_TMP/paused.png" || fail "Space typed into RIGHT did not pause the clock"
wait_for 10 same_status_on_both || fail "paused, LEFT and RIGHT show different status lines"
cp "$E2E_TMP/status.png" "$E2E_TMP/before.png"
keys y
wait_for 10 same_status_on_both "$E2E_TMP/before.png" || fail "y typed into RIGHT did not turn both alike"
xdotool windowfocus --sync "$left"
keys Y
wait_for 10 same_status_on_both "$E2E_TMP/status.png" || fail "Y typed into LEFT did not turn both alike"
[ "$(pixels_differing "$E2E_TMP/status.png" "$E2E_TMP/before.png")" = 0 ] ||
  fail "y then Y did not bring the view back on both"
echo "ok: Space, y and Y typed into either window pause and turn the clock on both alike"

# RIGHT removed while it has the keyboard: its window goes within a second, LEFT
# takes the keys (Space starts the motion again there) and keeps drawing, frame
# after frame.
left_moved() {
  shoot_monitors LEFT
  status_lines LEFT
  [ "$(pixels_differing "$E2E_TMP/LEFT.status.png" "$E2E_TMP/status.png")" != 0 ]
}
xdotool windowfocus --sync "$right"
keys shift  # typed there, as a person would, so the clock knows the time of the focus
APP_WINDOW=$left start_image_counter "$image_counter"
xrandr --delmonitor RIGHT
wait_for 1 windows_are "$LEFT" || fail "RIGHT removed, the windows are at: $(shown_windows)"
keys space
wait_for 10 left_moved || fail "RIGHT removed, Space does not reach LEFT, or LEFT does not draw"
count=$(images)
wait_for 10 images_above $((count + 20)) || fail "RIGHT removed, LEFT drew $(( $(images) - count )) frames since"
stop_image_counter
echo "ok: the monitor RIGHT removed, its window went within a second; LEFT took the keys and drew $(( $(images) - count )) frames since"

# A third monitor, smaller, brings a third clock, fitted between black bars.
monitor THIRD "$THIRD"
wait_for 10 windows_are "$LEFT" "$THIRD" || fail "THIRD added, the windows are at: $(shown_windows)"
keys space  # paused, so the readable sign keeps still while its place is judged
wait_for 10 monitors_fitted LEFT: THIRD:800x75+0+0,800x75+0+525:800x450+0+75 || fail "THIRD added: $WHY"
echo "ok: the monitor THIRD added got its clock, fitted between black bars"
xdotool windowfocus --sync "$(window_at "$THIRD")"
keys Escape
wait_exit 5
[ "$APP_RC" = 0 ] || fail "Escape in THIRD's window: exit code $APP_RC"
[ ! -s "$E2E_TMP/app.err" ] || fail "--screen all said: $(cat "$E2E_TMP/app.err")"
echo "ok: Escape typed into the third window ended the clock, code 0"
xrandr --delmonitor THIRD

# ---- A single clock follows its monitor: removed, the clock comes to the primary
# (a window centred on it), fitted anew, said in one line; changed in size, it is
# fitted to the new size.
# made first | the clock's options | where it is | the monitor changes | where it is then | what it says
while IFS='|' read -r made options before change after said; do
  eval "$made"
  # shellcheck disable=SC2086
  start_app "$app" $options --readable
  wait_for 10 windows_are "${!before}" || fail "$options shows windows at: $(shown_windows)"
  eval "$change"
  wait_for 1 windows_are "${!after}" || fail "$options, $change: the window is at $(shown_windows), not ${!after}"
  xdotool windowfocus --sync "$(window_at "${!after}")"
  keys space
  wait_for 10 monitors_fitted "$after:" || fail "$options, $change: not fitted to $after: $WHY"
  [ "$(cat "$E2E_TMP/app.err")" = "$said" ] || fail "$options, $change: said '$(cat "$E2E_TMP/app.err")', not '$said'"
  kill "$APP_PID"
  wait_exit 5
  echo "ok: $options, $change: the clock is at ${!after}, fitted${said:+, saying: $said}"
done <<'CHANGES'
monitor RIGHT "$SMALL"|--screen RIGHT|SMALL|xrandr --delmonitor RIGHT|LEFT|dotclock: screen RIGHT is gone: the clock moves to the primary screen LEFT
monitor RIGHT "$RIGHT"|--screen RIGHT --window|IN_RIGHT|xrandr --delmonitor RIGHT|IN_LEFT|dotclock: screen RIGHT is gone: the clock moves to the primary screen LEFT
xrandr --delmonitor LEFT|--screen 0|WHOLE|xrandr --output DUMMY0 --mode 1280x720|LEFT|
CHANGES

# ---- Under a window manager (openbox) the clock that comes to the primary is full
# screen there, so no panel goes above it.
command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps test installs it)"
xrandr --output DUMMY0 --mode "$E2E_WIDTH"x"$E2E_HEIGHT"
monitor LEFT "$LEFT" DUMMY0
monitor RIGHT "$SMALL"
openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
managed() { xprop -root _NET_SUPPORTING_WM_CHECK _OB_THEME | grep -q 'window id' && xprop -root _OB_THEME | grep -q '= "'; }
wait_for 10 managed || fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
start_app "$app" --screen RIGHT --readable
wait_for 10 windows_are "$SMALL" || fail "under openbox, --screen RIGHT shows windows at: $(shown_windows)"
xrandr --delmonitor RIGHT
full_screen_on_left() {
  windows_are "$LEFT" && xprop -id "$APP_WINDOW" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN
}
wait_for 1 full_screen_on_left ||
  fail "under openbox, RIGHT removed: windows at $(shown_windows), $(xprop -id "$APP_WINDOW" _NET_WM_STATE)"
keys space
wait_for 10 monitors_fitted LEFT: || fail "under openbox, RIGHT removed: not fitted to LEFT: $WHY"
echo "ok: under openbox, --screen RIGHT, RIGHT removed: the clock is full screen on LEFT, fitted"
kill "$APP_PID"
wait_exit 5

every_full_screen() {
  windows_are "$@" || return 1
  local window
  for window in $(xdotool search --onlyvisible --pid "$APP_PID"); do
    xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_FULLSCREEN || return 1
  done
}

# Under openbox, --screen all on LEFT and RIGHT; RIGHT replaced by a monitor over
# most of LEFT: openbox moves LEFT's clock onto it, and the clock puts it back,
# full screen on LEFT and whole there, the new monitor's clock full screen on it.
OVER_LEFT=2000x720+300+0
monitor RIGHT "$RIGHT"
start_app "$app" --screen all --readable
wait_for 10 every_full_screen "$LEFT" "$RIGHT" || fail "under openbox, --screen all shows windows at: $(shown_windows)"
xrandr --delmonitor RIGHT
monitor RIGHT "$OVER_LEFT"
wait_for 10 every_full_screen "$LEFT" "$OVER_LEFT" ||
  fail "under openbox, --screen all, RIGHT over most of LEFT: windows at $(shown_windows), not at $LEFT and $OVER_LEFT"
keys space
wait_for 10 monitors_fitted LEFT: || fail "under openbox, --screen all, RIGHT over most of LEFT: LEFT's clock: $WHY"
kill "$APP_PID"
wait_exit 5
xrandr --delmonitor RIGHT
echo "ok: under openbox, --screen all, RIGHT over most of LEFT: LEFT's clock is back full screen on LEFT, whole"

# Under openbox, --screen all on LEFT and a wide RIGHT; LEFT removed brings back
# the output's own monitor WHOLE, most of it RIGHT's too: WHOLE's clock is full
# screen on WHOLE, not stacked on RIGHT's, and shows whole, its picture between
# black bars (the one picture of every screen, fitted to WHOLE).
WIDE_RIGHT=2560x720+1280+0 WHOLE_PICTURE=1280x720+1280+0
monitor RIGHT "$WIDE_RIGHT"
start_app "$app" --screen all --readable
wait_for 10 every_full_screen "$LEFT" "$WIDE_RIGHT" || fail "under openbox, --screen all shows windows at: $(shown_windows)"
xrandr --delmonitor LEFT
wait_for 10 every_full_screen "$WHOLE" "$WIDE_RIGHT" ||
  fail "under openbox, --screen all, LEFT removed: windows at $(shown_windows), not at $WHOLE and $WIDE_RIGHT"
keys space
whole_shown() {
  monitors_fitted WHOLE_PICTURE: || return 1
  black "$E2E_TMP/root.png" 1280x720+0+0 && black "$E2E_TMP/root.png" 1280x720+2560+0 ||
    { WHY="no black bars beside the picture"; return 1; }
}
wait_for 10 whole_shown || fail "under openbox, --screen all, LEFT removed: WHOLE's clock not whole: $WHY"
echo "ok: under openbox, --screen all, LEFT removed: WHOLE's clock is full screen on WHOLE, whole, beside RIGHT's"
echo "PASS: clocks on every monitor, following monitors that come, go and change"
