#!/bin/sh
# Ardour renders the same notes through Kestu.lv2 and through Kestu.so
# (../ardour-render.sh checks each render's pitches and silences); the two
# exported files must be the same to the byte.
#   ardour-matches-vst2.sh <Kestu.lv2> <Kestu.so>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
for plugin in "$1" "$2"; do
    status=0
    sh "$here/../ardour-render.sh" "$plugin" "$scratch/$(basename "$plugin").wav" || status=$?
    [ "$status" -eq 0 ] || exit "$status"
done
if cmp "$scratch/$(basename "$1").wav" "$scratch/$(basename "$2").wav"; then
    echo "Ardour's LV2 and VST 2.x renders are identical ($(stat -c %s "$scratch/$(basename "$1").wav") bytes)"
else
    echo "FAIL: Ardour's LV2 render differs from its VST 2.x render"
    exit 1
fi
