#!/usr/bin/env bash
# The whole inventory (conversions, the interpreter's listing, parsing, both
# reports) against the tools a user reaches for on the same tree. Sections:
#   local       warm cache, one hyperfine run per size: find -printf writing a
#               TSV of the same fields, tree -H writing HTML, du -a, ncdu -o,
#               gdu -n and a bare single-threaded walk (readdir + stat of
#               every entry, nothing written); then tabulon and the bare walk
#               in turns; peak memory per process at each size.
#   shapes      a small folder inside a huge one, a huge flat folder against a
#               normal tree, the interpreter's memory by depth.
#   memory      peak memory per process of the whole inventory at MEM_SIZE
#               entries, on a flat folder of FLAT_LONG files whose names
#               are 200 bytes long, and the interpreter's on flat folders of
#               FLAT_PLAIN files with 8.3 names and with random hex names.
#   cold        the page cache dropped before every run: tabulon, the bare
#               walk and gdu at COLD_SIZE entries, in turns.
#   fileserver  a file server across a network: bench/slowfs.c (FUSE) answers
#               each request after FS_DELAY_US, mounted afresh for every run,
#               with SLOWFS_PLUS=1 (attributes come with each directory read,
#               a round trip per directory), SLOWFS_PLUS=2 (they come but the
#               kernel cannot keep them: each entry is looked up again, a
#               round trip each, as this server first did) and without (one
#               request per lookup and per stat); tabulon against gdu -n,
#               ncdu -o and find -printf, in turns. slowfs serves at most 10
#               requests at once (libfuse's default), so with SLOWFS_PLUS=2
#               a 20,000-entry tree costs at least 20,000 delays / 10.
# Runs that are timed "in turns" go round the commands once per round, each
# round starting one command later, so that the machine's drift and the
# other loads on it fall on all of them alike; medians and ratios to tabulon
# come from the same rounds.
#
# Usage: bench/bench_inventory.sh [ENTRIES...]   local sizes (default 100000
#        1000000 3000000)
# Settings (environment):
#   SECTIONS=local,shapes,memory,cold,fileserver   the sections to run
#   BIN=DIR        the build whose tabulon-bench and interpreter are timed
#                  (default build/bin; the tree maker and the bare walk come
#                  from this checkout's build/bin)
#   BASE=DIR       another build's bin directory, timed beside it as "base"
#   RUNS=N         hyperfine runs in the local section (default 3)
#   TURNS=N        rounds in turns (default 5; fileserver and cold: 3)
#   MEM_SIZE=N     (3000000)  FLAT_LONG=N (300000)  FLAT_PLAIN=N (1000000)
#   COLD_SIZE=N    (1000000)
#   FS_DELAY_US=N  (500)  FS_PLUS_SIZES="20000"  FS_NOPLUS_SIZES="20000 5000"
#   FS_PLUS="1 2 0"  the SLOWFS_PLUS modes timed (0 at FS_NOPLUS_SIZES)
#   FS_TURNS=N     (3)    COLD_TURNS=N (3)
#   FS_PEERS="gdu ncdu find"  the peers timed on the file server
#   FS_IN_FLIGHT="8 16 64"  also time tabulon on the file server with each of
#                  these many requests in flight (TABULON_IN_FLIGHT)
# Needs hyperfine, tree, du, ncdu, gdu, python3, GNU time; the fileserver
# section also cc, pkg-config, libfuse3-dev, fuse3 and a kernel that lets
# this user mount FUSE file systems (/dev/fuse); the cold section root.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- 100000 1000000 3000000
sections=",${SECTIONS:-local,shapes,memory,cold,fileserver},"
want() { [[ $sections == *",$1,"* ]]; }
bin=$(realpath "${BIN:-$PWD/build/bin}")
tools=$PWD/build/bin  # the tree maker and the bare walk, from this checkout
base=${BASE:+$(realpath "$BASE")}
runs=${RUNS:-3}
turns=${TURNS:-5}
for tool in /usr/bin/time tree hyperfine du ncdu gdu python3; do
  [ -x "$(command -v $tool)" ] || {
    echo "needs $tool (apt-get install time tree hyperfine ncdu gdu python3)"; exit 1; }
