#!/bin/sh
# Sets everything up, builds the plug-in, its tools and tests, and runs the
# whole suite.
#   scripts/test.sh             the regular build, in build/
#   scripts/test.sh --sanitize  the same suite under AddressSanitizer and
#                               UndefinedBehaviorSanitizer, in build-sanitize/
#   scripts/test.sh --tsan      the concurrency tests (label tsan) under
#                               ThreadSanitizer, in build-tsan/
#   scripts/test.sh --clang     built with clang instead of GCC, in build-clang/:
#                               the suite but the real hosts and the factory
#                               bank's listening tests, and the demo rendered
#                               to the same bits as build/'s, when that is built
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
elif [ "${1:-}" = "--clang" ]; then
    CC=clang CXX=clang++ cmake -S . -B build-clang -G Ninja -DKESTU_BUILD_TESTS=ON -DKESTU_BUILD_BENCH=OFF
    cmake --build build-clang
    ctest --test-dir build-clang --output-on-failure --no-tests=error -j "$jobs" -LE 'host|presets'
    if [ -x build/kestu-render ] && [ -f build/Kestu.so ]; then
        build/kestu-render build/Kestu.so resources/demo/demo.mid -o build-clang/demo-gcc.wav --quiet
        build-clang/kestu-render build-clang/Kestu.so resources/demo/demo.mid -o build-clang/demo-clang.wav --quiet
        cmp build-clang/demo-gcc.wav build-clang/demo-clang.wav
        echo "GCC's and clang's builds render the demo to the same bits"
    fi
else
    # The tests are switched on explicitly: scripts/demo.sh configures the same
    # folder without them.
    cmake -S . -B build -G Ninja -DKESTU_BUILD_TESTS=ON -DKESTU_BUILD_BENCH=ON
    cmake --build build
    ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"
fi
