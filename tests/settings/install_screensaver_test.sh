#!/usr/bin/env bash
# dotclock --install-screensaver as a user runs it, on sample ~/.xscreensaver files:
# twice adds one line and changes no other, the old file kept beside; with no file or
# no list, nothing written, one line, exit 1. No display is needed.
# Usage: install_screensaver_test.sh DOTCLOCK
set -uo pipefail
app=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi; }
# Runs the program with HOME=$work/home; its exit code in rc, its lines in out and err.
install() {
  rc=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" XDG_CONFIG_HOME="$work/config" \
    "$app" --install-screensaver >"$work/out" 2>"$work/err" </dev/null || rc=$?
}

mkdir -p "$work/home"
# As xscreensaver writes it: tabs, continued lines, a switched-off entry, the last without "\".
printf '%s\n' '# XScreenSaver Preferences File' 'mode:		random' \
  'programs:								      \' \
  '				maze -root				    \n\' \
  '  GL: 				superquadrics -root			    \n\' \
  '-				noseguy -root				    \n\' \
  '				xdaliclock -root -builtin3		    \n' '' \
  'pointerPollTime:	0:00:05' >"$work/home/.xscreensaver"
cp "$work/home/.xscreensaver" "$work/before"
install
check "the first run adds dotclock: exit 0, one line on stdout" \
  '[ $rc = 0 ] && [ "$(wc -l <"$work/out")" = 1 ] && grep -q "added dotclock" "$work/out" && [ ! -s "$work/err" ]'
changes=$(diff "$work/before" "$work/home/.xscreensaver")
check "one line more, dotclock --root, every other line as it was" \
  '[ "$(grep -c "^>" <<<"$changes")" = 1 ] && ! grep -q "^<" <<<"$changes" &&
   grep "^>" <<<"$changes" | grep -qF "dotclock --root"'
check "the old file is kept as ~/.xscreensaver.bak" 'cmp -s "$work/before" "$work/home/.xscreensaver.bak"'
cp "$work/home/.xscreensaver" "$work/once"
install
check "the second run changes nothing: exit 0, says it is listed" \
  '[ $rc = 0 ] && grep -q "already" "$work/out" && cmp -s "$work/once" "$work/home/.xscreensaver" &&
   cmp -s "$work/before" "$work/home/.xscreensaver.bak" && [ "$(ls -A "$work/home" | wc -l)" = 2 ]'

rm -rf "$work/home"
mkdir -p "$work/home"
install
check "no ~/.xscreensaver: nothing written, one line to open xscreensaver's settings, exit 1" \
  '[ $rc = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] && grep -q "open xscreensaver.s settings" "$work/err" &&
   [ -z "$(ls -A "$work/home")" ]'
printf 'mode: random\n' >"$work/home/.xscreensaver"
install
check "a file without a list: left alone, one line, exit 1" \
  '[ $rc = 1 ] && [ "$(wc -l <"$work/err")" = 1 ] && [ "$(cat "$work/home/.xscreensaver")" = "mode: random" ] &&
   [ ! -e "$work/home/.xscreensaver.bak" ]'

echo "$failures failed"
[ "$failures" = 0 ]
