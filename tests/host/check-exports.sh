#!/bin/sh
# The library must export its two entry points and nothing else.
set -eu
exports=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "VSTPluginMain main " ]; then
    echo "unexpected exports: $exports" >&2
    exit 1
fi
echo "exports: $exports"
