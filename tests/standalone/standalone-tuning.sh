#!/bin/sh
# A Scala scale plays as kestu-render plays it through Kestu.clap, and stays
# with the state into the next run; a malformed one is refused by name.
# usage: standalone-tuning.sh KESTU PLAYER RENDER CLAP SCALES_FOLDER
set -u
KESTU=$1 PLAYER=$2 RENDER=$3 CLAP=$4 SCALES=$5
. "$(dirname "$0")/standalone-common.sh"
MIDI=$work/phrase.mid
make_phrase "$MIDI"
start_jack 48000 256

play_fresh --scl "$SCALES/edo19.scl" || exit 1
render_offline "$MIDI" "$work/offline.wav" 48000 256 --scl "$SCALES/edo19.scl" || exit 1
same_wav "$work/jack.wav" "$work/offline.wav" || exit 1
stop_kestu
# The next run finds the scale in the state it saved.
play_fresh || exit 1
same_wav "$work/jack.wav" "$work/offline.wav" || exit 1
stop_kestu

printf '! broken.scl\nbroken\n3\n100.0\nnot a pitch\n1200.0\n' >"$work/broken.scl"
"$KESTU" --no-gui --scl "$work/broken.scl" >"$work/kestu.log" 2>&1
[ $? -eq 2 ] || { cat "$work/kestu.log"; echo "a malformed scale was not refused"; exit 1; }
grep -q "broken.scl" "$work/kestu.log" && grep -q "line" "$work/kestu.log" ||
    { cat "$work/kestu.log"; echo "the refusal names neither the file nor the line"; exit 1; }
echo "a 19-tone scale plays as offline, kept in the state; a malformed one refused"
