#!/usr/bin/env bash
# Tests the web page: builds it (scripts/web.sh --build) and a native saku, serves the page
# on a free port of 127.0.0.1 and drives it in the system's headless Chromium with
# puppeteer-core (tests/web/, versions pinned in its package-lock.json; no browser is
# downloaded), comparing its canvas with the native program's headless screens, and the map
# page (map.html) with the native subcommands; the map page's screenshots are kept in
# build-web/map-screens/.
#
# Environment: CHROMIUM (the browser; default chromium on PATH), SAKU_WEB_BUILD_DIR
# (default build-web), SAKU_WEB_NATIVE_BUILD_DIR (default build-web-native).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# fonts-ipafont-gothic: the Japanese texts of the map page in its screenshots.
"$root/scripts/ensure-packages.sh" chromium python3 build-essential cmake pkg-config libpng-dev \
  libhowardhinnant-date-dev tzdata fonts-ipafont-gothic
# A node and npm of another origin may be installed already; Debian's otherwise.
command -v node >/dev/null || "$root/scripts/ensure-packages.sh" nodejs
command -v npm >/dev/null || "$root/scripts/ensure-packages.sh" npm

"$root/scripts/web.sh" --build
web="${SAKU_WEB_BUILD_DIR:-$root/build-web}"

native="${SAKU_WEB_NATIVE_BUILD_DIR:-$root/build-web-native}"
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release -DSAKU_BUILD_TESTS=OFF \
  -DSAKU_BUILD_BENCH=OFF -DSAKU_WITH_SDL=OFF >/dev/null
cmake --build "$native" -j"${SAKU_JOBS:-$(nproc)}" --target saku >/dev/null

cd "$root/tests/web"
PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null

port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
# The server of scripts/web.sh, on the page's folder.
python3 "$root/scripts/serve-page.py" "$web/page" "$port" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/')" \
    2>/dev/null && break
  sleep 0.1
done

SAKU_WEB_URL="http://127.0.0.1:$port/" SAKU_WEB_DIR="$web/page" SAKU_WEB_BUILD_DIR="$web" SAKU_NATIVE="$native/saku" \
  SAKU_DATA="$root/data" CHROMIUM="${CHROMIUM:-$(command -v chromium)}" \
  SAKU_MAP_SCREENS="${SAKU_MAP_SCREENS:-$web/map-screens}" \
  node --test web_page_test.mjs map_page_test.mjs
