#!/usr/bin/env bash
# The whole inventory (conversions, the interpreter's listing, parsing, both
# reports) against the tools a user reaches for on the same tree, in one
# hyperfine run per size (warm cache): find -printf writing a TSV of the same
# fields, tree -H writing HTML, du -a, ncdu -o, gdu -n, and a bare
# single-threaded walk (readdir + stat of every entry, nothing written).
# Then the awkward shapes: a small folder inside a huge one, a huge flat
# folder, a very deep chain; and peak memory per process.
# Usage: bench/bench_inventory.sh [ENTRIES...]   (default 100000 1000000)
#        SHAPES=0 to skip the shapes; RUNS=N hyperfine runs (default 3)
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 100000 1000000
bin=$PWD/build/bin
runs=${RUNS:-3}
for tool in /usr/bin/time tree hyperfine du ncdu gdu python3; do
  [ -x "$(command -v $tool)" ] || {
    echo "needs $tool (apt-get install time tree hyperfine ncdu gdu python3)"; exit 1; }
done
work=$(mktemp -d /tmp/tabulon-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
export TABULON_PREFIX=$work/prefix
mkdir -p "$work/prefix/dosdevices" "$work/prefix/drive_c"
ln -s ../drive_c "$work/prefix/dosdevices/c:"
ln -s / "$work/prefix/dosdevices/z:"
ln -s "$bin/tabulon-interpreter" "$work/prefix/drive_c/command.com"

ratios() {  # hyperfine JSON -> median per command and ratio to tabulon
  python3 - "$1" <<'PY'
import json, sys
res = json.load(open(sys.argv[1]))["results"]
med = {r["command"]: r["median"] for r in res}
base = med["tabulon"]
print(f"  {'command':<12} {'median s':>9} {'ratio to tabulon':>17}")
for name, m in med.items():
    print(f"  {name:<12} {m:9.3f} {m / base:17.2f}")
PY
}

for n in "$@"; do
  tree_dir="$work/prefix/drive_c/Tree $n"
  "$bin/tabulon-gentree" "$tree_dir" "$n"
  # Let the writeback of the new tree end before anything is timed, so that
  # it does not fall on whichever command runs first.
  sync
  "$bin/tabulon-bare-walk" "$tree_dir" >/dev/null
  sleep 10
  echo "== $n entries ($(find "$tree_dir" | wc -l) with the top)"
  hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/h$n.json" \
    -n tabulon "$bin/tabulon-bench 'c:\\Tree $n\\'" \
    -n find "sh -c \"find '$tree_dir' -printf '%f\\t%s\\t%TD\\t%TH:%TM\\t%h\\n' > $work/find.tsv\"" \
    -n tree "tree -a -D -s -H . '$tree_dir' -o $work/tree.html" \
    -n du "sh -c \"du -a '$tree_dir' > $work/du.txt\"" \
    -n ncdu "ncdu -0 -e -o $work/ncdu.json '$tree_dir'" \
    -n gdu "gdu -n -p '$tree_dir'" \
    -n bare-walk "$bin/tabulon-bare-walk '$tree_dir'" >/dev/null
  ratios "$work/h$n.json"
  # Tabulon and the bare walk once more, in turns, so that the machine's
  # drift over the minutes above does not decide the ratio between them.
  for round in 1 2 3 4 5; do
    hyperfine -N --runs 1 --export-json "$work/pair$round.json" \
      -n tabulon "$bin/tabulon-bench 'c:\\Tree $n\\'" \
      -n bare-walk "$bin/tabulon-bare-walk '$tree_dir'" >/dev/null
  done
  python3 - "$work"/pair?.json <<'PY'
import json, statistics, sys
ratios = []
for path in sys.argv[1:]:
    med = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
    ratios.append(med["tabulon"] / med["bare-walk"])
print(f"  tabulon / bare walk, in turns: median {statistics.median(ratios):.2f} "
      f"(rounds {' '.join(f'{r:.2f}' for r in ratios)})")
PY
  /usr/bin/time -f "  peak memory: %M KiB (program; the interpreter's is below)" \
    "$bin/tabulon-bench" "c:\\Tree $n\\" | sed -n 's/^peak memory/  peak memory/p'
  rm -rf "$tree_dir"
done

[ "${SHAPES:-1}" = 1 ] || exit 0
echo "== a 10-file folder inside a folder of 200,000 entries"
"$bin/tabulon-gentree" "$work/prefix/drive_c/Big" 200000 --small-in-big
sync
hyperfine -N --warmup 1 --runs "$runs" "$bin/tabulon-bench 'c:\\Big\\Small folder\\'" |
  sed -n 's/^ *Time (mean.*/  &/p'
rm -rf "$work/prefix/drive_c/Big"

echo "== per entry: 200,000 files in one folder, and a normal tree of 200,000"
"$bin/tabulon-gentree" "$work/prefix/drive_c/Flat" 200000 --flat
"$bin/tabulon-gentree" "$work/prefix/drive_c/Normal" 200000
sync
# In turns, as above, so that drift does not decide the comparison.
for round in 1 2 3 4 5; do
  hyperfine -N --warmup 1 --runs 1 --export-json "$work/flat$round.json" \
    -n tabulon "$bin/tabulon-bench 'c:\\Flat\\'" -n normal "$bin/tabulon-bench 'c:\\Normal\\'" >/dev/null
done
python3 - "$work"/flat?.json <<'PY'
import json, statistics, sys
flat, normal = [], []
for path in sys.argv[1:]:
    res = {r["command"]: r["median"] for r in json.load(open(path))["results"]}
    flat.append(res["tabulon"] / 200000 * 1e6)
    normal.append(res["normal"] / 200000 * 1e6)
print(f"  flat {statistics.median(flat):.2f} us per entry, normal tree "
      f"{statistics.median(normal):.2f} us per entry (medians of 5 rounds in turns)")
PY
/usr/bin/time -f "  interpreter on the flat folder: peak %M KiB" \
  "$bin/tabulon-interpreter" /c dir 'c:\Flat\*.*' /s '>' 'c:\out.dir'
rm -rf "$work/prefix/drive_c/Flat" "$work/prefix/drive_c/Normal"

echo "== interpreter memory by depth"
for depth in 1000 4000; do
  "$bin/tabulon-gentree" "$work/prefix/drive_c/Deep$depth" "$depth" --deep
  /usr/bin/time -f "  depth $depth: peak %M KiB" \
    "$bin/tabulon-interpreter" /c dir "c:\\Deep$depth\\*.*" /s '>' 'c:\out.dir' || true
  rm -rf "$work/prefix/drive_c/Deep$depth"
done
