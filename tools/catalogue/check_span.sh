#!/bin/sh
# Rebuilds ecad22.PRN (1951-2200) from the Swiss Ephemeris into a temporary folder and compares
# its bytes with the committed data/ecad22.PRN. Part of the catalogue builder (AGPL-3.0-or-later).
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
cmake --build "$build" --target build_catalogue -j >/dev/null
"$build/build_catalogue" --quiet --only "$span" --out "$tmp"
if cmp "$tmp/$span" "$root/data/$span"; then
  echo "check_span: $span rebuilt byte for byte"
else
  echo "check_span: $span differs from the committed file" >&2
  exit 1
fi
