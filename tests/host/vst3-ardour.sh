#!/bin/sh
# Kestu.vst3 in Ardour 7, headless:
#   vst3-ardour.sh scan   BUNDLE          the VST 3 scanner's record
#   vst3-ardour.sh render BUNDLE Kestu.so the same notes through the VST 3 and
#                                         the VST 2.x plug-in: both measured,
#                                         and compared sample by sample
#   vst3-ardour.sh state  BUNDLE          two settings saved with a session
#                                         come back from the plug-in's chunk
#   vst3-ardour.sh tuned  BUNDLE          a session whose state holds a tuning
#                                         reopens and saves the very same state
#   vst3-ardour.sh tuned-render BUNDLE Kestu.so
#                                         sessions through both plug-ins, their
#                                         states given a 19-tone scale, reopen
#                                         and render alike, in that scale
# Each run works in a scratch home of its own. Exit code 77: Ardour is not
# installed, or a sanitizer runtime keeps it from running.
set -eu
step=$1
bundle=$(readlink -f "$2")
vst2=${3:+$(readlink -f "$3")}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host-needs.sh"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
luasession=/usr/bin/ardour7-lua
needs_programs "$scanner" "$luasession" python3 gcc
module="$bundle/Contents/x86_64-linux/Kestu.so"
needs_plain_build "$module" Ardour

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
# How the Lua tool's runs count: see ardour-lua.sh.
preload=$(ldd "$module" | awk '/libubsan/ {print $3}' | tr '\n' ':')
. "$here/ardour-lua.sh"
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$scratch/vst3"
# Ardour finds bundles below the folders of VST3_PATH, and trusts a scan
# record only when it is newer than the library (one-second resolution).
cp -r "$bundle" "$scratch/vst3/"
copy="$scratch/vst3/Kestu.vst3"
find "$copy" -exec touch -h -d "2000-01-01 00:00:00" {} +
export VST3_PATH="$scratch/vst3"
LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$copy" </dev/null >"$scratch/scan.log" 2>&1 || true
record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$copy/Contents/x86_64-linux/Kestu.so" | sha1sum | cut -d' ' -f1).v3i"
[ -f "$record" ] || { cat "$scratch/scan.log"; echo "no scan record at $record" >&2; exit 1; }

case $step in
scan)
    cat "$record"
    for expected in 'name="Kestu"' 'vendor="Nerovask"' 'category="Instrument|Synth"' 'n_inputs="0"' \
        'n_outputs="2"' 'n_midi_inputs="1"' 'uid="565354566F6B316B6573747500000000"'; do
        grep -q " $expected" "$record" || { echo "expected $expected" >&2; exit 1; }
    done ;;
render)
    [ -n "$vst2" ] || { echo "render needs the VST 2.x library too" >&2; exit 2; }
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$vst2" </dev/null >/dev/null 2>&1 || true
    vst2record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$vst2" | sha1sum | cut -d' ' -f1)-x64.v2i"
    [ -f "$vst2record" ] || { echo "no VST 2.x scan record" >&2; exit 1; }
    touch -d "@$(( $(stat -c %Y "$vst2") + 2 ))" "$vst2record"
    notes="45 0.2 0.7 110, 52 0.8 1.3 110"
    for type in VST3 LXVST; do
        KESTU_PLUGIN_TYPE=$type LXVST_PATH=$(dirname "$vst2") KESTU_SESSION="$scratch/session-$type" \
        KESTU_WAV="$scratch/$type.wav" KESTU_NOTES="$notes" KESTU_LENGTH=2.4 \
            ardour_lua "$scratch/$type.log" "export finished" "$here/ardour-render.lua"
        echo "== $type"
        python3 "$here/check-render.py" "$scratch/$type.wav" "$notes"
    done
    python3 - "$scratch/VST3.wav" "$scratch/LXVST.wav" <<'PY'
import sys, wave
def frames(path):
    with wave.open(path, "rb") as w:
        return w.getsampwidth(), w.readframes(w.getnframes())
(width, a), (_, b) = frames(sys.argv[1]), frames(sys.argv[2])
values = lambda raw: [int.from_bytes(raw[i:i + width], "little", signed=True) for i in range(0, len(raw), width)]
x, y = values(a), values(b)
differing = sum(1 for p, q in zip(x, y) if p != q) + abs(len(x) - len(y))
largest = max((abs(p - q) for p, q in zip(x, y)), default=0)
print(f"VST3 against VST 2.x in Ardour: {len(x)} samples of {8 * width} bits, {differing} differ, largest difference {largest}")
sys.exit(1 if differing else 0)
PY
    ;;
