#!/bin/sh
# The Debian packages, end to end: cpack builds saku_<version>-1_<arch>.deb and
# libsaku-dev_<version>-1_<arch>.deb from the build folder, dpkg-deb unpacks them into a
# temporary root, and the unpacked usr/bin/saku, started headless from an unrelated folder
# without --data, must find its installed data and draw the 2024 April 8 path map exactly as
# the build's own saku does on data/; the example of libsaku-dev must build through
# pkg-config against the unpacked library and run on the unpacked data. lintian must report
# no error on either, and every warning it gives must be one the README lists.
#
#   tests/package/deb_test.sh BUILD-DIR SOURCE-DIR
#
# Exit status 0 passed, 1 failed, 77 skipped (a Debian tool is missing; scripts/test.sh
# installs them).
set -eu
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
for tool in cpack dpkg-deb dpkg-shlibdeps lintian file; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/test.sh installs it)"
    exit 77
  fi
done
work="$(mktemp -d "${TMPDIR:-/tmp}/saku-deb-test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

version="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")"
[ "$version" = 2.32 ] || fail "package version is '$version', not 2.32"
arch="$(dpkg --print-architecture)"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/saku_2.32-1_$arch.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no $deb"; }
dev="$work/out/libsaku-dev_2.32-1_$arch.deb"
[ -f "$dev" ] || { ls "$work/out"; fail "no $dev"; }

# Depends is computed from the program's libraries.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
libs="libc6 libstdc++6 libpng16-16"
grep -q '^SAKU_WITH_SDL:BOOL=ON$' "$build/CMakeCache.txt" && libs="$libs libsdl2-2.0-0"
for lib in $libs; do
  echo "$depends" | grep -q "$lib" || fail "Depends lacks $lib"
done

dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/saku usr/share/saku/ecbc28.PRN usr/share/saku/ecad22.PRN usr/share/saku/ecad40.PRN \
    usr/share/saku/location.jpn usr/share/saku/echead.prn usr/share/man/man1/saku.1.gz \
    usr/share/applications/saku.desktop usr/share/icons/hicolor/16x16/apps/saku.png \
    usr/share/icons/hicolor/48x48/apps/saku.png usr/share/icons/hicolor/256x256/apps/saku.png \
    usr/share/doc/saku/copyright usr/share/doc/saku/changelog.Debian.gz \
    usr/share/doc/saku/README.md usr/share/doc/saku/LICENSE usr/share/doc/saku/NOTICE; do
  [ -f "$work/root/$f" ] || fail "$f is not in the package"
done
# The window presenter is a module of its own, in the package's private library folder.
module="$(find "$work/root/usr/lib" -path '*/saku/saku-window.so' -type f | head -n 1)"
[ -n "$module" ] || fail "the window module saku-window.so is not in the package"
# Every data file of data/ is installed, byte for byte (a Delta T table added later too).
for f in "$source"/data/*; do
  n="$(basename "$f")"
  cmp -s "$f" "$work/root/usr/share/saku/$n" || fail "usr/share/saku/$n differs from data/$n"
done
file "$work/root/usr/bin/saku" | grep -q "stripped" || fail "usr/bin/saku is not an ELF program"
file "$work/root/usr/bin/saku" | grep -q "not stripped" && fail "usr/bin/saku is not stripped"

# libsaku-dev: the engine's headers, the static library (stripped of its debugging
# sections), the pkg-config file and the example; unpacked into the same root it builds.
dpkg-deb -x "$dev" "$work/root"
for f in usr/include/saku/catalogue/element_file.h usr/include/saku/local/eclipse_work.h \
    usr/share/doc/libsaku-dev/copyright usr/share/doc/libsaku-dev/changelog.Debian.gz \
    usr/share/doc/libsaku-dev/examples/find_eclipse.cpp; do
  [ -f "$work/root/$f" ] || fail "$f is not in libsaku-dev"
done
library="$(find "$work/root/usr/lib" -name libsaku.a -type f | head -n 1)"
pc="$(find "$work/root/usr/lib" -path '*/pkgconfig/saku.pc' -type f | head -n 1)"
[ -n "$library" ] && [ -n "$pc" ] || fail "libsaku.a or pkgconfig/saku.pc is not in libsaku-dev"
dpkg-deb -c "$deb" | grep -q 'usr/include/' && fail "the package saku holds headers"
readelf -S "$library" | grep -q '\.debug_info' && fail "libsaku.a is not stripped of its debugging sections"
# The build's compiler and flags (a sanitized library needs its runtime).
cxx="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")"
flags="$(sed -n 's/^CMAKE_CXX_FLAGS:[A-Z]*=//p' "$build/CMakeCache.txt")"
grep -q '^SAKU_SANITIZE:BOOL=ON$' "$build/CMakeCache.txt" && flags="$flags -fsanitize=address,undefined"
if command -v pkg-config >/dev/null 2>&1 && [ -x "$cxx" ]; then
  # shellcheck disable=SC2046,SC2086
  "$cxx" -std=c++20 $flags "$work/root/usr/share/doc/libsaku-dev/examples/find_eclipse.cpp" \
    $(PKG_CONFIG_PATH="$(dirname "$pc")" pkg-config --cflags --libs saku) -o "$work/find_eclipse" \
    >"$work/example.log" 2>&1 || { cat "$work/example.log"; fail "the packaged example does not build"; }
  "$work/find_eclipse" "$work/root/usr/share/saku" 2024 4 -96.8 32.78 >"$work/example.txt" ||
    { cat "$work/example.txt"; fail "the packaged example's status"; }
  grep -qx 'eclipse: 2024-04-08, type 2, Saros 139' "$work/example.txt" ||
    { cat "$work/example.txt"; fail "the packaged example finds no 2024 April 8"; }
