#!/usr/bin/env bash
# Takes the README's pictures of the windows under Xvfb (needs build/ and
# ImageMagick's convert).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
xvfb-run -a -s "-screen 0 640x480x24" build/bin/tabulon-shots "$out"
convert "$out/directory-selection.png" -crop 530x310+50+50 +repage docs/directory-selection.png
convert "$out/task-complete.png" -crop 360x400+70+50 +repage docs/task-complete.png
echo "pictures in docs/"
