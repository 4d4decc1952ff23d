#!/bin/bash
# Kestu.clap in free-audio's clap-host, the CLAP reference host, built with
# its checks at their strictest (docs/conformance.md says how to build it; it
# stays outside the repository, so CTest does not run this). Runs inside
# xvfb-run -a: a private JACK server (dummy driver) plays the host's output,
# a looping JACK MIDI sequence feeds its MIDI input, the editor opens in the
# host's window, the editor's cutoff knob is dragged, the host's parameter
# window reads every parameter, and the host is quit from its File menu.
# Passes when clap-host exits 0 with nothing on its error output but Qt's
# own notices, and the output was not silent.
# usage: xvfb-run -a clap-host-check.sh CLAP-HOST Kestu.clap OUTDIR [SECONDS]
set -u
host_program=$1
plugin=$2
out=$3
seconds=${4:-10}
mkdir -p "$out/config/clap"
export XDG_CONFIG_HOME="$out/config"
export JACK_DEFAULT_SERVER="kestu-clap-host-$$"
export JACK_NO_AUDIO_RESERVATION=1

cat > "$out/config/clap/Clap Host.conf" <<CONF
[Audio]
API=jack
DeviceIndex=0
DeviceName=system
SampleRate=48000
BufferSize=256

[MIDI]
API=jack

[Midi]
DeviceIndex=0
DeviceName=kestu-sequence
CONF

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done; wait 2>/dev/null; }
trap cleanup EXIT

jackd --no-realtime -d dummy -r 48000 -p 256 > "$out/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 > /dev/null 2>&1 || { echo "jackd did not start"; exit 1; }
# C3 held a quarter second, E3 a quarter second later, every second: the only
# MIDI output on the server, so the host's MIDI device 0.
jack_midiseq kestu-sequence 48000 0 48 12000 24000 52 12000 > "$out/sequence.log" 2>&1 &
pids+=($!)
sleep 0.5

"$host_program" -p "$plugin" > "$out/clap-host.log" 2>&1 &
host=$!
sleep 2
jack_rec -f "$out/output.wav" -d "$seconds" "RtApiJack:outport 0" "RtApiJack:outport 1" > "$out/rec.log" 2>&1 &
recorder=$!
pids+=($recorder)
# The editor fills the main window below its menu bar (19 pixels): a drag
# on the cutoff knob, edits and gestures from the main thread while playing.
xdotool mousemove 343 198 mousedown 1 sleep 0.2 mousemove 343 188 sleep 0.2 mousemove 343 168 sleep 0.2 mouseup 1
sleep 1
# Windows > Show Parameters, then the row of "Osc 1 Level": the host reads
# every parameter's info, value and text.
xdotool mousemove 70 8 click 1 sleep 0.5 mousemove 110 32 click 1
sleep 1
xdotool mousemove 70 326 click 1
wait $recorder
jack_lsp -c > "$out/connections.txt"
xwd -root -silent > "$out/screen.xwd"
# The parameter window goes first, then File > Quit in the main window.
for window in $(xwininfo -root -children | awk '/\("clap-host" "Clap Host"\)/ {print $1}' | head -n -1); do
    xdotool windowunmap "$window"
done
sleep 0.5
xdotool mousemove 18 8 click 1 sleep 1 mousemove 40 80 click 1
for _ in $(seq 1 50); do kill -0 $host 2>/dev/null || break; sleep 0.2; done
if kill -0 $host 2>/dev/null; then
    echo "clap-host did not quit"
    kill -9 $host
fi
wait $host
status=$?

echo "clap-host exit status: $status"
peak=$(sox "$out/output.wav" -n stat 2>&1 | awk '/Maximum amplitude/ {print $3}')
echo "output peak: $peak"
# Qt's notices about the environment are not the plug-in's.
grep -v -e 'XDG_RUNTIME_DIR' -e 'ENGINE' "$out/clap-host.log" > "$out/complaints.txt"
if [ -s "$out/complaints.txt" ]; then
    echo "clap-host said:"
    cat "$out/complaints.txt"
fi
[ "$status" -eq 0 ] && [ ! -s "$out/complaints.txt" ] &&
    awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }'
