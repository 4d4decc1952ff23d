#!/bin/sh
# A session saved by Ardour comes back in a new Ardour process as it was:
# the same sound, bit for bit, every program's name and values, the current
# program, and Ardour's own automation of the cutoff.
#   1. ardour7-lua makes a session with Kestu on a MIDI track and three notes
#      (ardour-render.lua);
#   2. Ardour's GUI, on a private Xvfb server, opens Kestu's editor; a click in
#      the program name field and typing rename program 0; Ctrl+S saves;
#   3. ardour7-lua opens it, picks program 5 and edits it, picks program 34
#      and edits it, draws automation of the cutoff, exports and saves
#      (ardour-recall.lua);
#   4. a new ardour7-lua process opens it, exports untouched, saves a snapshot
#      and picks program 5;
#   5. another one exports it with the automation off;
#   6. check-recall.py compares the processes' renders, names and values.
#
#   ardour-recall.sh <Kestu.so> [folder to keep the renders and logs in]
# Exit code 77: a program this needs is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host-needs.sh"
scanner=/usr/lib/ardour7/ardour-vst-scanner
luasession=/usr/bin/ardour7-lua
needs_programs "$scanner" "$luasession" /usr/bin/ardour xvfb-run xdotool xwininfo xwd python3 gcc
needs_plain_build "$1" Ardour

library=$(readlink -f "$1")
keep=${2:-}
scratch=$(mktemp -d)
trap '[ -n "${KESTU_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT INT TERM

# Key, note-on and note-off in seconds, velocity; the cutoff's automation
# points ("seconds value"): it holds the edited 0.8 until the third note.
notes="45 0.2 0.7 110, 52 0.8 1.3 110, 57 1.5 2.4 110"
length=3.2
automation="1.5 0.8, 1.9 0.15, 2.4 0.9"
automation_start=1.5
renamed="Recall Test"

preload=$(ldd "$library" | awk '/libubsan/ {print $3}' | tr '\n' ':')
export LXVST_PATH=$(dirname "$library")
. "$here/ardour-home.sh"
ardour_scan
ardour_gui_config

# The renders are 32-bit float, so that "identical" means every bit the
# plug-in gave (Ardour's own presets are 16-bit).
mkdir -p "$XDG_CONFIG_HOME/ardour7/export"
cat >"$XDG_CONFIG_HOME/ardour7/export/float.preset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5b6f3c1e-6a2d-4c58-9e7a-4b1d2e0f9a63" name="Float WAV">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="0"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="1"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
XML
export KESTU_EXPORT_PRESET=5b6f3c1e-6a2d-4c58-9e7a-4b1d2e0f9a63

# Ardour's Lua tool, and how its runs count: see ardour-lua.sh.
. "$here/ardour-lua.sh"
lua_step() { ardour_lua "$@"; }

# 1. The session, its track and notes.
# Ardour finds a session folder's file by the folder's name.
session="$scratch/render"
KESTU_SESSION="$session" KESTU_WAV="$scratch/made.wav" KESTU_NOTES="$notes" KESTU_LENGTH="$length" \
    lua_step "$scratch/make.log" "export finished" "$here/ardour-render.lua"
grep -q 'type="lxvst"' "$session/render.ardour" 2>/dev/null ||
    { cat "$scratch/make.log"; echo "no session with Kestu saved" >&2; exit 1; }

# 2. The GUI renames program 0 in Kestu's editor.
python3 - "$session/render.ardour" <<'PYTHON'
import sys
import xml.etree.ElementTree as tree
path = sys.argv[1]
root = tree.parse(path).getroot()
route = next(r for r in root.iter("Route") if r.get("name") == "Kestu")
processor = next(p for p in route.iter("Processor") if p.get("type") == "lxvst")
window = ('<Extra><UI><Window name="P-%s-%s" visible="1" x-off="0" y-off="0" x-size="-1" '
          'y-size="-1" custom-ui="1"/></UI></Extra>\n' % (route.get("id"), processor.get("id")))
