#!/usr/bin/env bash
# The desk clock on X11 under openbox: --desk is a borderless window at the top
# right, below the other windows, on every workspace, in no taskbar or pager,
# kept through "show desktop"; the pointer passes through it (not with
# --clickable); with a compositing manager (xcompmgr) the wallpaper shows round
# the sign, without one the background (black, or --background's colour) and one
# line say so; --transparent makes a window see-through the same way, the sign's
# pixels those of dotclock-snap's picture.
# Usage: desk_x11_test.sh DOTCLOCK DOTCLOCK-X-DESKTOP DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER
source "$(dirname "$0")/lib.sh"
app=$1 x_desktop=$2 snap=$3 image_counter=$4
for tool in openbox xcompmgr wmctrl xclock; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps test installs it)"
done
WM_PID="" CM_PID="" OTHER_PID=""
trap 'kill $OTHER_PID $CM_PID $WM_PID 2>/dev/null || true; e2e_cleanup' EXIT

E2E_WIDTH=1280 E2E_HEIGHT=720
start_xvfb
wallpaper=336699
xsetroot -solid "#$wallpaper"
"$x_desktop" wallpaper "$wallpaper" || fail "cannot set the wallpaper"
openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
WM_PID=$!
managed() { xprop -root _NET_SUPPORTING_WM_CHECK _OB_THEME | grep -q 'window id' && xprop -root _OB_THEME | grep -q '= "'; }
wait_for 10 managed || fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
root=$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')

start_compositor() {
  xcompmgr >"$E2E_TMP/xcompmgr.log" 2>&1 &
  CM_PID=$!
  wait_for 10 "$x_desktop" compositing || fail "xcompmgr did not start: $(cat "$E2E_TMP/xcompmgr.log")"
}
stop_compositor() {
  kill "$CM_PID"
  wait "$CM_PID" 2>/dev/null || true
  CM_PID=""
  gone() { ! "$x_desktop" compositing; }
  wait_for 10 gone || fail "xcompmgr still owns the screen"
}

# The share in percent of the pixels of screenshot $1 within $2 (WxH+X+Y) that are exactly #$3.
share_of() {
  convert "$1" -crop "$2" +repage -fill white -opaque "#$3" -fill black +opaque white \
    -format '%[fx:round(100*mean)]' info:
}
# Succeeds when the sign is drawn in $2 of a new screenshot $1: red boxes there.
sign_in() {
  shot "$1"
  convert "$1" -crop "$2" +repage "$1.crop.png"
  [ "$(count_where "$1.crop.png" "r>0.3 && g<0.6*r && abs(g-b)<0.02")" -gt 20 ]
}
# Whether window $1 is mapped and shown (read whole: grep -q would cut xwininfo off, which pipefail takes for a failure).
viewable() { [[ $(xwininfo -id "$1") == *IsViewable* ]]; }
# The client window of the clock (inside openbox's frame).
desk_window() {
  local tree
  tree=$(xwininfo -root -tree)
  awk '/"dotclock": \("dotclock"/ { print $1; exit }' <<<"$tree"
}
start_desk() {
  "$app" "$@" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  has_window() { DESK=$(desk_window) && [ -n "$DESK" ] && viewable "$DESK"; }
  wait_for 10 has_window || fail "$*: no window (${DESK:-none}: $(xwininfo -root -tree | grep dotclock)): $(cat "$E2E_TMP/app.err")"
}
stop_desk() {
  kill "$APP_PID"
  wait_exit 5
}
top_right="640x200+640+0"

# --- With a compositing manager: the desktop's window, the wallpaper round the sign.
start_compositor
start_desk --desk
wait_for 10 sign_in "$E2E_TMP/desk.png" "$top_right" || fail "--desk: no sign at the top right"
grep -q . "$E2E_TMP/app.err" && fail "--desk said something with a compositor: $(cat "$E2E_TMP/app.err")"
[ "$(xwininfo -id "$DESK" | awk '/Depth:/ { print $2 }')" = 32 ] || fail "--desk: the window has no alpha"
round=$(share_of "$E2E_TMP/desk.png" "$top_right" "$wallpaper")
[ "$round" -ge 50 ] || fail "--desk: only $round% of its rectangle shows the wallpaper"
[ "$(share_of "$E2E_TMP/desk.png" "$top_right" 000000)" -le 1 ] || fail "--desk: black round the sign"
# A desk clock is the readable sign filling its strip: the lit sign spans most of
# its width (not a 356x200 picture between bars).
span=$(convert "$E2E_TMP/desk.png.crop.png" -fx "r>0.3 && g<0.6*r && abs(g-b)<0.02 ? 1 : 0" -trim -format '%w' info:)
[ "$span" -ge $((640 * 60 / 100)) ] && [ "$span" -le $((640 * 95 / 100)) ] ||
  fail "--desk: the sign spans $span of the strip's 640 pixels"
echo "ok: --desk shows the sign at the top right across $span of 640 pixels, the wallpaper round it ($round%)"

properties=$(xprop -id "$DESK" _NET_WM_WINDOW_TYPE _NET_WM_STATE _NET_WM_DESKTOP WM_HINTS)
for word in _NET_WM_WINDOW_TYPE_DESKTOP _NET_WM_STATE_SKIP_TASKBAR _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_BELOW \
            "accepts input or input focus: False"; do
  [[ $properties == *"$word"* ]] || fail "--desk: no $word in $properties"
