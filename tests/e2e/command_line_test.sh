#!/usr/bin/env bash
# dotclock's command line: help and version print and exit 0, a bad option or value
# gives one line on stderr and exit 2, with or without a display; Qt's own options pass.
# Usage: command_line_test.sh DOTCLOCK DOTCLOCK-IMAGE-COUNTER
source "$(dirname "$0")/lib.sh"
app=$1 image_counter=$2
failures=0
# Runs "$app" with the words of $1 (and the environment assignments of $2) and checks
# the exit code $3, and stdout ($4 = out) or stderr (err, one line) against pattern $5.
check() {
  local args=$1 environment=$2 expect_rc=$3 stream=$4 pattern=$5 rc=0
  # shellcheck disable=SC2086
  env $environment "$app" $args >"$E2E_TMP/out" 2>"$E2E_TMP/err" </dev/null || rc=$?
  local text; text=$(cat "$E2E_TMP/$stream")
  if [ "$rc" = "$expect_rc" ] && grep -qE -- "$pattern" <<<"$text" &&
     { [ "$stream" = out ] || [ "$(wc -l <"$E2E_TMP/err")" = 1 ]; }; then
    echo "ok: [$args] ${environment:+($environment) }exit $rc"
  else
    echo "FAIL: [$args] ${environment:+($environment) }exit $rc, wanted $expect_rc; $stream: $text"
    failures=$((failures + 1))
  fi
}

table() {
  while IFS='|' read -r args environment rc stream pattern; do
    check "$args" "$environment" "$rc" "$stream" "$pattern"
  done
}

