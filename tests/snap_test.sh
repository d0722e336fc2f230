#!/usr/bin/env bash
# dotclock-snap as a user runs it: outputs, keys, and the error table.
set -uo pipefail
snap=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen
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
tmy=$("$snap" --time 12:34:56 --keys "$late_keys" --status 2>/dev/null | sed -n 's/.* tmy=\(.......\) .*/\1/p')
check "a y angle that rounds to zero keeps its sign ('$tmy')" '[ "$tmy" = " -0.000" ]'
order=$("$snap" --time 12:34:56 --state --status --raster 2>/dev/null | cut -c1-5 | uniq | tr '\n' ' ')
check "printed in the order raster, status, state" '[[ "$order" == "#.#.# .#"*" C.Zo Spin_ "* ]]'

"$snap" --time 12:34:56 --keys +,esc,+ --state --png "$tmp/esc.png" >"$tmp/esc.out" 2>"$tmp/esc.err"
rc=$?
check "Escape stops the run with code 0 and says where" '[ $rc = 0 ] && grep -q "tick 3" "$tmp/esc.err" && [ -s "$tmp/esc.png" ]'

calm=$("$snap" --time 12:34:56 --ticks 30000 --calm --size 64x36 --state 2>/dev/null)
calm_zoom=$(sed -n 's/^Camera.Zoom=//p' <<<"$calm") calm_spin=$(sed -n 's/^Spin_Time=//p' <<<"$calm")
check "--calm after 30000 ticks: zoom $calm_zoom below 30000, step 10 x $calm_spin small" \
  'awk -v z="$calm_zoom" -v s="$calm_spin" "BEGIN { exit !(z < 30000 && s >= 1 && s < 5.6) }"'

"$snap" --time 12:34:56 --fit --png "$tmp/fit.png" 2>/dev/null
"$snap" --time 12:34:56 --png "$tmp/plain.png" 2>/dev/null
check "--fit at 1920x1080 is the plain picture" 'cmp -s "$tmp/fit.png" "$tmp/plain.png"'
"$snap" --time 12:34:56 --fit --size 800x600 --png "$tmp/fit.png" 2>/dev/null
check "--fit at 800x600: the picture 800x450 between black bars" \
  '[ "$(identify -format %wx%h "$tmp/fit.png")" = 800x600 ] &&
   [ "$(convert "$tmp/fit.png" -crop 800x75+0+0 +repage -format %[max] info:)" = 0 ] &&
   [ "$(convert "$tmp/fit.png" -crop 800x75+0+525 +repage -format %[max] info:)" = 0 ] &&
   [ "$(convert "$tmp/fit.png" -crop 800x10+0+75 +repage -format %[max] info:)" != 0 ]'

check "--help prints the usage" '"$snap" --help | grep -q "^usage: dotclock-snap"'

# Bad command lines: one line on stderr naming the problem, exit 2, nothing written.
while IFS='|' read -r args expect; do
  rm -f "$tmp/out.png"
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
--frobnicate|--frobnicate
CASES

"$snap" --time >/dev/null 2>"$tmp/err"
rc=$?
check "a missing value: exit 2, one line" '[ $rc = 2 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && grep -q "needs a value" "$tmp/err"'

"$snap" --time 12:34:56 --png "$tmp/no/such/dir/x.png" 2>"$tmp/err"
rc=$?
check "an unwritable file: exit 1, one line, nothing left" '[ $rc = 1 ] && [ "$(wc -l <"$tmp/err")" = 1 ] && [ ! -e "$tmp/no" ]'

echo "$failures failed"
[ "$failures" = 0 ]
