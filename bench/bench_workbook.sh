#!/usr/bin/env bash
# The workbook that the Excel and Lotus 1-2-3 buttons make from a text
# report, next to the inventory that wrote the report: wall time, CPU time
# and peak memory of each (/usr/bin/time), and the sizes of what they wrote.
# The workbook is made by the viewer itself, called as excel.exe, with a
# stand-in "localc" on its PATH that opens nothing; it is made only when a
# spreadsheet button is pressed, so it costs the inventory nothing.
# Also times the browser on the HTML report when BROWSER=1 (needs chromium
# and node; see bench/browser_load.js).
# Usage: bench/bench_workbook.sh [ENTRIES...]   (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 1000000
bin=$PWD/build/bin
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (apt-get install time)"; exit 1; }
work=$(mktemp -d /tmp/tabulon-bench-workbook-XXXXXX)
trap 'rm -rf "$work"' EXIT
export TABULON_PREFIX=$work/prefix
mkdir -p "$work/path"
printf '#!/bin/sh\nexit 0\n' > "$work/path/localc"
chmod +x "$work/path/localc"
ln -s "$bin/tabulon-viewer" "$work/excel.exe"

# measure NAME COMMAND...: one line of the table.
measure() {
  local name=$1
  shift
  /usr/bin/time -o "$work/time" -f '%e %U %S %M' "$@" >/dev/null
  read -r wall user sys kb < "$work/time"
  printf '  %-10s %8s %8s %8s %10d\n' "$name" "$wall" "$user" "$sys" $((kb / 1024))
}

for n in "$@"; do
  tree="$work/Tree $n"
  out="$work/out$n"
  mkdir -p "$out"
  "$bin/tabulon-gentree" "$tree" "$n" >/dev/null
  sync
  echo "== $n entries"
  printf '  %-10s %8s %8s %8s %10s\n' what "wall s" "user s" "sys s" "peak MB"
  measure inventory "$bin/tabulon" "$tree" --output "$out"
  rm -f "$out/FILE_DAT.xlsx"
  PATH=$work/path measure workbook "$work/excel.exe" "$out/FILE_DAT.txt"
  # Pressed again without a new inventory: the workbook is not made again.
  PATH=$work/path measure again "$work/excel.exe" "$out/FILE_DAT.txt"
  ls -l "$out" | awk 'NR > 1 { printf "  %-14s %6.1f MB\n", $NF, $5 / 1e6 }'
  if [ "${BROWSER:-0}" = 1 ]; then
    echo "  chromium: $(node --experimental-websocket bench/browser_load.js \
      "file://$out/FILE_DAT.html" "${BROWSER_SECONDS:-600}" "${BROWSER_GB:-10}" 2>/dev/null)"
  fi
  rm -rf "$tree"
done
