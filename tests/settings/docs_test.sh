#!/usr/bin/env bash
# The table of options against what tells of them: each program's --help, its manual
# page's OPTIONS, its bash completion, and for dotclock xscreensaver's settings,
# which must offer just the options the table marks as the saver's. Either way
# round: an option one of them names that the table lacks, or one it leaves out.
# Usage: docs_test.sh OPTION-TABLE DOTCLOCK DOTCLOCK-SNAP SOURCE_DIR
set -uo pipefail
table=$1 source=$4
declare -A binary=([dotclock]=$2 [dotclock-snap]=$3)
failures=0
XDG_CONFIG_HOME=$(mktemp -d)  # no settings file of the developer's
export XDG_CONFIG_HOME
trap 'rm -rf "$XDG_CONFIG_HOME"' EXIT

# Names, one a line, sorted: $1 names what they come from.
agree() {
  local what=$1 want=$2 got=$3
  if [ "$want" = "$got" ]; then
    echo "ok: $what names the table's $(wc -l <<<"$want") options"
  else
    echo "FAIL: $what and the table differ (< table, > $what):"
    diff <(echo "$want") <(echo "$got") | grep '^[<>]'
    failures=$((failures + 1))
  fi
}
names() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }

"$table" >/dev/null || { echo "FAIL: the table printer did not run"; exit 1; }
for program in dotclock dotclock-snap; do
  want=$("$table" | awk -v p="$program" '$1 == p { print $2 }' | sort -u)
  agree "$program --help" "$want" \
    "$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "${binary[$program]}" --help | names)"
  # The OPTIONS section's entries (.It), without Qt's own (one dash: Fl platform).
  agree "man/$program.1.in" "$want" \
    "$(sed -n '/^\.Sh OPTIONS/,/^\.Sh /p' "$source/man/$program.1.in" | grep '^\.It' | grep -o 'Fl -[a-z][a-z0-9-]*' |
       sed 's/^Fl /-/' | sort -u)"
  # The words compgen offers as options.
  agree "packaging/completion/$program" "$want" \
    "$(tr '\n' ' ' <"$source/packaging/completion/$program" | grep -o "compgen -W '-[^']*'" | names)"
done
want=$("$table" | awk '$1 == "dotclock" && $3 == "saver" { print $2 }' | sort -u)
agree "app/desktop/dotclock.xscreensaver.xml" "$want" \
  "$(grep -v '<command' "$source/app/desktop/dotclock.xscreensaver.xml" | grep -o 'arg\(-set\|-unset\)\?="--[a-z][a-z0-9-]*' |
     sed 's/.*"//' | sort -u)"

# Every value the saver's settings hand over is one the program takes (read by
# dotclock-snap, whose options read values as dotclock's do).
while read -r option value; do
  if env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "${binary[dotclock-snap]}" "$option" "$value" --raster >/dev/null 2>&1; then
    echo "ok: the saver's $option $value is taken"
  else
    echo "FAIL: the saver's $option $value is refused"
    failures=$((failures + 1))
  fi
done < <(grep -o 'arg-set="--[a-z-]* [^"%]*"' "$source/app/desktop/dotclock.xscreensaver.xml" | sed 's/^arg-set="//; s/"$//')

echo "$failures failed"
[ "$failures" = 0 ]
