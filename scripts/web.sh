#!/usr/bin/env bash
# Builds saku for the web browser (WebAssembly, with Debian's emscripten) into build-web/ and
# serves the page on 127.0.0.1 with Python's http.server: open http://127.0.0.1:PORT/ (the
# program's screen) or http://127.0.0.1:PORT/map.html (the map page). The pages' files, and
# only they, are in build-web/page/ (index.html, its script, the program, map.html with its
# script, module and coastlines, and data/); that folder is served, its files only
# (scripts/serve-page.py: no listings).
# The page's query is the command line, e.g. ?lang=en.
#
#   scripts/web.sh [PORT]     build and serve (default port 8000; Ctrl-C stops)
#   scripts/web.sh --build    build only
#
# Environment: SAKU_WEB_BUILD_DIR (default build-web).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${SAKU_WEB_BUILD_DIR:-$root/build-web}"
port=8000
build_only=0
case "${1:-}" in
  --build) build_only=1 ;;
  '') ;;
  *[!0-9]*) echo "usage: $0 [PORT] | --build" >&2; exit 2 ;;
  *) port="$1" ;;
esac

"$root/scripts/ensure-packages.sh" emscripten node-acorn cmake make python3
# emcc's JavaScript optimizer needs acorn; a node that is not Debian's own finds Debian's
# packaged node modules only through NODE_PATH.
acorn="$(dpkg -L node-acorn | grep '/acorn/package.json$' | head -n 1)"
modules="$(dirname "$(dirname "$acorn")")"
export NODE_PATH="$modules${NODE_PATH:+:$NODE_PATH}"

# The map page's script is bundled from npm packages pinned in its lock file.
command -v node >/dev/null || "$root/scripts/ensure-packages.sh" nodejs
command -v npm >/dev/null || "$root/scripts/ensure-packages.sh" npm
(cd "$root/src/map_page/web" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

jobs="${SAKU_JOBS:-$(nproc)}"
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target saku saku_map_module >/dev/null
echo "web page built: $build/page/index.html and $build/page/map.html" >&2
[ "$build_only" = 1 ] && exit 0

echo "serving $build/page on http://127.0.0.1:$port/ (Ctrl-C stops)" >&2
exec python3 "$root/scripts/serve-page.py" "$build/page" "$port"