done
grep -qE '_NET_WM_DESKTOP\(CARDINAL\) = 4294967295|_NET_WM_STATE_STICKY' <<<"$properties" ||
  fail "--desk: not on every workspace: $properties"
echo "ok: --desk is the desktop's window, below, on every workspace, in no taskbar or pager, takes no focus"

# A window opened later goes above it, where it overlaps.
xclock -geometry 200x200-100+0 >/dev/null 2>&1 &
OTHER_PID=$!
other_window() { OTHER=$(xdotool search --sync --onlyvisible --pid "$OTHER_PID" 2>/dev/null | head -n 1) && [ -n "$OTHER" ]; }
wait_for 10 other_window || fail "xclock did not come"
stacked() {
  local order
  order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
  local desk_at other_at i=0
  for w in $order; do
    [ $((w)) = $((DESK)) ] && desk_at=$i
    [ $((w)) = $((OTHER)) ] && other_at=$i
    i=$((i + 1))
  done
  [ -n "${desk_at:-}" ] && [ -n "${other_at:-}" ] && [ "$desk_at" -lt "$other_at" ]
}
wait_for 10 stacked || fail "--desk is not below a newly opened window: $(xprop -root _NET_CLIENT_LIST_STACKING)"
echo "ok: a window opened later lies above the desk clock"

# Show desktop hides the others (xclock goes) and keeps the desk clock.
wmctrl -k on
other_hidden() { ! viewable "$OTHER"; }
wait_for 10 other_hidden || fail "show desktop did not hide xclock: $(xprop -root _NET_SHOWING_DESKTOP)"
viewable "$DESK" || fail "--desk: hidden by show desktop"
wait_for 10 sign_in "$E2E_TMP/shown.png" "$top_right" || fail "--desk: no sign while the desktop is shown"
wmctrl -k off
kill "$OTHER_PID"; wait "$OTHER_PID" 2>/dev/null || true; OTHER_PID=""
echo "ok: --desk stays through show desktop"

# The pointer at its centre is over the root: a click there reaches the desktop.
pointer_over() {
  xdotool mousemove "$1" "$2"
  [ "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')" = "$(($3))" ]
}
wait_for 10 pointer_over 960 100 "$root" || fail "--desk: the pointer does not pass through to the root"
xdotool click 1
kill -0 "$APP_PID" 2>/dev/null || fail "--desk: a click ended it"
stop_desk
echo "ok: the pointer passes through --desk to the root window"

# --clickable: the same place is the clock's (so the check above could tell).
start_desk --desk --clickable
frame_of_desk() { xwininfo -tree -id "$DESK" | sed -n 's/.*Parent window id: \(0x[0-9a-f]*\).*/\1/p'; }
clickable_here() { pointer_over 960 100 "$(frame_of_desk)" || pointer_over 960 100 "$DESK"; }
wait_for 10 clickable_here || fail "--desk --clickable: the pointer is not over the clock"
stop_desk
echo "ok: --desk --clickable takes the pointer"

# --transparent: an ordinary window see-through round the sign, whose own pixels
# are dotclock-snap's, the clock frozen, paused and reset; the wallpaper wherever
# the picture is black. (No status: printed text's smoothed edges blend with what
# lies below.)
start_frozen_app "$app" -geometry 640x360+0+200 --borderless --transparent --floor --no-status
QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys space,home, --size 640x360 --fit --floor --no-status \
  --png "$E2E_TMP/snap.png" 2>/dev/null || fail "dotclock-snap failed"
window_shot() {
  shot "$1.root.png"
  convert "$1.root.png" -crop 640x360+0+200 +repage -fill black -opaque "#$wallpaper" "$1"
}
window_drawn() { sign_in "$E2E_TMP/window.png" "640x360+0+200"; }
pause_at_home "$image_counter" window_drawn "--transparent"
DIFFERING=unknown
wait_for 10 picture_is window_shot "$E2E_TMP/snap.png" ||
  fail "--transparent: $DIFFERING pixels differ from dotclock-snap's, the wallpaper taken for black"
round=$(share_of "$E2E_TMP/picture.png.root.png" "640x360+0+200" "$wallpaper")
[ "$round" -ge 50 ] || fail "--transparent: only $round% of the window shows the wallpaper"
stop_image_counter
stop_desk
echo "ok: --transparent shows the wallpaper round the sign ($round%), the sign in dotclock-snap's pixels"

# --- Without one: the background round the sign, and one line that says so.
stop_compositor
for background in 000000 203040; do
  options=(--desk)
  [ "$background" = 000000 ] || options+=(--background "#$background")
  start_desk "${options[@]}"
  wait_for 10 sign_in "$E2E_TMP/opaque.png" "$top_right" || fail "${options[*]}: no sign without a compositor"
  round=$(share_of "$E2E_TMP/opaque.png" "$top_right" "$background")
  [ "$round" -ge 80 ] || fail "${options[*]}: only $round% of its rectangle is #$background without a compositor"
  [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ] && grep -q "no compositing manager" "$E2E_TMP/app.err" ||
    fail "${options[*]}: not one line about the compositor: $(cat "$E2E_TMP/app.err")"
  stop_desk
  echo "ok: ${options[*]} without a compositor: #$background round the sign ($round%), said in one line"
done
