#!/bin/sh
# Compiles the interface definitions for 32-bit x86, where their layout pins
# differ; exit 77 (skipped) when no 32-bit toolchain is installed.
set -u
compiler=$1
sources=$2
probe=$(mktemp --suffix=.cpp)
trap 'rm -f "$probe"' EXIT
echo '#include <cstddef>' > "$probe"
"$compiler" -m32 -std=c++20 -fsyntax-only "$probe" 2>/dev/null || { echo "no 32-bit toolchain"; exit 77; }
printf '#include "vst2/Vst2Abi.h"\nint main() { return 0; }\n' > "$probe"
exec "$compiler" -m32 -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I"$sources" "$probe"
