# Shared steps of the end-to-end tests: a private Xvfb, the real binary, screenshots.
# Source it; it sets DISPLAY and cleans up on exit.
set -euo pipefail

E2E_WIDTH=${E2E_WIDTH:-1920}
E2E_HEIGHT=${E2E_HEIGHT:-1080}
E2E_TMP=$(mktemp -d)
export XDG_CONFIG_HOME=$E2E_TMP/config  # the clock reads no settings file of the developer's
# Every deadline below is stretched this many times, and DOTCLOCK_E2E_GRACE seconds
# added: a wait ends as soon as its condition holds, so a busy or slow machine (or
# a sanitizer build) only waits longer, while a real failure still ends the test.
E2E_STRETCH=${E2E_STRETCH:-3}
XVFB_PID=""
APP_PID=""
WESTON_PID=""
SWAY_PID=""

e2e_cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true
  [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  # Helpers a failed test left running (a window that only waits to be killed)
  # would keep the wait below, and the test, from ever ending.
  local job
  for job in $(jobs -p); do kill "$job" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts a private Xvfb; it picks a free display number itself (-displayfd), so
# tests running side by side never share or steal one another's display.
# E2E_MORE_SCREENS may add X screens ("-screen 1 1280x720x24"), E2E_XVFB_OPTIONS
# other options ("-extension MIT-SHM").
start_xvfb() {
  # An X server resets when its last client goes, and a client that knocks just then
  # may be turned away; a desktop always has a client (its window manager), so the
  # tests' server does not reset, unless a test asks for it (E2E_RESETS=1).
  local reset=-noreset
  [ "${E2E_RESETS:-0}" = 1 ] && reset=""
  # shellcheck disable=SC2086
  Xvfb -displayfd 3 -screen 0 "${E2E_WIDTH}x${E2E_HEIGHT}x24" ${E2E_MORE_SCREENS:-} ${E2E_XVFB_OPTIONS:-} $reset -nolisten tcp \
    3>"$E2E_TMP/display" >"$E2E_TMP/xvfb.log" 2>&1 &
  XVFB_PID=$!
  await_display Xvfb "$E2E_TMP/xvfb.log"
}

# Starts Xorg with its dummy video driver in place of Xvfb, from a config of the
# test's own (no other config is read): one X screen of E2E_WIDTH x E2E_HEIGHT on
# the output DUMMY0, on which RandR monitors are made and removed as monitors are
# plugged in and out (xrandr --setmonitor, --delmonitor). It shares the VT it is
# started from and never switches, so it leaves a desktop's console alone.
start_xorg_dummy() {
  mkdir -p "$E2E_TMP/xorg.conf.d"
  local w=$E2E_WIDTH h=$E2E_HEIGHT
  cat >"$E2E_TMP/xorg.conf" <<CONFIG
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam $(( w * h * 4 / 1024 + 1024 ))
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "${w}x${h}" $(( (w + 80) * (h + 40) * 60 / 1000000 + 1 )) $w $((w + 8)) $((w + 40)) $((w + 80)) $h $((h + 3)) $((h + 8)) $((h + 40))
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "${w}x${h}"
    Virtual $w $h
  EndSubSection
EndSection
CONFIG
  Xorg -displayfd 3 -noreset -nolisten tcp -sharevts -novtswitch -config "$E2E_TMP/xorg.conf" \
    -configdir "$E2E_TMP/xorg.conf.d" -logfile "$E2E_TMP/xorg.log" 3>"$E2E_TMP/display" >"$E2E_TMP/xorg.out" 2>&1 &
  XVFB_PID=$!
  await_display Xorg "$E2E_TMP/xorg.out"
}

# Starts weston with the options after the socket's name $1 (its backend, size,
# scale; the pixman renderer always, as the tests have no GPU), in a runtime folder
# of the test's own, and waits for its socket; sets WESTON_PID and exports
# WAYLAND_DISPLAY. A weston that ends or makes no socket fails the test with its
# log: a test meant to cover Wayland never passes without it.
start_weston() {
  local socket=$1 log="$E2E_TMP/weston-$1.log"
  shift
  export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
  [ -d "$XDG_RUNTIME_DIR" ] || mkdir -m 700 "$XDG_RUNTIME_DIR"
  weston --socket="$socket" --use-pixman --idle-time=0 "$@" >"$log" 2>&1 &
  WESTON_PID=$!
  local deadline=$(( $(date +%s%N) + (10 * E2E_STRETCH + ${DOTCLOCK_E2E_GRACE:-0}) * 1000000000 ))
  until [ -S "$XDG_RUNTIME_DIR/$socket" ]; do
    if ! kill -0 "$WESTON_PID" 2>/dev/null; then
      local rc=0
      wait "$WESTON_PID" || rc=$?
      WESTON_PID=""
      fail "weston $* ended with $rc before its socket came: $(cat "$log")"
    fi
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "weston $* made no socket $socket: $(cat "$log")"
    sleep 0.05
  done
  export WAYLAND_DISPLAY=$socket
}
# Ends the weston start_weston started, and waits for it.
stop_weston() {
  [ -n "$WESTON_PID" ] || return 0
  kill "$WESTON_PID" 2>/dev/null || true
  wait "$WESTON_PID" 2>/dev/null || true
  WESTON_PID=""
}

# Starts sway headless (the wlroots compositor, with the layer shell) with
# E2E_SWAY_OUTPUTS outputs (1 unless set) at scale E2E_SWAY_SCALE (1) and the background a solid colour $1
# (#RRGGBB), from a config of the test's own, as the unprivileged user nobody:
# sway will not run as root. Its runtime folder is its own; waits for its socket,
# sets SWAY_PID and exports XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK (its
# IPC, for swaymsg). Its clients run
# through as_sway_user. A sway that ends or makes no socket fails the test.
SWAY_STARTS=0
start_sway() {
  SWAY_STARTS=$((SWAY_STARTS + 1))
  local colour=$1 home="$E2E_TMP/sway-$SWAY_STARTS"  # a fresh folder: no socket left by the one before
  chmod o+x "$E2E_TMP"  # nobody reaches its own folder below
  mkdir -p "$home/runtime"
  printf 'output * bg %s solid_color scale %s\n' "$colour" "${E2E_SWAY_SCALE:-1}" >"$home/config"
  chown -R nobody:nogroup "$home"
  chmod 700 "$home/runtime"
  export XDG_RUNTIME_DIR="$home/runtime"
  HOME=$home "${SWAY_USER[@]}" env -u WAYLAND_DISPLAY -u SWAYSOCK -u DISPLAY WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_HEADLESS_OUTPUTS="${E2E_SWAY_OUTPUTS:-1}" sway -c "$home/config" >"$E2E_TMP/sway.log" 2>&1 &
  SWAY_PID=$!
  local deadline=$(( $(date +%s%N) + (10 * E2E_STRETCH + ${DOTCLOCK_E2E_GRACE:-0}) * 1000000000 )) socket=""
  until socket=$(cd "$XDG_RUNTIME_DIR" && ls wayland-[0-9]* 2>/dev/null | grep -v lock | head -n 1) &&
        [ -n "$socket" ] && SWAYSOCK=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null) && [ -n "$SWAYSOCK" ]; do
    if ! kill -0 "$SWAY_PID" 2>/dev/null; then
      SWAY_PID=""
      fail "sway ended before its socket came: $(cat "$E2E_TMP/sway.log")"
    fi
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "sway made no socket: $(cat "$E2E_TMP/sway.log")"
    sleep 0.05
  done
  export WAYLAND_DISPLAY=$socket SWAYSOCK
}
# Runs its words as the user sway runs as: in the background as "${SWAY_USER[@]}" WORDS &
# (so that $! is the program's own process), else through as_sway_user.
SWAY_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
as_sway_user() { "${SWAY_USER[@]}" "$@"; }
# Ends the sway start_sway started, and waits for it.
stop_sway() {
  [ -n "$SWAY_PID" ] || return 0
  kill "$SWAY_PID" 2>/dev/null || true
  wait "$SWAY_PID" 2>/dev/null || true
  SWAY_PID=""
}

