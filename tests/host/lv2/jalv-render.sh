#!/bin/sh
# jalv plays Kestu.lv2 on a JACK server of its own (dummy driver, 48 kHz,
# blocks of 1024) with notes from a MIDI file, fed and recorded by our
# jack-play-record client. The recording, moved by JACK's whole-block
# latency, must be bit-identical to kestu-render's VST 2.x render of the same
# file with the same block size.
#   jalv-render.sh <Kestu.lv2> <Kestu.so> <kestu-render> <jack-play-record> [folder to keep the WAVs in]
# Exit code 77: jalv or JACK is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../host-needs.sh"
needs_programs jalv jackd jack_wait jack_connect jack_lsp python3
needs_plain_build "$1/Kestu.so" jalv
bundle=$(readlink -f "$1")
vst2=$(readlink -f "$2")
renderer=$(readlink -f "$3")
player=$(readlink -f "$4")
keep=${5:-}
scratch=$(mktemp -d)
pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

mkdir "$scratch/lv2"
ln -s "$bundle" "$scratch/lv2/Kestu.lv2"
export LV2_PATH="$scratch/lv2:/usr/lib/lv2"
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$HOME"
python3 "$here/make-test-midi.py" "$scratch/notes.mid"
seconds=5

# A server name of its own leaves any other JACK user on the machine alone.
export JACK_DEFAULT_SERVER="kestu-lv2-$$" JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 1024 >"$scratch/jackd.log" 2>&1 &
pids="$!"
jack_wait -w -t 10 >/dev/null || { cat "$scratch/jackd.log"; echo "jackd did not start" >&2; exit 1; }

# The console jalv runs until its input ends: a pipe held open keeps it going.
mkfifo "$scratch/jalv.in"
# The undefined-behaviour sanitizer's runtime must be loaded before the host.
preload=$(ldd "$bundle/Kestu.so" | awk '/libubsan/ {print $3}' | tr '\n' ':')
LD_PRELOAD="$preload" jalv -n kestu urn:nerovask:kestu <"$scratch/jalv.in" >"$scratch/jalv.log" 2>&1 &
pids="$! $pids"
exec 3>"$scratch/jalv.in"
for _ in $(seq 1 80); do
    jack_lsp 2>/dev/null | grep -q '^kestu:out_right$' && break
    sleep 0.25
done
jack_lsp | grep -q '^kestu:out_right$' || { cat "$scratch/jalv.log"; echo "jalv did not come up" >&2; exit 1; }

"$player" "$scratch/notes.mid" "$scratch/jalv.wav" "$seconds" >"$scratch/player.log" 2>&1 &
player_pid=$!
pids="$player_pid $pids"
for _ in $(seq 1 40); do
    jack_lsp 2>/dev/null | grep -q '^player:in_right$' && break
    sleep 0.25
done
jack_connect player:midi_out kestu:events_in
jack_connect kestu:out_left player:in_left
jack_connect kestu:out_right player:in_right
status=0
wait "$player_pid" || status=$?
pids=$(echo "$pids" | sed "s/$player_pid//")
cat "$scratch/player.log"
[ "$status" -eq 0 ] || { echo "the player failed" >&2; exit 1; }
grep -E "^(Plugin|Sample rate|Block length):" "$scratch/jalv.log" | sed "s/^/jalv: /"
exec 3>&-

"$renderer" -q "$vst2" "$scratch/notes.mid" -o "$scratch/vst2.wav" --rate 48000 --block 1024 --tail 2
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$scratch/jalv.wav" "$scratch/vst2.wav" "$keep/"
fi
python3 "$here/compare-renders.py" "$scratch/jalv.wav" "$scratch/vst2.wav"
