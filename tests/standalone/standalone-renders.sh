#!/bin/sh
# The program plays a MIDI phrase from another JACK client exactly as
# kestu-render plays the same file through Kestu.clap: the same samples at
# the same frames, at two rates and periods.
# usage: standalone-renders.sh KESTU PLAYER RENDER CLAP
set -u
KESTU=$1 PLAYER=$2 RENDER=$3 CLAP=$4
. "$(dirname "$0")/standalone-common.sh"
MIDI=$work/phrase.mid
make_phrase "$MIDI"

for setting in "48000 256" "44100 128"; do
    set -- $setting
    start_jack "$1" "$2"
    play_fresh || exit 1
    render_offline "$MIDI" "$work/offline.wav" "$1" "$2" || exit 1
    same_wav "$work/jack.wav" "$work/offline.wav" || exit 1
    echo "$1 Hz, period $2: identical to kestu-render"
    stop_kestu
    stop_jack
done
