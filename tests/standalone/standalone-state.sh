#!/bin/sh
# The state a user leaves is the state they find: saved at quit, loaded at
# start; a damaged file is refused with a message, kept aside, and the
# factory bank plays.
# usage: standalone-state.sh KESTU PLAYER RENDER CLAP
set -u
KESTU=$1 PLAYER=$2 RENDER=$3 CLAP=$4
. "$(dirname "$0")/standalone-common.sh"
make_phrase "$work/phrase.mid"
make_phrase "$work/to-program-5.mid" 5
start_jack 48000 256

# A program change played into one run is the sound of the next.
start_kestu
wait_for_port Kestu:midi_in
"$PLAYER" Kestu "$work/to-program-5.mid" -o "$work/jack.wav" --tail 1 || exit 1
stop_kestu
[ "$kestu_status" -eq 0 ] || { cat "$work/kestu.log"; echo "kestu quit with $kestu_status"; exit 1; }
state=$XDG_CONFIG_HOME/Kestu/standalone.state
[ -s "$state" ] || { echo "no state saved at $state"; exit 1; }
MIDI=$work/phrase.mid
play_fresh || exit 1
render_offline "$work/phrase.mid" "$work/offline.wav" 48000 256 --program 5 || exit 1
same_wav "$work/jack.wav" "$work/offline.wav" || exit 1
stop_kestu

# A damaged file named by --state.
printf 'KsSt but not a state at all' >"$work/damaged.state"
start_kestu --state "$work/damaged.state"
wait_for_port Kestu:midi_in
wait_for_message "is not a state Kestu can read" || exit 1
stop_kestu
play_fresh --state "$work/damaged.state" || exit 1
render_offline "$work/phrase.mid" "$work/offline.wav" 48000 256 || exit 1
same_wav "$work/jack.wav" "$work/offline.wav" || exit 1
stop_kestu
[ "$(cat "$work/damaged.state.damaged")" = "KsSt but not a state at all" ] || { echo "the damaged file was not kept"; exit 1; }
cmp -s "$work/damaged.state" "$state" && { echo "expected the factory state, found program 5's"; exit 1; }
[ -s "$work/damaged.state" ] || { echo "no state saved in place of the damaged one"; exit 1; }
echo "state kept across runs; a damaged file refused and kept aside"
