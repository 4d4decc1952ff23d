#!/bin/sh
# The Windows installers as a user runs them, under wine in a prefix of our
# own: silent install (/S), every file where it belongs, the installed
# Kestu.dll plays the demo as the Linux build does, and the uninstaller
# leaves none of the installed files behind and the user's settings alone.
#   check-windows.sh VERSION DIST-FOLDER LINUX-KESTU-RENDER LINUX-Kestu.so DEMO.mid
set -eu
version=$1 dist=$(readlink -f "$2") render=$(readlink -f "$3") vst2=$(readlink -f "$4") demo=$(readlink -f "$5")
[ -x /usr/lib/wine/wine64 ] && [ -x /usr/lib/wine/wine ] || { echo "wine and wine32 are not installed"; exit 77; }

prefix=$(mktemp -d "${TMPDIR:-/tmp}/kestu-wine.XXXXXX")
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT INT TERM
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1
/usr/lib/wine/wineserver -w
"$render" "$vst2" "$demo" -o "$prefix/linux.wav" --quiet
cp "$demo" "$prefix/drive_c/demo.mid"

failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok   $*"; }
c=$prefix/drive_c
tree() { (cd "$c" && find "Program Files" "Program Files (x86)" 2>/dev/null | sort); }
tree >"$prefix/before"

for arch in win64 win32; do
    if [ "$arch" = win64 ]; then
        programs="Program Files" wine=/usr/lib/wine/wine64 vst3arch=x86_64-win
    else
        programs="Program Files (x86)" wine=/usr/lib/wine/wine vst3arch=x86-win
    fi
    setup=$dist/Kestu-$version-$arch-setup.exe
    echo "== $arch: $(basename "$setup") /S"
    cp "$setup" "$c/setup.exe"
    "$wine" 'C:\setup.exe' /S >/dev/null 2>&1 || fail "$arch: the installer failed"
    /usr/lib/wine/wineserver -w
    for file in "$programs/VSTPlugins/Kestu.dll" "$programs/Common Files/CLAP/Kestu.clap" \
        "$programs/Common Files/VST3/Kestu.vst3/Contents/$vst3arch/Kestu.vst3" \
        "$programs/Kestu/kestu-render.exe" "$programs/Kestu/uninstall.exe"; do
        [ -f "$c/$file" ] && ok "$arch: $file" || fail "$arch: no $file"
    done
    winprograms=$(echo "$programs" | sed 's|/|\\|g')
    reported=$("$wine" "C:\\$winprograms\\Kestu\\kestu-render.exe" --version 2>/dev/null | tr -d '\r')
    [ "$reported" = "kestu-render $version" ] && ok "$arch: $reported" || fail "$arch: kestu-render.exe --version says '$reported'"
    displayed=$("$wine" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestu-$arch" /v DisplayVersion 2>/dev/null |
        tr -d '\r' | awk '/DisplayVersion/ {print $3}')
    [ "$displayed" = "$version" ] && ok "$arch: Programs and Features shows $version" || fail "$arch: DisplayVersion '$displayed'"

    for plugin in "VSTPlugins\\Kestu.dll" "Common Files\\CLAP\\Kestu.clap" "Common Files\\VST3\\Kestu.vst3"; do
        rm -f "$c/demo.wav"
        if "$wine" "C:\\$winprograms\\Kestu\\kestu-render.exe" "C:\\$winprograms\\$plugin" 'C:\demo.mid' -o 'C:\demo.wav' --quiet \
            >/dev/null 2>&1 && cmp -s "$c/demo.wav" "$prefix/linux.wav"; then
            ok "$arch: the installed $plugin plays the demo bit-identical to Linux"
        else
            fail "$arch: the installed $plugin's demo differs from Linux"
        fi
    done
done
/usr/lib/wine/wineserver -w
/usr/lib/wine/wine64 reg query 'HKCU\Software\Vok\Kestu' >/dev/null 2>&1 || fail "the plug-in saved no settings to keep"

for arch in win64 win32; do
    if [ "$arch" = win64 ]; then programs="Program Files" wine=/usr/lib/wine/wine64; else programs="Program Files (x86)" wine=/usr/lib/wine/wine; fi
    echo "== $arch: uninstall.exe /S"
    winprograms=$(echo "$programs" | sed 's|/|\\|g')
    # The uninstaller runs a copy of itself from the temporary folder and
    # returns at once; wineserver -w waits for that copy.
    "$wine" "C:\\$winprograms\\Kestu\\uninstall.exe" /S >/dev/null 2>&1 || fail "$arch: the uninstaller failed"
    /usr/lib/wine/wineserver -w
    "$wine" reg query "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestu-$arch" >/dev/null 2>&1 &&
        fail "$arch: still listed in Programs and Features"
done
# The VST 2.x folder is the user's to choose, silently with /VSTDIR=; a new
# install into another folder moves Kestu.dll there.
echo "== win64: /S, then /S /VSTDIR=C:\\Audio\\VST2, then uninstall.exe /S"
cp "$dist/Kestu-$version-win64-setup.exe" "$c/setup.exe"
/usr/lib/wine/wine64 'C:\setup.exe' /S >/dev/null 2>&1 || fail "the installer failed"
/usr/lib/wine/wineserver -w
/usr/lib/wine/wine64 'C:\setup.exe' /S '/VSTDIR=C:\Audio\VST2' >/dev/null 2>&1 || fail "the installer with /VSTDIR failed"
/usr/lib/wine/wineserver -w
[ -f "$c/Audio/VST2/Kestu.dll" ] && [ ! -e "$c/Program Files/VSTPlugins" ] && ok "Kestu.dll moved to the chosen folder" ||
    fail "Kestu.dll is not (only) in the chosen folder"
/usr/lib/wine/wine64 'C:\Program Files\Kestu\uninstall.exe' /S >/dev/null 2>&1 || fail "the uninstaller failed"
/usr/lib/wine/wineserver -w
[ ! -e "$c/Audio/VST2" ] && ok "the uninstaller removed it from there" || fail "Kestu.dll left in the chosen folder"

tree >"$prefix/after"
if diff "$prefix/before" "$prefix/after"; then ok "the uninstallers left no installed file behind"; else fail "files left behind (above)"; fi
/usr/lib/wine/wine64 reg query 'HKCU\Software\Vok\Kestu' >/dev/null 2>&1 && ok "the user's settings stay" ||
    fail "the uninstaller removed the user's settings"
exit $failed