state)
    KESTU_STEP=save KESTU_SESSION="$scratch/session" \
        ardour_lua "$scratch/save.log" "session saved" "$here/vst3-ardour-state.lua"
    grep -q "<chunk>" "$scratch/session/state.ardour" || { echo "the session holds no VST 3 chunk" >&2; exit 1; }
    # The chunk wins over Ardour's own copy of the values: spoil that copy.
    sed -i 's|<Port id="30" value="[^"]*"/>|<Port id="30" value="0.9"/>|' "$scratch/session/state.ardour"
    KESTU_STEP=load KESTU_SESSION="$scratch/session" \
        ardour_lua "$scratch/load.log" "all restored" "$here/vst3-ardour-state.lua"
    grep "^restored" "$scratch/load.log"
    grep -q "^restored 30 0.250000" "$scratch/load.log" && grep -q "^restored 1 0.800000" "$scratch/load.log" \
        || { echo "the settings did not come back" >&2; exit 1; } ;;
tuned)
    for attempt in 1 2 3; do
        rm -rf "$scratch/session"
        KESTU_STEP=save KESTU_SESSION="$scratch/session" "$luasession" "$here/vst3-ardour-state.lua" \
            >"$scratch/save.log" 2>&1 </dev/null || true
        grep -q "^session saved" "$scratch/save.log" && break
        [ "$attempt" -lt 3 ] || { cat "$scratch/save.log"; echo "no session" >&2; exit 1; }
    done
    # The session as a user leaves it after choosing a scale: the plug-in's
    # state in it carries the 19-tone scale (Ardour keeps VST 3 states as a
    # preset file: header, component state, chunk list).
    python3 "$here/vst3-retune-session.py" "$scratch/session/state.ardour" "$here/../tuning/files/edo19.scl" \
        >"$scratch/tuned.state" || exit 1
    for attempt in 1 2 3; do
        KESTU_STEP=resave KESTU_SESSION="$scratch/session" "$luasession" "$here/vst3-ardour-state.lua" \
            >"$scratch/resave.log" 2>&1 </dev/null || true
        grep -q "^session saved again" "$scratch/resave.log" && break
        [ "$attempt" -lt 3 ] || { cat "$scratch/resave.log"; echo "the session did not reopen" >&2; exit 1; }
    done
    python3 "$here/vst3-retune-session.py" --state "$scratch/session/state.ardour" >"$scratch/resaved.state" || exit 1
    cmp "$scratch/tuned.state" "$scratch/resaved.state" \
        || { echo "the reopened session saved another state" >&2; exit 1; }
    grep -q "19-tone equal temperament" "$scratch/resaved.state" || { echo "no tuning in the state" >&2; exit 1; }
    echo "the tuned state came back byte for byte ($(wc -c <"$scratch/resaved.state") bytes)" ;;
tuned-render)
    [ -n "$vst2" ] || { echo "tuned-render needs the VST 2.x library too" >&2; exit 2; }
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f "$vst2" </dev/null >/dev/null 2>&1 || true
    vst2record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$vst2" | sha1sum | cut -d' ' -f1)-x64.v2i"
    [ -f "$vst2record" ] || { echo "no VST 2.x scan record" >&2; exit 1; }
    touch -d "@$(( $(stat -c %Y "$vst2") + 2 ))" "$vst2record"
    notes="45 0.2 0.7 110, 52 0.8 1.3 110"
    for type in VST3 LXVST; do
        for attempt in 1 2 3; do
            rm -rf "$scratch/session-$type" "$scratch/$type.wav" "$scratch/$type-tuned.wav"
            KESTU_PLUGIN_TYPE=$type LXVST_PATH=$(dirname "$vst2") KESTU_SESSION="$scratch/session-$type" \
            KESTU_WAV="$scratch/$type.wav" KESTU_NOTES="$notes" KESTU_LENGTH=2.4 \
                "$luasession" "$here/ardour-render.lua" >"$scratch/$type.log" 2>&1 </dev/null || true
            grep -q "^export finished" "$scratch/$type.log" || continue
            python3 "$here/vst3-retune-session.py" "$scratch/session-$type/render.ardour" \
                "$here/../tuning/files/edo19.scl" >/dev/null || exit 1
            LXVST_PATH=$(dirname "$vst2") KESTU_SESSION="$scratch/session-$type" KESTU_WAV="$scratch/$type-tuned.wav" \
            KESTU_LENGTH=2.4 "$luasession" "$here/ardour-reexport.lua" >"$scratch/$type-tuned.log" 2>&1 </dev/null || true
            grep -q "^export finished" "$scratch/$type-tuned.log" && break
            [ "$attempt" -lt 3 ] || { cat "$scratch/$type.log" "$scratch/$type-tuned.log"; echo "Ardour failed" >&2; exit 1; }
        done
        echo "== $type, reopened in 19 equal steps"
        python3 "$here/check-render.py" "$scratch/$type-tuned.wav" "$notes" 19
    done
    cmp -s "$scratch/VST3-tuned.wav" "$scratch/LXVST-tuned.wav" \
        || { echo "the tuned VST 3 and VST 2.x sessions render differently" >&2; exit 1; }
    echo "the reopened tuned sessions render bit-identical in both formats" ;;
*)
    echo "unknown step $step" >&2
    exit 2 ;;
esac
