#!/usr/bin/env bash
# Installs what the browser tests and the demo's phone screenshots need when it is missing:
# Debian's chromium, node and npm, and the npm packages into tests/browser/node_modules.
#   tests/browser/packages.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

as_root() {
  if [ "$(id -u)" = 0 ]; then "$@"; elif command -v sudo >/dev/null; then sudo "$@"; else "$@"; fi
}

need=()
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
if [ ${#need[@]} -gt 0 ]; then
  echo "browser: installing ${need[*]}"
  as_root apt-get update -qq
  DEBIAN_FRONTEND=noninteractive as_root apt-get install -y -qq "${need[@]}" >/dev/null
fi
if [ ! -d "$here/node_modules/@ruffle-rs/ruffle" ] || [ ! -d "$here/node_modules/playwright-core" ]; then
  echo "browser: installing the npm packages"
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
fi
