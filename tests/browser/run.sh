#!/usr/bin/env bash
# Runs the framework's movies in an independent AS3 player (Ruffle) in headless Chromium, the
# stand-in surface host's page mode (a phone page in headless Chromium on the shared region),
# and the mod's phone page as the library holds it (build/native/phone-page/index.html).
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

phone_page="$build/phone-page/index.html"
for f in "$gen" "$build/ormel_surface_host" "$movies/menu.gfx" "$movies/speech.gfx" "$movies/movies.gen.cpp" \
  "$phone_page" "$build/ormel_phone_play"; do
  if [ ! -e "$f" ]; then
    echo "browser tests: $f is missing; build the native tree first" >&2
    exit 1
  fi
done

"$here/packages.sh"

rm -rf "$artifacts"
mkdir -p "$artifacts"
"$gen" --standalone "$repo" "$here/harness.asm" "$artifacts/harness.swf"

# The round trip through the phone app needs the app's state document in the library.
phone_app=0
if nm -C "$build/libormel_lib.a" 2>/dev/null | grep -E ' [TW] .*phone_state_json' >/dev/null; then phone_app=1; fi

log="$artifacts/test-output.txt"
set +e
ORMEL_MOVIES_DIR="$movies" ORMEL_HARNESS="$artifacts/harness.swf" ORMEL_ARTIFACTS="$artifacts" \
  ORMEL_SURFACE_HOST="$build/ormel_surface_host" ORMEL_PHONE_PAGE="$phone_page" \
  ORMEL_PHONE_PLAY="$build/ormel_phone_play" ORMEL_PHONE_APP="$phone_app" \
  node --test --test-reporter=spec "$here/movies.test.mjs" "$here/surface.test.mjs" "$here/phone.test.mjs" \
    "$here/phone_roundtrip.test.mjs" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
passed=$(sed -n 's/^ℹ pass \([0-9]*\)$/\1/p' "$log" | tail -1)
failed=$(sed -n 's/^ℹ fail \([0-9]*\)$/\1/p' "$log" | tail -1)
skipped=$(sed -n 's/^ℹ skipped \([0-9]*\)$/\1/p' "$log" | tail -1)
echo "browser tests: screenshots in $artifacts"
echo "browser: ${passed:-0} passed, ${failed:-0} failed, ${skipped:-0} skipped"
if [ "$status" -ne 0 ] || [ "${passed:-0}" = 0 ]; then
  exit 1
fi
