#!/bin/sh
# The bundle has the layout hosts expect, and its library exports the
# factory and the module entry and exit, nothing else.
set -eu
bundle=$1
library="$bundle/Contents/x86_64-linux/Kestu.so"
[ -f "$library" ] || { echo "no $library" >&2; exit 1; }
exports=$(nm -D --defined-only "$library" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "GetPluginFactory ModuleEntry ModuleExit " ]; then
    echo "unexpected exports: $exports" >&2
    exit 1
fi
echo "exports: $exports"
