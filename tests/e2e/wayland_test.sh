#!/usr/bin/env bash
# The program on Wayland: a headless weston compositor, the real binary through
# Qt's wayland platform, and screenshots with the boxes and the status line and no
# see-through pixel, at output scale 1 (1280x1024: the picture fitted between
# black bars) and 2 (1280x720); a clock on each of two outputs. Skipped only where
# weston is not installed; a weston that does not start fails it.
command -v weston >/dev/null || { echo "SKIP: weston is not installed"; exit 77; }
source "$(dirname "$0")/lib.sh"
app=$1

# Starts the clock on the compositor of WAYLAND_DISPLAY with the options $@, its
# output (or Qt's protocol log) in the file $1; sets APP_PID.
start_clock() {
  local log=$1
  shift
  env -u DISPLAY QT_QPA_PLATFORM=wayland "$app" "$@" >"$log" 2>&1 &
  APP_PID=$!
}
stop_clock() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

# Screenshots until the clock shows, up to a deadline: a busy machine only takes longer.
# Every one must be opaque: a pixel of alpha 0 is one the program never painted.
clock_shown() {
  kill -0 "$APP_PID" 2>/dev/null || fail "dotclock ended on Wayland: $(cat "$E2E_TMP/app.log")"
  rm -f "$E2E_TMP"/wayland-screenshot-*.png
  (cd "$E2E_TMP" && timeout 10 weston-screenshooter) || return 1
  shot=$(ls "$E2E_TMP"/wayland-screenshot-*.png)
  clear=$(convert "$shot" -alpha extract -threshold 50% -negate -format '%[fx:round(mean*w*h)]' info:)
  [ "$clear" = 0 ] || fail "scale $scale: $clear see-through pixels in $(identify -format %wx%h "$shot")"
  # Red box pixels, every 4th sampled (ImageMagick's -fx takes seconds a screenshot).
  red=$(convert "$shot" -sample 25% -depth 8 txt:- | awk -F'[(),]' 'NR > 1 {
          r = $3 / 255; g = $4 / 255; b = $5 / 255; if (r > 0.3 && g < 0.6 * r && g - b < 0.02 && b - g < 0.02) n++
        } END { print n + 0 }')
  green=$(convert "$shot" -crop "$((1280 * scale))x$((20 * scale))+0+$((bar * scale))" -fuzz 25% -fill white \
            -opaque '#00ff00' -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)
  [ "$red" -gt 20 ] && [ "$green" -gt 100 ]
}