done
work=$(mktemp -d /tmp/tabulon-bench-XXXXXX)
trees=$work/trees
mnt=$trees/Server
cleanup() {
  mountpoint -q "$mnt" 2>/dev/null && fusermount3 -u "$mnt"
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$trees"

# One prefix per build, each with its own interpreter as command.com, both
# seeing the generated trees as drive D.
make_prefix() {  # PREFIX BIN
  mkdir -p "$1/dosdevices" "$1/drive_c"
  ln -s ../drive_c "$1/dosdevices/c:"
  ln -s / "$1/dosdevices/z:"
  ln -s "$trees" "$1/dosdevices/d:"
  ln -s "$2/tabulon-interpreter" "$1/drive_c/command.com"
}
make_prefix "$work/prefix" "$bin"
builds=(tabulon)
declare -A prefix_of=([tabulon]=$work/prefix) bin_of=([tabulon]=$bin)
if [ -n "$base" ]; then
  make_prefix "$work/prefix-base" "$base"
  builds+=(base)
  prefix_of[base]=$work/prefix-base
  bin_of[base]=$base
fi
export TABULON_PREFIX=$work/prefix

# The command line that runs build B's whole inventory of DOS directory DIR.
inventory() {  # B DIR
  echo "env TABULON_PREFIX=${prefix_of[$1]} ${bin_of[$1]}/tabulon-bench '$2'"
}

load() { echo "  load: $(uptime | sed 's/.*load average/load average/')"; }

# The interpreter alone listing the tree DIR with each build: its time and
# peak memory, as "  BUILD: LABEL: ...".
interpreter_peaks() {  # LABEL DIR
  local b
  for b in "${builds[@]}"; do
    /usr/bin/time -f "  $b: $1: %e s, peak %M KiB" \
      env TABULON_PREFIX="${prefix_of[$b]}" "${bin_of[$b]}/tabulon-interpreter" \
      /c dir "d:\\${2##*/}\\*.*" /s '>' 'c:\out.dir' || true
  done
}

# The generated tree of N entries (SHAPE as tabulon-gentree takes it), made
# once and let settle: the writeback of a new tree must end before anything
# is timed, so that it does not fall on whichever command runs first.
tree_of() {  # N [SHAPE]
  local dir="$trees/Tree $1"
  [ -z "${2:-}" ] || dir="$trees/${2#--}$1"
  if [ ! -d "$dir" ]; then
    "$tools/tabulon-gentree" "$dir" "$1" ${2:+"$2"}
    sync
    "$tools/tabulon-bare-walk" "$dir" >/dev/null
    sleep 10
  fi
  echo "$dir"
}

# Times each COMMAND (LABEL=COMMAND, run with sh -c) once per round, in
# turns; PREPARE (a shell command) runs before each and is not timed. Prints
# per command the median seconds, its ratio to tabulon's median, and the
# rounds; and the peak memory (KiB) of each command's process tree.
in_turns() {  # ROUNDS PREPARE LABEL=COMMAND...
  local rounds=$1 prepare=$2; shift 2
  local cmds=("$@") n=$# out="$work/turns.tsv" r i k label cmd t0 t1
  : >"$out"
  for ((r = 0; r < rounds; r++)); do
    for ((k = 0; k < n; k++)); do
      i=$(((k + r) % n))
      label=${cmds[i]%%=*}
      cmd=${cmds[i]#*=}
      [ -z "$prepare" ] || eval "$prepare"
      t0=$(date +%s%N)
      if ! /usr/bin/time -f %M -o "$work/rss" sh -c "$cmd" >"$work/out" 2>"$work/err"; then
        echo "  $label failed: $(tail -2 "$work/err" | tr '\n' ' ')"
      fi
      t1=$(date +%s%N)
      [ -z "${cleanup_each:-}" ] || eval "$cleanup_each"
      printf '%s\t%s\t%s\t%s\n' "$label" "$(((t1 - t0) / 1000))" "$(tail -1 "$work/rss")" \
        "$(sed -n 's/^peak memory: //p' "$work/out")" >>"$out"
    done
  done
  python3 - "$out" <<'PY'
import collections, statistics, sys
secs, rss, peaks = collections.defaultdict(list), collections.defaultdict(list), {}
for line in open(sys.argv[1]):
    label, us, kib, peak = line.rstrip("\n").split("\t")
    secs[label].append(int(us) / 1e6)
    rss[label].append(int(kib))
    if peak:
        peaks[label] = peak
med = {k: statistics.median(v) for k, v in secs.items()}
base = med["tabulon"]
print(f"  {'command':<10} {'median s':>9} {'ratio to tabulon':>17}  rounds (s)")
for k, v in secs.items():
    print(f"  {k:<10} {med[k]:9.2f} {med[k] / base:17.2f}  {' '.join(f'{x:.2f}' for x in v)}")
print("  peak memory (largest process), KiB: " +
      ", ".join(f"{k} {max(v)}" for k, v in rss.items()))
for k, p in peaks.items():
    print(f"  {k} per process: {p}")
PY
}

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

echo "tabulon: $bin${base:+; base: $base}; $(nproc) cores"

if want local; then
  for n in "$@"; do
    tree_dir=$(tree_of "$n")
    echo "== local, warm: $n entries ($(find "$tree_dir" | wc -l) with the top)"
    load
    peers=()
    for b in "${builds[@]}"; do peers+=(-n "$b" "$(inventory "$b" "d:\\Tree $n\\")"); done
    hyperfine -N --warmup 1 --runs "$runs" --export-json "$work/h$n.json" "${peers[@]}" \
      -n find "sh -c \"find '$tree_dir' -printf '%f\\t%s\\t%TD\\t%TH:%TM\\t%h\\n' > $work/find.tsv\"" \
      -n tree "tree -a -D -s -H . '$tree_dir' -o $work/tree.html" \
      -n du "sh -c \"du -a '$tree_dir' > $work/du.txt\"" \
      -n ncdu "ncdu -0 -e -o $work/ncdu.json '$tree_dir'" \
      -n gdu "gdu -n -p '$tree_dir'" \
      -n bare-walk "$tools/tabulon-bare-walk '$tree_dir'" >/dev/null
    ratios "$work/h$n.json"
    # Tabulon and the bare walk once more, in turns, so that the machine's
    # drift over the minutes above does not decide the ratio between them.
    echo "  in turns with the bare walk:"
    pair=()
    for b in "${builds[@]}"; do pair+=("$b=$(inventory "$b" "d:\\Tree $n\\")"); done
    in_turns "$turns" "" "${pair[@]}" "bare-walk=$tools/tabulon-bare-walk '$tree_dir'"
    load
    # Kept for a later section that needs the same tree.
    if ! { [ "$n" = "${MEM_SIZE:-3000000}" ] && want memory; } &&
      ! { [ "$n" = "${COLD_SIZE:-1000000}" ] && want cold; }; then
      rm -rf "$tree_dir"
    fi
  done
fi

if want shapes; then
  echo "== a 10-file folder inside a folder of 200,000 entries"
  big=$(tree_of 200000 --small-in-big)
  hyperfine -N --warmup 1 --runs "$runs" "$(inventory tabulon "d:\\${big##*/}\\Small folder\\")" |
    sed -n 's/^ *Time (mean.*/  &/p'
  rm -rf "$big"

  echo "== per entry: 200,000 files in one folder, and a normal tree of 200,000"
  flat=$(tree_of 200000 --flat)
  normal=$(tree_of 200000)
  in_turns "$turns" "" "tabulon=$(inventory tabulon "d:\\${flat##*/}\\")" \
    "normal=$(inventory tabulon "d:\\${normal##*/}\\")" | sed -n '1,3p'
  interpreter_peaks "interpreter on the flat folder" "$flat"
  rm -rf "$flat" "$normal"

  echo "== interpreter memory by depth"
  for depth in 1000 4000; do
    deep=$(tree_of "$depth" --deep)
    interpreter_peaks "depth $depth" "$deep"
    rm -rf "$deep"
  done
fi

if want memory; then
  n=${MEM_SIZE:-3000000}
  echo "== memory: the whole inventory at $n entries (goal: below 10 MB per process)"
  tree_dir=$(tree_of "$n")
  for b in "${builds[@]}"; do
    echo "  $b: $(sh -c "$(inventory "$b" "d:\\Tree $n\\")" | sed -n 's/^peak memory: //p')"
  done
  rm -rf "$tree_dir"
  n=${FLAT_LONG:-300000}
  echo "== memory: $n files in one folder, names of 200 bytes"
  flat=$(tree_of "$n" --flat-long)
  for b in "${builds[@]}"; do
    echo "  $b: whole inventory: $(sh -c "$(inventory "$b" "d:\\${flat##*/}\\")" |
      sed -n 's/^peak memory: //p')"
  done
  interpreter_peaks "interpreter alone (dir /s)" "$flat"
  rm -rf "$flat"
  n=${FLAT_PLAIN:-1000000}
  for shape in plain hashed; do
    if [ $shape = plain ]; then
      echo "== memory: $n files in one folder, 8.3 names as a camera writes them"
    else
      echo "== memory: $n files in one folder, named by random hex digits as caches name them"
    fi
    flat=$(tree_of "$n" --flat-$shape)
    interpreter_peaks "interpreter alone (dir /s)" "$flat"
    rm -rf "$flat"
  done
fi

if want cold; then
  n=${COLD_SIZE:-1000000}
  echo "== cold cache: $n entries, the page cache dropped before every run"
  if ! (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
    echo "  skipped: this machine does not let $(id -un) drop the page cache" \
      "(writing /proc/sys/vm/drop_caches needs root outside a locked-down container)"
  else
    tree_dir=$(tree_of "$n")
    load
    cmds=()
    for b in "${builds[@]}"; do cmds+=("$b=$(inventory "$b" "d:\\Tree $n\\")"); done
    in_turns "${COLD_TURNS:-3}" "sync; echo 3 > /proc/sys/vm/drop_caches" "${cmds[@]}" \
      "bare-walk=$tools/tabulon-bare-walk '$tree_dir'" "gdu=gdu -n -p '$tree_dir'"
    load
    rm -rf "$tree_dir"
  fi
fi

if want fileserver; then
  for tool in cc pkg-config fusermount3 mountpoint; do
    [ -x "$(command -v $tool)" ] || {
      echo "the fileserver section needs $tool (apt-get install gcc pkg-config fuse3 libfuse3-dev)"
      exit 1
    }
  done
  pkg-config --exists fuse3 || { echo "the fileserver section needs libfuse3-dev"; exit 1; }
  cc -O2 -o "$work/slowfs" bench/slowfs.c $(pkg-config --cflags --libs fuse3)
  delay=${FS_DELAY_US:-500}
  mkdir -p "$mnt"
  # Mounts the source tree afresh, so that the kernel holds nothing of it:
  # every run starts cold. slowfs stays in the foreground so that its end
  # can be waited for after the unmount.
  mount_server() {  # SOURCE PLUS
    SLOWFS_PLUS=$2 "$work/slowfs" "$1" "$mnt" "$delay" -f 2>>"$work/slowfs.log" &
    slowfs_pid=$!
    until mountpoint -q "$mnt"; do
      kill -0 "$slowfs_pid" 2>/dev/null || { echo "  slowfs could not mount $mnt"; return 1; }
      sleep 0.05
    done
  }
  unmount_server() {
    fusermount3 -u "$mnt"
    wait "$slowfs_pid" || true
  }
  mount_server "$trees" 0 || {
    echo "  skipped: this kernel or container does not allow FUSE mounts here"; exit 0; }
  unmount_server
  for plus in ${FS_PLUS:-1 2 0}; do
    if [ "$plus" != 0 ]; then sizes=${FS_PLUS_SIZES:-20000}; else sizes=${FS_NOPLUS_SIZES:-20000 5000}; fi
    for n in $sizes; do
      src=$(tree_of "$n")
      echo "== file server: $n entries, $delay us per request, SLOWFS_PLUS=$plus, mounted afresh per run"
      load
      cmds=()
      for b in "${builds[@]}"; do cmds+=("$b=$(inventory "$b" 'd:\Server\')"); done
      for v in ${FS_IN_FLIGHT:-}; do
        cmds+=("in-flight-$v=TABULON_IN_FLIGHT=$v $(inventory tabulon 'd:\Server\')")
      done
      for peer in ${FS_PEERS:-gdu ncdu find}; do
        case $peer in
          gdu) cmds+=("gdu=gdu -n -p '$mnt'") ;;
          ncdu) cmds+=("ncdu=ncdu -0 -e -o $work/ncdu.json '$mnt'") ;;
          find) cmds+=("find=find '$mnt' -printf '%f\\t%s\\t%TD\\t%TH:%TM\\t%h\\n' > $work/find.tsv") ;;
          *) echo "unknown peer $peer (gdu, ncdu, find)"; exit 2 ;;
        esac
      done
      cleanup_each=unmount_server in_turns "${FS_TURNS:-3}" "mount_server '$src' $plus" "${cmds[@]}"
      load
    done
  done
fi
