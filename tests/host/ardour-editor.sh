#!/bin/sh
# Ardour's GUI opens Kestu's own editor, unattended, on a private Xvfb
# server: the editor embedded in Ardour's plug-in window must show the same
# pixels as editor-screenshot draws headless for the same program, and again
# after a Ctrl+click on the resonance knob and a click on the "osc 2" switch
# sent as real input.
#   ardour-editor.sh <Kestu.so, Kestu.lv2 or Kestu.vst3> <editor-screenshot> [folder to keep the pictures in]
# Exit code 77: a program this needs is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host-needs.sh"
scanner=/usr/lib/ardour7/ardour-vst-scanner
luasession=/usr/bin/ardour7-lua
needs_programs "$scanner" "$luasession" /usr/bin/ardour xvfb-run xdotool xwininfo xwd python3 gcc
binary=$1
[ -d "$1" ] && binary="$1/Kestu.so"
case $1 in *.vst3|*.vst3/) binary="$1/Contents/x86_64-linux/Kestu.so" ;; esac
needs_plain_build "$binary" "Ardour's GUI"

library=$(readlink -f "$1")
screenshot=$(readlink -f "$2")
keep=${3:-}
scratch=$(mktemp -d)
# KESTU_KEEP_SCRATCH=1 leaves the scratch folder (Ardour's log, the dumps) for a look.
trap '[ -n "${KESTU_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT INT TERM

preload=$(ldd "$binary" | awk '/libubsan/ {print $3}' | tr '\n' ':')
. "$here/ardour-home.sh"
if [ "${library%.vst3}" != "$library" ]; then
    # VST 3: Ardour finds bundles below the folders of VST3_PATH, from its
    # scanner's cache, which must be newer than the library.
    mkdir -p "$scratch/vst3"
    cp -r "$library" "$scratch/vst3/"
    library="$scratch/vst3/$(basename "$library")"
    binary="$library/Contents/x86_64-linux/Kestu.so"
    export VST3_PATH="$scratch/vst3" KESTU_PLUGIN_TYPE=VST3
    LD_LIBRARY_PATH=/usr/lib/ardour7 LD_PRELOAD="$preload" /usr/lib/ardour7/ardour-vst3-scanner -f "$library" </dev/null
    record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$binary" | sha1sum | cut -d' ' -f1).v3i"
    [ -f "$record" ] || { echo "no scan record at $record" >&2; exit 1; }
    touch -d "@$(( $(stat -c %Y "$binary") + 2 ))" "$record"
elif [ -d "$library" ]; then
    # LV2: lilv finds the bundle on LV2_PATH at every start; no scan, no cache.
    mkdir -p "$scratch/lv2"
    cp -r "$library" "$scratch/lv2/"
    export LV2_PATH="$scratch/lv2:/usr/lib/lv2" KESTU_PLUGIN_TYPE=LV2
else
    ardour_scan
fi

# The session, built headless (how the Lua tool's runs count: ardour-lua.sh).
# Ardour finds a session folder's file by the folder's name.
session="$scratch/editor"
. "$here/ardour-lua.sh"
LXVST_PATH=$(dirname "$library") KESTU_SESSION="$session" \
    ardour_lua "$scratch/lua.log" "session saved" "$here/ardour-editor.lua"
route=$(sed -n 's/^route //p' "$scratch/lua.log")
processor=$(sed -n 's/^processor //p' "$scratch/lua.log")

# Ask the GUI to show the plug-in's own editor when it loads the session.
python3 - "$session/editor.ardour" "$route" "$processor" <<'PYTHON'
import sys
path, route, processor = sys.argv[1:4]
text = open(path).read()
window = ('<Extra><UI><Window name="P-%s-%s" visible="1" x-off="0" y-off="0" x-size="-1" '
          'y-size="-1" custom-ui="1"/></UI></Extra>\n' % (route, processor))
