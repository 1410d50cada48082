#!/usr/bin/env bash
# Builds the Debian packages saku_<version>-1_<arch>.deb (the program) and
# libsaku-dev_<version>-1_<arch>.deb (the engine library, its headers and pkg-config file)
# (Release, with Debian's hardening build flags) and checks them with lintian.
#
#   scripts/package.sh [OUTPUT-DIRECTORY]     default: the build folder (build-package/)
#
# Environment: SAKU_PACKAGE_BUILD_DIR (default build-package), SAKU_JOBS (parallel build jobs;
# default all cores). Install the result with: sudo apt install ./build-package/saku_2.32-1_amd64.deb
# (and ./build-package/libsaku-dev_2.32-1_amd64.deb for the library). Prints the paths of both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SAKU_PACKAGE_BUILD_DIR:-$root/build-package}"
# The package is a build product: it goes beside the build, not into the checkout.
out="$(mkdir -p "${1:-$build}" && cd "${1:-$build}" && pwd)"
"$root/scripts/ensure-packages.sh" build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libhowardhinnant-date-dev tzdata dpkg-dev fakeroot lintian file
jobs="${SAKU_JOBS:-$(nproc)}"
# The flags Debian builds its packages with (optimisation, fortify, stack protector, relro,
# bindnow); CMAKE_BUILD_TYPE None adds nothing of its own to them.
export DEB_BUILD_MAINT_OPTIONS="hardening=+all"
CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)"
export CFLAGS CXXFLAGS LDFLAGS
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DSAKU_BUILD_TESTS=OFF -DSAKU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$jobs" >/dev/null
(cd "$build" && fakeroot cpack -G DEB -B "$out" >"$build/cpack.log" 2>&1) || { cat "$build/cpack.log" >&2; exit 1; }
suffix="$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")-1_$(dpkg --print-architecture).deb"
deb="$out/saku_$suffix"
dev="$out/libsaku-dev_$suffix"
rm -rf "$out/_CPack_Packages"
echo "lintian:" >&2
lintian --fail-on error --tag-display-limit 0 "$deb" "$dev" >&2
echo "$deb"
echo "$dev"
