#!/usr/bin/env bash
# A new user's first minutes under a window manager (openbox): a clock started at
# the same moment as its window manager, on a busy machine, always shows; the menu entry shows
# the readable, steady clock without the status line, plain full screen shows the whole
# picture fitted to screens other than 1920x1080, -geometry and --window place the
# window's frame as X geometry means, --above and --borderless reach the window
# manager. Pictures are held to dotclock-snap's with the clock frozen at 12:34:56
# (libfaketime), paused with Space and reset with Home.
# Usage: desktop_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER DESKTOP-FILE
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3 desktop_file=$4
command -v openbox >/dev/null || fail "openbox is not installed (scripts/deps test installs it)"
WM_PID=""
trap 'kill $WM_PID 2>/dev/null || true; e2e_cleanup' EXIT

# A new X server of $1 x $2 pixels with openbox managing it.
screen_with_manager() {
  [ -n "$WM_PID" ] && { kill "$WM_PID"; wait "$WM_PID" 2>/dev/null || true; }
  [ -n "$XVFB_PID" ] && { kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true; }
  E2E_WIDTH=$1 E2E_HEIGHT=$2
  start_xvfb
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  WM_PID=$!
  # Its theme is the last it sets before it takes requests; the check window comes first.
  managed() { xprop -root _NET_SUPPORTING_WM_CHECK _OB_THEME | grep -q 'window id' && xprop -root _OB_THEME | grep -q '= "'; }
  wait_for 10 managed || fail "openbox did not start: $(cat "$E2E_TMP/openbox.log")"
}

# ---- A desktop's autostart starts the clock beside its window manager: a manager
# still starting may take the window's map request and drop it. Each of
# E2E_STARTS starts, a busy loop beside, a new openbox and the clock at the same
# moment: the clock's window is managed, viewable and drawn within 10 s.
E2E_WIDTH=1366 E2E_HEIGHT=768
start_xvfb
yes >/dev/null &
BUSY_PID=$!
# Succeeds when the clock's window is the manager's, viewable and drawn.
managed_and_drawn() {
  APP_WINDOW=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
  [ -n "$APP_WINDOW" ] && xprop -root _NET_CLIENT_LIST | grep -qw "$(printf '0x%x' "$APP_WINDOW")" && anything_drawn
}
starts=${E2E_STARTS:-40}
for start in $(seq "$starts"); do
  xsetroot -solid black  # no picture left behind by the clock before
  openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
  WM_PID=$!
  "$app" --readable --no-status >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  wait_for 10 managed_and_drawn ||
    fail "start $start of $starts beside a starting openbox: not shown ($(app_state)); map state:" \
      "$(xwininfo -id "$(xdotool search --pid "$APP_PID" | head -n 1)" | grep 'Map State');" \
      "openbox's clients: $(xprop -root _NET_CLIENT_LIST)"
  kill "$APP_PID"
  wait_exit 5
  kill "$WM_PID"; wait "$WM_PID" 2>/dev/null || true; WM_PID=""
done
kill "$BUSY_PID"
echo "ok: $starts of $starts starts beside a starting openbox, a busy loop beside, showed the clock"

# Starts the clock with the words $@ as a desktop starts a program: found on PATH,
# with the clock frozen.
start_frozen() {
  mkdir -p "$E2E_TMP/bin"
  ln -sf "$(readlink -f "$app")" "$E2E_TMP/bin/dotclock"
  start_frozen_app PATH="$E2E_TMP/bin:$PATH" "$@"
}

# Checks that the running clock, paused and reset, covers the screen with what
# dotclock-snap draws with the options $2 at the screen's size; $1 names the case.
shows_as_snap() {
  local what=$1 snap_options=$2
  local picture
  for picture in snap:space,home, snap_turned:space,home,y,Y,; do
    # shellcheck disable=SC2086
    QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys "${picture#*:}" --size "${E2E_WIDTH}x${E2E_HEIGHT}" \
      $snap_options --png "$E2E_TMP/${picture%%:*}.png" 2>/dev/null || fail "$what: dotclock-snap $snap_options failed"
  done
  pause_at_home "$image_counter" anything_drawn "$what"
  DIFFERING=unknown
  wait_for 10 picture_is shot "$E2E_TMP/snap.png" ||
    fail "$what: $DIFFERING pixels differ from dotclock-snap $snap_options"
  turned_and_back shot "$E2E_TMP/snap_turned.png" ||
    fail "$what: turned and back while paused, $DIFFERING pixels differ from dotclock-snap's"
  kill "$APP_PID"
  wait_exit 5
  stop_image_counter
  echo "ok: $what at ${E2E_WIDTH}x${E2E_HEIGHT} equals dotclock-snap $snap_options"
}

