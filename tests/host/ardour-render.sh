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
needs_programs "$scanner" "$luasession" python3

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
# Ardour 7.3's Lua tool corrupts its own heap now and then ("double free",
# "free(): invalid size"), mostly in its teardown after the session is saved,
# sometimes earlier; it does so with other synths too (Nekobi: 3 runs in 10).
# A crash after the export finished is Ardour's and the WAV is checked; an
# earlier one is tried again, twice at most.
for attempt in 1 2 3; do
    status=0
    rm -rf "$scratch/session" "$wav"
    LXVST_PATH=$(dirname "$library") KESTU_SESSION="$scratch/session" KESTU_WAV="$wav" \
    KESTU_NOTES="$notes" KESTU_LENGTH="$length" \
        host "$luasession" "$here/ardour-render.lua" >"$scratch/lua.log" 2>&1 || status=$?
    cat "$scratch/lua.log"
    [ "$status" -eq 0 ] && break
    if grep -q "^export finished" "$scratch/lua.log"; then
        echo "Ardour exited with $status in its teardown, after the export"
        break
    fi
    [ "$status" -eq 134 ] && [ "$attempt" -lt 3 ] || { echo "Ardour failed (exit $status)" >&2; exit 1; }
    echo "Ardour aborted (exit 134) before the export; trying again"
done
[ -f "$wav" ] || { echo "Ardour exported nothing at $wav" >&2; exit 1; }
[ $# -lt 2 ] || cp "$wav" "$2"
python3 "$here/check-render.py" "$wav" "$notes"
