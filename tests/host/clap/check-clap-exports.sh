#!/bin/sh
# Kestu.clap must export clap_entry and nothing else.
set -eu
exports=$(nm -D --defined-only "$1" | awk '{print $3}' | sort | tr '\n' ' ')
if [ "$exports" != "clap_entry " ]; then
    echo "unexpected exports: $exports" >&2
    exit 1
fi
echo "exports: $exports"
