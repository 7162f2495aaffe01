#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 600).
# Usage: fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(parser_fuzz dos_path_fuzz)
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTABULON_FUZZ=ON -DTABULON_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined" >/dev/null
ninja -C build-fuzz "${targets[@]}"
for t in "${targets[@]}"; do
  mkdir -p "fuzz/corpus/$t"
  echo "== $t for ${seconds}s"
  build-fuzz/bin/$t -max_total_time="$seconds" -max_len=512 -print_final_stats=1 \
    -artifact_prefix="fuzz/crash-$t-" "fuzz/corpus/$t" 2>&1 | tail -15
done
