#!/bin/sh
# Connections asked for on the command line are made at start: MIDI sources
# and audio destinations by pattern (left, right, alternately), or the
# system's playback ports with --autoconnect; nothing without being asked.
# usage: standalone-connections.sh KESTU
set -u
KESTU=$1
. "$(dirname "$0")/standalone-common.sh"
needs_programs jack_midiseq

start_jack 48000 256
# A client with a MIDI output: a note every second.
jack_midiseq keys 48000 0 60 24000 >/dev/null 2>&1 &
seq_pid=$!
trap 'kill "$seq_pid" 2>/dev/null; cleanup' EXIT
wait_for_port keys:out

# connected FROM TO: jack_lsp -c lists TO under FROM.
connected() {
    jack_lsp -c "$1" 2>/dev/null | grep -qx "   $2"
}
expect() {
    for _ in $(seq 30); do
        connected "$1" "$2" && return 0
        sleep 0.1
    done
    jack_lsp -c
    echo "$1 is not connected to $2"
    exit 1
}

start_kestu
wait_for_port Kestu:midi_in
sleep 0.5
if jack_lsp -c Kestu:out_left | grep -q '^   '; then echo "connected without being asked"; exit 1; fi
stop_kestu

start_kestu --midi-in 'keys:.*' --audio-out 'system:playback_.*'
wait_for_port Kestu:midi_in
expect keys:out Kestu:midi_in
expect Kestu:out_left system:playback_1
expect Kestu:out_right system:playback_2
stop_kestu

start_kestu --autoconnect
wait_for_port Kestu:midi_in
expect Kestu:out_left system:playback_1
expect Kestu:out_right system:playback_2
stop_kestu
echo "connections made as asked, and only then"
