#!/usr/bin/env bash
# The program builds on a new machine with only what `scripts/deps run` installs,
# and GoogleTest and Google Benchmark, which such a machine comes with, or without
# them. CMake is made to look for every package, library and header inside a folder
# of links to the files of just those packages and what they depend on; the
# program's objects may include no header from anywhere else.
# Usage: fresh_machine_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source=$(cd "$1" && pwd)
build=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

command -v dpkg-query >/dev/null || { echo "SKIP: not a Debian system"; exit 77; }

# Prints the installed packages that the packages named on standard input need:
# themselves, the essential ones, and what they depend on, alternatives and virtual
# packages through whichever installed package gives them.
closure() {
  { dpkg-query -W -f='${db:Status-Status}\t${Package}\t${Essential}\t${Provides}\t${Depends}, ${Pre-Depends}\n'; echo '--'; cat; } |
    awk -F'\t' '
      function names(text, out,   parts, n, i, name) {
        gsub(/\([^)]*\)/, "", text); gsub(/:[a-z0-9]+/, "", text); gsub(/[ |]+/, ",", text)
        n = split(text, parts, ","); for (i = 1; i <= n; i++) if (parts[i] != "") out[parts[i]] = 1
      }
      function want(name,   p) {
        if (name in seen) return
        seen[name] = 1
        if (name in installed) { kept[name] = 1; queue[++last] = name }
        for (p in provider) if (index(provider[p], " " name " ")) want(p)
      }
      $1 == "--" { reading = 1; next }
      !reading && $1 == "installed" {
        installed[$2] = 1; depends[$2] = $5
        if ($4 != "") { delete got; names($4, got); for (v in got) provider[$2] = provider[$2] " " v " " }
        if ($3 == "yes") essential[$2] = 1
        next
      }
      reading { n = split($0, asked, /[ \t]+/); for (i = 1; i <= n; i++) if (asked[i] != "") want(asked[i]) }
      END {
        for (p in essential) want(p)
        for (i = 1; i <= last; i++) { delete deps; names(depends[queue[i]], deps); for (d in deps) want(d) }
        for (p in kept) print p
      }'
}

# Makes $1 a tree of links to the files of the packages on standard input.
mirror() {
  mkdir -p "$1"
  # shellcheck disable=SC2046
  dpkg -L $(cat) 2>/dev/null | grep -Ev '^/usr/share/(doc|man|locale|info|icons|fonts)/|^/\.$' | sort -u |
    xargs -d '\n' sh -c 'for f; do [ -d "$f" ] && [ ! -L "$f" ] || echo "$f"; done' sh |
    xargs -d '\n' cp -s --parents -t "$1" 2>/dev/null || true
}

# Configures the release build as scripts/run does, finding things only in $1;
# keeps what CMake said in $1.said.
configure_in() {
  cmake --preset release -S "$source" -B "$1.build" -DDOTCLOCK_TESTS=AUTO \
    -DCMAKE_FIND_ROOT_PATH="$1" -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
    -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY >"$1.said" 2>&1 ||
    fail "configure with only the packages of $(basename "$1"): $(grep -A3 'CMake Error' "$1.said")"
}

run_packages=$("$source/scripts/deps" --list run)
test_packages=$("$source/scripts/deps" --list test)
for p in $test_packages; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || fail "$p, which the tests need, is not installed"
done

# A new machine: the run packages with GoogleTest and Benchmark; the tests are left out.
closure <<<"$run_packages googletest libgtest-dev libbenchmark-dev" >"$work/fresh.list"
mirror "$work/fresh" <"$work/fresh.list"
grep -qx libxtst-dev "$work/fresh.list" && fail "libxtst-dev is in the run packages' closure; nothing is tested"
configure_in "$work/fresh"
grep -q "Tests not built, for want of libXtst" "$work/fresh.said" ||
  fail "the configure found the test-only libXtst, so this check sees more than a new machine has"
echo "ok: with the run packages, GoogleTest and Benchmark the program configures and leaves the tests out"

# No GoogleTest either.
closure <<<"$run_packages" >"$work/bare.list"
mirror "$work/bare" <"$work/bare.list"
configure_in "$work/bare"
grep -q "Tests not built, for want of GoogleTest" "$work/bare.said" || fail "GoogleTest was found"
echo "ok: with the run packages alone the program configures"

# Every header the program's own objects include lies in the source or build tree
# or comes from a run package.
ninja -C "$build" -t deps 2>/dev/null |
  awk '/^[^ ].*\.o: #deps/ { own = ($1 !~ /^tests\/|^bench\//) } own && /^    \// { print $1 }' |
  sort -u >"$work/headers"
[ -s "$work/headers" ] || fail "no header dependencies in $build (ninja -t deps)"
strays=$(while read -r header; do
  case $header in "$source"/* | "$build"/*) continue ;; esac
  [ -e "$work/bare$header" ] || echo "$header"
done <"$work/headers")
[ -z "$strays" ] || fail "the program includes headers of packages scripts/deps run does not install: $strays"
echo "ok: the program's $(wc -l <"$work/headers") headers come from the run packages or the project"
echo "PASS: a new machine builds the program with what scripts/deps run installs"
