#!/usr/bin/env bash
# Installing: `cmake --install` lays out the programs, a valid menu entry and metainfo
# of one id, the icons, manual pages that render cleanly and name every option, an
# xscreensaver description and bash completions that offer the programs' own options,
# and the copyright, changelog and README; the Debian package passes lintian, hardened,
# carries computed dependencies and a binary that runs.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
stage=$(mktemp -d)
export XDG_CONFIG_HOME=$stage/config  # no settings file of the developer's
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix=$stage/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/dotclock bin/dotclock-snap share/icons/hicolor/scalable/apps/dotclock.svg \
            share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/dotclock.png \
            share/man/man1/dotclock.1.gz share/man/man1/dotclock-snap.1.gz \
            share/doc/dotclock/copyright share/doc/dotclock/changelog.gz share/doc/dotclock/README.md.gz \
            share/xscreensaver/config/dotclock.xml share/bash-completion/completions/{dotclock,dotclock-snap}; do
  [ -e "$prefix/$file" ] || fail "missing $file"
done
echo "ok: install layout"

# The metainfo's file name, its id, its launchable and the menu entry's name agree.
metainfo=("$prefix"/share/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} = 1 ] && [ -e "${metainfo[0]}" ] || fail "not one metainfo file: ${metainfo[*]}"
id=$(basename "${metainfo[0]}" .metainfo.xml)
grep -q "<id>$id</id>" "${metainfo[0]}" || fail "metainfo id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "${metainfo[0]}" ||
  fail "metainfo does not launch $id.desktop"
desktop-file-validate "$prefix/share/applications/$id.desktop"
appstream=$(appstreamcli validate --no-net "${metainfo[0]}" 2>&1) || fail "appstreamcli: $appstream"
! grep -q '^[EWI]:' <<<"$appstream" || fail "appstreamcli: $appstream"
echo "ok: menu entry and metainfo of id $id, both valid"

# Pages render without a warning, and their OPTIONS name every option a program's usage
# text names and every name dotclock-snap --state prints.
for program in dotclock dotclock-snap; do
  page=$prefix/share/man/man1/$program.1.gz
  warnings=$(LC_ALL=C MANWIDTH=80 man --nh --nj --warnings -l "$page" 2>&1 >"$stage/$program.txt") ||
    fail "man -l $program.1: $warnings"
  [ -z "$warnings" ] || fail "man -l $program.1 warns: $warnings"
  usage=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM timeout 20 \
          "$prefix/bin/$program" --help 2>/dev/null || true)
  names=$(grep -o -- '--[a-z][a-z-]*' <<<"$usage" | sort -u || true)
  [ -n "$names" ] || fail "$program --help names no option"
  echo "$names" >"$stage/$program.options"
  [ "$program" = dotclock-snap ] && names+=$'\n'$("$prefix/bin/dotclock-snap" --state | cut -d= -f1)
  # Read whole first: grep -q stops at the first match, and a pipe's writer would fail.
  described=$(sed -n '/^OPTIONS$/,/^[A-Z]/p' "$stage/$program.txt")
  for name in $names; do
    grep -qwF -- "$name" <<<"$described" ||
      fail "$program.1 does not describe $name under OPTIONS"
  done
done
echo "ok: manual pages render cleanly and name every option"

