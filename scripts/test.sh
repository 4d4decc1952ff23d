#!/bin/sh
# Sets everything up, builds the plug-in, its tools and tests, and runs the
# whole suite.
#   scripts/test.sh             the regular build, in build/
#   scripts/test.sh --sanitize  the same suite under AddressSanitizer and
#                               UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --tsan      the concurrency tests (label tsan) under
#                               ThreadSanitizer, in build-tsan/
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

jobs=$(nproc 2>/dev/null || echo 2)
if [ "${1:-}" = "--sanitize" ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTU_BUILD_BENCH=OFF \
        -DKESTU_SANITIZE=address,undefined
    cmake --build build-sanitize
    # Fault-injection tests raise real hardware faults, whose signals the
    # address sanitizer claims for itself; they run in the regular build.
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure --no-tests=error -j "$jobs" -LE fault-injection
elif [ "${1:-}" = "--tsan" ]; then
    cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTU_BUILD_BENCH=OFF \
        -DKESTU_SANITIZE=thread
    cmake --build build-tsan
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
        ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" -L tsan
else
    # The tests are switched on explicitly: scripts/demo.sh configures the same
    # folder without them.
    cmake -S . -B build -G Ninja -DKESTU_BUILD_TESTS=ON -DKESTU_BUILD_BENCH=ON
    cmake --build build
    ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
fi
