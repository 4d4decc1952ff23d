#!/bin/sh
# The program's window under Xvfb: titled "Kestu", the editor's exact
# pixels, the status bar with JACK's rate and block; closing it quits.
# usage: standalone-window.sh KESTU EDITOR_SCREENSHOT STATUS_PICTURE CLOSE_WINDOW
set -u
KESTU=$1 SCREENSHOT=$2 STATUS_PICTURE=$3 CLOSE=$4
. "$(dirname "$0")/standalone-common.sh"
needs_programs Xvfb xdotool xwd

Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
trap 'kill "$xvfb_pid" 2>/dev/null; cleanup' EXIT

start_jack 48000 256
"$KESTU" >"$work/kestu.log" 2>&1 &
kestu_pid=$!
wait_for_port Kestu:midi_in
window=""
for _ in $(seq 100); do
    window=$(xdotool search --name '^Kestu$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { cat "$work/kestu.log"; echo "no window titled Kestu"; exit 1; }
# The status bar refreshes twice a second; the editor draws at its first idle.
sleep 1.5
xwd -silent -id "$window" >"$work/window.xwd" || exit 1
"$SCREENSHOT" "$work/editor.png" >/dev/null || exit 1
area=$("$STATUS_PICTURE" "$work/bar.ppm" 48000 256) || exit 1
python3 "$here/check-window.py" "$work/window.xwd" "$work/editor.png" "$work/bar.ppm" "$area" || exit 1

# Closing the window (as a window manager asks) quits the program.
"$CLOSE" "$window" || exit 1
for _ in $(seq 50); do kill -0 "$kestu_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$kestu_pid" 2>/dev/null; then echo "the program did not quit with its window"; exit 1; fi
wait "$kestu_pid"; status=$?
kestu_pid=""
[ "$status" -eq 0 ] || { cat "$work/kestu.log"; echo "kestu quit with $status"; exit 1; }
echo "window shown as drawn; closing it quit the program"