# Waits for the X server just started to name its display, and sets DISPLAY to it.
await_display() {
  local n=""
  for _ in $(seq $((200 * E2E_STRETCH))); do
    n=$(cat "$E2E_TMP/display" 2>/dev/null || true)  # the shell behind the server may not have made it yet
    [ -n "$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$n" ] || fail "could not start $1: $(cat "$2")"
  export DISPLAY=":$n"
  wait_for 10 xdpyinfo_quiet || fail "$1 on $DISPLAY does not answer"
}
xdpyinfo_quiet() { xdpyinfo >/dev/null 2>&1; }

# Starts the binary $1 with the options after it and waits until its window is
# mapped; sets APP_PID and APP_WINDOW.
start_app() {
  "$@" >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
  APP_PID=$!
  APP_WINDOW=$(timeout $((10 * E2E_STRETCH)) xdotool search --sync --onlyvisible --pid "$APP_PID" | head -n 1) ||
    fail "no window appeared ($(app_state)): $(cat "$E2E_TMP/app.err")"
}
# Whether the app still runs, or how it ended.
app_state() {
  if kill -0 "$APP_PID" 2>/dev/null; then
    # Where it waits, for whoever reads the failure (gdb where the machine has it).
    echo "still running; windows: $(xdotool search --pid "$APP_PID" 2>/dev/null | xargs); stacks:"
    command -v gdb >/dev/null &&
      timeout 30 gdb -p "$APP_PID" -batch -ex 'thread apply all bt 12' 2>/dev/null | grep -E '^(#|Thread)' | head -60
  else
    local rc=0
    wait "$APP_PID" || rc=$?
    echo "ended with $rc"
  fi
}

