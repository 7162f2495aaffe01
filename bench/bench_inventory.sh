#!/usr/bin/env bash
# The full inventory (conversions, interpreter listing, parsing, both
# reports) of generated trees, against find -printf writing a TSV of the
# same fields and tree -H writing HTML, each in the same run.
# Usage: bench/bench_inventory.sh [ENTRIES...]   (default 100000 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 100000 1000000
bin=$PWD/build/bin
for tool in /usr/bin/time tree; do
  [ -x "$(command -v $tool)" ] || { echo "needs $tool (apt-get install time tree)"; exit 1; }
done
work=$(mktemp -d /tmp/tabulon-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export TABULON_PREFIX=$work/prefix
mkdir -p "$work/prefix/dosdevices" "$work/prefix/drive_c"
ln -s ../drive_c "$work/prefix/dosdevices/c:"
ln -s / "$work/prefix/dosdevices/z:"
ln -s "$bin/tabulon-interpreter" "$work/prefix/drive_c/command.com"
for n in "$@"; do
  tree_dir="$work/prefix/drive_c/Tree $n"
  "$bin/tabulon-gentree" "$tree_dir" "$n"
  sync
  echo "== $n entries ($(find "$tree_dir" | wc -l) with the top)"
  # Warm the caches the same way for all three.
  find "$tree_dir" >/dev/null
  /usr/bin/time -f "tabulon: %e s, peak %M KiB (largest process)" \
    "$bin/tabulon-bench" "c:\\Tree $n\\" | sed 's/^/  /'
  /usr/bin/time -f "find -printf: %e s, peak %M KiB" \
    find "$tree_dir" -printf '%f\t%s\t%TD\t%TH:%TM\t%h\n' > "$work/find.tsv"
  /usr/bin/time -f "tree -H: %e s, peak %M KiB" \
    tree -a -D -s -H . "$tree_dir" -o "$work/tree.html"
done
