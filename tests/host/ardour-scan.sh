#!/bin/sh
# Ardour's VST 2.x scanner loads the plug-in in its own process and, on
# success, writes a cache record keyed by the SHA-1 of the library's absolute
# path. It exits 0 even when the scan fails, so the record is what we check.
set -eu
scanner=/usr/lib/ardour7/ardour-vst-scanner
[ -x "$scanner" ] || { echo "Ardour 7 is not installed"; exit 77; }

library=$(readlink -f "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A sanitizer build of the plug-in needs its runtime loaded before the host;
# the host's own leaks are not ours to report. With that runtime preloaded the
# scanner hangs in a system library's exit handler after it has written its
# record (it does so for any plug-in), so it gets a few seconds and is ended.
preload=$(ldd "$library" | awk '/libasan|libubsan|libclang_rt/ {print $3}' | tr '\n' ':')
if [ -n "$preload" ]; then
    status=0
    HOME="$scratch" LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="$preload" ASAN_OPTIONS=detect_leaks=0 \
        timeout 15 "$scanner" -f "$library" || status=$?
    [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || { echo "scanner failed with $status" >&2; exit 1; }
else
    HOME="$scratch" LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$library"
fi
key=$(printf '%s' "$library" | sha1sum | cut -d' ' -f1)
record="$scratch/.cache/ardour7/vst/$key-x64.v2i"
[ -f "$record" ] || { echo "no scan record at $record" >&2; exit 1; }
cat "$record"

expect() {
    grep -q " $1=\"$2\"" "$record" || { echo "expected $1=\"$2\"" >&2; exit 1; }
}
expect name Kestu
expect creator Nerovask
expect category Instrument
expect n_inputs 0
expect n_outputs 2
expect n_midi_inputs 1
expect is_instrument 1
expect can_process_replace 1
