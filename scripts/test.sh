#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Under CI (CI=true) or
# with --sanitize it also builds and runs the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer.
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
fi
