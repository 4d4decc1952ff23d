#!/bin/sh
# Kestu's three speed ratios, measured side by side in one run with
# kestu-render (real-time factor by the rendering thread's CPU time):
#
#   program 0 / Nekobi         program 0 against Nekobi's default patch, block 512
#   full patch / amsynth       the full patch against amsynth's default, block 512
#   block 16 / block 512       cost per sample at blocks of 16 over blocks of 512
#                              (program 0 and the full patch)
#
# The tune is a 30 s monophonic pattern of short notes at 44.1 kHz, written
# afresh each time. The full patch is program 0 with all three oscillators on as
# pulses with pulse-width modulation and vibrato, noise on, and a resonant
# low-pass swept by the filter LFO. Every run renders each case once, the cases
# interleaved so drifts in machine load fall on all of them alike; the ratios
# are taken within a run and their medians printed, with each run's ratios.
#
# usage: bench/render/speed-targets.sh
# environment:
#   RUNS=N          runs (default 7)
#   KESTU_RENDER    the host binary (default build/kestu-render)
#   KESTU           the plug-in (default build/Kestu.so)
set -eu

root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${RUNS:-7}
host=${KESTU_RENDER:-$root/build/kestu-render}
kestu=${KESTU:-$root/build/Kestu.so}
nekobi=/usr/lib/vst/Nekobi-vst.so
amsynth=/usr/lib/vst/amsynth_vst.so

case $runs in
    '' | *[!0-9]* | 0) echo "speed-targets: RUNS must be a positive whole number" >&2; exit 2 ;;
esac
for f in "$host" "$kestu" "$nekobi" "$amsynth"; do
    [ -e "$f" ] || { echo "speed-targets: missing $f" >&2; exit 2; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# 30 s at 120 bpm: sixteenth notes of 60 ms over two octaves, velocities varied.
python3 - "$work/pattern.mid" <<'EOF'
import struct, sys
ticks, sixteenth, length = 480, 120, 58  # 58 ticks = 60 ms at 120 bpm
events = bytearray(b"\x00\xff\x51\x03\x07\xa1\x20")
now = 0
def delta(t):
    global now
    v, now = t - now, t
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))
steps = [0, 3, 7, 12, 10, 7, 5, 3, 0, 12, 15, 19, 24, 19, 15, 12]
for n in range(240):
    start = n * sixteenth
    key = 36 + steps[n % 16] + 5 * ((n // 16) % 3)
    events += delta(start) + bytes([0x90, key, 60 + (n * 37) % 64])
    events += delta(start + length) + bytes([0x80, key, 64])
events += delta(now) + b"\xff\x2f\x00"
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, ticks))
    f.write(b"MTrk" + struct.pack(">I", len(events)) + events)
EOF

full="--program 0"
for p in 0=0.01 6=0.01 12=0.01 5=1 11=1 17=1 8=0.6458 14=0.75 9=0.55 \
         19=0 20=0.7 21=0.5 22=0.5 23=0.5 24=0.3 25=0.3 26=0.3 27=0.4 28=1 \
         29=0 30=0.5 31=0.8 42=0 43=0.6 44=0.5; do
    full="$full --param $p"
done

# name|plug-in|options
cat >"$work/cases" <<EOF
p0|$kestu|--program 0 --block 512
p0_16|$kestu|--program 0 --block 16
full|$kestu|$full --block 512
full_16|$kestu|$full --block 16
nekobi|$nekobi|--block 512
amsynth|$amsynth|--block 512
EOF

factor() { # case name -> CPU real-time factor
    line=$(grep "^$1|" "$work/cases")
    plugin=$(echo "$line" | cut -d'|' -f2)
    options=$(echo "$line" | cut -d'|' -f3)
    # shellcheck disable=SC2086 # the options are split on purpose
    "$host" "$plugin" "$work/pattern.mid" -o "$work/out.wav" --rate 44100 --tail 0.5 $options >"$work/summary" \
        2>"$work/errors" || { echo "speed-targets: $1 failed: $(tail -n 1 "$work/errors")" >&2; exit 1; }
    sed -n 's/.*CPU real-time factor \([0-9.]*\).*/\1/p' "$work/summary"
}

printf '%4s %9s %9s %9s %9s %9s %9s | %9s %9s %9s %9s\n' run p0 p0_16 full full_16 nekobi amsynth \
    p0/nekobi full/ams 16/512p0 16/512full
run=0
while [ $run -lt "$runs" ]; do
    run=$((run + 1))
    set --
    for c in p0 p0_16 full full_16 nekobi amsynth; do
        set -- "$@" "$(factor $c)"
    done
    echo "$run $*" | awk '{
        printf "%4d %9.1f %9.1f %9.1f %9.1f %9.1f %9.1f | %9.2f %9.2f %9.3f %9.3f\n",
            $1, $2, $3, $4, $5, $6, $7, $2 / $6, $4 / $7, $2 / $3, $4 / $5 }' | tee -a "$work/table"
done

# Medians, column by column.
awk '{ for (c = 2; c <= NF; ++c) if ($c != "|") v[c, NR] = $c; cols = NF }
    END {
        printf "%4s", "med"
        for (c = 2; c <= cols; ++c) {
            if (c == 8) { printf " |"; continue }
            n = 0
            for (r = 1; r <= NR; ++r) x[++n] = v[c, r]
            for (i = 2; i <= n; ++i) for (j = i; j > 1 && x[j - 1] > x[j]; --j) { t = x[j]; x[j] = x[j - 1]; x[j - 1] = t }
            m = (n % 2) ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2
            printf(c < 8 ? " %9.1f" : (c < 11 ? " %9.2f" : " %9.3f"), m)
        }
        printf "\n"
    }' "$work/table"
echo "targets: p0/nekobi >= 1, full/ams >= 5, 16/512 <= 1.3"
