#!/usr/bin/env bash
# The clock against a hostile start and a hostile display server: outputs that
# cannot be written, limits too small, a display server stopped, mute, killed or
# not what it claims. Each case: its exit code (or signal), at most one line of
# ours, never Qt's or a library's.
source "$(dirname "$0")/lib.sh"
app=$1
start_xvfb
# A server left stopped by a failure would never take the cleanup's SIGTERM.
trap 'kill -CONT "$XVFB_PID" 2>/dev/null; e2e_cleanup' EXIT
export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
verdict() { if [ "$1" = ok ]; then echo "ok: $2"; else echo "FAIL: $2"; failures=$((failures + 1)); fi; }
# The one line stderr holds matches pattern $1 (empty: stderr is empty).
one_line() {
  if [ -z "$1" ]; then [ ! -s "$E2E_TMP/app.err" ]; else [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ] && grep -qE -- "$1" "$E2E_TMP/app.err"; fi
}

# Runs to its end (within 20 s): "what^command^exit code^pattern of the one line".
while IFS='^' read -r what run code pattern; do
  (eval "$run") >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" </dev/null &
  APP_PID=$!
  wait_exit 20
  if [ "$APP_RC" = "$code" ] && one_line "$pattern"; then verdict ok "$what: exit $APP_RC"
  else verdict fail "$what: exit $APP_RC, wanted $code; stderr: $(cat "$E2E_TMP/app.err")"; fi
done <<'ROWS'
--help into a full device^exec "$app" --help >/dev/full^1^dotclock: cannot write to standard output: No space left on device$
--version to a closed output^exec "$app" --version >&-^1^dotclock: cannot write to standard output: Bad file descriptor$
--list-screens into a full device^exec "$app" --list-screens >/dev/full^1^dotclock: cannot write to standard output: No space left on device$
a stack limit that cannot be raised^exec prlimit --stack=65536 "$app" --window^1^dotclock: the stack limit of 64 KiB is too small and cannot be raised: it needs 256 KiB \(ulimit -s\)$
few open files that cannot be raised^exec prlimit --nofile=5 "$app" --window^1^dotclock: the limit of 5 open files is too small and cannot be raised: it needs 64 \(ulimit -n\)$
six open files^exec prlimit --nofile=6 "$app" --window^1^dotclock: the limit of 6 open files is too small
WAYLAND_DISPLAY naming the X socket^ln -sf "/tmp/.X11-unix/X${DISPLAY#:}" "$XDG_RUNTIME_DIR/x-socket"; exec env -u DISPLAY WAYLAND_DISPLAY=x-socket "$app" --window^1^dotclock: the connection to the Wayland compositor broke
--list-screens with WAYLAND_DISPLAY naming the X socket^ln -sf "/tmp/.X11-unix/X${DISPLAY#:}" "$XDG_RUNTIME_DIR/x-socket"; exec env -u DISPLAY WAYLAND_DISPLAY=x-socket "$app" --list-screens^1^dotclock: the connection to the Wayland compositor broke
a socket name too long for a socket, on Wayland alone^exec env -u DISPLAY WAYLAND_DISPLAY="$(printf 'w%.0s' $(seq 200))" "$app" --window^1^dotclock: WAYLAND_DISPLAY names a socket of [0-9]+ bytes, past the 107
a socket in no runtime folder, on Wayland alone^exec env -u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-9 "$app" --window^1^dotclock: WAYLAND_DISPLAY names a socket in XDG_RUNTIME_DIR, which is not set
ROWS

# A soft limit too small, under a hard one that allows more: raised, the window
# shown, and the stack's new size in force from the start (the program started again).
for limit in --stack=65536:unlimited --nofile=5:1024; do
  start_app prlimit "$limit" "$app" --window
  stack=$(awk '/^Max stack size/ { print $4 }' "/proc/$APP_PID/limits")
  files=$(awk '/^Max open files/ { print $4 }' "/proc/$APP_PID/limits")
  kill "$APP_PID"
  wait_exit 10
  if [ "$stack" = unlimited ] || [ "$stack" -ge 262144 ] && [ "$files" -ge 64 ] && [ ! -s "$E2E_TMP/app.err" ]; then
    verdict ok "prlimit $limit: the clock is shown under a stack of $stack and $files files"
  else
    verdict fail "prlimit $limit: stack $stack, files $files; stderr: $(cat "$E2E_TMP/app.err")"
  fi
done

# A WAYLAND_DISPLAY the Wayland library cannot try (too long for any socket, or
# in no runtime folder), beside a DISPLAY: the clock runs on X11 and nothing of
# the Wayland library's reaches stderr.
for environment in "WAYLAND_DISPLAY=$(printf 'w%.0s' $(seq 200))" "-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-9"; do
  # shellcheck disable=SC2086
  start_app env $environment "$app" --window
  kill "$APP_PID"
  wait_exit 10
  if [ "$APP_RC" = 143 ] && one_line ""; then verdict ok "${environment:0:40} beside DISPLAY: X11, nothing said"
  else verdict fail "${environment:0:40} beside DISPLAY: exit $APP_RC; stderr: $(cat "$E2E_TMP/app.err")"; fi
done

