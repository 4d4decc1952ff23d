#!/bin/sh
# The program survives JACK: a period change while it plays (no click, the
# same level), and a killed server whose successor runs at another rate
# (it reconnects and plays as kestu-render does at the new rate: the same
# level and pitch; the oscillators run on from where the last server left
# them, so the samples are not a fresh instance's).
# usage: standalone-server.sh KESTU PLAYER RENDER CLAP
set -u
KESTU=$1 PLAYER=$2 RENDER=$3 CLAP=$4
# One name per build tree: two trees' suites may run side by side.
KESTU_TEST_JACK_SERVER=kestu-killed-$(printf %s "$KESTU" | cksum | cut -d' ' -f1)
. "$(dirname "$0")/standalone-common.sh"
MIDI=$work/phrase.mid
make_phrase "$MIDI"

start_jack 48000 256
# Half way through, the period halves: up to that cycle the samples are
# the offline ones; after it the level holds and nothing clicks.
PERIOD=256 PLAY_OPTIONS="--block-at 1.0 128" play_fresh || exit 1
render_offline "$MIDI" "$work/offline.wav" 48000 256 || exit 1
python3 "$here/compare-wav.py" "$work/jack.wav" "$work/offline.wav" --identical-until 48000 || exit 1

kill -KILL "$jack_pid"
wait "$jack_pid" 2>/dev/null
jack_pid=""
sleep 1
kill -0 "$kestu_pid" || { cat "$work/kestu.log"; echo "kestu did not survive the server"; exit 1; }
wait_for_message "the JACK server went away" || exit 1

start_jack 44100 128
wait_for_port Kestu:midi_in
wait_for_message 'connected to JACK as "Kestu" at 44100 Hz' || exit 1
play_again || exit 1
render_offline "$MIDI" "$work/offline.wav" 44100 128 || exit 1
python3 "$here/compare-wav.py" "$work/jack.wav" "$work/offline.wav" --identical-until 0 || exit 1
stop_kestu
[ "$kestu_status" -eq 0 ] || { cat "$work/kestu.log"; echo "kestu quit with $kestu_status"; exit 1; }
echo "survived a period change and a server restart at another rate"
