#!/usr/bin/env bash
# Installs what is missing, builds and starts Tabulon. With a display it opens
# the windows; without one it takes an inventory from the command line of the
# folder given as the argument (default: your home directory) and shows
# where the reports are and their first lines.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${QT_QPA_PLATFORM:-}" ]; then
  exec build/bin/tabulon
fi
folder=${1:-$HOME}
echo "No display found: taking an inventory of $folder from the command line."
echo "(With a display, this script opens Tabulon's windows.)"
reports=$(build/bin/tabulon "$folder")
echo "The reports:"
echo "$reports"
while IFS= read -r report; do
  echo
  echo "== first lines of $report"
  head -n 5 "$report" | cut -c1-160
done <<< "$reports"
