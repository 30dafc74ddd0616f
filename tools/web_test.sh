#!/usr/bin/env bash
# The browser build and its tests, from a fresh clone: installs emscripten and
# Chromium when missing, builds the libraries once (tools/web_deps.sh, through
# the web preset), builds the page and runs tools/web_test.py against it in
# headless Chromium. Kept apart from tools/test: the first run builds the
# libraries from their Debian sources, which takes longer than the whole
# native suite.
#
#   tools/web_test.sh [web_test.py options, e.g. --shots docs/screenshots]
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
need=()
for p in chromium python3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "[web_test] Installing ${need[*]}"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${need[@]}"
fi

cmake --preset web
cmake --build --preset web -j "$(nproc)"
exec python3 tools/web_test.py "$@"
