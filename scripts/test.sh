#!/usr/bin/env bash
# Installs what the project needs, builds it and runs every test.
# --sanitize: the same suite from its own build folder (build-sanitize) built
# with AddressSanitizer and UndefinedBehaviorSanitizer; any report, leaks
# included, from a test or from a qnhttpd it starts fails that test.
set -euo pipefail
cd "$(dirname "$0")/.."
SANITIZE=0
for arg in "$@"; do
  case "$arg" in
    --sanitize) SANITIZE=1 ;;
    *) echo "usage: $0 [--sanitize]" >&2; exit 2 ;;
  esac
done
scripts/setup.sh
if [ "$SANITIZE" = 1 ]; then
  BUILD=${BUILD_DIR:-build-sanitize}
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON -DQN_BUILD_BENCH=OFF
  # verify_asan_link_order=0: a test may preload libfaketime ahead of the runtime.
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:verify_asan_link_order=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # The sanitizer build runs several times slower: the tests' deadlines stretch.
  export QN_TEST_TIME_SCALE=${QN_TEST_TIME_SCALE:-4}
else
  BUILD=${BUILD_DIR:-build}
  cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD" --parallel "$(nproc)"
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
