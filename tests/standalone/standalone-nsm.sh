#!/bin/sh
# Under a session manager: the session names the state and the client, the
# program reports unsaved changes, saves on the manager's save and not at
# quit, and a reopened session plays the saved sound.
# usage: standalone-nsm.sh KESTU PLAYER RENDER CLAP NSM_SERVER
set -u
KESTU=$1 PLAYER=$2 RENDER=$3 CLAP=$4 SERVER=$5
. "$(dirname "$0")/standalone-common.sh"
make_phrase "$work/phrase.mid"
make_phrase "$work/to-program-5.mid" 5
make_phrase "$work/to-program-9.mid" 9
start_jack 48000 256
mkdir -p "$work/session"
prefix=$work/session/Kestu.nTEST

# session COMMAND...: runs the manager with the commands that follow on
# stdin (a fifo), so the test plays into the program between them.
start_session() {
    rm -f "$work/commands"
    mkfifo "$work/commands"
    "$SERVER" "$KESTU" --no-gui <"$work/commands" >"$work/nsm.log" 2>&1 &
    server_pid=$!
    exec 3>"$work/commands"
}
send() {
    echo "$*" >&3
    for _ in $(seq 150); do
        grep -q "FAILED" "$work/nsm.log" && { cat "$work/nsm.log"; exit 1; }
        [ "$(wc -l <"$work/nsm.log")" -gt "$lines" ] && { lines=$((lines + 1)); return 0; }
        sleep 0.1
    done
    cat "$work/nsm.log"
    echo "no answer to $*"
    exit 1
}

lines=1
start_session
send open "$prefix" Kestu.nTEST
wait_for_port Kestu.nTEST:midi_in
send expect clean
"$PLAYER" Kestu.nTEST "$work/to-program-5.mid" -o "$work/jack.wav" --tail 1 || exit 1
send expect dirty
send save
[ -s "$prefix.state" ] || { echo "no state at $prefix.state"; exit 1; }
send expect clean
cp "$prefix.state" "$work/saved.state"
# Changes after the save are not saved at quit: the manager decides.
"$PLAYER" Kestu.nTEST "$work/to-program-9.mid" -o "$work/jack.wav" --tail 1 || exit 1
send expect dirty
send quit
grep -q "^quit 0" "$work/nsm.log" || { cat "$work/nsm.log"; echo "did not quit cleanly"; exit 1; }
cmp -s "$prefix.state" "$work/saved.state" || { echo "the state changed at quit"; exit 1; }
exec 3>&-
wait "$server_pid"

# The session reopened plays the saved sound, program 5.
lines=1
start_session
send open "$prefix" Kestu.nTEST
wait_for_port Kestu.nTEST:midi_in
"$PLAYER" Kestu.nTEST "$work/phrase.mid" -o "$work/jack.wav" --tail 1 || exit 1
render_offline "$work/phrase.mid" "$work/offline.wav" 48000 256 --program 5 || exit 1
same_wav "$work/jack.wav" "$work/offline.wav" || exit 1
send quit
exec 3>&-
wait "$server_pid"
echo "open, dirty, save, clean and quit as a session manager expects"
