#!/bin/sh
# kestu-render writes the same WAV file, byte for byte, through Kestu.clap as
# through Kestu.so, for a program, parameters, sample rates and block sizes.
#   clap-render.sh <kestu-render> <Kestu.so> <Kestu.clap> <song.mid>
set -eu
render=$1 vst2=$2 clap=$3 song=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
export XDG_CONFIG_HOME="$scratch/config"
status=0
while read -r options; do
    # shellcheck disable=SC2086
    "$render" "$vst2" "$song" -o "$scratch/vst2.wav" --quiet $options
    # shellcheck disable=SC2086
    "$render" "$clap" "$song" -o "$scratch/clap.wav" --quiet $options
    if cmp -s "$scratch/vst2.wav" "$scratch/clap.wav"; then
        echo "identical ($(stat -c %s "$scratch/vst2.wav") bytes): $options"
    else
        echo "DIFFERENT: $options" >&2
        status=1
    fi
done <<'CASES'
--rate 44100 --block 512
--program 5 --rate 48000 --block 1
--program 63 --param 30=0.3 --param 31=0.7 --rate 8000 --block 4096
--program 17 --rate 384000 --block 333 --tail 0.5
CASES
exit $status
