#!/bin/sh
# Ardour renders a few notes through the plug-in, headless, and the exported
# WAV is measured: each note must sound at its pitch, with silence before and
# after. A second argument keeps a copy of the WAV there, for listening.
# The plug-in is Kestu.so (VST 2.x) or the Kestu.lv2 bundle folder.
# Ardour's Lua session tool never scans plug-ins itself: it reads the
# scanner's cache, and only trusts a record newer than the library.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host-needs.sh"
scanner=/usr/lib/ardour7/ardour-vst-scanner
luasession=/usr/bin/ardour7-lua
needs_programs "$scanner" "$luasession" python3 gcc

library=$(readlink -f "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

# Key, note-on and note-off in seconds, velocity. Bass range, where factory
# program 0 belongs.
notes="45 0.2 0.7 110, 52 0.8 1.3 110"
length=2.4

# A scratch home keeps the user's Ardour configuration, plug-in cache and
# Kestu settings out of the run, and the run out of them.
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"

# With the address sanitizer's runtime preloaded, Debian 12's Ardour deadlocks
# on glibc's locale locks before it runs a line of the script (it does so
# without any plug-in), so an AddressSanitizer build cannot be rendered.
# LV2: lilv finds the bundle on LV2_PATH at every start; no scan, no cache.
binary=$library
if [ -d "$library" ]; then
    binary="$library/Kestu.so"
    mkdir -p "$scratch/lv2"
    cp -r "$library" "$scratch/lv2/"
    export LV2_PATH="$scratch/lv2:/usr/lib/lv2" KESTU_PLUGIN_TYPE=LV2
fi
if ldd "$binary" | grep -q 'libasan\|libclang_rt\.asan'; then
    echo "Ardour cannot run with the address sanitizer preloaded"
    exit 77
fi
# The undefined-behaviour sanitizer's runtime must be loaded before the host.
preload=$(ldd "$binary" | awk '/libubsan/ {print $3}' | tr '\n' ':')
host() {
    LD_PRELOAD="$preload" "$@" </dev/null
}

if [ ! -d "$library" ]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7 host "$scanner" -f "$library"
    key=$(printf '%s' "$library" | sha1sum | cut -d' ' -f1)
    record="$XDG_CACHE_HOME/ardour7/vst/$key-x64.v2i"
    [ -f "$record" ] || { echo "no scan record at $record" >&2; exit 1; }
    # The cache's timestamps have a resolution of one second.
    touch -d "@$(( $(stat -c %Y "$library") + 2 ))" "$record"
fi

wav="$scratch/render.wav"
. "$here/ardour-lua.sh"
LXVST_PATH=$(dirname "$library") KESTU_SESSION="$scratch/session" KESTU_WAV="$wav" \
KESTU_NOTES="$notes" KESTU_LENGTH="$length" \
    ardour_lua "$scratch/lua.log" "export finished" "$here/ardour-render.lua"
cat "$scratch/lua.log"
[ -f "$wav" ] || { echo "Ardour exported nothing at $wav" >&2; exit 1; }
# The export is complete only with every frame asked for.
python3 -c 'import sys, wave
frames, wanted = wave.open(sys.argv[1]).getnframes(), round(float(sys.argv[2]) * 48000)
sys.exit(0 if frames == wanted else f"the export holds {frames} frames, not {wanted}")' "$wav" "$length"
[ $# -lt 2 ] || cp "$wav" "$2"
python3 "$here/check-render.py" "$wav" "$notes"
