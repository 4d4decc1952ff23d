#!/bin/sh
# Qtractor 0.9.31 saves a session with Kestu.so (VST 2.x) and opens it
# again: the plug-in's chunk it saves the second time must be the first one,
# bit for bit. Qtractor keeps the values beside the chunk as six-digit text
# and sets them after the chunk when it reopens the session.
#   qtractor-vst2-reload.sh <Kestu.so>
# Exit code 77: a program this needs is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/host-needs.sh"
needs_programs qtractor jackd Xvfb xdotool xwininfo import sox gcc python3
needs_plain_build "$1" Qtractor
session=$here/clap/qtractor-session.sh
library=$(readlink -f "$1")
scratch=$(mktemp -d)
trap '[ -n "${KESTU_KEEP_SCRATCH:-}" ] || rm -rf "$scratch"' EXIT INT TERM

# state SESSION.qtr OUT: the <configs> and <params> of Kestu's <plugin>.
state() {
    python3 - "$1" "$2" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
plugin = re.search(r'<plugin type="VST2">.*?</plugin>', text, re.S).group(0)
parts = [re.search(r'<%s>.*?</%s>' % (e, e), plugin, re.S) for e in ("configs", "params")]
if not all(parts):
    sys.exit("the saved session holds no chunk or no values of Kestu")
open(sys.argv[2], "w").write("\n".join(p.group(0) for p in parts) + "\n")
PY
}

"$session" -S -o "$scratch/first" "$library" vst2 >"$scratch/first.log" 2>&1 ||
    { cat "$scratch/first.log" >&2; echo "Qtractor did not run Kestu.so" >&2; exit 1; }
state "$scratch/first/session-after.qtr" "$scratch/first.xml"
# The cutoff of the current program set to a value no six-digit text holds,
# as an edit in the editor or from a controller leaves it, in the chunk and,
# as Qtractor writes it, beside it.
python3 "$here/qtractor-vst2-state.py" edit "$scratch/first.xml" 30 0.8000000715 "$scratch/saved.xml"
"$session" -S -x "$scratch/saved.xml" -o "$scratch/second" "$library" vst2 >"$scratch/second.log" 2>&1 ||
    { cat "$scratch/second.log" >&2; echo "Qtractor did not reopen the session" >&2; exit 1; }
state "$scratch/second/session-after.qtr" "$scratch/resaved.xml"
python3 "$here/qtractor-vst2-state.py" compare "$scratch/saved.xml" "$scratch/resaved.xml"
