# Sourced by the Ardour tests: one run of Ardour's headless Lua session tool
# and the verdict on how it ended.
#
# Ardour 7.3's Lua tool corrupts its own heap now and then and aborts
# ("double free", "free(): invalid next size") in its teardown, after the
# script has done its work: about one run in four, with Kestu, Nekobi and
# amsynth alike. That abort is the host's, and the run counts once the
# script's last line is out. Anything else does not: a crash before that
# line, or a crash (at any time) with a frame in Kestu's code or in code of
# no loaded module (a plug-in already unloaded), fails the run.
# crash-report.c, preloaded, writes the crashing thread's frames to the log.
#
# Before sourcing: here (the tests/host folder), scratch, and preload (the
# sanitizer runtimes to load first, or empty).
#   ardour_lua LOG DONE_LINE SCRIPT    (with the step's environment set)
# KESTU_FAULT_MODULE: the pattern that names Kestu's module in a frame
# (Kestu.so); the verdicts' own test points it at the host to fake a crash
# in the plug-in.

luasession=${luasession:-/usr/bin/ardour7-lua}

crash_report=$scratch/crash-report.so
gcc -shared -fPIC -O2 -Wall -o "$crash_report" "${here%/lv2}/crash-report.c" -ldl ||
    { echo "cannot build the crash report library" >&2; exit 1; }

ardour_lua() {
    status=0
    LD_PRELOAD="$crash_report:$preload" "$luasession" "$3" >"$1" 2>&1 </dev/null || status=$?
    [ "$status" -eq 0 ] && grep -q "^$2" "$1" && return 0
    module=${KESTU_FAULT_MODULE:-/Kestu\.so}
    if grep -q "^crash-report: frame \(?\|.*$module\)" "$1"; then
        cat "$1"
        echo "FAIL: Ardour crashed (exit $status) with Kestu's code, or code no module holds, on the crashing thread" >&2
        exit 1
    fi
    if ! grep -q "^$2" "$1"; then
        cat "$1"
        echo "FAIL: Ardour ended (exit $status) before the script was done (\"$2\" missing)" >&2
        exit 1
    fi
    if [ "$status" -gt 128 ] && grep -q "^crash-report: signal" "$1"; then
        echo "note: Ardour died of signal $((status - 128)) in its own code after the script was done" \
            "(Ardour 7.3's teardown fault, seen with other synths too); the run counts"
        return 0
    fi
    cat "$1"
    echo "FAIL: Ardour exited with $status after the script was done" >&2
    exit 1
}
