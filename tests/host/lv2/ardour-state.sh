#!/bin/sh
# Ardour saves a session with Kestu.lv2 whose controls were moved, opens it
# again headless and saves it once more: the controls must come back with
# their values and the plug-in's state (its chunk, in the session's
# plugins/ folder) must come back bit for bit.
#   ardour-state.sh <Kestu.lv2>
# Exit code 77: Ardour 7 is not installed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../host-needs.sh"
luasession=/usr/bin/ardour7-lua
needs_programs "$luasession" gcc
needs_plain_build "$1/Kestu.so" Ardour
bundle=$(readlink -f "$1")
scratch=$(mktemp -d)
trap "[ -n \"${KESTU_KEEP_SCRATCH:-}\" ] || rm -rf \"$scratch\"" EXIT INT TERM
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME" "$scratch/lv2"
cp -r "$bundle" "$scratch/lv2/"
export LV2_PATH="$scratch/lv2:/usr/lib/lv2"
preload=$(ldd "$bundle/Kestu.so" | awk '/libubsan/ {print $3}' | tr '\n' ':')
session="$scratch/state"

# How the Lua tool's runs count: see ardour-lua.sh.
. "$here/../ardour-lua.sh"
run() {
    KESTU_SESSION="$session" KESTU_STEP="$1" ardour_lua "$scratch/$1.log" "session saved" "$here/ardour-state.lua"
    grep '^control' "$scratch/$1.log"
}
# The plug-in's state as the newest state folder holds it.
chunk() {
    newest=$(ls -d "$session"/plugins/*/state* | sort -V | tail -n 1)
    python3 -c 'import re, sys
found = re.search(r"<urn:nerovask:kestu#chunk>\s*\"+([^\"]*)\"", open(sys.argv[1]).read())
print(re.sub(r"\s", "", found.group(1)) if found else "")' "$newest/state.ttl"
}

run edit
chunk >"$scratch/saved.chunk"
[ -s "$scratch/saved.chunk" ] || { echo "FAIL: the session holds no Kestu state" >&2; exit 1; }
run reload
chunk >"$scratch/reloaded.chunk"
fail=0
if ! diff "$scratch/edit.log" "$scratch/reload.log" | grep -q '^[<>] control'; then
    echo "the controls came back with their values"
else
    echo "FAIL: the controls changed on reload"; fail=1
fi
if cmp -s "$scratch/saved.chunk" "$scratch/reloaded.chunk"; then
    echo "the state came back bit for bit ($(base64 -d "$scratch/saved.chunk" | wc -c) bytes)"
else
    echo "FAIL: the state saved after the reload differs"; fail=1
fi
grep -q '^control 33 0.250000' "$scratch/edit.log" || { echo "FAIL: the cutoff was not set"; fail=1; }
exit $fail