# Waits up to $1 seconds for the app to end and sets APP_RC to its exit code, or fails.
# DOTCLOCK_E2E_GRACE adds seconds for slow builds (the sanitizers check for leaks at exit).
wait_exit() {
  local deadline=$(( $(date +%s%N) + ($1 * E2E_STRETCH + ${DOTCLOCK_E2E_GRACE:-0}) * 1000000000 ))
  while kill -0 "$APP_PID" 2>/dev/null; do
    if [ "$(date +%s%N)" -ge "$deadline" ]; then
      [ -e "/proc/$APP_PID/status" ] && ! grep -q '^State:.*zombie' "/proc/$APP_PID/status" &&
        fail "the program did not end within $1 s"
      break
    fi
    sleep 0.02
  done
  APP_RC=0
  wait "$APP_PID" || APP_RC=$?
  APP_PID=""
}

# Runs the command "$2 ..." every 100 ms until it succeeds; fails (returns 1) once
# $1 seconds have passed. Busy machines and the sanitizers only make it wait longer.
wait_for() {
  local deadline=$(( $(date +%s%N) + ($1 * E2E_STRETCH + ${DOTCLOCK_E2E_GRACE:-0}) * 1000000000 ))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Saves a screenshot of the whole screen to $1 (of X screen $2, default 0).
shot() { import -display "${DISPLAY%.*}.${2:-0}" -window root "$1"; }

# Takes a screenshot to $1 (of X screen $2, default 0) and succeeds when it shows red
# boxes and the green status line; sets RED and GREEN to the counts.
clock_drawn() {
  shot "$1" "${2:-0}"
  RED=$(count_where "$1" "r>0.3 && g<0.6*r && abs(g-b)<0.02")
  GREEN=$(convert "$1" -crop "${E2E_WIDTH}x20+0+0" -fuzz 25% -fill white -opaque '#00ff00' \
            -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:)
  [ "$RED" -gt 20 ] && [ "$GREEN" -gt 100 ]
}


# Succeeds when boxes $1 and $2 (WxH+X+Y) start at the same place, a pixel either
# way, and are as high; the status line's width follows the live values.
same_place() {
  local a b
  IFS='x+' read -r -a a <<<"$1"
  IFS='x+' read -r -a b <<<"$2"
  [ ${#a[@]} = 4 ] && [ ${#b[@]} = 4 ] && [ "${a[0]}" -gt 50 ] && [ $((a[1] - b[1])) -ge -1 ] && [ $((a[1] - b[1])) -le 1 ] &&
    [ $((a[2] - b[2])) -ge -1 ] && [ $((a[2] - b[2])) -le 1 ] && [ $((a[3] - b[3])) -ge -1 ] &&
    [ $((a[3] - b[3])) -le 1 ]
}
# Succeeds when the part $2 (WxH+X+Y) of image $1 is all black.
black() { [ "$(convert "$1" -crop "$2" +repage -format '%[max]' info:)" = 0 ]; }

# Prints the box WxH+X+Y around the green text in the part $2 (WxH+X+Y) of image $1.
green_box() {
  convert "$1" -crop "$2" +repage -fuzz 25% -fill white -opaque '#00ff00' -fill black +opaque white \
    -format '%@' info: 2>/dev/null
}

# Prints how many pixels of image $1, sampled every 4th pixel, satisfy the awk
# expression $2 in r, g and b (0 to 1). (ImageMagick's -fx takes seconds an image.)
count_where() {
  convert "$1" -sample 25% -depth 8 txt:- |
    awk -F'[(),]' "function abs(x) { return x < 0 ? -x : x }
                   NR > 1 { r = \$3 / 255; g = \$4 / 255; b = \$5 / 255; if ($2) n++ } END { print n + 0 }"
}

# Prints how many pixels differ between images $1 and $2.
pixels_differing() {
  compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true
}

# The clock's own digits change every second, so motion is judged on the status line,
# which shows the zoom and the angles: its pure green text pixels, whatever is behind.
status_shot() {
  shot "$1.full.png"
  convert "$1.full.png" -crop "${E2E_WIDTH}x20+0+0" +repage -fill black +opaque '#00ff00' "$1"
}
# Succeeds when the status line now differs from the shot $1.
status_moved_from() {
  status_shot "$E2E_TMP/now.png"
  [ "$(pixels_differing "$1" "$E2E_TMP/now.png")" != 0 ]
}
# Succeeds when the status line now is the shot $1.
status_as() {
  status_shot "$E2E_TMP/now.png"
  [ "$(pixels_differing "$1" "$E2E_TMP/now.png")" = 0 ]
}

# Keys that do nothing but show on the status line; each status_paused takes the
# pair the last one did not, so its first key always changes what the line shows.
ECHO_PAIR=(c d)
next_echo_pair() { if [ "${ECHO_PAIR[0]}" = a ]; then ECHO_PAIR=(c d); else ECHO_PAIR=(a b); fi; }

# Succeeds when two shots of the status line 300 ms apart are the same; keeps the
# second as $1. No proof of a pause (a clock too slow to draw gives it too): it only
# paces the keys that prove one, so they do not replace a Space not yet read.
status_still() {
  status_shot "$E2E_TMP/still.png"; sleep 0.3; status_shot "$1"
  [ "$(pixels_differing "$E2E_TMP/still.png" "$1")" = 0 ]
}

# Succeeds once the motion is shown to be paused, with the clock running: after one
# echo key, another and the first again, each drawn in a new frame, the status line
# is again exactly as after the first, so the view held still while frames came.
# Keeps that line as $1.
status_paused() {
  local first second
  next_echo_pair; first=${ECHO_PAIR[0]} second=${ECHO_PAIR[1]}
  wait_for 10 status_still "$1" || return 1
  keys "$first"
  wait_for 10 status_moved_from "$1" || return 1
  cp "$E2E_TMP/now.png" "$1"
  keys "$second"
  wait_for 10 status_moved_from "$1" || return 1
  keys "$first"
  wait_for 10 status_as "$1"
}

# Starts dotclock-image-counter $1 on the app's window: images then says how many
# images the app has sent the X server since, whether its window is seen or not.
start_image_counter() {
  "$1" "$APP_WINDOW" >"$E2E_TMP/images" 2>"$E2E_TMP/image_counter.err" &
  IMAGE_COUNTER_PID=$!
  wait_for 10 grep -q '^recording' "$E2E_TMP/images" ||
    fail "the image counter did not start: $(cat "$E2E_TMP/image_counter.err")"
}
stop_image_counter() { kill "$IMAGE_COUNTER_PID"; wait "$IMAGE_COUNTER_PID" 2>/dev/null || true; }
images() { grep -c '^image' "$E2E_TMP/images" || true; }
images_above() { [ "$(images)" -gt "$1" ]; }

# How often the app's threads have gone to sleep and woken, all of them together:
# the voluntary context switches /proc counts (being put off the processor by a
# busy machine is no wake of the app's).
wakes() { cat "/proc/$APP_PID"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'; }
# Succeeds when the app sent no image over the wall-clock time of $1 ticks (10 ms
# each, half a second at least): the clock runs its ticks by the wall clock, however
# seldom it wakes, and a clock that drew would have sent images meanwhile.
no_images_while_ticking() {
  local before
  before=$(images)
  sleep "$(awk -v t="$1" 'BEGIN { t = t / 100; print t < 0.5 ? 0.5 : t }')"
  [ "$(images)" = "$before" ]
}

# With the clock frozen and paused, and the image counter started: succeeds once a
# key that turns the view (y) and one that turns it back (Y) have each brought a new
# frame, and the picture, shot by the command "$1 FILE", is then the image $2
# (dotclock-snap's after the same keys): frames keep coming while the paused picture
# stays. Sets DIFFERING.
turned_and_back() {
  key_drawn y && key_drawn Y || return 1
  DIFFERING=unknown
  wait_for 10 picture_is "$1" "$2"
}
# Succeeds when the picture, shot by the command "$1 FILE", is the image $2; sets DIFFERING.
picture_is() {
  "$1" "$E2E_TMP/picture.png" || return 1
  DIFFERING=$(pixels_differing "$E2E_TMP/picture.png" "$2")
  [ "$DIFFERING" = 0 ]
}
# Types key $1 and waits for an image sent after it.
key_drawn() {
  local count; count=$(images)
  keys "$1"
  wait_for 10 images_above "$count"
}

# Types keys into the focused window, one every 100 ms: the program keeps only the
# newest unread key, so keys must not come faster than it ticks (slow builds included).
keys() { xdotool key --delay 100 "$@"; }

# Starts "$@" (variables for env may come first) as start_app does, with the wall
# clock frozen at 2026-12-14 12:34:56 (libfaketime); the monotonic and boot clocks
# go on, so ticks and counts run.
start_frozen_app() {
  local library
  library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1)
  [ -n "$library" ] || fail "libfaketime is not installed (scripts/deps test installs it)"
  # ASan must come first among the libraries unless told otherwise.
  start_app env LD_PRELOAD="$library" FAKETIME="2026-12-14 12:34:56" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$@"
}

# Succeeds when the screen shows anything but black.
anything_drawn() { shot "$E2E_TMP/first.png" && [ "$(convert "$E2E_TMP/first.png" -format '%[max]' info:)" != 0 ]; }

# Starts the image counter $1 on the app's window and, once the command $2 says
# something is drawn, pauses the motion with Space and, once the frames stop,
# starts the view afresh with Home: the view of dotclock-snap --keys space,home.
# ($3 names the case in a failure.) The program keeps only the newest unread key,
# so Home goes only once Space has stopped the frames.
pause_at_home() {
  start_image_counter "$1"
  wait_for 10 "$2" || fail "$3: nothing drawn"
  keys space
  wait_for 10 no_images_while_ticking 20 || fail "$3: frames still come after Space"
  keys Home
}
