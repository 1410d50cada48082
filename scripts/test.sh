#!/usr/bin/env bash
# Builds saku with its tests and benchmarks and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool dpkg-dev lintian file gdal-bin \
  swetest libswe-dev swe-basic-data swe-standard-data libhowardhinnant-date-dev tzdata \
  python3-icalendar
build="${SAKU_BUILD_DIR:-$root/build-test}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${SAKU_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
status=0
ctest --output-on-failure -j"$(nproc)" || status=$?
# Why each skipped test skipped: GoogleTest's reason, from the log of the run.
awk '/^[0-9]+\/[0-9]+ Test: / { name = $3 }
     / Skipped$/ { reason = 1; next }
     reason && /^\[  SKIPPED \]/ { reason = 0; next }
     reason { printf "skipped %s: %s\n", name, $0; reason = 0 }' \
  Testing/Temporary/LastTest.log
exit "$status"
