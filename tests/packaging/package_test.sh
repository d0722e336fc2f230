#!/usr/bin/env bash
# Installing: `cmake --install` lays out the programs, a valid menu entry and metainfo
# of one id, the icons, manual pages that render cleanly and name every option, and
# the copyright and changelog; the Debian package passes lintian, carries computed
# dependencies and a binary that runs.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
prefix=$stage/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/dotclock bin/dotclock-snap share/icons/hicolor/scalable/apps/dotclock.svg \
            share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/dotclock.png \
            share/man/man1/dotclock.1.gz share/man/man1/dotclock-snap.1.gz \
            share/doc/dotclock/copyright share/doc/dotclock/changelog.gz \
            share/xscreensaver/config/dotclock.xml; do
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
  [ "$program" = dotclock-snap ] && names+=$'\n'$("$prefix/bin/dotclock-snap" --state | cut -d= -f1)
  for name in $names; do
    sed -n '/^OPTIONS$/,/^[A-Z]/p' "$stage/$program.txt" | grep -qwF -- "$name" ||
      fail "$program.1 does not describe $name under OPTIONS"
  done
done
echo "ok: manual pages render cleanly and name every option"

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
echo "ok: copyright and changelog"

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
# lintian warns on stderr when run as root; its tags go to stdout.
lintian --info --fail-on error,warning "$deb" 2>/dev/null || fail "lintian found errors or warnings"
dpkg-deb -x "$deb" "$stage/root"
appstream=$(appstreamcli validate-tree --no-net "$stage/root" 2>&1) || fail "appstreamcli: $appstream"
echo "ok: lintian and appstreamcli pass the package"
"$source/tests/e2e/window_test.sh" "$stage/root/usr/bin/dotclock"
echo "ok: the packaged dotclock opens its window"
