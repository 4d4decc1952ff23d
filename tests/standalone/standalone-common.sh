# Sourced by the standalone program's tests: a private JACK server on the
# dummy driver, the program under test, and waits with time limits.
. "$(dirname "$0")/../host/host-needs.sh"

needs_programs jackd jack_lsp python3
here=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d)
# The program keeps its state and settings in here, never in the user's.
export XDG_CONFIG_HOME="$work/config" HOME="$work"
# A server of its own name; a test that kills its server keeps one name for
# it, since JACK frees a killed server's place among its eight only for a
# server of the same name.
export JACK_DEFAULT_SERVER="${KESTU_TEST_JACK_SERVER:-kestu-test-$$}"
export JACK_NO_AUDIO_RESERVATION=1
jack_pid=""
kestu_pid=""

stop_kestu() {
    if [ -n "$kestu_pid" ]; then
        kill -TERM "$kestu_pid" 2>/dev/null || true
        wait "$kestu_pid" 2>/dev/null
        kestu_status=$?
        kestu_pid=""
    fi
}

stop_jack() {
    if [ -n "$jack_pid" ]; then
        kill -TERM "$jack_pid" 2>/dev/null || true
        wait "$jack_pid" 2>/dev/null || true
        jack_pid=""
    fi
}

cleanup() {
    stop_kestu
    stop_jack
    rm -rf "$work"
}
trap cleanup EXIT

# start_jack RATE PERIOD
start_jack() {
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r "$1" -p "$2" >"$work/jackd.log" 2>&1 &
    jack_pid=$!
    for _ in $(seq 100); do
        jack_lsp >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    cat "$work/jackd.log"
    echo "the JACK server did not start"
    exit 1
}

# wait_for_port NAME: until a client shows that port (ten seconds at most).
wait_for_port() {
    for _ in $(seq 100); do
        jack_lsp 2>/dev/null | grep -qx "$1" && return 0
        sleep 0.1
    done
    echo "no port $1 appeared"
    [ -f "$work/kestu.log" ] && cat "$work/kestu.log"
    exit 1
}

# wait_for_message TEXT: until the program's messages hold TEXT (five seconds at most).
wait_for_message() {
    for _ in $(seq 50); do
        grep -qF "$1" "$work/kestu.log" && return 0
        sleep 0.1
    done
    cat "$work/kestu.log"
    echo "the program never said: $1"
    return 1
}

# start_kestu ARGS...: the program headless, its messages in kestu.log.
start_kestu() {
    "$KESTU" --no-gui "$@" >"$work/kestu.log" 2>&1 &
    kestu_pid=$!
}

# same_wav A B: the two files hold the same samples.
same_wav() {
    if ! cmp -s "$1" "$2"; then
        echo "$1 and $2 differ:"
        cmp "$1" "$2" | head -n 3
        return 1
    fi
}

# make_phrase FILE [PROGRAM]: the test phrase, with a program change first.
make_phrase() {
    python3 "$here/make-phrase.py" "$@"
}

# render_offline MIDI OUT RATE PERIOD [ARGS...]: the same phrase through Kestu.clap.
render_offline() {
    midi=$1 out=$2 rate=$3 period=$4
    shift 4
    "$RENDER" "$CLAP" "$midi" -o "$out" --rate "$rate" --block "$period" --tail 1 --quiet "$@"
}

# play_fresh ARGS...: starts the program with ARGS and plays the phrase
# ($MIDI) into it, into $work/jack.wav. A cycle lost to an xrun (a loaded
# machine) spoils the alignment, not the sound: the phrase is then played
# again by a fresh program, up to three times, the server's period set back
# to $PERIOD first where that is given.
play_fresh() {
    for attempt in 1 2 3; do
        [ -n "${PERIOD:-}" ] && jack_bufsize "$PERIOD" >/dev/null 2>&1
        start_kestu "$@"
        wait_for_port Kestu:midi_in
        "$PLAYER" Kestu "$MIDI" -o "$work/jack.wav" --tail 1 $PLAY_OPTIONS
        played=$?
        [ "$played" -ne 3 ] && return "$played"
        stop_kestu
    done
    return 1
}

# play_again: plays the phrase into the running program, again after an
# xrun; for checks of level and pitch, which do not depend on where the
# oscillators stand.
play_again() {
    for attempt in 1 2 3; do
        "$PLAYER" Kestu "$MIDI" -o "$work/jack.wav" --tail 1
        played=$?
        [ "$played" -ne 3 ] && return "$played"
    done
    return 1
}
PLAY_OPTIONS=""
