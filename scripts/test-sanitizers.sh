#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (SAKU_SANITIZE=ON,
# plus the check of float-to-integer conversions that -fsanitize=undefined leaves out with
# GCC) in its own build folder and runs the whole test suite there. Any memory error, leak
# or undefined behaviour stops the test that met it, and the suite fails.
#
#   scripts/test-sanitizers.sh [CTEST-ARGUMENTS...]    e.g. -R hardening
#
# Environment: SAKU_SANITIZE_BUILD_DIR (default build-sanitize), SAKU_CMAKE_ARGS (more
# cmake arguments), SAKU_JOBS (parallel build and test jobs; default all cores), CC/CXX (the
# compiler; default the system's).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xdotool \
  libhowardhinnant-date-dev tzdata libswe-dev swe-basic-data python3-icalendar
build="${SAKU_SANITIZE_BUILD_DIR:-$root/build-sanitize}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSAKU_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=float-cast-overflow" -DCMAKE_C_FLAGS="-fsanitize=float-cast-overflow" \
  ${SAKU_CMAKE_ARGS:-} >/dev/null
jobs="${SAKU_JOBS:-$(nproc)}"
cmake --build "$build" -j"$jobs"

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:${UBSAN_OPTIONS:-}"
cd "$build"
# The program in its SDL window (under Xvfb) loads the system's D-Bus and X/GL libraries;
# they leave allocations behind that are not ours, some in modules already unloaded at
# exit, which no suppression can name. Those tests run with the leak check off; every
# other test, the headless program included, runs with it on.
window='^SakuWindow\.'
status=0
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}" \
  ctest --output-on-failure -j"$jobs" -E "$window" "$@" || status=1
ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:${ASAN_OPTIONS:-}" \
  ctest --output-on-failure -j"$jobs" -R "$window" "$@" || status=1
exit $status