# Commits of the window's surfaces against the frame callbacks the compositor sent
# for them, in the protocol log of a run (WAYLAND_DEBUG=client).
commits_and_callbacks() {
  awk '/-> wl_surface@[0-9]+\.frame\(new id wl_callback@/ { match($0, /wl_callback@[0-9]+/); asked[substr($0, RSTART, RLENGTH)] = 1 }
       /-> wl_surface@[0-9]+\.commit\(\)/ { commits++ }
       /wl_callback@[0-9]+\.done\(/ { match($0, /wl_callback@[0-9]+/); id = substr($0, RSTART, RLENGTH); if (id in asked) { done++; delete asked[id] } }
       END { print commits + 0, done + 0 }' "$1"
}

for scale in 1 2; do
  height=$((scale == 1 ? 1024 : 720)) bar=$((scale == 1 ? 152 : 0))  # the 1920x1080 picture is 1280x720 there
  start_weston dotclock-test-$scale --debug --backend=headless-backend.so --width=1280 --height=$height --scale=$scale
  start_clock "$E2E_TMP/app.log"
  deadline=$(( $(date +%s) + 60 + ${DOTCLOCK_E2E_GRACE:-0} ))  # room for a machine a few times slower
  red=0 green=0
  until clock_shown; do
    [ "$(date +%s)" -lt "$deadline" ] ||
      fail "scale $scale: no boxes ($red) and status line ($green) at the top of the screen on Wayland"
    sleep 0.2
  done
  # Three more frames, each into whichever buffer comes: all opaque. A shot counts
  # only where it differs from the one before, so each is of a frame drawn since.
  frames=0
  cp "$shot" "$E2E_TMP/before.png"
  while [ "$frames" -lt 3 ]; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "scale $scale: $frames new frames shown on Wayland, not 3"
    clock_shown || continue
    [ "$(compare -metric AE "$shot" "$E2E_TMP/before.png" null: 2>&1 | cut -d' ' -f1)" = 0 ] && continue
    frames=$((frames + 1))
    cp "$shot" "$E2E_TMP/before.png"
  done
  echo "ok: scale $scale: $red red box samples, $green green status pixels, nothing see-through"
  stop_clock
  if [ "$scale" = 1 ]; then
    # The bars round the fitted picture take --background's colour, as on X11.
    start_clock "$E2E_TMP/app.log" --background '#203040'
    bars_coloured() {
      local rect
      clock_shown || return 1
      for rect in 1280x152+0+0 1280x152+0+872; do
        [ "$(convert "$shot" -crop "$rect" +repage -fill white -opaque '#203040' -fill black +opaque white \
               -format '%[fx:round(mean*w*h)]' info:)" = $((1280 * 152)) ] || return 1
      done
    }
    until bars_coloured; do
      [ "$(date +%s)" -lt "$deadline" ] || fail "--background #203040: the bars on Wayland are not that colour"
      sleep 0.2
    done
    echo "ok: --background #203040: the bars round the picture on Wayland"
    stop_clock
  fi
  stop_weston
done

# A frame is drawn only once the compositor has taken the one before: the surfaces
# are committed no more often than frame callbacks come (a few more at the start).
start_weston dotclock-test-paced --backend=headless-backend.so --width=1280 --height=720
WAYLAND_DEBUG=client start_clock "$E2E_TMP/protocol.log"
deadline=$(( $(date +%s) + 60 + ${DOTCLOCK_E2E_GRACE:-0} ))
callbacks=0
while [ "$callbacks" -lt 100 ] && [ "$(date +%s)" -lt "$deadline" ]; do
  sleep 0.5
  read -r commits callbacks < <(commits_and_callbacks "$E2E_TMP/protocol.log")
done
stop_clock
read -r commits callbacks < <(commits_and_callbacks "$E2E_TMP/protocol.log")
[ "$callbacks" -ge 100 ] && [ "$commits" -le $((callbacks + 5)) ] ||
  fail "$commits surface commits for $callbacks frame callbacks"
echo "ok: $commits surface commits for $callbacks frame callbacks"
# Frames go in the same few buffers, each declaring only its changed spans damaged:
# the whole surface only while the window is new.
read -r made whole partial < <(awk '
  /-> wl_shm_pool@[0-9]+\.create_buffer\(/ { made++ }
  /-> wl_surface@[0-9]+\.damage(_buffer)?\(/ { damaged = 1; if ($0 ~ /\(0, 0, (1280, 720|2147483647, 2147483647)\)/) all = 1 }
  /-> wl_surface@[0-9]+\.commit\(\)/ { if (all) whole++; else if (damaged) partial++; damaged = all = 0 }
  END { print made + 0, whole + 0, partial + 0 }' "$E2E_TMP/protocol.log")
[ "$made" -le 4 ] && [ "$whole" -le 5 ] && [ "$partial" -ge $((commits - 10)) ] ||
  fail "$made buffers made, $whole commits of the whole surface and $partial of its changed spans, of $commits"
echo "ok: $made buffers for $commits commits, $partial of them damaging only the changed spans"

# --fps caps the frames: from the fifth commit to the last (the first show the
# window as it comes), no more than the cap allows (a slower machine commits fewer).
WAYLAND_DEBUG=client start_clock "$E2E_TMP/capped.log" --fps 10
commits=0
while [ "$commits" -lt 30 ] && [ "$(date +%s)" -lt "$deadline" ]; do
  sleep 0.5
  commits=$(grep -c -- '-> wl_surface@[0-9]*\.commit()' "$E2E_TMP/capped.log" || true)
done
stop_clock
read -r commits span < <(awk -F'[][]' '/-> wl_surface@[0-9]+\.commit\(\)/ { if (++n == 5) first = $2; last = $2 }
                                        END { printf "%d %.3f\n", n - 4, (last - first) / 1000 }' "$E2E_TMP/capped.log")
[ "$commits" -ge 20 ] && awk -v n="$commits" -v s="$span" 'BEGIN { exit !(n - 1 <= 10 * s + 1) }' ||
  fail "--fps 10: $commits commits in $span s"
echo "ok: --fps 10: $commits commits in $span s"
stop_weston

# Two outputs (weston's X11 backend, its outputs two windows on a private Xvfb):
# --screen all draws a clock full screen on each.
# shellcheck disable=SC2034  # the size start_xvfb makes
E2E_WIDTH=1280 E2E_HEIGHT=720
start_xvfb
start_weston dotclock-test-outputs --debug --backend=x11-backend.so --output-count=2 --width=640 --height=360
screens=$(env -u DISPLAY QT_QPA_PLATFORM=wayland "$app" --list-screens) || fail "--list-screens on Wayland: $screens"
[ "$(wc -l <<<"$screens")" = 2 ] || fail "weston's two outputs are, to Qt: $screens"
start_clock "$E2E_TMP/app.log" --screen all
# Succeeds when each output's half of a screenshot shows boxes and a status line.
clock_on_each() {
  kill -0 "$APP_PID" 2>/dev/null || fail "dotclock --screen all ended on Wayland: $(cat "$E2E_TMP/app.log")"
  rm -f "$E2E_TMP"/wayland-screenshot-*.png
  (cd "$E2E_TMP" && timeout 10 weston-screenshooter) || return 1
  local shot x
  shot=$(ls "$E2E_TMP"/wayland-screenshot-*.png)
  for x in 0 640; do
    convert "$shot" -crop 640x360+$x+0 +repage "$E2E_TMP/output.png"
    red=$(convert "$E2E_TMP/output.png" -depth 8 txt:- | awk -F'[(),]' 'NR > 1 {
            r = $3 / 255; g = $4 / 255; b = $5 / 255; if (r > 0.3 && g < 0.6 * r && g - b < 0.02 && b - g < 0.02) n++
          } END { print n + 0 }')
    green=$(convert "$E2E_TMP/output.png" -crop 640x10+0+0 -fuzz 40% -fill white -opaque '#00ff00' -fill black \
              +opaque white -format '%[fx:round(mean*w*h)]' info:)
    [ "$red" -gt 100 ] && [ "$green" -gt 100 ] || return 1
  done
}
deadline=$(( $(date +%s) + 60 + ${DOTCLOCK_E2E_GRACE:-0} ))
until clock_on_each; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "--screen all: no clock on each of two outputs ($red red, $green green)"
  sleep 0.2
done
echo "ok: --screen all on two outputs: a clock on each"
stop_clock
echo "PASS: dotclock draws its clock full-screen on Wayland, every pixel of it, on every output"
