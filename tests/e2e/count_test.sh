#!/usr/bin/env bash
# Counts in the real window: --countdown 4s shows 00:04 to 00:00 in turn, each as
# dotclock-snap draws that text, then +00:01 in amber; the notification service
# on a private session bus receives one Notify, --at-zero's command runs once; p
# holds the count while the motion goes on and resumes it, r starts it afresh;
# without a session bus one line says so and the count still reaches zero. The
# wall clock is frozen at 12:34:56 (libfaketime), so the sign's look stays; the
# count runs on the boot clock, which goes on. The motion is paused with Space
# and reset with Home.
# Usage: count_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER DOTCLOCK-NOTIFICATION-SERVICE
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3 service=$4
command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed (scripts/deps test installs it)"
start_xvfb

# A private session bus with the tests' notification service on it.
dbus-daemon --session --nofork --address="unix:path=$E2E_TMP/bus" >"$E2E_TMP/dbus.log" 2>&1 &
bus_ready() { [ -S "$E2E_TMP/bus" ]; }
wait_for 10 bus_ready || fail "dbus-daemon did not start: $(cat "$E2E_TMP/dbus.log")"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/bus"
"$service" "$E2E_TMP/notified" >"$E2E_TMP/service.out" 2>&1 &
wait_for 10 grep -q '^ready' "$E2E_TMP/service.out" || fail "the notification service did not start: $(cat "$E2E_TMP/service.out")"

