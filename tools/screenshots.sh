#!/usr/bin/env bash
# Takes the README's pictures of the windows under Xvfb, with openbox
# drawing the window frames when it is installed, from the build in
# BUILD_DIR (build/ by default).
# Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  # openbox gets a second to come up before the first window shows.
  if command -v openbox >/dev/null; then openbox & wm=$!; sleep 1; fi
  "$1/bin/tabulon-shots" "$2"; status=$?
  [ -n "${wm:-}" ] && kill "$wm"
  exit $status' shots "$build" "$out"
for picture in directory-selection task-complete stand-by; do
  cp "$out/$picture.png" "docs/$picture.png"
done
echo "pictures in docs/"