# The X server stopped: each stop signal still ends the clock, by that signal,
# within two seconds. (env gives the job back the SIGINT a script's background
# jobs start without.)
for signal in TERM:143 INT:130 HUP:129; do
  start_app env --default-signal=INT "$app" --window
  kill -STOP "$XVFB_PID"
  sent=$(date +%s%N)
  kill -"${signal%:*}" "$APP_PID"
  wait_exit 2
  took=$(( ($(date +%s%N) - sent) / 1000000 ))
  kill -CONT "$XVFB_PID"
  if [ "$APP_RC" = "${signal#*:}" ] && one_line ""; then verdict ok "SIG${signal%:*} with the X server stopped: exit $APP_RC in $took ms"
  else verdict fail "SIG${signal%:*} with the X server stopped: exit $APP_RC in $took ms; stderr: $(cat "$E2E_TMP/app.err")"; fi
done

# A socket that takes the connection and never answers, and the X server stopped
# before the start: one line after ten seconds, both at once.
perl -MSocket -e 'socket(S, PF_UNIX, SOCK_STREAM, 0) && bind(S, pack_sockaddr_un($ARGV[0])) && listen(S, 5) or die;
                  accept(C, S); sleep 600' "$XDG_RUNTIME_DIR/mute" &
MUTE_PID=$!
wait_for 10 test -S "$XDG_RUNTIME_DIR/mute" || fail "the mute socket was not made"
kill -STOP "$XVFB_PID"
"$app" --window >"$E2E_TMP/stopped.out" 2>"$E2E_TMP/stopped.err" &
STOPPED_PID=$!
env -u DISPLAY WAYLAND_DISPLAY=mute "$app" --window >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
APP_PID=$!
wait_exit 12
kill "$MUTE_PID"
if [ "$APP_RC" = 1 ] && one_line "^dotclock: the display server did not answer within 10 seconds$"; then verdict ok "a mute socket: exit 1 in one line"
else verdict fail "a mute socket: exit $APP_RC; stderr: $(cat "$E2E_TMP/app.err")"; fi
APP_PID=$STOPPED_PID
wait_exit 2  # started at once with the other
kill -CONT "$XVFB_PID"
mv "$E2E_TMP/stopped.err" "$E2E_TMP/app.err"
if [ "$APP_RC" = 1 ] && one_line "^dotclock: the display server did not answer within 10 seconds$"; then verdict ok "the X server stopped at the start: exit 1 in one line"
else verdict fail "the X server stopped at the start: exit $APP_RC; stderr: $(cat "$E2E_TMP/app.err")"; fi

# An X server of its own killed under a running clock: one line of ours, exit 1.
Xvfb -displayfd 3 -screen 0 800x600x24 -noreset -nolisten tcp 3>"$E2E_TMP/display-2" >/dev/null 2>&1 &
DOOMED_PID=$!
wait_for 10 test -s "$E2E_TMP/display-2" || fail "the second X server did not start"
doomed=:$(cat "$E2E_TMP/display-2")
DISPLAY=$doomed "$app" --window=320x200 >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
APP_PID=$!
DISPLAY=$doomed timeout $((10 * E2E_STRETCH)) xdotool search --sync --onlyvisible --pid "$APP_PID" >/dev/null ||
  fail "no window on the second X server: $(cat "$E2E_TMP/app.err")"
kill -KILL "$DOOMED_PID"
wait_exit 10
if [ "$APP_RC" = 1 ] && one_line "^dotclock: the connection to the X server broke"; then verdict ok "the X server killed: exit 1 in one line"
else verdict fail "the X server killed: exit $APP_RC; stderr: $(cat "$E2E_TMP/app.err")"; fi

# A compositor killed under a running clock, a few times over: one line each
# time, never two (Qt's threads each see the connection go).
if command -v weston >/dev/null; then
  for run in 1 2 3 4 5; do
    start_weston hostile-$run --debug --backend=headless-backend.so --width=640 --height=480
    env -u DISPLAY QT_QPA_PLATFORM=wayland "$app" --window=320x200 >"$E2E_TMP/app.out" 2>"$E2E_TMP/app.err" &
    APP_PID=$!
    # The clock has its window once the compositor shows anything red of the sign.
    shown() {
      rm -f "$E2E_TMP"/wayland-screenshot-*.png
      (cd "$E2E_TMP" && timeout 10 weston-screenshooter >/dev/null 2>&1) || return 1
      [ "$(convert "$E2E_TMP"/wayland-screenshot-*.png -fuzz 30% -fill white -opaque red -fill black +opaque white \
             -format '%[fx:round(mean*w*h)]' info:)" -gt 20 ]
    }
    wait_for 20 shown || fail "run $run: the clock never showed on weston: $(cat "$E2E_TMP/app.err")"
    kill -KILL "$WESTON_PID"
    wait "$WESTON_PID" 2>/dev/null || true
    WESTON_PID=""
    wait_exit 10
    if [ "$APP_RC" = 1 ] && one_line "^dotclock: the connection to the Wayland compositor broke"; then verdict ok "run $run: the compositor killed: exit 1 in one line"
    else verdict fail "run $run: the compositor killed: exit $APP_RC; stderr: $(cat "$E2E_TMP/app.err")"; fi
  done
else
  echo "skip: the compositor killed (weston is not installed)"
fi

echo "$failures failed"
[ "$failures" = 0 ]
