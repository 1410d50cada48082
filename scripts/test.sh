#!/usr/bin/env bash
# Builds saku with its tests and benchmarks and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool dpkg-dev lintian file gdal-bin \
  swetest libswe-dev swe-basic-data libhowardhinnant-date-dev tzdata python3-icalendar
build="${SAKU_BUILD_DIR:-$root/build-test}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${SAKU_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build" && ctest --output-on-failure -j"$(nproc)"