# The menu entry's command (its first Exec=, not an action's), run as a desktop runs it.
menu_command=$(sed -n 's/^Exec=//p' "$desktop_file" | head -n 1)
[ -n "$menu_command" ] || fail "no Exec line in $desktop_file"

for screen in 1366x768 960x1080; do
  screen_with_manager "${screen%x*}" "${screen#*x}"
  # shellcheck disable=SC2086
  start_frozen $menu_command
  shows_as_snap "the menu entry ($menu_command)" "--fit --readable --steady --no-status"
  start_frozen dotclock
  shows_as_snap "plain dotclock" "--fit"
done

# The frame's corners: the window's place on the root less the frame the window
# manager says it drew; sets FRAME to "left top right bottom" and EXTENTS.
frame_of() {
  local info x y w h
  info=$(xwininfo -id "$APP_WINDOW")
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  w=$(sed -n 's/.*Width: *//p' <<<"$info")
  h=$(sed -n 's/.*Height: *//p' <<<"$info")
  EXTENTS=$(xprop -id "$APP_WINDOW" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ',')
  [ -n "$EXTENTS" ] || return 1
  read -r left right top bottom <<<"$EXTENTS"
  FRAME="$((x - left)) $((y - top)) $((x + w + right)) $((y + h + bottom))"
}
# Succeeds when the frame's corner $1 (left-top, right-top, left-bottom, right-bottom) is the screen's.
frame_at() {
  frame_of || return 1
  read -r left top right bottom <<<"$FRAME"
  case $1 in
    right-top) [ "$right" = "$E2E_WIDTH" ] && [ "$top" = 0 ] ;;
    left-bottom) [ "$left" = 0 ] && [ "$bottom" = "$E2E_HEIGHT" ] ;;
    left-top) [ "$left" = 0 ] && [ "$top" = 0 ] ;;
    right-bottom) [ "$right" = "$E2E_WIDTH" ] && [ "$bottom" = "$E2E_HEIGHT" ] ;;
  esac
}

# options | the frame's corner at the screen's | decorated
while IFS='|' read -r options corner decorated; do
  # shellcheck disable=SC2086
  start_app "$app" $options
  FRAME=none EXTENTS=none
  wait_for 10 frame_at "$corner" || fail "$options: the frame (left top right bottom) is at $FRAME, extents $EXTENTS"
  read -r _ _ top _ <<<"$EXTENTS"
  if [ "$decorated" = yes ]; then
    [ "$top" -gt 0 ] || fail "$options: no title bar ($EXTENTS)"
  else
    [ "$EXTENTS" = "0 0 0 0" ] || fail "$options: a frame of $EXTENTS"
  fi
  state=$(xprop -id "$APP_WINDOW" _NET_WM_STATE)
  if [[ $options == *--above* ]]; then
    grep -q _NET_WM_STATE_ABOVE <<<"$state" || fail "$options: not kept above: $state"
  else
    ! grep -q _NET_WM_STATE_ABOVE <<<"$state" || fail "$options: kept above: $state"
  fi
  if [[ $options == *--layer* ]]; then  # Wayland's: on X11 a borderless window, said once
    [ "$(cat "$E2E_TMP/app.err")" = "dotclock: --layer: not on Wayland: an ordinary borderless window instead" ] ||
      fail "$options said: $(cat "$E2E_TMP/app.err")"
  fi
  kill "$APP_PID"
  wait_exit 5
  echo "ok: $options: the frame at $FRAME, $corner at the screen's; extents $EXTENTS; $state"
done <<'CASES'
-geometry 320x180-0+0|right-top|yes
--window=320x180-0+0|right-top|yes
--geometry=+0+0|left-top|yes
--window=400x300-0-0 --above|right-bottom|yes
-geometry 320x180+0-0 --borderless --above|left-bottom|no
-geometry 320x180-0+0 --layer bottom|right-top|no
CASES
echo "PASS: the menu entry, fitted full screen, frame placement and window manager hints"
