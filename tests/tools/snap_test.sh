#!/usr/bin/env bash
# dotclock-snap as a user runs it: outputs, keys, and the error table.
set -uo pipefail
snap=$(realpath "$1")
tmp=$(mktemp -d)
trap 'umount "$tmp/full" "$tmp/small" 2>/dev/null; rm -rf "$tmp" "${shm:-}"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_CONFIG_HOME=$tmp/config  # no settings file of the developer's
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

"$snap" --time 12:34:56 --ticks 3 --size 640x360 --png "$tmp/a.png" 2>/dev/null
"$snap" --time 12:34:56 --ticks 3 --size 640x360 --png "$tmp/b.png" 2>/dev/null
check "a frame at a fixed time is the same PNG twice" 'cmp -s "$tmp/a.png" "$tmp/b.png"'
check "the PNG has the asked size" '[ "$(identify -format %wx%h "$tmp/a.png")" = 640x360 ]'

raster=$("$snap" --time 12:34:56 --raster 2>/dev/null)
check "--raster at 12:34:56 has 168 lit dots" '[ "$(tr -cd "#" <<<"$raster" | wc -c)" = 168 ]'
check "--raster prints 7 lines of 108" '[ "$(wc -l <<<"$raster")" = 7 ] && [ "$(awk "{print length}" <<<"$raster" | sort -u)" = 108 ]'

floor=$("$snap" --time 12:34:56 --keys q,space --mesh - 2>/dev/null | head -n 3)
boxes=$("$snap" --time 12:34:56 --mesh - 2>/dev/null | head -n 3)
check "--mesh starts with the first floor tile after q" '[ "$floor" = "$(printf "Named Object: \"Rettangolo\"\nTri-mesh, Vertices: 4     Faces: 4\nVertex 0: X:-2160 Y:-140 Z: 40")" ]'
check "--mesh starts with a box without the floor" '[ "$(head -n 1 <<<"$boxes")" = "Named Object: \"Parallelepipedo\"" ]'
check "--mesh to a file has one line per written line" '"$snap" --time 12:34:56 --mesh "$tmp/s.asc" 2>/dev/null && [ "$(wc -l <"$tmp/s.asc")" = $((168 * 22)) ]'

zoom() { sed -n 's/^ C.Zoom= *\([0-9]*\) .*/\1/p'; }
plain=$("$snap" --time 12:34:56 --ticks 2 --status 2>/dev/null | zoom)
zoomed=$("$snap" --time 12:34:56 --keys + --status 2>/dev/null | zoom)
check "--status after + shows the larger zoom ($plain < $zoomed)" '[ -n "$plain" ] && [ "$zoomed" -gt "$plain" ]'

state=$("$snap" --time 12:34:56 --keys a --state 2>/dev/null)
check "--state lists the state" 'grep -qx "Spin_Time=1.00999999" <<<"$state" && grep -qx "Key_Echo=\" 97a\"" <<<"$state" && grep -qx "Face_Count=2016" <<<"$state"'
# After 14,602 ticks, Space and eight y turns leave the y angle at -9.01e-05: the sign must show.
late_keys="$(printf ',%.0s' $(seq 14601))space,y,y,y,y,y,y,y,y"
tmy=$("$snap" --time 12:34:56 --keys "$late_keys" --size 64x36 --status 2>/dev/null | sed -n 's/.* tmy=\(.......\) .*/\1/p')
check "a y angle that rounds to zero keeps its sign ('$tmy')" '[ "$tmy" = " -0.000" ]'
order=$("$snap" --time 12:34:56 --state --status --raster 2>/dev/null | cut -c1-5 | uniq | tr '\n' ' ')
check "printed in the order raster, status, state" '[[ "$order" == "#.#.# .#"*" C.Zo Spin_ "* ]]'

"$snap" --time 12:34:56 --keys +,esc,+ --state --png "$tmp/esc.png" >"$tmp/esc.out" 2>"$tmp/esc.err"
rc=$?
check "Escape stops the run with code 0 and says where" '[ $rc = 0 ] && grep -q "tick 3" "$tmp/esc.err" && [ -s "$tmp/esc.png" ]'

# The first calm sweep wraps near tick 10,400; without --calm the step is 61 by 12,000.
calm=$("$snap" --time 12:34:56 --ticks 12000 --calm --size 64x36 --state 2>/dev/null)
calm_zoom=$(sed -n 's/^Camera.Zoom=//p' <<<"$calm") calm_spin=$(sed -n 's/^Spin_Time=//p' <<<"$calm")
check "--calm after 12000 ticks: zoom $calm_zoom below 30000, step 10 x $calm_spin small" \
  'awk -v z="$calm_zoom" -v s="$calm_spin" "BEGIN { exit !(z < 30000 && s >= 1 && s < 5.6) }"'

