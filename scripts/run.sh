#!/usr/bin/env bash
# Installs what is missing, builds and starts Tabulon.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: starting Tabulon on a virtual X server (xvfb-run)."
  exec xvfb-run -a build/bin/tabulon "$@"
fi
exec build/bin/tabulon "$@"