# The menu entry starts the readable clock, its actions the calm show and the readable
# clock in a window; nothing else runs, and every option named is one dotclock has.
entry=$prefix/share/applications/$id.desktop
# A group of the entry, and the command it runs.
runs='Desktop Entry|dotclock --readable --steady --no-status
Desktop Action calm|dotclock --calm
Desktop Action readable-window|dotclock --window --readable --steady --no-status'
while IFS='|' read -r group command; do
  [ "$(sed -n "/^\[$group\]\$/,/^\[/{/^Exec=/p}" "$entry")" = "Exec=$command" ] ||
    fail "[$group] of the menu entry does not run just '$command'"
done <<<"$runs"
[ "$(grep -c '^Exec=' "$entry")" = "$(wc -l <<<"$runs")" ] || fail "the menu entry runs more than: $runs"
for name in $(grep '^Exec=' "$entry" | grep -o -- '--[a-z][a-z-]*'); do
  grep -qxF -- "$name" "$stage/dotclock.options" || fail "the menu entry runs dotclock $name, which --help does not name"
done
echo "ok: the menu entry starts the readable clock; its actions the calm show and a window"

# xscreensaver's description is well-formed, starts the program on the root window and
# offers settings of options dotclock has.
saver=$prefix/share/xscreensaver/config/dotclock.xml
xmllint --noout "$saver" || fail "dotclock.xml is not well-formed"
[ "$(xmllint --xpath 'string(/screensaver/command/@arg)' "$saver")" = --root ] ||
  fail "dotclock.xml does not start dotclock --root"
xmllint --xpath '//xscreensaver-updater' "$saver" >/dev/null 2>&1 || fail "dotclock.xml has no updater"
settings=$(xmllint --xpath '//*[@arg-set or @arg-unset or @arg][not(self::command)]' "$saver" 2>/dev/null |
           grep -o -- '--[a-z][a-z-]*' | sort -u || true)
[ -n "$settings" ] || fail "dotclock.xml offers no setting"
for name in $settings; do
  grep -qxF -- "$name" "$stage/dotclock.options" || fail "dotclock.xml sets $name, which dotclock --help does not name"
done
# A screensaver leaves the status line out unless asked: the setting adds --status.
grep -qx -- --status <<<"$settings" && ! grep -qx -- --no-status <<<"$settings" ||
  fail "dotclock.xml sets $(xargs <<<"$settings"): --status belongs there, --no-status does not"
echo "ok: the xscreensaver description offers $(wc -w <<<"$settings") of dotclock's options"

# bash-completion's loader finds the completions under the prefix, as it finds those
# under /usr/share; each offers its program's options, and file names to write to.
# Prints what completing the words given offers, the last word being completed.
completions() {
  XDG_DATA_DIRS=$prefix/share bash --norc --noprofile -c '
    program=$1; shift
    framework=/usr/share/bash-completion/bash_completion
    if [ -r "$framework" ]; then
      . "$framework"; __load_completion "$program" || exit 1
    else
      . "$XDG_DATA_DIRS/bash-completion/completions/$program"
    fi
    # The completion as bash registered it ("complete -F _dotclock dotclock"): its function.
    registered=$(complete -p "$program") || exit 1
    function=${registered##*-F }; function=${function%% *}
    COMP_WORDS=("$program" "$@"); COMP_CWORD=$#
    COMP_LINE="${COMP_WORDS[*]}"; COMP_POINT=${#COMP_LINE}
    "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    if [ -n "${COUNT_ONLY:-}" ]; then echo "${#COMPREPLY[@]}"; else printf "%s\n" "${COMPREPLY[@]}" | sort | xargs; fi
  ' bash "$@"
}
mkdir "$stage/out"
touch "$stage/out/scene.asc" "$stage/out/scene.png"
# The words before, the word being completed, what is offered.
while IFS='|' read -r before word offered; do
  # shellcheck disable=SC2086
  got=$(completions $before "$word") || fail "no completion loaded for '$before'"
  [ "$got" = "$offered" ] || fail "completing '$before $word' offers '$got', not '$offered'"
done <<EOF
dotclock|--re|--readable
dotclock|--no|--no-config --no-fit --no-readable --no-status --no-steady
dotclock|--b|--background --borderless
dotclock|--de|--desk
dotclock --background||
dotclock-snap --background|#|
dotclock|-ge|-geometry
dotclock|--ge|--geometry
dotclock -geometry||
dotclock --geometry|3|
dotclock-snap|--ti|--ticks --time
dotclock --screen||all
dotclock --screen|a|all
dotclock --screen|1|
dotclock --window|=|
dotclock-snap --keys|q|
dotclock-snap --png|$stage/out/scene.p|$stage/out/scene.png
dotclock-snap --mesh|$stage/out/sc|$stage/out/scene.asc $stage/out/scene.png
EOF
# A file name with a newline in it is one candidate, not two.
touch "$stage/out/two"$'\n'"lines.png"
[ "$(COUNT_ONLY=1 completions dotclock-snap --png "$stage/out/two")" = 1 ] ||
  fail "a file name with a newline is not one candidate"
for program in dotclock dotclock-snap; do
  [ "$(completions "$program" --)" = "$(xargs <"$stage/$program.options")" ] ||
    fail "$program's completion does not offer just the options --help names"
done
echo "ok: bash completions"

# The shipped copyright carries LICENSE's holder and text; the changelog is the
# repository's, and its newest entry is the installed version.
copyright=$prefix/share/doc/dotclock/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "copyright is not in the machine-readable format"
holder=$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")
grep -qx "Copyright: $holder" "$copyright" || fail "copyright does not name '$holder'"
diff <(sed -n '/^Permission/,$p' "$source/LICENSE" | sed 's/^$/./; s/^/ /') \
     <(sed -n '/^ Permission/,/^$/p' "$copyright" | sed '/^$/d') || fail "copyright's licence text is not LICENSE's"
zcat "$prefix/share/doc/dotclock/changelog.gz" >"$stage/changelog"
cmp -s "$stage/changelog" "$source/packaging/changelog" || fail "changelog.gz is not packaging/changelog"
zcat "$prefix/share/doc/dotclock/README.md.gz" | cmp -s - "$source/README.md" || fail "README.md.gz is not README.md"
echo "ok: copyright, changelog and README"

(cd "$stage" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/deb" >/dev/null)
deb=$(ls "$stage"/deb/dotclock_*.deb)
version=$(dpkg-deb -f "$deb" Version)
[ "$(dpkg-parsechangelog -l "$stage/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's newest entry is not version $version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libc6 qt6-qpa-plugins fonts-liberation2; do
  grep -q "$needed" <<<"$depends" || fail "$needed not among the dependencies"
done
# lintian warns on stderr when run as root; its tags go to stdout. Its notes (-I) tell
# whether the binaries were built hardened, as release builds are (a sanitizer build
# is not: fortified functions and the sanitizers' own checks get in each other's way).
tags=$(lintian -I --fail-on error,warning "$deb" 2>/dev/null) || fail "lintian found errors or warnings: $tags"
if grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt"; then
  ! grep -E '\bhardening-no-' <<<"$tags" || fail "lintian finds the binaries not hardened"
fi
dpkg-deb -x "$deb" "$stage/root"
appstream=$(appstreamcli validate-tree --no-net "$stage/root" 2>&1) || fail "appstreamcli: $appstream"
echo "ok: lintian and appstreamcli pass the package"
"$source/tests/e2e/window_test.sh" "$stage/root/usr/bin/dotclock"
echo "ok: the packaged dotclock opens its window"