"$snap" --time 12:34:56 --fit --size 800x600 --background 203040 --png "$tmp/background.png" 2>/dev/null
check "--background: the colour round the sign and of the bars" \
  '[ "$(convert "$tmp/background.png" -crop 800x75+0+0 +repage -format "%[fx:round(255*minima.r)],%[fx:round(255*maxima.b)]" info:)" = 32,64 ] &&
   [ "$(convert "$tmp/background.png" -crop 2x2+0+80 +repage -format %c histogram:info: | grep -c "#203040")" = 1 ]'
"$snap" --time 12:34:56 --fit --png "$tmp/fit.png" 2>/dev/null
"$snap" --time 12:34:56 --png "$tmp/plain.png" 2>/dev/null
check "--fit at 1920x1080 is the plain picture" 'cmp -s "$tmp/fit.png" "$tmp/plain.png"'
"$snap" --time 12:34:56 --fit --size 800x600 --png "$tmp/fit.png" 2>/dev/null
check "--fit at 800x600: the picture 800x450 between black bars" \
  '[ "$(identify -format %wx%h "$tmp/fit.png")" = 800x600 ] &&
   [ "$(convert "$tmp/fit.png" -crop 800x75+0+0 +repage -format %[max] info:)" = 0 ] &&
   [ "$(convert "$tmp/fit.png" -crop 800x75+0+525 +repage -format %[max] info:)" = 0 ] &&
   [ "$(convert "$tmp/fit.png" -crop 800x10+0+75 +repage -format %[max] info:)" != 0 ]'

# A still picture drawn once more is the same, at sizes whose scale is fractional.
for size in 800x450 1100x618 1536x864 1680x945 1920x1080; do
  "$snap" --time 12:34:56 --keys space,home, --size "$size" --fit --png "$tmp/once.png" 2>/dev/null
  "$snap" --time 12:34:56 --keys space,home,, --size "$size" --fit --png "$tmp/again.png" 2>/dev/null
  check "a still picture at $size --fit drawn again is unchanged" 'cmp -s "$tmp/once.png" "$tmp/again.png"'
done

# dotclock's settings file is not dotclock-snap's: a run is the same wherever it runs.
mkdir -p "$XDG_CONFIG_HOME/dotclock"
printf 'bogus\nfloor\ncolour = #00ff00\n' >"$XDG_CONFIG_HOME/dotclock/dotclock.conf"
"$snap" --time 12:34:56 --ticks 3 --size 640x360 --png "$tmp/conf.png" 2>"$tmp/err"
check "dotclock-snap reads no settings file" 'cmp -s "$tmp/a.png" "$tmp/conf.png" && [ ! -s "$tmp/err" ]'
rm -r "$XDG_CONFIG_HOME"

check "--help prints the usage" '"$snap" --help | grep -q "^usage: dotclock-snap"'
check "--version prints the version" '"$snap" --version | grep -qx "dotclock-snap [0-9]*\.[0-9]*\.[0-9]*"'
check "--help wins over a bad word, before or after it" \
  '"$snap" --bogus --help | grep -q "^usage: dotclock-snap" && "$snap" --help --ticks x | grep -q "^usage:"'
"$snap" --format "%"$'\xff' 2>"$tmp/err" >/dev/null
rc=$?
check "a --format that is not UTF-8 is said escaped" '[ $rc = 2 ] && grep -qF -- "--format wants UTF-8 text, not '"'"'%\xff'"'"'" "$tmp/err"'
# The option forms dotclock takes: --opt value, --opt=value, -opt value, -opt=value.
spelt=$("$snap" --time 12:34:56 --format %H --raster)
for form in "--format=%H" "-format %H" "-format=%H"; do
  # shellcheck disable=SC2086
  check "$form reads as --format %H" '[ "$("$snap" -time=12:34:56 $form --raster)" = "$spelt" ]'
done

# Bad command lines: one line on stderr naming the problem, exit 2, nothing written.
while IFS='|' read -r args expect; do
  rm -f "$tmp/out.png"
  args=${args//OUT/$tmp/out.png}
  args=${args//TMP/$tmp}
  # shellcheck disable=SC2086
  "$snap" $args --png "$tmp/out.png" >/dev/null 2>"$tmp/err"
  rc=$?
  check "error: $args" '[ $rc = 2 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q -- "$expect" "$tmp/err" && [ ! -e "$tmp/out.png" ]'
done <<'CASES'
--time 25:00:00|--time
--time 12:60:00|--time
--time 1:2:3|--time
--ticks 0|--ticks
--ticks -3|--ticks
--ticks many|--ticks
--size 0x5|--size
--size 640|--size
--keys q,nokey|nokey
--colour #ff00|--colour
--colour redd|--colour
--color #12|^dotclock-snap: --color wants a colour name
--frobnicate|^dotclock-snap: unknown option '--frobnicate' (see --help)$
--raster=1|^dotclock-snap: option --raster takes no value (see --help)$
stray|^dotclock-snap: unexpected argument 'stray' (see --help)$
--mesh OUT|same file
--mesh TMP/./out.png|same file
CASES

"$snap" --time 12:34:56 --png - --mesh /proc/self/fd/1 >"$tmp/same" 2>"$tmp/err"
rc=$?
check "--png - and --mesh /proc/self/fd/1 are one output" '[ $rc = 2 ] && grep -q "same file" "$tmp/err" && [ ! -s "$tmp/same" ]'

# Printed lines are escaped the one way: control bytes as \xHH, " and \ within a
# quoted value, Windows-1252 letters as UTF-8; no raw control byte, nothing but UTF-8.
while IFS='|' read -r keys echo; do
  out=$("$snap" --time 12:34:56 --keys "$keys" --status --state 2>/dev/null)
  check "--keys $keys prints Key_Echo=$echo, no control byte, only UTF-8" \
    'grep -qxF "Key_Echo=$echo" <<<"$out" && ! tr -d "\n" <<<"$out" | LC_ALL=C grep -q "[[:cntrl:]]" &&
     iconv -f UTF-8 -t UTF-8 <<<"$out" >/dev/null 2>&1'
done <<'CASES'
a,enter|" 13\x0d"
a,backspace|" 8\x08"
a,"|" 34\""
a,\|" 92\\"
a,é|" 233é"
CASES

# Two names of one file, whether it is there yet or not: refused, and nothing written.
same="$tmp/names"
mkdir -p "$same/d"
ln -s d "$same/d2"
ln -s out.png "$same/link.txt"
ln -s "$same/d/a.png" "$same/absolute-link"
untouched() { if [ "$1" = yes ]; then [ ! -s "$same/out.png" ] && [ ! -s "$same/d/a.png" ]; else [ ! -e "$same/out.png" ] && [ ! -e "$same/d/a.png" ]; fi; }
while IFS='|' read -r png mesh; do
  for there in no yes; do
    rm -f "$same/out.png" "$same/d/a.png"
    [ "$there" = yes ] && touch "$same/out.png" "$same/d/a.png"
    (cd "$same" && "$snap" --time 12:34:56 --png "$png" --mesh "$mesh") >/dev/null 2>"$tmp/err"
    rc=$?
    check "--png $png --mesh $mesh (the file there: $there) is one file" \
      '[ $rc = 2 ] && grep -q "same file" "$tmp/err" && untouched $there'
  done
done <<'CASES'
out.png|link.txt
out.png|./d/../out.png
d/a.png|d2/a.png
d/a.png|d2/../d/a.png
d/a.png|absolute-link
d/a.png|/proc/self/cwd/d/a.png
CASES

# --floor: the floor from the first tick; --no-status: the corner stays black, the
# status line is still printed.
check "--floor has the floor on at the first tick" \
  '"$snap" --time 12:34:56 --floor --state | grep -qx Quick_Mode=0 && "$snap" --time 12:34:56 --state | grep -qx Quick_Mode=1'
"$snap" --time 12:34:56 --size 640x360 --no-status --png "$tmp/quiet.png" --status >"$tmp/quiet.txt" 2>/dev/null
check "--no-status leaves the top-left corner black and still prints the line" \
  '[ "$(convert "$tmp/quiet.png" -crop 640x60+0+0 -format "%[max]" info:)" = 0 ] && grep -q "C.Zoom=810" "$tmp/quiet.txt" &&
   [ "$(convert "$tmp/a.png" -crop 640x60+0+0 -format "%[max]" info:)" != 0 ]'

# --readable: after any number of ticks the sign faces front within 30 degrees
# about each axis, lies wholly inside the picture and spans 70% to 90% of its width.
for ticks in 1 450 2000 9000 30000 60000; do
  state=$("$snap" --time 12:34:57 --readable --size 640x360 --fit --no-status --ticks $ticks --state \
          --png "$tmp/readable.png" 2>/dev/null)
  box=$(convert "$tmp/readable.png" -format %@ info:)  # the lit part: WxH+X+Y
  check "--readable after $ticks ticks: upright, whole and wide ($box)" \
    'awk -v box="$box" -F= "
       /^Temp_Mouse_/ { a = \$2 % 360; if (a > 180) a -= 360; if (a <= -180) a += 360; if (a > 30 || a < -30) bad = 1 }
       END { split(box, g, /[x+]/); if (g[3] < 1 || g[4] < 1 || g[3] + g[1] > 639 || g[4] + g[2] > 359 || g[1] < 0.70 * 640 || g[1] > 0.90 * 640) bad = 1; exit bad }
     " <<<"$state"'
done

# --format: the formatted text in the time text's place, decorated as the time is;
# the date from --date; characters the font lacks as "?".
raster() { "$snap" --raster "$@" 2>/dev/null; }
check "--format %H:%M:%S is the plain clock, on even and odd seconds" \
  '[ "$(raster --time 12:34:56 --format %H:%M:%S)" = "$(raster --time 12:34:56)" ] &&
   [ "$(raster --time 12:34:57 --format %H:%M:%S)" = "$(raster --time 12:34:57)" ]'
check "--format reads the date of --date" \
  '[ "$(raster --time 12:34:56 --date 2026-12-14 --format "%a %d %b %Y")" = "$(raster --time 12:34:56 --format "Mon 14 Dec 2026")" ] &&
   [ "$(raster --time 12:34:56 --date 2027-01-02 --format %y%m%d)" = "$(raster --time 12:34:56 --format 270102)" ]'
check "--format on a 12-hour clock" \
  '[ "$(raster --time 00:05:08 --format "%I:%M %p")" = "$(raster --time 00:05:08 --format "12:05 AM")" ] &&
   [ "$(raster --time 13:05:09 --format "%I:%M:%S %p")" = "$(raster --time 13:05:09 --format "01:05:09 PM")" ]'
check "--format: a character without a glyph or a look-alike shows as ?; the rest as their base letters" \
  '[ "$(raster --time 12:34:56 --format "日本 €")" = "$(raster --time 12:34:56 --format "?? ?")" ] &&
   [ "$(raster --time 12:34:56 --format "Zürich, Æsir")" = "$(raster --time 12:34:56 --format "Zurich, AEsir")" ] &&
   [ "$(raster --time 12:34:56 --format "Łódź Øst Đak ıĦ")" = "$(raster --time 12:34:56 --format "Lodz Ost Dak iH")" ]'
"$snap" --time 12:34:56 --format '東京 %H:%M' --raster >"$tmp/kanji" 2>"$tmp/err"
rc=$?
check "--format '東京 %H:%M' draws ? and names the two characters in one line, exit 0" \
  '[ $rc = 0 ] && [ "$(cat "$tmp/kanji")" = "$(raster --time 12:34:56 --format "?? %H:%M")" ] &&
   [ "$(cat "$tmp/err")" = "dotclock-snap: the --format text has characters the font lacks, shown as '"'"'?'"'"': U+6771 '"'"'東'"'"', U+4EAC '"'"'京'"'"'" ]'
check "--format in Greek and Cyrillic draws its letters and says nothing" \
  '"$snap" --time 12:34:56 --format "Αθήνα Київ %H" --raster 2>"$tmp/err" >"$tmp/letters" && [ ! -s "$tmp/err" ] &&
   [ "$(cat "$tmp/letters")" != "$(raster --time 12:34:56 --format "????? ???? %H")" ]'

# Every conversion of POSIX strftime (and the C library's k l P s) shows what
# date(1) prints for the same instant, in the C locale and in German, which is
# built here when the machine has none.
locales=$(locale -a)
if ! grep -qix 'de_DE.utf-\?8' <<<"$locales"; then
  mkdir "$tmp/locale"
  localedef -i de_DE -f UTF-8 "$tmp/locale/de_DE.UTF-8" >/dev/null 2>&1 || echo "FAIL: localedef cannot build de_DE.UTF-8"
  export LOCPATH=$tmp/locale
fi
export TZ=CET-1CEST,M3.5.0,M10.5.0/3
instant=(--date 2026-03-01 --time 09:05:07)
# Conversions go in groups of as many as the sign shows whole, so fewer runs compare them all.
same_as_date() {
  local printed
  printed=$(LC_ALL=$locale date -d "2026-03-01 09:05:07" "+$1")
  [ "$(LC_ALL=$locale raster "${instant[@]}" --size 16x9 --format "$1")" = \
    "$(LC_ALL=$locale raster "${instant[@]}" --size 16x9 --format "${printed//%/%%}")" ]
}
for locale in C de_DE.UTF-8; do
  differ= group=
  for conversion in a A b B c C d D e F g G h H I j m M n p r R S t T u U V w W x X y Y z Z % \
                    Ec EC Ex EX Ey EY Od Oe OH OI Om OM OS Ou OU OV Ow OW Oy k l P s ""; do
    printed=$(LC_ALL=$locale date -d "2026-03-01 09:05:07" "+$group%$conversion|")
    if [ -n "$group" ] && { [ -z "$conversion" ] || [ ${#printed} -gt 18 ]; }; then
      same_as_date "$group" || differ+=" $group"
      group=
    fi
    group+="%$conversion|"
  done
  check "--format in $locale: every conversion as date prints it${differ:+ (not in$differ)}" '[ -z "$differ" ]'
done
unset TZ LOCPATH

# The locales that write Greek and Cyrillic (built here): every name of a day and
# a month draws as date(1) prints it, and in small letters, capitals (which
# date(1) leaves as they are) and short forms each character in a glyph: the tool
# names none without one.
mkdir -p "$tmp/greek_cyrillic"
for locale in el_GR ru_RU uk_UA bg_BG sr_RS; do
  localedef -i $locale -f UTF-8 "$tmp/greek_cyrillic/$locale.UTF-8" >/dev/null 2>&1 ||
    echo "FAIL: localedef cannot build $locale.UTF-8"
done
for locale in el_GR ru_RU uk_UA bg_BG sr_RS; do
  differ= said=
  for day in 2026-03-{01..07} 2026-{01..12}-15; do
    formats=(%B %^B %b %Ob) && [[ $day == 2026-03-0* ]] && formats=(%A %^A %a)
    for format in "${formats[@]}"; do
      drawn=$(LOCPATH=$tmp/greek_cyrillic LC_ALL=$locale.UTF-8 "$snap" --date "$day" --time 12:00:00 --format "$format" \
              --raster 2>"$tmp/err")
      [ -s "$tmp/err" ] && said+=" $(cat "$tmp/err")"
      [[ $format == %[AB] ]] || continue
      printed=$(LOCPATH=$tmp/greek_cyrillic LC_ALL=$locale.UTF-8 date -d "$day 12:00" "+$format")
      [ "$drawn" = "$(raster --time 12:00:00 --format "${printed//%/%%}")" ] || differ+=" $day$format"
    done
  done
  check "--format in $locale: names as date prints them${differ:+ (not$differ)}, every letter a glyph${said:+ (said$said)}" \
    '[ -z "$differ$said" ]'
done

# An LC_TIME the machine lacks leaves the names English, and the tool says so once
# where the format has names.
LC_ALL= LANG= LC_TIME=xx_YY.UTF-8 "$snap" --time 12:34:56 --format '%a %H:%M' --raster >/dev/null 2>"$tmp/err"
rc=$?
check "an LC_TIME not installed, with names: one line naming it, exit 0" \
  '[ $rc = 0 ] && [ "$(cat "$tmp/err")" = "dotclock-snap: the locale xx_YY.UTF-8 (LC_TIME) is not installed; the names in the --format text are English" ]'
check "an LC_TIME not installed, without names or with the plain clock: nothing said" \
  'LC_ALL= LANG= LC_TIME=xx_YY.UTF-8 "$snap" --time 12:34:56 --format "%H:%M" --raster 2>"$tmp/err" >/dev/null && [ ! -s "$tmp/err" ] &&
   LC_ALL= LANG= LC_TIME=xx_YY.UTF-8 "$snap" --time 12:34:56 --raster 2>"$tmp/err" >/dev/null && [ ! -s "$tmp/err" ]'

# A long text: the decorations give way first, then the sign widens, six columns a
# character; past 40 characters a line it is cut, and the tool says once what it shows.
"$snap" "${instant[@]}" --format '%a %d %b %H:%M' --raster >"$tmp/short" 2>"$tmp/err"
check "--format '%a %d %b %H:%M' shows whole, without stars, and says nothing" \
  '[ "$(cat "$tmp/short")" = "$(raster "${instant[@]}" --format " Sun 01 Mar 09:05")" ] && [ ! -s "$tmp/err" ]'
LC_ALL=C "$snap" --date 2026-12-15 --time 02:33:00 --steady --format '%A %d %B %Y %H:%M:%S' --raster >"$tmp/wide" 2>"$tmp/err"
check "--format '%A %d %B %Y %H:%M:%S' draws its 33 characters whole, 198 columns, and says nothing" \
  '[ "$(awk "{print length}" "$tmp/wide" | sort -u)" = 198 ] && [ "$(wc -l <"$tmp/wide")" = 7 ] &&
   [ "$(cat "$tmp/wide")" = "$(raster --time 02:33:00 --steady --format "Tuesday 15 December 2026 02:33:00")" ] &&
   [ ! -s "$tmp/err" ]'
"$snap" "${instant[@]}" --format '%A %e %B %Y %H:%M:%S %A %B' --ticks 300 --raster >"$tmp/long" 2>"$tmp/err"
check "--format past 40 characters is cut and says so once" \
  '[ "$(cat "$tmp/long")" = "$(raster "${instant[@]}" --format "Sunday  1 March 2026 09:05:07 Sunday Mar")" ] &&
   [ "$(cat "$tmp/err")" = "dotclock-snap: the --format text is longer than the sign'"'"'s 40 characters a line; it shows '"'"'Sunday  1 March 2026 09:05:07 Sunday Mar'"'"'" ]'

# Lines: %n and a newline start one, each drawn as a format of it alone, one dark
# row between, the narrower centred; more than 3 lines is a bad command line.
dark=$(printf '.%.0s' $(seq 108))
check "--format '%d %b%n%H:%M' is two lines, each as drawn alone, one dark row between" \
  '[ "$(raster --date 2026-12-15 --time 02:33:00 --format "%d %b%n%H:%M")" = \
     "$(raster --date 2026-12-15 --time 02:33:00 --format "%d %b")"$'"'"'\n'"'"'"$dark"$'"'"'\n'"'"'"$(raster --time 02:33:00 --format %H:%M)" ] &&
   [ "$(raster --time 02:33:01 --format "%H%n%M")" = "$(raster --time 02:33:01 --format "%H"$'"'"'\n'"'"'"%M")" ]'
wide_first=$(raster --date 2026-12-15 --time 02:33:00 --format "%A %d %B %Y%n%H:%M")
check "a narrower line is centred in the widest" \
  '[ "$(sed -n 9,15p <<<"$wide_first")" = "$(raster --time 02:33:00 --format %H:%M | sed "s/^/${dark:0:18}/; s/\$/${dark:0:18}/")" ] &&
   [ "$(awk "{print length}" <<<"$wide_first" | sort -u)" = 144 ] && [ "$(wc -l <<<"$wide_first")" = 15 ]'
"$snap" --format '%H%n%M%n%S%n%p' --raster >"$tmp/out" 2>"$tmp/err"
rc=$?
check "a fourth line is a bad command line, said in one line" \
  '[ "$rc" = 2 ] && [ "$(cat "$tmp/err")" = "dotclock-snap: --format: it has 4 lines, more than the sign'"'"'s 3 (%n and a newline each start one) (see --help)" ] && [ ! -s "$tmp/out" ]'

# --steady: one look every second; from one second to the next only the
# seconds' last digit (columns 67 to 72) changes.
steady_columns() { raster --steady --time "$1" | cut -c1-66,73-; }
check "--steady keeps the look from an even second to an odd one" \
  '[ "$(steady_columns 12:34:56)" = "$(steady_columns 12:34:57)" ] && [ "$(steady_columns 12:34:57)" = "$(steady_columns 12:34:53)" ] &&
   [ "$(raster --steady --time 12:34:57)" != "$(raster --steady --time 12:34:56)" ] &&
   [ "$(raster --steady --time 12:34:57 --format %T)" = "$(raster --steady --time 12:34:57)" ]'

# --colour: the sign in the shades of the colour asked for; red is the default picture.
"$snap" --time 12:34:56 --colour '#0000ff' --no-status --size 320x180 --fit --png "$tmp/blue.png" 2>/dev/null
check "--colour #0000ff shades the sign blue" \
  '[ "$(convert "$tmp/blue.png" txt:- | awk -F"[(,)]" "NR > 1 && \$3 + \$4 + \$5 > 0 { lit++; if (\$5 <= \$3 || \$5 <= \$4) bad++ } END { print (lit > 100 && !bad) }")" = 1 ]'
"$snap" --time 12:34:57 --colour FF0000 --png "$tmp/red.png" 2>/dev/null
"$snap" --time 12:34:57 --png "$tmp/plain.png" 2>/dev/null
check "--colour ff0000 is the default picture" 'cmp -s "$tmp/red.png" "$tmp/plain.png"'
# Colours as people write them: names and #rgb, either spelling, draw a green sign.
green_sign() {  # lit pixels only in shades of green: green half as much again as red and as blue
  convert "$1" txt:- | awk -F"[(,)]" 'NR > 1 && $3 + $4 + $5 > 0 { lit++; if ($4 <= 1.5 * $3 || $4 <= 1.5 * $5) bad++ }
    END { exit !(lit > 100 && !bad) }'
}
for words in "--colour green" "--color #0f0" "--colour lime" "--color=Lime"; do
  # shellcheck disable=SC2086
  "$snap" --time 12:34:56 $words --no-status --size 320x180 --fit --png "$tmp/green.png" 2>/dev/null
  check "$words shades the sign green" 'green_sign "$tmp/green.png"'
done
"$snap" --time 12:34:57 --colour red --png "$tmp/red-name.png" 2>/dev/null
"$snap" --time 12:34:57 --color '#f00' --png "$tmp/red-short.png" 2>/dev/null
check "--colour red and --color #f00 are the default picture" \
  'cmp -s "$tmp/red-name.png" "$tmp/plain.png" && cmp -s "$tmp/red-short.png" "$tmp/plain.png"'
for bad in "%q" "%H:%" "" "%é"; do
  "$snap" --format "$bad" --raster >/dev/null 2>"$tmp/err"
  rc=$?
  check "--format '$bad' is a bad option: exit 2, one line" '[ $rc = 2 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q -- "--format" "$tmp/err"'
done
for bad in 2026-02-30 2026-13-01 26-12-14 0000-01-01; do
  "$snap" --date "$bad" --raster >/dev/null 2>"$tmp/err"
  rc=$?
  check "--date $bad is a bad option: exit 2, one line" '[ $rc = 2 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q -- "--date" "$tmp/err"'
done

"$snap" --time >/dev/null 2>"$tmp/err"
rc=$?
check "a missing value: exit 2, one line" '[ $rc = 2 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "needs a value" "$tmp/err"'

# Hostile outputs: a target that is not a regular file is written in place and
# keeps its kind; a write that fails says why in one line and exits 1, leaving no
# file. Never aim a save at the system's own /dev/null or /dev/full: a wrong save
# would replace them; nodes of our own are made here, when root may. A FIFO nobody
# opens would block: its row has a deadline. The mesh text (120 kB) outgrows a pipe's
# buffer, so a writer into a pipe nobody reads always meets the closed end.
fixed="--time 12:34:56 --ticks 3 --size 640x360"
same_png() { cmp -s "$1" "$tmp/a.png"; }  # the frame of the plain run at the top
mkfifo "$tmp/fifo"
mknod=false mount=false
if [ "$(id -u)" = 0 ]; then
  mknod -m 666 "$tmp/null" c 1 3 2>/dev/null && mknod=true
  mkdir "$tmp/full" && mount -t tmpfs -o size=16k tmpfs "$tmp/full" 2>/dev/null && mount=true
  mkdir "$tmp/small" && mount -t tmpfs -o size=64k tmpfs "$tmp/small" 2>/dev/null || mount=false
fi
# A file of the user's, 2,000 bytes, and a hard link to it: a file replaced leaves
# the link on the old bytes, a file written in place changes both.
precious() { head -c 2000 /dev/zero | tr '\0' p >"$1" && ln -f "$1" "$1.link"; }
kept() { [ "$(wc -c <"$1")" = 2000 ] && cmp -s "$1" "$1.link"; }
replaced() { same_png "$1" && [ "$(wc -c <"$1.link")" = 2000 ]; }
alone() { [ "$(ls -A "$(dirname "$1")" | grep -v "^$(basename "$1")\(\.link\)\?\$" | wc -l)" = 0 ]; }
shm=""
if [ -d /dev/shm ] && [ -w /dev/shm ]; then shm=$(mktemp -d /dev/shm/snap-test.XXXXXX); fi
asan=false
grep -q __asan_init "$snap" && asan=true
while IFS='^' read -r what needs run code message after; do
  if ! eval "$needs"; then echo "skip: $what (not possible as this user)"; continue; fi
  rm -f "$tmp/got"
  # shellcheck disable=SC2086
  (eval "$run") 2>"$tmp/err"
  rc=$?
  if [ -z "$message" ]; then
    said='[ ! -s "$tmp/err" ]'
  else
    said='[ "$(wc -l <"$tmp/err")" = 1 ] && grep -q -- "$message" "$tmp/err"'
  fi
  check "output: $what" '[ $rc = "$code" ] && eval "$said" && eval "$after"'
done <<'ROWS'
a device node is written, not replaced^$mknod^"$snap" $fixed --png "$tmp/null"^0^^[ -c "$tmp/null" ]
a FIFO is written, not replaced^true^timeout 60 cat "$tmp/fifo" >"$tmp/got" & timeout 60 "$snap" $fixed --png "$tmp/fifo"; rc=$?; wait; exit $rc^0^^[ -p "$tmp/fifo" ] && same_png "$tmp/got"
/dev/stdout into a pipe^true^"$snap" $fixed --png /dev/stdout | cat >"$tmp/got"; exit ${PIPESTATUS[0]}^0^^same_png "$tmp/got"
--png - to a file^true^"$snap" $fixed --png - >"$tmp/got"^0^^same_png "$tmp/got"
/dev/fd/1 appending to a file^true^echo prev >"$tmp/got"; "$snap" $fixed --png /dev/fd/1 >>"$tmp/got"^0^^head -n 1 "$tmp/got" | grep -qx prev && tail -c +6 "$tmp/got" | cmp -s - "$tmp/a.png"
/proc/self/fd/1 appending to a file^true^echo prev >"$tmp/got"; "$snap" $fixed --png /proc/self/fd/1 >>"$tmp/got"^0^^head -n 1 "$tmp/got" | grep -qx prev && tail -c +6 "$tmp/got" | cmp -s - "$tmp/a.png"
/dev/fd/7, not open^true^"$snap" $fixed --png /dev/fd/7^1^/dev/fd/7': Bad file descriptor^true
process substitution^true^"$snap" $fixed --png >(cat >"$tmp/got"); rc=$?; wait $!; exit $rc^0^^same_png "$tmp/got"
a full file system^$mount^"$snap" $fixed --png "$tmp/full/a.png"^1^full/a.png': No space left on device^[ -z "$(ls -A "$tmp/full")" ]
--mesh - into a full device^true^"$snap" $fixed --mesh - >/dev/full^1^cannot write to standard output: No space left on device^true
--raster into a full device^true^"$snap" $fixed --raster >/dev/full^1^No space left on device^true
--status into a full device^true^"$snap" $fixed --status >/dev/full^1^No space left on device^true
--state into a full device^true^"$snap" $fixed --state >/dev/full^1^No space left on device^true
--help into a full device^true^"$snap" --help >/dev/full^1^No space left on device^true
a pipe whose reader has gone^true^"$snap" $fixed --mesh - | true; exit ${PIPESTATUS[0]}^1^cannot write to standard output: Broken pipe^true
a closed standard output^true^"$snap" $fixed --raster >&-^1^cannot write to standard output: Bad file descriptor^true
--png - to a closed standard output^true^"$snap" $fixed --png - >&-^1^cannot write to standard output^true
a folder^true^"$snap" $fixed --png "$tmp"^1^Is a directory^[ -d "$tmp" ]
a writable file in a read-only folder^[ "$(id -u)" != 0 ]^mkdir -p "$tmp/ro" && cp "$tmp/a.png" "$tmp/ro/x.png" && chmod 555 "$tmp/ro" && "$snap" $fixed --png "$tmp/ro/x.png"; rc=$?; chmod 755 "$tmp/ro"; exit $rc^1^temporary file in '.*/ro': Permission denied^true
a missing folder^true^"$snap" $fixed --png "$tmp/no/such/dir/x.png"^1^No such file or directory^[ ! -e "$tmp/no" ]
a file through /proc/self/cwd is replaced^true^precious "$tmp/p.png" && cd "$tmp" && "$snap" $fixed --png /proc/self/cwd/p.png^0^^replaced "$tmp/p.png"
a file through /proc/self/fd/../cwd is replaced^true^precious "$tmp/p.png" && cd "$tmp" && "$snap" $fixed --png /proc/self/fd/../cwd/p.png^0^^replaced "$tmp/p.png"
a new file through /proc/self/cwd^true^rm -f "$tmp/n.png"; cd "$tmp" && "$snap" $fixed --png /proc/self/cwd/n.png^0^^same_png "$tmp/n.png"
a file under /dev/shm is replaced^[ -n "$shm" ]^precious "$shm/x.png" && "$snap" $fixed --png "$shm/x.png"^0^^replaced "$shm/x.png" && alone "$shm/x.png"
a link to a file: the file is replaced, the link stays^true^precious "$tmp/t.png" && ln -sf t.png "$tmp/l.png" && "$snap" $fixed --png "$tmp/l.png"^0^^replaced "$tmp/t.png" && [ -L "$tmp/l.png" ]
a full file system through /proc/self/cwd^$mount^precious "$tmp/small/precious.asc" && cd "$tmp/small" && "$snap" $fixed --mesh /proc/self/cwd/precious.asc^1^precious.asc': No space left on device^kept "$tmp/small/precious.asc" && alone "$tmp/small/precious.asc"
a new file on a full file system through /proc/self/cwd^$mount^rm -f "$tmp/small/"*; cd "$tmp/small" && "$snap" $fixed --mesh /proc/self/cwd/new.asc^1^new.asc': No space left on device^[ -z "$(ls -A "$tmp/small")" ]
a file past the file-size limit^true^mkdir -p "$tmp/lim" && precious "$tmp/lim/f.asc" && ulimit -f 8 && "$snap" $fixed --mesh "$tmp/lim/f.asc"^1^f.asc': File too large^kept "$tmp/lim/f.asc" && alone "$tmp/lim/f.asc"
a file under /dev/shm past the file-size limit^[ -n "$shm" ]^rm -f "$shm"/*; precious "$shm/x.png" && ulimit -f 8 && "$snap" $fixed --mesh "$shm/x.png"^1^x.png': File too large^kept "$shm/x.png" && alone "$shm/x.png"
a stack limit too small for the libraries, raised^[ "$(ulimit -Hs)" = unlimited ]^ulimit -Ss 64 && "$snap" $fixed --png "$tmp/got"^0^^same_png "$tmp/got"
a stack limit too small that cannot be raised^true^rm -f "$tmp/got"; ulimit -s 64 && "$snap" $fixed --png "$tmp/got"^1^dotclock-snap: the stack limit of 64 KiB is too small and cannot be raised: it needs 256 KiB (ulimit -s)$^[ ! -e "$tmp/got" ]
few open files, raised^[ "$(ulimit -Hn)" = unlimited ] || [ "$(ulimit -Hn)" -ge 64 ]^ulimit -Sn 5 && "$snap" $fixed --png "$tmp/got"^0^^same_png "$tmp/got"
few open files that cannot be raised^true^rm -f "$tmp/got"; ulimit -n 8 && "$snap" $fixed --png "$tmp/got"^1^dotclock-snap: the limit of 8 open files is too small and cannot be raised: it needs 64 (ulimit -n)$^[ ! -e "$tmp/got" ]
an address-space limit of 232 MB^! $asan^ulimit -v $((232 * 1024)) && "$snap" $fixed --png "$tmp/got"^0^^same_png "$tmp/got"
an address-space limit of 236 MB^! $asan^ulimit -v $((236 * 1024)) && "$snap" $fixed --png "$tmp/got"^0^^same_png "$tmp/got"
an address-space limit of 240 MB^! $asan^ulimit -v $((240 * 1024)) && "$snap" $fixed --png "$tmp/got"^0^^same_png "$tmp/got"
ROWS

# Control bytes from the command line are shown escaped, never sent to the terminal.
"$snap" --keys $'\e]0;x\a' 2>"$tmp/err"
rc=$?
check "control bytes in a message are escaped" '[ $rc = 2 ] && grep -qF "\x1b]0;x\x07" "$tmp/err" && ! grep -q $'"'"'\e'"'"' "$tmp/err"'

# Images with no memory for them: one line, exit 1, no file (not under ASan, which
# needs its own address space).
if grep -q __asan_init "$snap"; then
  echo "skip: allocation failure under ulimit -v (sanitized build)"
else
  for limit in 600000 1500000; do
    (ulimit -v $limit; "$snap" --size 16384x16384 --png "$tmp/big.png") 2>"$tmp/err"
    rc=$?
    check "no memory for 16384x16384 under ulimit -v $limit" '[ $rc = 1 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "cannot allocate" "$tmp/err" && [ ! -e "$tmp/big.png" ]'
  done
fi

# Always off-screen, whatever the session says, and Qt never takes the tool's arguments.
for platform in xcb wayland bogus; do
  env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=$platform "$snap" $fixed --png "$tmp/got" 2>"$tmp/err"
  rc=$?
  check "QT_QPA_PLATFORM=$platform still draws off-screen" '[ $rc = 0 ] && same_png "$tmp/got"'
done
(cd "$tmp" && "$snap" $fixed --png -platform --status >"$tmp/status") 2>"$tmp/err"
rc=$?
check "--png -platform is a file name" '[ $rc = 0 ] && cmp -s "$tmp/-platform" "$tmp/a.png" && grep -q "C.Zoom" "$tmp/status"'

# A long run keeps a progress line on a terminal's stderr (script gives it one),
# and writes nothing of it where stderr is a file. Both run until the line shows.
long="--ticks 100000000 --size 64x36"
# shellcheck disable=SC2086
"$snap" $long 2>"$tmp/no_tty" &
quiet_run=$!
script -qfec "echo \$\$ >'$tmp/tty_pid'; exec '$snap' $long" "$tmp/tty" >/dev/null 2>&1 &
tty_run=$!
progress="dotclock-snap: tick [0-9]+ of 100000000, [0-9]+:[0-5][0-9]:[0-5][0-9] left"
for _ in $(seq 1200); do grep -aqE "$progress" "$tmp/tty" && break; sleep 0.1; done
check "a long run on a terminal shows ticks done and time left" 'grep -aqE "$progress" "$tmp/tty"'
kill "$(cat "$tmp/tty_pid")" "$quiet_run"
wait "$tty_run" "$quiet_run"
check "a long run with stderr in a file writes no progress" '[ ! -s "$tmp/no_tty" ]'

echo "$failures failed"
[ "$failures" = 0 ]
