#!/bin/sh
# Rebuilds ecad22.PRN (1951-2200) and the Delta T table deltat.tab from the Swiss Ephemeris into
# a temporary folder and compares their bytes with the committed files in data/; the table's
# interpolation is validated against the library as it is written. Part of the catalogue
# builder (AGPL-3.0-or-later).
# Usage: tools/catalogue/check_span.sh [BUILD_DIR]
#   BUILD_DIR: a build folder of tools/catalogue alone to reuse; default a fresh temporary one.
# Needs: libswe-dev swe-basic-data swe-standard-data, cmake, a C++20 compiler.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
span=ecad22.PRN
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
build=${1:-"$tmp/build"}
cmake -S "$root/tools/catalogue" -B "$build" >/dev/null
cmake --build "$build" --target build_catalogue build_delta_t -j >/dev/null
"$build/build_catalogue" --quiet --only "$span" --out "$tmp"
if cmp "$tmp/$span" "$root/data/$span"; then
  echo "check_span: $span rebuilt byte for byte"
else
  echo "check_span: $span differs from the committed file" >&2
  exit 1
fi
"$build/build_delta_t" --out "$tmp/deltat.tab"
if cmp "$tmp/deltat.tab" "$root/data/deltat.tab"; then
  echo "check_span: deltat.tab rebuilt byte for byte"
else
  echo "check_span: deltat.tab differs from the committed file" >&2
  exit 1
fi
