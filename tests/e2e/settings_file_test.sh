#!/usr/bin/env bash
# dotclock.conf as a user writes it: the clock starts as its options say, the same
# picture as dotclock-snap's with those options; --no-config, and an empty file,
# leave the plain clock. Pictures are held with the clock frozen at 12:34:56
# (libfaketime), paused with Space and reset with Home.
# Usage: settings_file_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3
start_xvfb
conf=$XDG_CONFIG_HOME/dotclock/dotclock.conf
mkdir -p "${conf%/*}"

# With the file holding $1, dotclock started with the words $2 shows, paused and
# reset, what dotclock-snap draws with the options $3.
shows_as_snap() {
  local text=$1 words=$2 snap_options=$3
  printf '%b' "$text" >"$conf"
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys space,home, $snap_options --png "$E2E_TMP/snap.png" \
    2>/dev/null || fail "dotclock-snap $snap_options failed"
  # shellcheck disable=SC2086
  start_frozen_app "$app" $words
  pause_at_home "$image_counter" anything_drawn "'$text' $words"
  DIFFERING=unknown
  wait_for 10 picture_is shot "$E2E_TMP/snap.png" ||
    fail "the file '$text' with [$words]: $DIFFERING pixels differ from dotclock-snap $snap_options"
  kill "$APP_PID"
  wait_exit 5
  stop_image_counter
  echo "ok: the file '$text' with [$words] shows as dotclock-snap ${snap_options:-without options}"
}

shows_as_snap '# the readable clock, green\nreadable\n  format = %H:%M\ncolour = #00ff00  \n' "" \
  "--readable --format %H:%M --colour #00ff00"
shows_as_snap 'readable\nformat = %H:%M\ncolour = #00ff00\n' "--no-config" ""
shows_as_snap '' "" ""
