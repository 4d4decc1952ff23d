#!/bin/sh
# Sets everything up, builds the plug-in and renders the demo song through it
# into demo.wav.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF
cmake --build build
./build/kestu-render build/Kestu.so resources/demo/demo.mid -o demo.wav
echo "Wrote $(pwd)/demo.wav"