window_shot() { import -window "$APP_WINDOW" "$1" 2>/dev/null; }
# The pictures of the texts the count shows, as dotclock-snap draws each as a format.
snap_text() {
  QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys space,home, --size 960x540 --fit --no-status --format "$1" \
    --png "$2" 2>/dev/null || fail "dotclock-snap --format $1 failed"
}
# Pictures are told apart by a digest of their pixels: one shot and two digests a
# look, however many pictures it is held against, so no second of the count goes by
# unseen on a busy machine.
digest() { convert "$1" -alpha off -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
# The digest of the sign's lit dots, whatever their colour.
mask_digest() { convert "$1" -alpha off -fill white +opaque black -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
declare -A PICTURE MASK
for text in 00:08 00:07 00:06 00:05 00:04 00:03 00:02 00:01 00:00 +00:01 +00:03 00:30 00:29 00:28 00:27 00:26; do
  snap_text "$text" "$E2E_TMP/$text.png"
  PICTURE[$text]=$(digest "$E2E_TMP/$text.png")
  MASK[$text]=$(mask_digest "$E2E_TMP/$text.png")
done

# Starts the clock frozen at 12:34:56 with the options given, pauses its motion and resets the view.
start_frozen() {
  start_frozen_app "$app" --window "$@"
  pause_at_home "$image_counter" window_drawn "$*"
}
window_drawn() { window_shot "$E2E_TMP/first.png" && [ "$(convert "$E2E_TMP/first.png" -format '%[max]' info:)" != 0 ]; }
# Takes a shot of the window and its digests: NOW and NOW_MASK.
look() {
  NOW="" NOW_MASK=""
  window_shot "$E2E_TMP/now.png" || return 0
  NOW=$(digest "$E2E_TMP/now.png") NOW_MASK=$(mask_digest "$E2E_TMP/now.png")
}
# Prints the text, of those given, whose picture the last look saw, or nothing.
seen_as() {
  local text
  for text in "$@"; do [ "$NOW" = "${PICTURE[$text]}" ] && { echo "$text"; return 0; }; done
  return 0
}
# Prints the text whose picture the window shows now, of those given, or nothing.
showing() { look; seen_as "$@"; }
# Succeeds when the window shows the text $1.
shows() { [ "$(showing "$1")" = "$1" ]; }
# Prints how many of the image $1's pixels are amber, and how many red: the sign's
# shades of either run from dark to pale, amber's green well above its blue.
hues() {
  convert "$1" -depth 8 txt:- | awk -F'[(),]' 'NR > 1 { r = $3 / 255; g = $4 / 255; b = $5 / 255
    if (r > 0.2 && g - b > 0.1) amber++; if (r > 0.2 && g - b < 0.03 && b - g < 0.03) red++ } END { print amber + 0, red + 0 }'
}
# Succeeds when the last look saw the lit dots of the text $1, amber; sets AMBER and RED.
seen_in_amber() {
  [ -n "$NOW_MASK" ] && [ "$NOW_MASK" = "${MASK[$1]}" ] || return 1
  read -r AMBER RED < <(hues "$E2E_TMP/now.png")
  [ "$AMBER" -gt 200 ] && [ "$RED" -lt 20 ]
}
# Succeeds when the window shows the text $1 in amber.
shows_in_amber() { look; seen_in_amber "$1"; }

# 1. 00:03 to 00:00 in turn (what came before them went by while the view was set), then
# +00:01 in amber; one notification, the command run once.
start_frozen --countdown 8s --no-status --at-zero "echo ran >> '$E2E_TMP/at_zero'"
seen=() AMBER=unknown RED=unknown plus_one=no
deadline=$(( $(date +%s) + 20 * E2E_STRETCH ))
while [ "$(date +%s)" -lt "$deadline" ]; do
  look
  now=$(seen_as 00:08 00:07 00:06 00:05 00:04 00:03 00:02 00:01)
  [ -z "$now" ] && seen_in_amber 00:00 && now=amber-00:00
  if [ -n "$now" ] && { [ ${#seen[@]} = 0 ] || [ "${seen[-1]}" != "$now" ]; }; then seen+=("$now"); fi
  seen_in_amber +00:01 && { plus_one=yes; break; }
done
[ "$plus_one" = yes ] || fail "no +00:01 in amber (amber $AMBER, red $RED pixels); seen: ${seen[*]}"
[[ " ${seen[*]}" == *" 00:03 00:02 00:01 amber-00:00" ]] &&
  [[ "00:08 00:07 00:06 00:05 00:04 00:03 00:02 00:01 amber-00:00" == *"${seen[*]}" ]] ||
  fail "the count showed ${seen[*]}, not 00:03 to 00:00 (amber) in turn"
echo "ok: --countdown 8s showed ${seen[*]}, then +00:01 in amber"
wait_for 10 grep -q ran "$E2E_TMP/at_zero" || fail "--at-zero's command did not run"
wait_for 10 grep -q 'time is up' "$E2E_TMP/notified" || fail "no notification came: $(cat "$E2E_TMP/app.err")"
# Two seconds more of the count (+00:03 and on) leave room for a second Notify or command.
wait_for 10 shows_in_amber +00:03 || fail "the count did not go on to +00:03"
[ "$(wc -l <"$E2E_TMP/notified")" = 1 ] || fail "notified $(wc -l <"$E2E_TMP/notified") times: $(cat "$E2E_TMP/notified")"
[ "$(wc -l <"$E2E_TMP/at_zero")" = 1 ] || fail "--at-zero's command ran $(wc -l <"$E2E_TMP/at_zero") times"
grep -q '^dotclock: time is up|' "$E2E_TMP/notified" || fail "the notification says: $(cat "$E2E_TMP/notified")"
[ ! -s "$E2E_TMP/app.err" ] || fail "the clock said: $(cat "$E2E_TMP/app.err")"
kill "$APP_PID"
wait_exit 5
stop_image_counter
echo "ok: one notification ($(cat "$E2E_TMP/notified")), --at-zero's command once"

# 2. p holds the count while the motion goes on, p resumes it, r starts it afresh.
start_frozen --countdown 30s --no-status
wait_for 10 shows 00:29 || fail "a countdown of 30 s did not show 00:29"
keys p
held=$(showing 00:29 00:28)
[ -n "$held" ] || fail "the count showed neither 00:29 nor 00:28 when p was pressed"
# The motion goes on (Space) while the count is held, then stops again at the same view.
held_at=$(date +%s%N)
before=$(images)
keys space
wait_for 10 images_above $((before + 10)) || fail "the motion did not go on while the count was held"
keys space
wait_for 10 no_images_while_ticking 20 || fail "frames still come after Space"
keys Home
# Well past the second the count would have moved on, it still shows what it held.
while [ $(( $(date +%s%N) - held_at )) -lt 2500000000 ]; do sleep 0.1; done
wait_for 10 shows "$held" || fail "p did not hold the count at $held: it shows $(showing 00:30 00:29 00:28)"
keys p
resumed() { [ -n "$(showing 00:28 00:27 00:26)" ] && ! shows "$held"; }
wait_for 10 resumed || fail "p again did not resume the count from $held"
keys r
wait_for 10 shows 00:30 || fail "r did not start the count afresh at 00:30"
kill "$APP_PID"
wait_exit 5
stop_image_counter
echo "ok: p held the count at $held while the motion went on, p resumed it, r started it afresh"

# 3. Without a session bus: one line, and the count reaches zero all the same.
unset DBUS_SESSION_BUS_ADDRESS
mkdir "$E2E_TMP/runtime"
XDG_RUNTIME_DIR="$E2E_TMP/runtime" start_frozen --countdown 2s --no-status
wait_for 10 shows_in_amber +00:01 || fail "without a session bus: no +00:01 in amber"
wait_for 10 grep -q 'time is up' "$E2E_TMP/app.err" || fail "without a session bus: nothing said"
[ "$(wc -l <"$E2E_TMP/app.err")" = 1 ] || fail "without a session bus the clock said: $(cat "$E2E_TMP/app.err")"
echo "ok: without a session bus: $(cat "$E2E_TMP/app.err")"
kill "$APP_PID"
wait_exit 5
echo "PASS: the countdown in the window, its notification and command, p and r, no session bus"
