#!/usr/bin/env bash
# Runs the framework's movies in an independent AS3 player (Ruffle) in headless Chromium, and
# the stand-in surface host's page mode (a phone page in headless Chromium on the shared region).
#   tests/browser/run.sh <native-build-dir>
# Installs what is missing (chromium via apt, the npm packages into tests/browser/node_modules),
# builds the test harness with the native build's generator, serves everything on loopback and
# keeps screenshots under <native-build-dir>/browser-tests/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: tests/browser/run.sh <native-build-dir>" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
gen="$build/tools/moviegen/ormel_moviegen"
movies="$build/gen"
artifacts="$build/browser-tests"

for f in "$gen" "$build/ormel_surface_host" "$movies/menu.gfx" "$movies/speech.gfx" "$movies/movies.gen.cpp"; do
  if [ ! -e "$f" ]; then
    echo "browser tests: $f is missing; build the native tree first" >&2
    exit 1
  fi
done

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else "$@"; fi
}

need=()
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "browser tests: installing ${need[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ ! -d "$here/node_modules/@ruffle-rs/ruffle" ] || [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "browser tests: installing the npm packages"
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi

rm -rf "$artifacts"
mkdir -p "$artifacts"
"$gen" --standalone "$repo" "$here/harness.asm" "$artifacts/harness.swf"

log="$artifacts/test-output.txt"
set +e
ORMEL_MOVIES_DIR="$movies" ORMEL_HARNESS="$artifacts/harness.swf" ORMEL_ARTIFACTS="$artifacts" \
  ORMEL_SURFACE_HOST="$build/ormel_surface_host" \
  node --test --test-reporter=spec "$here/movies.test.mjs" "$here/surface.test.mjs" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
passed=$(sed -n 's/^ℹ pass \([0-9]*\)$/\1/p' "$log" | tail -1)
failed=$(sed -n 's/^ℹ fail \([0-9]*\)$/\1/p' "$log" | tail -1)
echo "browser tests: screenshots in $artifacts"
echo "browser: ${passed:-0} passed, ${failed:-0} failed"
if [ "$status" -ne 0 ] || [ "${passed:-0}" = 0 ]; then
  exit 1
fi
