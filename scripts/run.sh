#!/usr/bin/env bash
# Builds saku and starts it on the bundled data. Extra arguments go to saku (for example an
# output directory for SAVE and central.prn). Without a display it runs headless, reading its
# script from standard input and keeping every screen in the folder it names.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/ensure-packages.sh" build-essential cmake pkg-config libsdl2-dev libpng-dev \
  libhowardhinnant-date-dev tzdata
cmake -S "$root" -B "$root/build-run" -DCMAKE_BUILD_TYPE=Release \
  -DSAKU_BUILD_TESTS=OFF -DSAKU_BUILD_BENCH=OFF >/dev/null
cmake --build "$root/build-run" -j"$(nproc)" >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$root/build-run/saku" --data "$root/data" "$@"
fi
screens="$root/screens-$(date +%Y%m%d-%H%M%S)"
mkdir -p "$screens"
echo "No display: running headless; type the answers and keys (F1..F10, ESC) on standard input." >&2
echo "Screens are kept in $screens" >&2
exec "$root/build-run/saku" --headless --screens "$screens" --data "$root/data" "$@"
