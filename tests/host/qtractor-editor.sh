#!/bin/bash
# Qtractor opens Kestu's own editor, unattended, on a private Xvfb server:
# a session with Kestu on a MIDI track is loaded, the plug-in's entry in the
# track list is double-clicked, and Kestu's X window inside Qtractor's editor
# window must show exactly the pixels editor-screenshot draws headless for
# program 0. Qtractor must then quit with exit code 0.
#   qtractor-editor.sh <Kestu.so or Kestu.lv2> <editor-screenshot> [folder to keep the picture in]
# This machine has no sound card: JACK runs on its dummy driver under a
# server name of its own, and Qtractor, which will not start its engine
# without the ALSA sequencer, gets a stand-in for /dev/snd/seq
# (alsa-seq-stub.c, preloaded). Exit code 77: a program this needs is not
# installed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host-needs.sh"
needs_programs qtractor jackd jack_wait Xvfb xdotool xwininfo xwd import convert gcc python3
binary=$1
[ -d "$1" ] && binary="$1/Kestu.so"
needs_plain_build "$binary" Qtractor

library=$(readlink -f "$1")
screenshot=$(readlink -f "$2")
keep=${3:-}
scratch=$(mktemp -d)
xvfb= jackd= qtractor=
stop() {  # SIGTERM, SIGKILL after 5 s; only processes this script started
    [ -n "$1" ] && kill -0 "$1" 2>/dev/null || return 0
    kill -TERM "$1" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$1" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$1" 2>/dev/null
    wait "$1" 2>/dev/null
    return 0
}
cleanup() {
    stop "$qtractor"; stop "$jackd"; stop "$xvfb"
    [ -n "${KESTU_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
fail() {
    echo "$*" >&2
    [ -n "${DISPLAY:-}" ] && xwininfo -root -tree >"$scratch/windows.txt" 2>&1
    tail -n 20 "$scratch/qtractor.log" >&2
    exit 1
}

# A fresh home, so that no user's Qtractor.conf or Kestu settings are read or
# written. Qtractor writes its own output to its log, not to its Messages
# window, and looks for VST 2.x plug-ins in the library's folder only.
export HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/home/run"
export XDG_CONFIG_HOME="$HOME/.config"
unset XDG_CACHE_HOME XDG_DATA_HOME
mkdir -p "$XDG_CONFIG_HOME/rncbc.org" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# An LV2 bundle is loaded by its URI from a search path of its own.
if [ -d "$library" ]; then
    mkdir -p "$scratch/lv2"
    cp -r "$library" "$scratch/lv2/"
    plugin_type=LV2 plugin_file=urn:nerovask:kestu search="Lv2Paths=$scratch/lv2, /usr/lib/lv2"
else
    plugin_type=VST2 plugin_file=$library search="Vst2Paths=$(dirname "$library")"
fi
cat >"$XDG_CONFIG_HOME/rncbc.org/Qtractor.conf" <<EOF
[AutoSave]
Enabled=false

[Options]
Display\\StdoutCapture=false
Transport\\TransportMode=3

[Plugins]
OpenEditor=true
QueryEditorType=false
$search
EOF

# The smallest session Qtractor 0.9.31 loads: one MIDI track with Kestu, its
# editor to be placed right of the main window.
mkdir -p "$scratch/session"
cat >"$scratch/session/session.qtr" <<EOF
<!DOCTYPE qtractorSession>
<session name="session" version="Qtractor 0.9.31">
 <properties><directory>$scratch/session</directory><sample-rate>48000</sample-rate>
  <tempo>120</tempo><ticks-per-beat>960</ticks-per-beat><beats-per-bar>4</beats-per-bar><beat-divisor>2</beat-divisor></properties>
 <files><audio-list/><midi-list/></files>
 <devices>
  <audio-engine><audio-bus mode="duplex" name="Master"><monitor>0</monitor><channels>2</channels><auto-connect>1</auto-connect></audio-bus></audio-engine>
  <midi-engine><midi-bus mode="duplex" name="Master"><monitor>0</monitor></midi-bus></midi-engine>
 </devices>
 <tracks>
  <track name="Test" type="midi">
   <properties><input-bus>Master</input-bus><output-bus>Master</output-bus><midi-omni>1</midi-omni><midi-channel>0</midi-channel></properties>
   <state><mute>0</mute><solo>0</solo><record>0</record><monitor>0</monitor><gain>1</gain><panning>0</panning></state>
   <view><height>96</height></view>
   <plugins>
    <plugin type="$plugin_type"><filename>$plugin_file</filename><index>0</index><label>Kestu</label>
     <activated>1</activated><editor-pos>1040,0</editor-pos></plugin>
    <audio-output-bus>0</audio-output-bus><audio-output-auto-connect>1</audio-output-auto-connect>
   </plugins>
  </track>
 </tracks>
</session>
EOF

XDG_CONFIG_HOME="$scratch/kestu-config" "$screenshot" --program 0 "$scratch/headless.png" || fail "editor-screenshot failed"
gcc -shared -fPIC -O2 -Wall -o "$scratch/alsa-seq-stub.so" "$here/alsa-seq-stub.c" -ldl || fail "cannot build the sequencer stand-in"
preload="$scratch/alsa-seq-stub.so:$(ldd "$binary" | awk '/libubsan/ {print $3}' | tr '\n' ':')"

# Xvfb picks a free display and says which; JACK's dummy driver needs no
# real-time rights ("-r" before "-d").
Xvfb -displayfd 3 -screen 0 2560x1600x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(cat "$scratch/display")"
export JACK_DEFAULT_SERVER="kestu-qtractor-$$" JACK_NO_AUDIO_RESERVATION=1
jackd -n "$JACK_DEFAULT_SERVER" -r -d dummy -r 48000 -p 1024 >"$scratch/jackd.log" 2>&1 &
jackd=$!
jack_wait -w -t 10 >/dev/null 2>&1 || fail "jackd did not start"

LD_PRELOAD="$preload" NO_AT_BRIDGE=1 qtractor "$scratch/session/session.qtr" >"$scratch/qtractor.log" 2>&1 &
qtractor=$!

windows() { xwininfo -root -tree 2>/dev/null; }
main=
for _ in $(seq 1 120); do
    kill -0 "$qtractor" 2>/dev/null || fail "Qtractor exited early"
    main=$(windows | awk '/session\.qtr.*— Qtractor"/ {print $1; exit}')
    [ -n "$main" ] && break
    # A modal box (plug-in not found, engine not started) would stop everything.
    windows | grep -q '"\(Warning\|Error\) — Qtractor"' && fail "Qtractor showed a warning or an error box"
    sleep 0.25
done
[ -n "$main" ] || fail "no Qtractor main window"

# The track list shows the track's plug-ins, each with a bright green LED
# when active; the entry is double-clicked right of its LED.
led() {
    import -window "$main" -crop 320x500+0+90 +repage png:- 2>/dev/null |
        convert png:- -fuzz 25% -fill black +opaque '#00ff00' -depth 8 txt:- 2>/dev/null |
        awk -F'[ ,:()]+' 'NR > 1 && !/#000000/ { print $1, $2 + 93; exit }'
}
x= y=
for _ in $(seq 1 40); do
    read -r x y < <(led)
    [ -n "${x:-}" ] && break
    sleep 0.5
done
[ -n "${x:-}" ] || fail "Kestu has no active entry in Qtractor's track list"
read -r mx my < <(xwininfo -id "$main" | awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF} END {print x, y}')
editor=
for attempt in 1 2 3; do
    xdotool mousemove $((mx + x + 20)) $((my + y)) click --repeat 2 --delay 80 1
    for _ in $(seq 1 40); do
        editor=$(windows | awk '/"Kestu - Test — Qtractor"/ {print $1; exit}')
        [ -n "$editor" ] && break 2
        sleep 0.25
    done
    # A missed double-click opens the track's properties instead.
    windows | grep -q '"Track — Qtractor"' && { xdotool key Escape; sleep 0.5; }
done
[ -n "$editor" ] || fail "Qtractor opened no editor window for Kestu"
xdotool mousemove 2550 1590

# Kestu's own window is the one inside that another X client made.
own=
for window in $(xwininfo -id "$editor" -tree | awk '$1 ~ /^0x[0-9a-f]+$/ {print $1}'); do
    [ $((window >> 21)) -ne $((editor >> 21)) ] && { own=$window; break; }
done
[ -n "$own" ] || fail "Qtractor's editor window holds no window of Kestu's (its generic form?)"
echo "editor window $(xwininfo -id "$editor" | awk '/-geometry/ {print $2}'), Kestu's own window $(xwininfo -id "$own" | awk '/-geometry/ {print $2}')"

# Kestu paints from the host's idle calls: dump until the picture matches.
matched=
for _ in $(seq 1 10); do
    xwd -silent -id "$own" -out "$scratch/editor.xwd"
    python3 "$here/check-editor.py" "$scratch/editor.xwd" "$scratch/headless.png" >"$scratch/editor.check" 2>&1 && { matched=1; break; }
    sleep 1
done
[ -z "$keep" ] || { mkdir -p "$keep"; python3 "$here/check-editor.py" --png "$scratch/editor.xwd" "$keep/editor-in-qtractor.png"; }
cat "$scratch/editor.check"
[ -n "$matched" ] || fail "Kestu's editor in Qtractor does not show the headless picture"

# SIGTERM is Qtractor's File > Exit; a modified session would first ask
# whether to save, so it is saved (SIGUSR1) if the title says it changed.
if windows | grep -q 'session\.qtr \[modified\]'; then kill -USR1 "$qtractor"; sleep 1; fi
kill -TERM "$qtractor"
for _ in $(seq 1 60); do kill -0 "$qtractor" 2>/dev/null || break; sleep 0.25; done
kill -0 "$qtractor" 2>/dev/null && fail "Qtractor did not quit"
status=0
wait "$qtractor" || status=$?
qtractor=
[ "$status" -eq 0 ] || fail "Qtractor exited with $status"
echo "Qtractor quit with exit code 0"
