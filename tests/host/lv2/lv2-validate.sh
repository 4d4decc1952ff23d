#!/bin/sh
# The bundle as Debian's LV2 tools see it: lv2_validate (lv2-dev, with sordi's
# sord_validate) must find no error and no warning, and lv2info must show the
# instrument with its ports, its editor, its 64 presets and its maker, with
# the licence and without the deprecated ui:resize.
#   lv2-validate.sh <Kestu.lv2>
# Exit code 77: the tools are not installed.
set -eu
for program in lv2_validate sord_validate lv2info; do
    command -v "$program" >/dev/null || { echo "$program is not installed"; exit 77; }
done
bundle=$(readlink -f "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

status=0
lv2_validate "$bundle"/*.ttl >"$scratch/validate.log" 2>&1 || status=$?
grep -v '^Skipping' "$scratch/validate.log"
[ "$status" -eq 0 ] || { echo "FAIL: lv2_validate exited with $status"; exit 1; }
if grep -qi '^\(error\|warning\)' "$scratch/validate.log"; then
    echo "FAIL: lv2_validate reports errors or warnings"
    exit 1
fi
grep -q '^Found 0 errors' "$scratch/validate.log" || { echo "FAIL: no clean summary"; exit 1; }

# lilv reads every folder on LV2_PATH as a bundle: give this one a folder of its own.
mkdir "$scratch/lv2"
ln -s "$bundle" "$scratch/lv2/Kestu.lv2"
LV2_PATH="$scratch/lv2:/usr/lib/lv2" lv2info urn:nerovask:kestu >"$scratch/info.txt"
fail=0
expect() {
    grep -q -- "$2" "$scratch/info.txt" || { echo "FAIL: lv2info shows no $1"; fail=1; }
}
expect "instrument class" 'Class: *Instrument Plugin'
expect "X11 editor" 'ui#X11UI'
expect "state interface" 'state#interface'
expect "MIDI input" 'Symbol: *events_in'
expect "left output" 'Symbol: *out_left'
expect "resonance control" 'Name: *Q$'
expect "waveform scale point" '= "Pulse"'
expect "transposition scale point" '= "-12"'
expect "maker's mail address" 'Author Email: *mailto:'
expect "maker's web site" 'Author Homepage: *https://www.nerovask.com/'
# What lv2info leaves out: the licence, and no deprecated ui:resize asked for.
grep -q 'doap:license <https://spdx.org/licenses/GPL-3.0-or-later>' "$bundle/Kestu.ttl" ||
    { echo "FAIL: Kestu.ttl names no GPL-3.0-or-later licence"; fail=1; }
if grep -q 'Feature.*ui:resize' "$bundle/Kestu.ttl"; then
    echo "FAIL: the editor asks for the deprecated ui:resize"
    fail=1
fi
presets=$(awk '/^\tPresets:/ {inside = 1; next} /^\tPort / {inside = 0} inside && NF {n++} END {print n + 0}' "$scratch/info.txt")
ports=$(awk '/^\tPort [0-9]+:/ {n++} END {print n + 0}' "$scratch/info.txt")
echo "lv2info: $ports ports, $presets presets"
[ "$ports" -eq 64 ] || { echo "FAIL: expected 64 ports (MIDI, two outputs, 61 controls)"; fail=1; }
[ "$presets" -eq 64 ] || { echo "FAIL: expected 64 presets"; fail=1; }
exit $fail
