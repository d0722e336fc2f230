#!/usr/bin/env bash
# shellcheck disable=SC2016,SC2034  # check's commands are evaluated where they stand
# Counts as dotclock-snap pictures them: at any moment a countdown, a deadline or a
# stopwatch draws exactly what --format draws for the text the count shows then;
# from zero the sign is amber, breathing for a minute, then amber as --colour
# #ffb000 draws it; bad forms are one line and exit 2.
set -uo pipefail
snap=$(realpath "$1")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export QT_QPA_PLATFORM=offscreen TZ=UTC
export XDG_CONFIG_HOME=$tmp/config
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

# text | the count's options (the date 2026-12-31 unless given)
while IFS='|' read -r text options; do
  # shellcheck disable=SC2034  # read by check's eval
  counted=$(eval "\"$snap\" --date 2026-12-31 $options --raster --state" 2>&1)
  # shellcheck disable=SC2034
  drawn=$("$snap" --date 2026-12-31 --time "$(sed -n 's/.*--time \([0-9:]*\).*/\1/p' <<<"$options")" --format "$text" --raster 2>&1)
  check "$options: $text" '[ "$(head -n 7 <<<"$counted")" = "$drawn" ] && grep -qx "count=\"$text\"" <<<"$counted"'
done <<'CASES'
00:03|--countdown 3s --started 10:00:00 --time 10:00:00
00:02|--countdown 3s --started 10:00:00 --time 10:00:01
00:00|--countdown 3s --started 10:00:00 --time 10:00:03
+00:01|--countdown 3s --started 10:00:00 --time 10:00:04
00:01|--countdown 25m --started 10:00:00 --time 10:24:59
1:30:00|--countdown 90m --started 10:00:00 --time 10:00:00
59:59|--countdown 1h --started 10:00:00 --time 10:00:01
2:00:00:00|--countdown 2d --started 10:00:00 --time 10:00:00
1:23:59:59|--countdown 2d --started 10:00:00 --time 10:00:01
30:00|--countdown 1:30:00 --started 23:30:00 --time 00:30:00
+35:00|--countdown 25:00 --started 10:00:00 --time 11:00:00
+2:00:00|--countdown 5s --started 10:00:00 --time 12:00:05
30:00|--until 10:30 --time 10:00:00
23:00:00|--until 09:00 --time 10:00:00
00:30|--until '2027-01-01 00:00' --time 23:59:30
365:00:00:00|--until '2027-12-31 23:59:59' --time 23:59:59
1:00:00|--until 2027-01-01T00:00:00+01:00 --time 22:00:00
+1:00:00|--until '2026-12-31 09:00' --time 10:00:00
00:15|--until 00:00:10 --started 23:59:50 --time 23:59:55
00:00|--stopwatch --started 10:00:00 --time 10:00:00
1:02:03|--stopwatch --started 10:00:00 --time 11:02:03
2:00:00|--stopwatch --started 23:00:00 --time 01:00:00
00:07|--stopwatch --time 10:00:00 --started 09:59:53
CASES

state() { "$snap" --date 2026-12-31 "$@" --state 2>&1 | sed -n 's/^count_state=//p'; }
check "a count before zero runs" '[ "$(state --countdown 5s --started 10:00:00 --time 10:00:04)" = running ]'
check "a count at zero is done" '[ "$(state --countdown 5s --started 10:00:00 --time 10:00:05)" = done ]'
check "p holds a count: paused" '[ "$(state --countdown 5s --started 10:00:00 --time 10:00:01 --ticks 2 --keys p)" = paused ]'
check "r after p runs it afresh" '[ "$(state --stopwatch --time 10:00:00 --ticks 3 --keys p,r)" = running ]'
check "no count, no count lines" '! "$snap" --time 10:00:00 --state | grep -q "^count"'

# The colours: before zero the plain sign, a minute past zero amber as --colour draws it.
"$snap" --countdown 5s --started 10:00:00 --time 10:00:04 --png "$tmp/before.png" 2>/dev/null
"$snap" --format 00:01 --time 10:00:04 --png "$tmp/plain.png" 2>/dev/null
check "before zero the sign has its own colour" 'cmp -s "$tmp/before.png" "$tmp/plain.png"'
"$snap" --countdown 5s --started 10:00:00 --time 10:01:10 --png "$tmp/after.png" 2>/dev/null
"$snap" --format +01:05 --colour '#ffb000' --time 10:01:10 --png "$tmp/amber.png" 2>/dev/null
check "past the breath the sign is amber" 'cmp -s "$tmp/after.png" "$tmp/amber.png"'
"$snap" --countdown 5s --started 10:00:00 --time 10:01:10 --alert-colour '#00ff00' --png "$tmp/alert.png" 2>/dev/null
"$snap" --format +01:05 --colour '#00ff00' --time 10:01:10 --png "$tmp/green.png" 2>/dev/null
check "--alert-colour is the colour from zero on" 'cmp -s "$tmp/alert.png" "$tmp/green.png"'
"$snap" --countdown 5s --started 10:00:00 --time 10:00:07 --png "$tmp/breath.png" 2>/dev/null
"$snap" --format +00:02 --colour '#ffb000' --time 10:00:07 --png "$tmp/full.png" 2>/dev/null
check "two seconds past zero the amber is dimmed by the breath" '! cmp -s "$tmp/breath.png" "$tmp/full.png"'

# Bad forms: one line each, exit 2.
while IFS='|' read -r said words; do
  # shellcheck disable=SC2086
  out=$(eval "\"$snap\" $words" 2>&1); rc=$?
  check "$words: exit 2 with one line" '[ "$rc" = 2 ] && [ "$(wc -l <<<"$out")" = 1 ] && grep -qF -- "$said" <<<"$out"'
done <<'CASES'
--countdown wants a duration such as|--countdown -5m
--countdown wants a duration such as|--countdown 25x
--countdown wants a duration such as|--countdown 99:99
--countdown wants a duration such as|--countdown ''
--countdown wants a duration of at most 9999 days|--countdown 123456789012345678901234
--until wants a time such as|--until '2027-02-30 00:00'
--until wants a time such as|--until ''
--started wants HH:MM:SS|--stopwatch --started 25:00:00
--countdown and --until exclude each other|--countdown 5m --until 14:30
--format and --stopwatch exclude each other|--format %H --stopwatch
CASES

echo "$failures failed"
[ "$failures" = 0 ]
