#!/usr/bin/env bash
# Wayland's desktop layers: sway headless (it has the layer shell) as an
# unprivileged user, the real binary as that user, grim for its screenshots.
# --layer bottom -geometry 640x200-0+0 is a layer surface on the bottom layer at
# the top right, sway's background colour round the picture and everywhere else,
# paced by frame callbacks, and at output scale 2 the same in device pixels;
# --layer overlay --screen all covers each of two outputs and takes the keyboard,
# and Escape ends it. Under weston (no layer shell) --layer and --desk are a borderless window,
# said in one line. Skipped only where sway, grim or wtype is missing.
command -v sway >/dev/null && command -v grim >/dev/null && command -v wtype >/dev/null ||
  { echo "SKIP: sway, grim or wtype is not installed"; exit 77; }
source "$(dirname "$0")/lib.sh"
app=$1
background='#336699'

# Starts the clock as sway's user with the options $@, its protocol log in $E2E_TMP/protocol.log.
start_clock() {
  "${SWAY_USER[@]}" env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$app" "$@" \
    >"$E2E_TMP/app.out" 2>"$E2E_TMP/protocol.log" &
  APP_PID=$!
}
stop_clock() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}
# A screenshot of all outputs, or of output $1, into $E2E_TMP/shot.png.
shoot() {
  kill -0 "$APP_PID" 2>/dev/null || fail "dotclock ended: $(grep -v '^\[' "$E2E_TMP/protocol.log" | tail -5)"
  as_sway_user grim ${1:+-o "$1"} - >"$E2E_TMP/shot.png"
}
# Pixels of the screenshot's rectangle $1 (WxH+X+Y) the sign's red lights.
red_in() {
  convert "$E2E_TMP/shot.png" -crop "$1" +repage -depth 8 txt:- | awk -F'[(),]' 'NR > 1 {
    r = $3 / 255; g = $4 / 255; b = $5 / 255; if (r > 0.3 && g < 0.6 * r && b < 0.6 * r) n++ } END { print n + 0 }'
}
# Pixels of the rectangle $1 (WxH+X+Y) that are not sway's background colour.
not_background_in() {
  local size=${1%%+*}
  convert "$E2E_TMP/shot.png" -crop "$1" +repage "$E2E_TMP/crop.png"
  convert -size "$size" "xc:$background" "$E2E_TMP/solid.png"
  compare -metric AE "$E2E_TMP/crop.png" "$E2E_TMP/solid.png" null: 2>&1 | cut -d' ' -f1 || true
}
deadline() { echo $(( $(date +%s) + 20 * E2E_STRETCH + ${DOTCLOCK_E2E_GRACE:-0} )); }
# Waits until the shot shows the sign in a 640x200 surface at the top right of a
# 1280x720 output, at most $2 of its picture's pixels other than sway's background
# (default: any), then fails if anything outside the picture is not the background.
# $1 names the case; $3 is the picture's width (default 356: the 16:9 picture
# fitted between bars; 640: a picture shaped to the surface).
sign_at_top_right() {
  local what=$1 width=${3:-356} most until_time rect others picture bar
  most=${2:-$((width * 200))}
  picture=${width}x200+$((1280 - 640 + (640 - width) / 2))+0
  until_time=$(deadline)
  until shoot && [ "$(red_in "$picture")" -gt 100 ] && [ "$(not_background_in "$picture")" -le "$most" ]; do
    [ "$(date +%s)" -lt "$until_time" ] ||
      fail "$what: no sign at the top right ($(not_background_in "$picture") of its picture's pixels not the background)"
    sleep 0.2
  done
  bar=$(( (640 - width) / 2 ))
  for rect in 640x720+0+0 640x520+640+200 ${bar}x200+640+0 ${bar}x200+$((1280 - bar))+0; do
    [[ $rect == 0x* ]] && continue
    others=$(not_background_in "$rect")
    [ "$others" = 0 ] || fail "$what: $others pixels of $rect are not sway's background"
  done
}
# Fails unless the clock asked for a surface on the bottom layer, and made no window.
on_bottom_layer() {
  grep -qE 'get_layer_surface\(new id zwlr_layer_surface_v1@[0-9]+, wl_surface@[0-9]+, nil, 1, "dotclock"\)' \
    "$E2E_TMP/protocol.log" || fail "$1 asked for no surface on the bottom layer"
  grep -q 'xdg_wm_base@[0-9]*\.get_xdg_surface' "$E2E_TMP/protocol.log" && fail "$1 made a window too"
  return 0
}

# One output of 1280x720: the desk clock's 640x200 surface at its top right, the
# 1920x1080 picture fitted in it 356 wide, see-through bars either side.
start_sway "$background"
start_clock --layer bottom -geometry 640x200-0+0 --no-status
sign_at_top_right "--layer bottom"
on_bottom_layer "--layer bottom"
for request in 'set_size(640, 200)' 'set_anchor(9)' 'set_margin(0, 0, 0, 0)' 'set_exclusive_zone(0)' \
               'set_keyboard_interactivity(0)'; do
  grep -qF "zwlr_layer_surface_v1@" "$E2E_TMP/protocol.log" &&
    grep -F -- "$request" "$E2E_TMP/protocol.log" | grep -q zwlr_layer_surface_v1 ||
    fail "--layer bottom sent no $request"