no_display="-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
table <<CASES
--help|$no_display|0|out|^usage: dotclock .*--window
-h|$no_display|0|out|^usage: dotclock
--version|$no_display|0|out|^dotclock [0-9]+\.[0-9]+\.[0-9]+$
-v|$no_display|0|out|^dotclock [0-9]
-platform offscreen --help|$no_display|0|out|^usage: dotclock
--no-such-option|$no_display|2|err|no-such-option
-frobnicate|$no_display|2|err|frobnicate
--window=0x5|$no_display|2|err|--window
--window=wide|$no_display|2|err|--window
--window 800x600|$no_display|2|err|800x600
--screen|$no_display|2|err|screen
--window-id zz|$no_display|2|err|--window-id
--window-id 0|$no_display|2|err|--window-id
--window --root|$no_display|2|err|exclude
--window=800x600+10+20 --window-id 5|$no_display|2|err|exclude
--window=800x600+10|$no_display|2|err|--window
--window=800x600+10+y|$no_display|2|err|--window
--format %q|$no_display|2|err|--format: '%q' is no conversion
--format %H:%|$no_display|2|err|--format: it ends inside a conversion
--format %Ea|$no_display|2|err|--format: '%Ea' is no conversion
--colour redd|$no_display|2|err|--colour wants a colour name
--color bogus|$no_display|2|err|^dotclock: --color wants a colour name
--colour green|$no_display|1|err|cannot open a display
--color #0f0|$no_display|1|err|cannot open a display
--colour lime --alert-color orange --background navy|$no_display|1|err|cannot open a display
--root --no-readable --no-steady|$no_display|1|err|cannot open a display
--readable --no-readable|$no_display|2|err|--readable and --no-readable exclude each other
--install-screensaver --root|$no_display|2|err|--install-screensaver takes no other option
--colour|$no_display|2|err|colour
--format|$no_display|2|err|format
|$no_display XSCREENSAVER_WINDOW=zz|2|err|XSCREENSAVER_WINDOW
--help|$no_display XSCREENSAVER_WINDOW=junk|0|out|^usage: dotclock
--version|$no_display XSCREENSAVER_WINDOW=junk|0|out|^dotclock [0-9]
--window --root --help|$no_display|0|out|^usage: dotclock
--bogus --help|$no_display|0|out|^usage: dotclock
--help --window=0x0|$no_display|0|out|^usage: dotclock
--bogus --version|$no_display|0|out|^dotclock [0-9]
--bogus|$no_display|2|err|^dotclock: unknown option '--bogus' \(see --help\)$
-format|$no_display|2|err|^dotclock: option -format needs a value \(see --help\)$
--fit=1|$no_display|2|err|^dotclock: option --fit takes no value \(see --help\)$
stray|$no_display|2|err|^dotclock: unexpected argument 'stray' \(see --help\)$
--help|$no_display|0|out|Escape quits
--help|$no_display|0|out|^Flashing: .*--calm and --readable
--above|$no_display|2|err|--above is for a window
--borderless --screen 1|$no_display|2|err|--borderless is for a window
--desk -geometry 300x100|$no_display|2|err|^dotclock: --desk and -geometry exclude each other \(see --help\)$
--desk=wide|$no_display|2|err|--desk wants WxH, \+X\+Y or WxH\+X\+Y
--clickable|$no_display|2|err|--clickable is for a desk clock or a window
--background blak|$no_display|2|err|--background wants a colour name
-geometry 0x5|$no_display|2|err|-geometry wants .* not '0x5'
-geometry +5|$no_display|2|err|-geometry wants
--geometry=400x300+1|$no_display|2|err|-geometry wants
-geometry|$no_display|2|err|geometry
--window=640x360+65535+0|$no_display|2|err|--window wants offsets from 0 to 32767, not
-geometry +1000000+0|$no_display|2|err|-geometry wants offsets from 0 to 32767, not
-geometry 99999999999x5|$no_display|2|err|-geometry wants sizes from 1 to 16384
--window=400x300 --no-fit|$no_display|2|err|--no-fit is for full screen
--window --screen all|$no_display|2|err|--screen all is for full screen
--layer up|$no_display|2|err|^dotclock: --layer wants background, bottom, top or overlay, not 'up' \(see --help\)$
--layer|$no_display|2|err|^dotclock: option --layer needs a value
--layer bottom --root|$no_display|2|err|--layer excludes --root and --window-id
--window-id 0x5 --layer overlay|$no_display|2|err|--layer excludes --root and --window-id
--layer overlay --screen all|$no_display|1|err|cannot open a display
-geometry 640x200-0+0 --layer bottom|$no_display|1|err|cannot open a display
--fit --no-fit|$no_display|2|err|--fit and --no-fit exclude each other
--status --no-status|$no_display|2|err|--status and --no-status exclude each other
--window -geometry 400x300|$no_display|2|err|--window and -geometry exclude each other
-geometry 400x300+0+0 --root|$no_display|2|err|-geometry excludes --root
--fps 0|$no_display|2|err|^dotclock: --fps wants a number of frames a second from 1 to 100, not '0' \(see --help\)$
--fps 101|$no_display|2|err|--fps wants .* not '101'
--fps 3.5|$no_display|2|err|--fps wants .* not '3.5'
--fps 30abc|$no_display|2|err|--fps wants .* not '30abc'
--fps=|$no_display|2|err|--fps wants .* not ''
--fps|$no_display|2|err|^dotclock: option --fps needs a value \(see --help\)$
--fps 30|$no_display|1|err|cannot open a display
--fps=100 --fps 1|$no_display|1|err|cannot open a display
--no-config --fps 0|$no_display|2|err|--fps wants
--countdown -5m|$no_display|2|err|^dotclock: --countdown wants a duration such as 90, 90s, 25m, 1h30m, 25:00 or 1:30:00, not '-5m' \(see --help\)$
--countdown 25x|$no_display|2|err|--countdown wants a duration .* not '25x'
--countdown 99:99|$no_display|2|err|--countdown wants a duration .* not '99:99'
--countdown=|$no_display|2|err|--countdown wants a duration .* not ''
--countdown 123456789012345678901|$no_display|2|err|--countdown wants a duration of at most 9999 days
--until 2027-02-30T00:00|$no_display|2|err|--until wants a time such as 14:30, .* not '2027-02-30T00:00'
--until 24:00|$no_display|2|err|--until wants a time such as
--countdown 5m --stopwatch|$no_display|2|err|^dotclock: --countdown and --stopwatch exclude each other \(see --help\)$
--until 14:30 --format %H|$no_display|2|err|--format and --until exclude each other
--countdown 25m --alert-colour 12345|$no_display|2|err|--alert-colour wants a colour name
--countdown 1:30:00 --until=2027-01-01T00:00:00+01:00|$no_display|2|err|exclude each other
--countdown 1:30:00|$no_display|1|err|cannot open a display
--until 2027-01-01T00:00:00+01:00 --at-zero true|$no_display|1|err|cannot open a display
--no-config=1|$no_display|2|err|option --no-config takes no value
--platform=offscreen --list-screens|$no_display|0|out|^0 .*primary$
-platform=offscreen --list-screens|$no_display|0|out|^0 .*primary$
--platform offscreen --list-screens|$no_display|0|out|^0 .*primary$
-- --window|$no_display|2|err|^dotclock: unexpected argument '--window' \(see --help\)$
--screen all --root|$no_display|2|err|^dotclock: --screen all is for full screen: it excludes --root \(see --help\)$
--screen all --window-id 0x5|$no_display|2|err|^dotclock: --screen all is for full screen: it excludes --window-id
--screen all --screen 0|$no_display|2|err|^dotclock: --screen all covers every monitor: it excludes another --screen
--screen 1 --screen all|$no_display|2|err|^dotclock: --screen all covers every monitor
--screen 1 --screen 0|$no_display|1|err|cannot open a display
--window=1x1+000001+0|$no_display|1|err|cannot open a display
--window=00000000000000000000001x1|$no_display|1|err|cannot open a display
--window=1x1+000000000000000000032768+0|$no_display|2|err|--window wants offsets from 0 to 32767
--window=1x1+99999999999999999999+0|$no_display|2|err|--window wants offsets from 0 to 32767
-platform=|$no_display|2|err|^dotclock: -platform wants a platform's name \(xcb or wayland\) \(see --help\)$
-stylesheet /dev/zero|$no_display|2|err|^dotclock: unknown option '-stylesheet'
$(printf '\xe0\x82\x9b')[31mRED|$no_display|2|err|^dotclock: an argument is not UTF-8 text: '\\\\xe0\\\\x82\\\\x9b\[31mRED'
$(printf '\xed\xa0\x80')|$no_display|2|err|not UTF-8 text: '\\\\xed\\\\xa0\\\\x80'
$(printf '\xf4\x90\x80\x80')|$no_display|2|err|not UTF-8 text: '\\\\xf4\\\\x90\\\\x80\\\\x80'
--window-id $(printf '\xe2\x80\xae')zz|$no_display|2|err|not '\\\\xe2\\\\x80\\\\xaezz'
--colour $(printf '\xc2\x9b')31m|$no_display|2|err|not '\\\\xc2\\\\x9b31m'
CASES

# The settings file: its options count unless the command line or --no-config says
# otherwise; a bad line is said with the file's name and the line's number.
conf=$XDG_CONFIG_HOME/dotclock/dotclock.conf
mkdir -p "${conf%/*}"
while IFS='|' read -r text args rc stream pattern; do
  printf '%b' "$text" >"$conf"
  check "$args" "$no_display" "$rc" "$stream" "$pattern"
done <<CASES
||1|err|cannot open a display
readable\nfps = 0|--window|2|err|^dotclock: $conf:2: --fps wants a number of frames a second from 1 to 100, not '0'\$
# settings\nbogus|--window|2|err|^dotclock: $conf:2: unknown option 'bogus'\$
fit = 1||2|err|^dotclock: $conf:1: option fit takes no value\$
fps||2|err|^dotclock: $conf:1: option fps needs a value\$
help||2|err|^dotclock: $conf:1: 'help' is for the command line
readable\nfps = 0|--no-config|1|err|cannot open a display
readable\nfps = 0|--fps 30|1|err|cannot open a display
bogus|--help|0|out|^usage: dotclock
bogus|--version|0|out|^dotclock [0-9]
window = 800x600|--root --window|2|err|--window excludes --root
window = 800x600\nno-fit||2|err|^dotclock: $conf:2: --no-fit is for full screen
no-fit|--no-fit|1|err|cannot open a display
CASES
rm "$conf"
check "" "$no_display" 1 err "cannot open a display"
mkdir "$conf"
check "" "$no_display" 2 err "^dotclock: $conf: is not a file of settings"
check "--no-config" "$no_display" 1 err "cannot open a display"
rmdir "$conf"

# A word that is not UTF-8 is said as it came, escaped, not as decoded.
check "--format %"$'\xff' "$no_display" 2 err "^dotclock: an argument is not UTF-8 text: '%\\\\xff' \\(see --help\\)$"

# A server that resets when its last client goes, as a bare X server does: the
# window lookup before Qt starts must not let it reset under Qt's feet.
E2E_RESETS=1
# Xvfb names every X screen "screen": a name shared by several is no choice. The
# second has 256 colours, which Qt cannot paint: one line, not a warning a frame.
E2E_MORE_SCREENS="-screen 1 1280x720x8"
start_xvfb
table <<CASES
--list-screens||0|out|^0 .*1920x1080\+0\+0 primary$
--screen 7||2|err|screen '7'
--screen nowhere||2|err|nowhere
--window --screen 3||2|err|screen .3.
--screen screen||2|err|screens 0, 1 are all named 'screen'
--screen 1||1|err|the screen has 8-bit colour; it needs 15 bits or more
--window-id 0x7ffffff||2|err|0x7ffffff
--root --window-id 0x7ffffff|XSCREENSAVER_WINDOW=|2|err|no X window 0x7ffffff
-root -window-id 0x7ffffff||2|err|no X window 0x7ffffff
--window --root|XSCREENSAVER_WINDOW=0x7ffffff|2|err|no X window 0x7ffffff
CASES
# Each run is the server's only client: run it again and again, as a reset would
# turn one away now and then.
for _ in 1 2 3 4 5 6; do check "--window-id 0x7ffffff" "" 2 err 0x7ffffff; done

# A format too long for the sign: the clock says once, at start, what it shows. The
# text leads with the seconds, so what it shows changes every second: a note said
# again for a new reading of the clock, or a new text, would come within a second.
# It is looked for once a frame drawn 2.5 s after the window showed proves the
# ticks read the clock two seconds on.
start_app "$app" --window=640x360 --format '%S %A %e %B %Y %H:%M %A %B %A'
start_image_counter "$image_counter"
sleep 2.5
count=$(images)
wait_for 10 images_above "$count" || fail "a format too long for the sign: no frame 2.5 s on ($(app_state))"
if [ "$(wc -l <"$E2E_TMP/app.err")" = 1 ] &&
   grep -qE "^dotclock: the --format text is longer than the sign's 40 characters a line; it shows '.{40}'$" "$E2E_TMP/app.err"
then
  echo "ok: a format too long for the sign is cut and said once, the clock running on"
else
  echo "FAIL: a format too long for the sign, said: $(cat "$E2E_TMP/app.err")"; failures=$((failures + 1))
fi
kill "$APP_PID"
wait_exit 5
stop_image_counter
cut_rc=$APP_RC

# Characters the font lacks: drawn as "?", named in one line at start, and names
# under an LC_TIME not installed, said in another; the clock ends as any other does.
start_app env LC_ALL= LANG= LC_TIME=xx_YY.UTF-8 "$app" --window=640x360 --format '東京 %a %H:%M'
start_image_counter "$image_counter"
wait_for 10 images_above 0 || fail "a format with characters the font lacks: no frame ($(app_state))"
kill "$APP_PID"
wait_exit 5
stop_image_counter
if [ "$(cat "$E2E_TMP/app.err")" = "dotclock: the --format text has characters the font lacks, shown as '?': U+6771 '東', U+4EAC '京'
dotclock: the locale xx_YY.UTF-8 (LC_TIME) is not installed; the names in the --format text are English" ] &&
   [ "$APP_RC" = "$cut_rc" ]
then
  echo "ok: characters the font lacks and names left English are said once, the exit as ever ($APP_RC)"
else
  echo "FAIL: characters the font lacks, names left English, exit $APP_RC (not $cut_rc), said: $(cat "$E2E_TMP/app.err")"
  failures=$((failures + 1))
fi

echo "$failures failed"
[ "$failures" = 0 ]
