#!/usr/bin/env bash
# The interpreter's recursive dir against find -printf writing the same
# fields (name, size, date, time), over one generated tree.
# Usage: bench/bench_dir.sh [ENTRIES]   (default 200000; build/ must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
entries=${1:-200000}
bin=$PWD/build/bin
for tool in /usr/bin/time hyperfine; do
  [ -x "$(command -v $tool)" ] || { echo "needs $tool (apt-get install time hyperfine)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TABULON_PREFIX=$work/prefix
mkdir -p "$work/prefix/dosdevices" "$work/prefix/drive_c"
ln -s ../drive_c "$work/prefix/dosdevices/c:"
ln -s / "$work/prefix/dosdevices/z:"
"$bin/tabulon-gentree" "$work/prefix/drive_c/tree" "$entries"
echo "tree: $(find "$work/prefix/drive_c/tree" | wc -l) entries"

dir_cmd="$bin/tabulon-interpreter /c dir 'c:\\tree\\*.*' /s '>' 'c:\\out.dir'"
find_cmd="find $work/prefix/drive_c/tree -printf '%f\t%s\t%TD\t%TH:%TM\n' > $work/find.txt"
hyperfine -N --warmup 1 --runs 5 --export-json "$work/h.json" \
  -n interpreter "$dir_cmd" -n find "sh -c \"$find_cmd\"" \
  -n bare-walk "$bin/tabulon-bare-walk $work/prefix/drive_c/tree" | sed -n '/Summary/,$p'
python3 - "$work/h.json" <<'PY'
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
i = r['interpreter']
print(f"interpreter {i:.3f} s, find {r['find']:.3f} s (ratio {i/r['find']:.2f}), "
      f"bare walk {r['bare-walk']:.3f} s (ratio {i/r['bare-walk']:.2f})")
PY

# Lookups in a folder of 200,000 entries: a pattern that matches a long
# name, and a start named by its short name. Each reads the big folder once;
# short names are worked out only for the entries that could match.
"$bin/tabulon-gentree" "$work/prefix/drive_c/big" 200000 --small-in-big
hyperfine -N --warmup 1 --runs 5 \
  -n lookup "$bin/tabulon-interpreter /c dir 'c:\\big\\small?f*' '>' 'c:\\out.dir'" \
  -n by-short-name "$bin/tabulon-interpreter /c dir 'c:\\big\\smallf~1\\*.*' /s '>' 'c:\\out.dir'" |
  grep -E 'Benchmark|Time'
rm -rf "$work/prefix/drive_c/big"
for n in 20000 "$entries"; do
  rm -rf "$work/prefix/drive_c/t$n"
  "$bin/tabulon-gentree" "$work/prefix/drive_c/t$n" "$n"
  /usr/bin/time -f "peak memory at $n entries: %M KiB" "$bin/tabulon-interpreter" /c dir "c:\\t$n\\*.*" /s ">" c:\\out.dir
done