done
echo "ok: --layer bottom -geometry 640x200-0+0: the sign at the top right, sway's background round it"
# Paced by frame callbacks: the surface is committed no more often than they come
# (a few more at the start).
commits_and_callbacks() {
  awk '/-> wl_surface@[0-9]+\.frame\(new id wl_callback@/ { match($0, /wl_callback@[0-9]+/); asked[substr($0, RSTART, RLENGTH)] = 1 }
       /-> wl_surface@[0-9]+\.commit\(\)/ { commits++ }
       /wl_callback@[0-9]+\.done\(/ { match($0, /wl_callback@[0-9]+/); id = substr($0, RSTART, RLENGTH); if (id in asked) { done++; delete asked[id] } }
       END { print commits + 0, done + 0 }' "$E2E_TMP/protocol.log"
}
until_time=$(deadline)
callbacks=0
while [ "$callbacks" -lt 50 ] && [ "$(date +%s)" -lt "$until_time" ]; do
  sleep 0.2
  read -r commits callbacks < <(commits_and_callbacks)
done
read -r commits callbacks < <(commits_and_callbacks)
[ "$callbacks" -ge 50 ] && [ "$commits" -le $((callbacks + 5)) ] ||
  fail "--layer bottom: $commits surface commits for $callbacks frame callbacks"
echo "ok: --layer bottom: $commits surface commits for $callbacks frame callbacks"
stop_clock

# --desk on Wayland: the same bottom layer at the top right, the readable sign's
# picture shaped to the whole surface and see-through inside too: most of it is
# sway's background round the sign.
start_clock --desk
sign_at_top_right "--desk" $((640 * 200 / 2)) 640
on_bottom_layer "--desk"
echo "ok: --desk: the bottom layer at the top right, see-through round the sign"
stop_clock
stop_sway

# At output scale 2 the same place in device pixels, from a geometry half the size:
# the buffers are drawn at twice the surface's pixels.
E2E_SWAY_SCALE=2 start_sway "$background"
start_clock --layer bottom -geometry 320x100-0+0 --no-status
sign_at_top_right "--layer bottom at scale 2"
echo "ok: --layer bottom at scale 2: the sign at the top right, in device pixels"
stop_clock
stop_sway

# Two outputs: --layer overlay --screen all covers each and takes the keyboard, and
# Escape, typed by wtype on a virtual keyboard, ends it.
E2E_SWAY_OUTPUTS=2 start_sway "$background"
start_clock --layer overlay --screen all
until_time=$(deadline)
for output in HEADLESS-1 HEADLESS-2; do
  until shoot "$output" && [ "$(red_in 1280x720+0+0)" -gt 100 ] && [ "$(not_background_in 1280x720+0+0)" = 921600 ]; do
    [ "$(date +%s)" -lt "$until_time" ] || fail "--layer overlay --screen all: $output is not covered by the clock"
    sleep 0.2
  done
done
surfaces=$(grep -cE 'get_layer_surface\(new id zwlr_layer_surface_v1@[0-9]+, wl_surface@[0-9]+, wl_output@[0-9]+, 3, "dotclock"\)' \
             "$E2E_TMP/protocol.log" || true)
[ "$surfaces" = 2 ] || fail "--layer overlay --screen all made $surfaces overlay surfaces, not one each output"
[ "$(grep -c 'zwlr_layer_surface_v1@[0-9]*\.set_keyboard_interactivity(1)' "$E2E_TMP/protocol.log")" = 2 ] ||
  fail "--layer overlay does not take the keyboard"
echo "ok: --layer overlay --screen all: each output covered, the keyboard taken"
# Each wtype brings a keyboard of its own, which the clock takes only once the seat
# says it has one: wtype waits a little before the key, and tries again.
until_time=$(deadline)
while kill -0 "$APP_PID" 2>/dev/null; do
  [ "$(date +%s)" -lt "$until_time" ] || fail "--layer overlay: Escape does not end it"
  as_sway_user wtype -s 300 -k Escape
  sleep 0.2
done
rc=0
wait "$APP_PID" || rc=$?
APP_PID=""
[ "$rc" = 0 ] || fail "--layer overlay ended by Escape with $rc"
until_time=$(deadline)
until as_sway_user grim - >"$E2E_TMP/shot.png" && [ "$(not_background_in 2560x720+0+0)" = 0 ]; do
  [ "$(date +%s)" -lt "$until_time" ] || fail "the overlay stayed after the clock ended"
  sleep 0.2
done
echo "ok: Escape ends the overlay, and sway's background shows again"
stop_sway

# weston has no layer shell: a borderless window, and one line.
command -v weston >/dev/null || { echo "SKIP (the rest): weston is not installed"; exit 0; }
start_weston dotclock-test-layer --backend=headless-backend.so --width=1280 --height=720
for options in "--layer bottom -geometry 640x200-0+0" "--desk"; do
  read -r -a words <<<"$options"
  env -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$app" "${words[@]}" \
    >"$E2E_TMP/app.out" 2>"$E2E_TMP/protocol.log" &
  APP_PID=$!
  until_time=$(deadline)
  until grep -q 'xdg_surface@[0-9]*\.ack_configure' "$E2E_TMP/protocol.log"; do
    [ "$(date +%s)" -lt "$until_time" ] || fail "$options under weston: no window: $(grep -v '^\[' "$E2E_TMP/protocol.log")"
    kill -0 "$APP_PID" 2>/dev/null || fail "$options under weston ended: $(grep -v '^\[' "$E2E_TMP/protocol.log")"
    sleep 0.1
  done
  said=$(grep -v '^\[' "$E2E_TMP/protocol.log" | grep -v '^ ' || true)
  [ "$said" = "dotclock: ${words[0]}: the compositor has no layer shell (wlr-layer-shell): an ordinary borderless window instead" ] ||
    fail "$options under weston said: $said"
  stop_clock
  echo "ok: $options under weston: a window, and one line"
done