fi

# From an unrelated folder, without --data.
mkdir "$work/elsewhere" "$work/reference"
printf '0 1 0 0\n2024 4\nF10\n' >"$work/script.txt"
(cd "$work/elsewhere" && "$work/root/usr/bin/saku" --headless --screens screens \
  <"$work/script.txt" >stdout.txt 2>stderr.txt) || { cat "$work/elsewhere/stderr.txt"; fail "saku's status"; }
map="$(grep -l '^8 39 15 DATE(UT) : 2024  4  8$' "$work"/elsewhere/screens/*.txt | head -n 1)"
[ -n "$map" ] || { cat "$work/elsewhere/stdout.txt"; fail "no path map of 2024 April 8"; }
grep -q '^8 54 15 CENTRAL TOTAL ECLIPSE$' "$map" || fail "the map is not of the total eclipse"
# The same picture as the build's own saku on the source data.
(cd "$work/reference" && "$build/saku" --headless --screens screens --data "$source/data" \
  <"$work/script.txt" >/dev/null 2>&1) || fail "the build's saku"
png="${map%.txt}.png"
cmp -s "$png" "$work/reference/screens/$(basename "$png")" ||
  fail "the packaged program's path map differs from the build's"

# The unpacked program loads the unpacked window module when it is to open a window (here no
# display can be opened: it then runs headless on its script).
mkdir "$work/window" "$work/window/log"
(cd "$work/window" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 LD_DEBUG=libs \
  LD_DEBUG_OUTPUT="$work/window/log/ld" "$work/root/usr/bin/saku" <"$work/script.txt" \
  >stdout.txt 2>stderr.txt) || { cat "$work/window/stderr.txt"; fail "saku's status without --headless"; }
cat "$work/window"/log/ld.* | grep -q "calling init: $module" ||
  { cat "$work/window/stderr.txt"; fail "the packaged program did not load $module"; }
grep -q '^saku: no display can be opened (.*); running headless on standard input$' \
  "$work/window/stderr.txt" || { cat "$work/window/stderr.txt"; fail "no note of the headless run"; }

# lintian: no error on either package (warnings are listed in the README and printed here).
lintian --fail-on error --tag-display-limit 0 "$deb" "$dev" >"$work/lintian.txt" 2>&1 ||
  { cat "$work/lintian.txt"; fail "lintian reports an error"; }
grep -q '^E:' "$work/lintian.txt" && { cat "$work/lintian.txt"; fail "lintian reports an error"; }
echo "lintian:"
cat "$work/lintian.txt"
# Every warning left is one the README lists with its reason.
for tag in $(sed -n 's/^W: [^ ]* \([a-z0-9-]*\).*/\1/p' "$work/lintian.txt" | sort -u); do
  grep -q "\`$tag\`" "$source/README.md" || fail "lintian warns $tag, which the README does not list"
done
echo "passed: $(basename "$deb") $(basename "$dev")"
