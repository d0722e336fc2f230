#!/usr/bin/env bash
# The arrows of docs/architecture.md hold: every library and program of the program's
# folders includes and links only what its row of the table there lets it use, itself
# or through the rows it names; each breach is named with its file, line and rule.
# The check is then shown to catch a wrong-way include and a wrong-way link planted
# in a copy. Within window/, no file calls both X11's and Wayland's back end, and the
# widget neither.
# Usage: layers_test.sh SOURCE_DIR LAYERS   (LAYERS: layers.txt, written by the configure)
set -euo pipefail
source=$(cd "$1" && pwd)
layers=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Prints every breach of the arrows in the tree $1 built as $2 says; fails if any.
check_arrows() {
  local tree=$1 built=$2
  # shellcheck disable=SC2046
  (cd "$tree" && find $(cut -d'|' -f2 "$built" | sort -u) -maxdepth 1 \( -name '*.cpp' -o -name '*.h' \) | sort) >"$work/files"
  # file|line|"header or file|line|>header, and file|0| for each file, so every file is owned
  {
    sed 's/$/|0|/' "$work/files"
    (cd "$tree" && xargs grep -Hn '^[[:space:]]*#[[:space:]]*include' <"$work/files") |
      sed -E 's/^([^:]+):([0-9]+):[^"<]*["<]([^">]*)([">]).*/\1|\2|\4\3/'
  } >"$work/includes"
  # shellcheck disable=SC2046
  (cd "$tree" && grep -Hn 'target_link_libraries(' $(cut -d'|' -f2 "$built" | sort -u | sed 's#$#/CMakeLists.txt#')) >"$work/link_lines" || true
  awk -f "$(dirname "$0")/layers.awk" "$tree/docs/architecture.md" "$built" "$work/includes" "$work/link_lines"
}

check_arrows "$source" "$layers" || fail "an include or a link runs against docs/architecture.md"
echo "ok: every include and link of the program follows the arrows of docs/architecture.md"

# A copy with render/ including a header of window/, which lies above it.
mkdir "$work/tree"
cp -r "$source/docs" "$work/tree/"
for folder in $(cut -d'|' -f2 "$layers" | sort -u); do cp -r "$source/$folder" "$work/tree/"; done
sed -i '1a #include "window/keys.h"' "$work/tree/render/frame.cpp"
! check_arrows "$work/tree" "$layers" >"$work/said" || fail "render/ including window/keys.h passed the check"
grep -q '^render/frame.cpp:2: "window/keys.h" is window.s: render may use ' "$work/said" ||
  fail "the wrong-way include is not named with its file, line and rule: $(cat "$work/said")"
echo "ok: a wrong-way include fails: $(head -n 1 "$work/said")"

# The same tree as built, but render linking raster, which is Qt's.
cp "$source/render/frame.cpp" "$work/tree/render/frame.cpp"
sed -E 's/^(render\|[^|]*\|[^|]*\|)/\1raster;/' "$layers" >"$work/layers"
! check_arrows "$work/tree" "$work/layers" >"$work/said" || fail "render linking raster passed the check"
grep -q '^render/CMakeLists.txt:[0-9]*: render links raster: render may use ' "$work/said" ||
  fail "the wrong-way link is not named with its file, line and rule: $(cat "$work/said")"
echo "ok: a wrong-way link fails: $(head -n 1 "$work/said")"

# window/: each display back end's calls in files of their own, and none in the widget.
x_calls='xcb_(shm|present)_'
wayland_calls='wl_(surface|buffer|shm|callback|display)_'
for file in "$source"/window/*.cpp "$source"/window/*.h; do
  name=${file#"$source"/}
  x=$(grep -cE "$x_calls" "$file" || true) wayland=$(grep -cE "$wayland_calls" "$file" || true)
  [ "$x" = 0 ] || [ "$wayland" = 0 ] || fail "$name calls both X11's shared image or Present and Wayland's buffers"
  case $name in window/widget.*) [ "$x" = 0 ] && [ "$wayland" = 0 ] || fail "$name calls a display back end itself" ;; esac
done
echo "ok: no file of window/ calls both X11's shared image or Present and Wayland's buffers; the widget neither"
echo "PASS: the build keeps the arrows of docs/architecture.md"
