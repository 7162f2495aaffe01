#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Under CI (CI=true) or
# with --sanitize it also builds and runs the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests of what runs on many threads (the
# interpreter's walk, the reports) with ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
sanitize=${CI:-false}
[ "${1:-}" = "--sanitize" ] && sanitize=true
bash scripts/build.sh build
(cd build && ctest --output-on-failure -j2)
if [ "$sanitize" = "true" ]; then
  bash scripts/build.sh build-asan -DTABULON_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j2)
  # Only the code that runs on many threads, and its tests, to keep the run
  # short: the interpreter's walk, and the reports written beside the parse.
  cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTABULON_TSAN=ON >/dev/null
  ninja -C build-tsan tabulon_interpreter_tests tabulon_core_tests tabulon-interpreter
  (cd build-tsan && TSAN_OPTIONS="halt_on_error=1 die_after_fork=0" \
    ctest --output-on-failure -j2 -R \
    '^(Walk|DirWalk|DirLookup|Interpreter|ListingFormat|FileWriter|HtmlReport|InventoryRun|ReportPair)\.')
fi
