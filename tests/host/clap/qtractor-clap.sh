#!/bin/sh
# Qtractor 0.9.31 on a private Xvfb server loads Kestu.clap on a MIDI track,
# opens its own editor at its full size, plays a phrase through it and quits
# cleanly; the master out must be what the same session gives with Kestu.so.
#   qtractor-clap.sh <Kestu.clap> <Kestu.so> [folder to keep the runs in]
# Exit code 77: a program this needs is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../host-needs.sh"
needs_programs qtractor jackd Xvfb xdotool xwininfo import sox gcc
needs_plain_build "$1" Qtractor
session=$here/qtractor-session.sh
clap=$(readlink -f "$1")
vst2=$(readlink -f "$2")
keep=${3:-}
scratch=$(mktemp -d)
trap '[ -n "${KESTU_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT INT TERM

value() { sed -n "s/^$1=//p" "$2/result.txt"; }

"$session" -p -S -o "$scratch/clap" "$clap" clap >"$scratch/clap.log" 2>&1 ||
    { cat "$scratch/clap.log" >&2; echo "Qtractor did not run Kestu.clap" >&2; exit 1; }
"$session" -p -o "$scratch/vst2" "$vst2" vst2 >"$scratch/vst2.log" 2>&1 ||
    { cat "$scratch/vst2.log" >&2; echo "Qtractor did not run Kestu.so" >&2; exit 1; }

status=0
check() {
    if [ "$2" = "$3" ]; then
        echo "$1: $2"
    else
        echo "$1: $2, expected $3" >&2
        status=1
    fi
}
check "editor window" "$(value editor_geometry "$scratch/clap" | cut -d+ -f1)" 633x480
check "Kestu's own window" "$(value plugin_x11_window "$scratch/clap" | cut -d' ' -f2 | cut -d+ -f1)" 633x480
# Both sessions play in real time through JACK: on a loaded machine a late
# cycle moves a note by a period, which moves the peak of detuned
# oscillators though not the level. The samples are compared offline
# (clap_render_matches_vst2); here the two must sound alike.
near() {
    if awk -v a="$2" -v b="$3" -v r="$4" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d <= r * b) }'; then
        echo "$1: $2 (Kestu.so: $3)"
    else
        echo "$1: $2, expected $3 within $4" >&2
        status=1
    fi
}
near "master RMS" "$(value master_rms "$scratch/clap")" "$(value master_rms "$scratch/vst2")" 0.01
near "master peak" "$(value master_peak "$scratch/clap")" "$(value master_peak "$scratch/vst2")" 0.2
check "Qtractor's exit code" "$(value qtractor_exit "$scratch/clap")" 0
# Qtractor keeps a CLAP plug-in's state beside its parameters in the saved session.
if sed -n '/<plugin type="CLAP">/,/<\/plugin>/p' "$scratch/clap/session-after.qtr" | grep -q '<config key="state">'; then
    echo "saved session: Kestu.clap's state"
else
    echo "the saved session holds no state of Kestu.clap" >&2
    status=1
fi
[ -n "$keep" ] && mkdir -p "$keep" && cp "$scratch/clap/editor.png" "$scratch/clap/screen.png" \
    "$scratch/clap/session-after.qtr" "$keep/"
exit $status