text = open(path).read()
open(path, "w").write(text.replace("</Session>", window + "</Session>"))
PYTHON
cat >"$scratch/rename.sh" <<'INSIDE'
set -u
cd "$SCRATCH"
LD_PRELOAD="$PRELOAD" ardour -a -n "$SESSION" >"$SCRATCH/ardour.log" 2>&1 </dev/null &
ardour=$!
found=""
for _ in $(seq 1 240); do
    found=$(xdotool search --onlyvisible --name 'Kestu \(by Nerovask\)' 2>/dev/null | head -n 1)
    [ -n "$found" ] && break
    kill -0 "$ardour" 2>/dev/null || break
    sleep 0.25
done
status=1
editor=""
if [ -n "$found" ]; then
    for _ in $(seq 1 20); do
        editor=$(xwininfo -tree -id "$found" | awk '/633x480\+/ {print $1; exit}')
        [ -n "$editor" ] && break
        sleep 0.25
    done
fi
if [ -n "$editor" ]; then
    sleep 1
    xwd -silent -id "$editor" -out "$SCRATCH/before-rename.xwd"
    # A click in the name field selects its text; typing replaces it and
    # Return gives the new name to the program.
    xdotool mousemove --window "$editor" 520 56 click 1 sleep 0.3 type --delay 20 "$RENAMED"
    xdotool key Return mousemove --window "$editor" 600 470
    sleep 1
    xwd -silent -id "$editor" -out "$SCRATCH/after-rename.xwd"
    python3 "$HERE/check-editor.py" --differs "$SCRATCH/before-rename.xwd" "$SCRATCH/after-rename.xwd" 431,49,621,64 \
        && status=0
else
    echo "Ardour showed no window with Kestu's editor" >&2
fi
main=$(xdotool search --onlyvisible --name ' - Ardour$' 2>/dev/null | head -n 1)
if [ -n "$main" ]; then
    before=$(stat -c %Y.%y "$SESSION/render.ardour")
    xdotool key --window "$main" ctrl+s
    for _ in $(seq 1 40); do
        [ "$(stat -c %Y.%y "$SESSION/render.ardour")" != "$before" ] && break
        sleep 0.25
    done
    [ "$(stat -c %Y.%y "$SESSION/render.ardour")" != "$before" ] || { echo "Ardour did not save" >&2; status=1; }
    xdotool key --window "$main" ctrl+q
fi
for _ in $(seq 1 60); do kill -0 "$ardour" 2>/dev/null || break; sleep 0.25; done
kill "$ardour" 2>/dev/null || true
wait "$ardour" 2>/dev/null || true
exit $status
INSIDE
status=0
HERE="$here" SCRATCH="$scratch" SESSION="$session" PRELOAD="$preload" RENAMED="$renamed" \
    timeout 150 xvfb-run -a -s "-screen 0 1600x1200x24" sh "$scratch/rename.sh" || status=$?
if [ "$status" -ne 0 ]; then
    tail -n 30 "$scratch/ardour.log"
    echo "renaming the program in Ardour's GUI failed" >&2
    exit 1
fi

# 3. The user's edits, the render, the save.
KESTU_STEP=edit KESTU_SESSION="$session" KESTU_OUT="$scratch" KESTU_LENGTH="$length" KESTU_AUTOMATION="$automation" \
    lua_step "$scratch/edit.log" "DONE" "$here/ardour-recall.lua"
cp "$session/render.ardour" "$scratch/render.ardour"

# 4. A new process opens the saved session.
KESTU_STEP=reload KESTU_SESSION="$session" KESTU_OUT="$scratch" KESTU_LENGTH="$length" \
    lua_step "$scratch/reload.log" "DONE" "$here/ardour-recall.lua"
cp "$session/after-reload.ardour" "$scratch/after-reload.ardour"

# 5. Another one, for the same sound without the automation.
KESTU_STEP=plain KESTU_SESSION="$session" KESTU_OUT="$scratch" KESTU_LENGTH="$length" \
    lua_step "$scratch/plain.log" "DONE" "$here/ardour-recall.lua"

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    cp "$scratch"/*.wav "$scratch"/*.log "$scratch"/*.ardour "$keep/"
    python3 "$here/check-editor.py" --png "$scratch/after-rename.xwd" "$keep/editor-renamed.png"
fi
grep "^EXPORTED\|^AUTOMATION" "$scratch/edit.log" "$scratch/reload.log"
python3 "$here/check-recall.py" "$scratch" "$renamed" "$automation_start"
