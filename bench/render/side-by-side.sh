#!/bin/sh
# Renders the demo tune through several VST 2.x plug-ins with kestu-render and
# prints each one's real-time factor (audio seconds per second of the
# rendering thread's CPU time), the median of several runs. Runs are
# interleaved plug-in by plug-in so that drifts in machine load fall on all of
# them alike.
#
# usage: bench/render/side-by-side.sh [PLUGIN.so ...]
#   default plug-ins: build/Kestu.so (if built), amsynth, Nekobi
# environment:
#   RUNS=N          renders per plug-in (default 7)
#   KESTU_RENDER    the host binary (default build/kestu-render)
#   MIDI            the tune (default resources/demo/demo.mid)
#   RENDER_OPTIONS  extra options for every render, e.g. "--block 64 --rate 48000"
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${RUNS:-7}
host=${KESTU_RENDER:-$root/build/kestu-render}
midi=${MIDI:-$root/resources/demo/demo.mid}
options=${RENDER_OPTIONS:-}

case $runs in
    '' | *[!0-9]* | 0) echo "side-by-side: RUNS must be a positive whole number" >&2; exit 2 ;;
esac
[ -x "$host" ] || { echo "side-by-side: no kestu-render at $host (build the project first)" >&2; exit 2; }
[ -f "$midi" ] || { echo "side-by-side: no MIDI file at $midi" >&2; exit 2; }

if [ $# -eq 0 ]; then
    set --
    [ -f "$root/build/Kestu.so" ] && set -- "$root/build/Kestu.so"
    set -- "$@" /usr/lib/vst/amsynth_vst.so /usr/lib/vst/Nekobi-vst.so
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# One file of factors per plug-in, numbered by position on the command line.
i=0
for plugin in "$@"; do
    i=$((i + 1))
    : >"$work/$i.factors"
done

run=0
while [ $run -lt "$runs" ]; do
    run=$((run + 1))
    i=0
    for plugin in "$@"; do
        i=$((i + 1))
        [ -f "$plugin" ] || continue
        # shellcheck disable=SC2086 # RENDER_OPTIONS is split on purpose
        if "$host" "$plugin" "$midi" -o "$work/out.wav" $options >"$work/summary" 2>"$work/errors"; then
            sed -n 's/.*CPU real-time factor \([0-9.]*\).*/\1/p' "$work/summary" >>"$work/$i.factors"
        else
            echo "failed: $(tail -n 1 "$work/errors")" >"$work/$i.failed"
        fi
    done
done

printf '%-44s %10s %10s %10s %5s\n' "plug-in" "median" "min" "max" "runs"
i=0
for plugin in "$@"; do
    i=$((i + 1))
    name=$(basename "$plugin")
    if [ ! -f "$plugin" ]; then
        printf '%-44s %s\n' "$name" "skipped: not found"
    elif [ -f "$work/$i.failed" ]; then
        printf '%-44s %s\n' "$name" "$(cat "$work/$i.failed")"
    else
        sort -n "$work/$i.factors" | awk -v name="$name" '
            { v[NR] = $1 }
            END {
                if (NR == 0) { printf "%-44s no summary from kestu-render\n", name; exit }
                m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
                printf "%-44s %9.1fx %9.1fx %9.1fx %5d\n", name, m, v[1], v[NR], NR
            }'
    fi
done
