#!/bin/sh
# Builds both Windows DLLs with their tests and runs them under wine:
#   - the unit suites cross-built for 32- and 64-bit x86 (ctest -L windows),
#     the file dialogs (label windows-display) on an Xvfb display;
#   - kestu-render.exe renders the demo song through Kestu.dll, Kestu.clap
#     and Kestu.vst3, and each WAV must be bit-identical to the Linux render
#     through Kestu.so;
#   - the plug-in's settings are in the wine prefix's registry (user.reg)
#     as the values and types the plug-in wrote.
# Everything runs in a fresh wine prefix of its own, without a display.
# Installs what it needs (wine, wine32 from the i386 architecture, mingw-w64).
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh --windows-tests

jobs=${KESTU_JOBS:-$(nproc 2>/dev/null || echo 2)}
[ "$jobs" -gt 4 ] && jobs=4
export KESTU_JOBS=$jobs
root=$PWD

# The Linux renderer and plug-in to compare with are built beside the
# generators the cross builds run.
cmake -S . -B build-host-tools -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF
cmake --build build-host-tools -j "$jobs" --target kestu-host-tools Kestu kestu-render

prefix=$(mktemp -d "${TMPDIR:-/tmp}/kestu-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    WINEPREFIX="$prefix" /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1

status=0
demo=resources/demo/demo.mid
build-host-tools/kestu-render build-host-tools/Kestu.so "$demo" -o "$prefix/linux.wav" --quiet

for target in win32:i686:wine win64:x86_64:wine64; do
    folder=build-${target%%:*}
    rest=${target#*:}
    arch=${rest%%:*}
    wine=/usr/lib/wine/${rest#*:}
    cmake -S . -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-$arch.cmake" \
        -DKESTU_HOST_TOOLS_DIR="$root/build-host-tools/host-tools" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$wine" \
        -DKESTU_BUILD_TESTS=ON -DKESTU_BUILD_BENCH=OFF
    cmake --build "$folder" -j "$jobs"

    echo "== $folder: unit suites under $wine"
    ctest --test-dir "$folder" --output-on-failure -j "$jobs" -L windows -LE windows-display || status=1
    echo "== $folder: file dialogs and the editor window under $wine on a virtual display"
    xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$folder" --output-on-failure -L windows-display || status=1

    echo "== $folder: the demo rendered under wine"
    rm -f "$prefix/$folder.wav"
    # Without a stored key the instance starts at, and leaves behind, the
    # DLL's own path: checked in user.reg below.
    "$wine" reg delete 'HKCU\Software\Vok\Kestu' /f >/dev/null 2>&1 || true
    # Every format plays the same samples, on every system.
    for plugin in Kestu.dll Kestu.clap Kestu.vst3; do
        through=""
        [ "$plugin" = Kestu.dll ] || through=" through $plugin"
        if "$wine" "$folder/kestu-render.exe" "$folder/$plugin" "$demo" -o "$prefix/$folder-$plugin.wav" --quiet &&
            cmp "$prefix/$folder-$plugin.wav" "$prefix/linux.wav"; then
            echo "$folder: the render$through is bit-identical to the Linux one"
        else
            echo "$folder: the render$through differs from the Linux one" >&2
            status=1
        fi
    done
done

# The instances kestu-render made saved their settings when destroyed; the
# registry reaches user.reg once wine's server has finished.
/usr/lib/wine/wineserver -w
python3 - "$prefix/user.reg" <<'PY' || status=1
import re, sys
text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
section = re.search(r'^\[Software\\\\Vok\\\\Kestu\][^\n]*\n(.*?)(?:\n\n|\Z)', text, re.S | re.M)
if not section:
    sys.exit("user.reg: no key Software\\Vok\\Kestu")
body = section.group(1)
checks = {
    "programpath": r'^"programpath"="[A-Z]:\\\\.*\\\\Kestu\.dll"$',
    "midilearnpath": r'^"midilearnpath"="[A-Z]:\\\\.*\\\\Kestu\.dll"$',
    "MidiAutomation": r'^"MidiAutomation"=hex:',
}
for name, pattern in checks.items():
    if not re.search(pattern, body, re.M):
        sys.exit("user.reg: %s is not as written:\n%s" % (name, body))
print("user.reg holds the plug-in's key with programpath, midilearnpath (REG_SZ) and MidiAutomation (REG_BINARY)")
PY

exit $status
