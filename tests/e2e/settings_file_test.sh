#!/usr/bin/env bash
# dotclock.conf as a user writes it: the clock starts as its options say, the same
# picture as dotclock-snap's with those options; --no-config, and an empty file,
# leave the plain clock. Pictures are held with the clock frozen at 12:34:56
# (libfaketime), paused with Space and reset with Home.
# Usage: settings_file_test.sh DOTCLOCK DOTCLOCK-SNAP DOTCLOCK-IMAGE-COUNTER
source "$(dirname "$0")/lib.sh"
app=$1 snap=$2 image_counter=$3
faketime_library=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime\.so\.1$' | head -n 1)
[ -n "$faketime_library" ] || fail "libfaketime is not installed (scripts/deps test installs it)"
start_xvfb
conf=$XDG_CONFIG_HOME/dotclock/dotclock.conf
mkdir -p "${conf%/*}"

anything_drawn() { shot "$E2E_TMP/first.png" && [ "$(convert "$E2E_TMP/first.png" -format '%[max]' info:)" != 0 ]; }

# With the file holding $1, dotclock started with the words $2 shows, paused and
# reset, what dotclock-snap draws with the options $3.
shows_as_snap() {
  local text=$1 words=$2 snap_options=$3
  printf '%b' "$text" >"$conf"
  # shellcheck disable=SC2086
  QT_QPA_PLATFORM=offscreen "$snap" --time 12:34:56 --keys space,home, $snap_options --png "$E2E_TMP/snap.png" \
    2>/dev/null || fail "dotclock-snap $snap_options failed"
  # shellcheck disable=SC2086
  start_app env LD_PRELOAD="$faketime_library" FAKETIME="2026-12-14 12:34:56" FAKETIME_DONT_FAKE_MONOTONIC=1 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" "$app" $words
  start_image_counter "$image_counter"
  wait_for 10 anything_drawn || fail "'$text' $words: nothing drawn"
  # The program keeps only the newest unread key: Home goes once Space has stopped the frames.
  keys space
  wait_for 10 no_images_while_waking 20 || fail "'$text' $words: frames still come after Space"
  keys Home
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
