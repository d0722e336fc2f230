#!/usr/bin/env bash
# Installing: `cmake --install` lays out the programs, a valid menu entry and the
# icons; the Debian package carries computed dependencies and a binary that runs.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage/prefix" >/dev/null
for file in bin/dotclock bin/dotclock-snap share/applications/dotclock.desktop \
            share/icons/hicolor/scalable/apps/dotclock.svg \
            share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/dotclock.png; do
  [ -e "$stage/prefix/$file" ] || { echo "FAIL: missing $file"; exit 1; }
done
desktop-file-validate "$stage/prefix/share/applications/dotclock.desktop"
echo "ok: install layout and menu entry"

(cd "$stage" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$stage/deb" >/dev/null)
deb=$(ls "$stage"/deb/dotclock_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6gui6 libc6 qt6-qpa-plugins fonts-liberation2; do
  grep -q "$needed" <<<"$depends" || { echo "FAIL: $needed not among the dependencies"; exit 1; }
done
dpkg-deb -x "$deb" "$stage/root"
"$here/e2e/window_test.sh" "$stage/root/usr/bin/dotclock"
echo "ok: the packaged dotclock opens its window"
