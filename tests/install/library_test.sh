#!/bin/sh
# The engine as a library, end to end: `cmake --install` into a temporary prefix, then every
# installed header compiles on its own with the flags `pkg-config --cflags saku` gives (so no
# header reaches outside what is installed), and the example program of the package's
# documentation builds with `pkg-config --cflags --libs saku`, runs on data/ and prints what
# the program's own subcommands print for the same eclipse and site. The installed tree is
# then moved, and the example builds from its new place too.
#
#   tests/install/library_test.sh BUILD-DIR SOURCE-DIR CXX "CXXFLAGS"
#
# Exit status 0 passed, 1 failed, 77 skipped (pkg-config is missing; scripts/test.sh
# installs it).
set -eu
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
cxx="$3"
flags="$4"
command -v pkg-config >/dev/null 2>&1 || { echo "skipped: pkg-config is not installed"; exit 77; }
work="$(mktemp -d "${TMPDIR:-/tmp}/saku-library-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install"; }
pc="$(find "$work/prefix" -name saku.pc)"
[ -n "$pc" ] || fail "no saku.pc installed"
library="$(find "$work/prefix" -name libsaku.a)"
[ -n "$library" ] || fail "no libsaku.a installed"
[ "$(dirname "$(dirname "$pc")")" = "$(dirname "$library")" ] ||
  fail "saku.pc ($pc) is not in the pkgconfig folder beside libsaku.a ($library)"
export PKG_CONFIG_PATH="$(dirname "$pc")"
echo "pkg-config --cflags --libs saku: $(pkg-config --cflags --libs saku)"
[ "$(pkg-config --modversion saku)" = 2.32 ] || fail "saku.pc's version is not 2.32"

# Every engine folder's headers, and nothing else.
include="$work/prefix/include/saku"
for folder in common text files catalogue besselian local eclipse_path central; do
  for h in "$source/src/$folder"/*.h; do
    cmp -s "$h" "$include/$folder/$(basename "$h")" || fail "include/saku/$folder/$(basename "$h") is not installed"
  done
done
for folder in "$include"/*; do
  case "$(basename "$folder")" in
    common|text|files|catalogue|besselian|local|eclipse_path|central) ;;
    *) fail "include/saku/$(basename "$folder") is not of the engine" ;;
  esac
done
# Each header on its own.
count=0
for h in "$include"/*/*.h; do
  name="${h#"$include"/}"
  printf '#include "%s"\n' "$name" >"$work/header.cpp"
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 $flags -fsyntax-only $(pkg-config --cflags saku) "$work/header.cpp" \
    >"$work/header.log" 2>&1 || { cat "$work/header.log"; fail "$name does not compile on its own"; }
  count=$((count + 1))
done
echo "$count installed headers compile on their own"
# Every engine object is in the library: each module's archive member is in libsaku.a.
members="$(ar t "$library" | wc -l)"
sources="$(ls "$source"/src/common/*.cpp "$source"/src/text/*.cpp "$source"/src/files/*.cpp \
  "$source"/src/catalogue/*.cpp "$source"/src/besselian/*.cpp "$source"/src/local/*.cpp \
  "$source"/src/eclipse_path/*.cpp "$source"/src/central/*.cpp 2>/dev/null | wc -l)"
echo "libsaku.a: $members objects for $sources engine sources"
[ "$members" -eq "$sources" ] || fail "libsaku.a holds $members objects, the engine has $sources sources"

example="$(find "$work/prefix/share/doc" -name find_eclipse.cpp)"
[ -n "$example" ] || fail "the example find_eclipse.cpp is not installed"
cmp -s "$example" "$source/docs/example/find_eclipse.cpp" || fail "$example differs from docs/example"
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags "$example" $(pkg-config --cflags --libs saku) -o "$work/find_eclipse" \
  >"$work/build.log" 2>&1 || { cat "$work/build.log"; fail "the example does not build"; }
site="-96.8,32.78"
"$work/find_eclipse" "$source/data" 2024 4 -96.8 32.78 >"$work/example.txt" ||
  { cat "$work/example.txt"; fail "the example's status"; }
cat "$work/example.txt"
grep -qx 'eclipse: 2024-04-08, type 2, Saros 139' "$work/example.txt" || fail "not the eclipse of 2024 April 8"

# The same numbers as saku eclipses and saku local, under the example's Delta T (classic).
"$build/saku" eclipses --data "$source/data" --from 2024 --to 2024 --format csv --delta-t classic \
  >"$work/eclipses.csv"
"$build/saku" local 2024-04-08 --data "$source/data" --site "$site" --format csv --delta-t classic \
  >"$work/local.csv"
value() { sed -n "s/^$1: //p" "$work/example.txt"; }
greatest="$(grep '^2024-04-08,' "$work/eclipses.csv")"
[ -n "$greatest" ] || fail "saku eclipses lists no 2024-04-08"
maximum="$(grep '^maximum,' "$work/local.csv")"
worst=0
# name, the example's value, saku's value, tolerance (the example's printed digits)
check() {
  error="$(awk -v a="$2" -v b="$3" 'BEGIN { d = a - b; if (d < 0) d = -d; printf "%.3g", d }')"
  echo "  $1: example $2, saku $3, error $error (tolerance $4)"
  awk -v e="$error" -v t="$4" 'BEGIN { exit !(e <= t) }' || fail "$1 differs from saku's"
}
check "greatest longitude" "$(value 'greatest eclipse longitude')" "$(echo "$greatest" | cut -d, -f8)" 0.0000005
check "greatest latitude" "$(value 'greatest eclipse latitude')" "$(echo "$greatest" | cut -d, -f9)" 0.0000005
check "greatest magnitude" "$(value 'greatest eclipse magnitude')" "$(echo "$greatest" | cut -d, -f10)" 0.0000005
check "maximum at the site (UT hours)" "$(value 'maximum (UT hours)')" "$(echo "$maximum" | cut -d, -f3)" 0.0000005
check "magnitude at the site" "$(value 'magnitude at the maximum')" "$(echo "$maximum" | cut -d, -f9)" 0.0000005
check "first contact (UT hours)" "$(value 'first contact (UT hours)')" \
  "$(grep '^C1,' "$work/local.csv" | cut -d, -f3)" 0.0000005

# The installed tree moved elsewhere: saku.pc names the folders from its own place.
mv "$work/prefix" "$work/moved"
export PKG_CONFIG_PATH="$work/moved/${pc#"$work/prefix/"}"
export PKG_CONFIG_PATH="$(dirname "$PKG_CONFIG_PATH")"
# shellcheck disable=SC2086
"$cxx" -std=c++20 $flags "$work/moved/${example#"$work/prefix/"}" $(pkg-config --cflags --libs saku) \
  -o "$work/find_eclipse_moved" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log"; fail "the example does not build from the moved tree"; }
"$work/find_eclipse_moved" "$source/data" 2024 4 -96.8 32.78 | cmp -s - "$work/example.txt" ||
  fail "the example built from the moved tree prints otherwise"
echo "passed"