open(path, "w").write(text.replace("</Session>", window + "</Session>"))
PYTHON

ardour_gui_config

# What the editor draws for the same states without a window system: the
# resonance's default is 0, and program 0 has oscillator 2 off.
XDG_CONFIG_HOME="$scratch/kestu-config" "$screenshot" --program 0 "$scratch/headless.png"
XDG_CONFIG_HOME="$scratch/kestu-config" "$screenshot" --program 0 --set 31=0 --set 11=1 "$scratch/headless-after.png"

# Inside the server: start Ardour, wait for Kestu's window, capture it, quit.
cat >"$scratch/inside.sh" <<'INSIDE'
set -u
cd "$SCRATCH"
LXVST_PATH="$LXVST" LD_PRELOAD="$PRELOAD" ardour -a -n "$SESSION" >"$SCRATCH/ardour.log" 2>&1 </dev/null &
ardour=$!
found=""
for _ in $(seq 1 240); do
    found=$(xdotool search --onlyvisible --name 'Kestu \(by Nerovask\)' 2>/dev/null | head -n 1)
    [ -n "$found" ] && break
    kill -0 "$ardour" 2>/dev/null || break
    sleep 0.25
done
status=1
# Dumps the editor's window until it shows the picture drawn headless (Ardour
# calls the editor's idle on its own schedule), at most ten times.
matches() {
    for _ in $(seq 1 10); do
        xwd -silent -id "$editor" -out "$SCRATCH/$1.xwd"
        python3 "$HERE/check-editor.py" "$SCRATCH/$1.xwd" "$SCRATCH/$2" >"$SCRATCH/$1.check" 2>&1 && return 0
        sleep 1
    done
    cat "$SCRATCH/$1.check" >&2
    return 1
}
if [ -n "$found" ]; then
    # Kestu's own window is the child of the background's size.
    editor=""
    for _ in $(seq 1 20); do
        editor=$(xwininfo -tree -id "$found" | awk '/633x480\+/ {print $1; exit}')
        [ -n "$editor" ] && break
        sleep 0.25
    done
    if [ -n "$editor" ]; then
        if matches editor headless.png; then
            xwd -silent -id "$found" -out "$SCRATCH/ardour-window.xwd"
            # The resonance knob's centre and the "osc 2" LED's, in the editor's pixels.
            xdotool mousemove --window "$editor" 394 179 keydown ctrl click 1 keyup ctrl \
                mousemove --window "$editor" 290 98 click 1 mousemove --window "$editor" 600 470
            matches editor-after headless-after.png && status=0
        fi
    else
        xwininfo -tree -id "$found"
        echo "no window of the editor's size in Ardour's plug-in window" >&2
    fi
else
    echo "Ardour showed no window for Kestu's editor" >&2
fi
main=$(xdotool search --onlyvisible --name ' - Ardour$' 2>/dev/null | head -n 1)
[ -n "$main" ] && xdotool key --window "$main" ctrl+q
for _ in $(seq 1 60); do kill -0 "$ardour" 2>/dev/null || break; sleep 0.25; done
kill "$ardour" 2>/dev/null || true
wait "$ardour" 2>/dev/null || true
exit $status
INSIDE
status=0
HERE="$here" SCRATCH="$scratch" SESSION="$session" LXVST=$(dirname "$library") PRELOAD="$preload" \
    timeout 150 xvfb-run -a -s "-screen 0 1600x1200x24" sh "$scratch/inside.sh" || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 30 "$scratch/ardour.log"
    exit 1
fi
if [ -n "$keep" ]; then
    mkdir -p "$keep"
    python3 "$here/check-editor.py" --png "$scratch/ardour-window.xwd" "$keep/ardour-window.png"
    python3 "$here/check-editor.py" --png "$scratch/editor-after.xwd" "$keep/editor-after-clicks.png"
fi
cat "$scratch/editor.check" "$scratch/editor-after.check"
