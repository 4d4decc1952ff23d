#!/bin/sh
# Cross-builds the Windows plug-in for 32-bit and 64-bit x86 with mingw-w64:
#   build-win32/Kestu.dll  build-win32/kestu-render.exe   (i686)
#   build-win64/Kestu.dll  build-win64/kestu-render.exe   (x86-64)
# The build-time generators are built for this machine first, in
# build-host-tools/, and both cross builds run them from there.
#   scripts/build-windows.sh          the two DLLs and renderers
#   scripts/build-windows.sh --tests  also the test programs (run under wine
#                                     by scripts/test-windows.sh)
# Installs the cross tools it needs (as root, or through sudo).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --windows

tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON

cmake -S . -B build-host-tools -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF
cmake --build build-host-tools --target kestu-host-tools -j "${KESTU_JOBS:-4}"

for target in win32:i686 win64:x86_64; do
    folder=build-${target%%:*}
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-${target#*:}.cmake" \
        -DKESTU_HOST_TOOLS_DIR="$PWD/build-host-tools/host-tools" \
        -DKESTU_BUILD_TESTS=$tests -DKESTU_BUILD_BENCH=OFF
    cmake --build "$folder" -j "${KESTU_JOBS:-4}"
done
