#!/bin/sh
# The Ardour tests' verdicts on how Ardour's Lua tool ended (ardour-lua.sh),
# tried on a real render with faked crashes (crash-report.c):
#   an abort at exit, after the export    the render passes, with a note
#   the same abort, the module that faked  the render fails
#   it taken for Kestu's
#   an abort before anything is done      the render fails
#   ardour-lua-verdicts.sh <Kestu.so>
# Exit code 77: Ardour is not installed.
set -u
here=$(cd "$(dirname "$0")" && pwd)
log=$(mktemp)
trap 'rm -f "$log"' EXIT INT TERM
fail=0
# expect CASE EXPECTED_STATUS LOG_PATTERN: ardour-render.sh with CASE's environment.
expect() {
    status=0
    env $1 sh "$here/ardour-render.sh" "$library" >"$log" 2>&1 || status=$?
    [ "$status" -eq 77 ] && { cat "$log"; exit 77; }
    if [ "$status" -eq "$2" ] && grep -q "$3" "$log"; then
        echo "ok: $1: exit $status, \"$3\""
    else
        cat "$log"
        echo "FAIL: $1: exit $status (expected $2 and \"$3\" in the log)"
        fail=1
    fi
}
library=$1
expect "KESTU_FAKE_HOST_ABORT=exit" 0 "^note: Ardour died of signal 6 in its own code after the script was done"
expect "KESTU_FAKE_HOST_ABORT=exit KESTU_FAULT_MODULE=/crash-report.so" 1 "^FAIL: Ardour crashed (exit 134) with Kestu's code"
expect "KESTU_FAKE_HOST_ABORT=start" 1 "^FAIL: Ardour ended (exit 134) before the script was done"
exit $fail
