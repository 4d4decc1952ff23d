#!/bin/sh
# The Debian package as a user meets it: installed with dpkg -i, found by
# hosts in the system folders, played, and removed with dpkg -r.
#   check-deb.sh PACKAGE.deb VERSION VERSION-REPORT BUILD-KESTU-RENDER BUILD-Kestu.so DEMO.mid
# The machine's own /usr, /etc and /var are not touched: the whole check runs
# in a mount namespace of its own in which they are overlays over scratch
# folders, so dpkg installs into the system as it is (its own database, its
# dependencies checked against what is installed) and everything it wrote
# vanishes with the namespace. Needs root, as dpkg -i does.
set -eu
deb=$(readlink -f "$1") version=$2
report=$(readlink -f "$3") build_render=$(readlink -f "$4") build_vst2=$(readlink -f "$5") demo=$(readlink -f "$6")
here=$(cd "$(dirname "$0")" && pwd)

if [ -z "${KESTU_IN_SCRATCH_SYSTEM:-}" ]; then
    if [ "$(id -u)" -ne 0 ]; then
        # As scripts/setup.sh does: through sudo for another user.
        sudo -n true 2>/dev/null || { echo "dpkg -i needs root (or sudo without a password)"; exit 77; }
        exec sudo -n "$0" "$@"
    fi
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestu-deb.XXXXXX")
    trap 'rm -rf "$scratch"' EXIT INT TERM
    # The reference render comes from the build, outside the namespace.
    "$build_render" "$build_vst2" "$demo" -o "$scratch/build.wav" --quiet
    exec env KESTU_IN_SCRATCH_SYSTEM="$scratch" unshare --mount --propagation private "$0" "$@"
fi

scratch=$KESTU_IN_SCRATCH_SYSTEM
for dir in usr etc var; do
    mkdir -p "$scratch/upper/$dir" "$scratch/work/$dir"
    mount -t overlay overlay -o "lowerdir=/$dir,upperdir=$scratch/upper/$dir,workdir=$scratch/work/$dir" "/$dir"
done
# The hosts get an empty home: no plug-in of the user's own (~/.vst, ~/.lv2,
# ~/.clap) is found, and the user's caches are not written.
export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME"
unset LV2_PATH VST_PATH LXVST_PATH VST3_PATH CLAP_PATH
failed=0
fail() { echo "FAIL $*"; failed=1; }
ok() { echo "ok   $*"; }

echo "== dpkg -i $(basename "$deb")"
DEBIAN_FRONTEND=noninteractive dpkg -i "$deb" || { echo "FAIL dpkg -i"; exit 1; }
dpkg -L kestu | sort >"$scratch/installed"
for file in /usr/lib/vst/Kestu.so /usr/lib/clap/Kestu.clap /usr/lib/vst3/Kestu.vst3/Contents/x86_64-linux/Kestu.so \
    /usr/lib/lv2/Kestu.lv2/Kestu.so /usr/lib/lv2/Kestu.lv2/manifest.ttl /usr/bin/kestu-render \
    /usr/share/man/man1/kestu-render.1.gz /usr/share/doc/kestu/copyright /usr/share/doc/kestu/changelog.gz; do
    if [ -f "$file" ] && grep -qx "$file" "$scratch/installed"; then ok "installed $file"; else fail "no $file"; fi
done
# The standalone JACK program, where the package carries it: in the menu
# with its icon, with its manual page.
standalone=""
if grep -qx /usr/bin/kestu "$scratch/installed"; then
    standalone=/usr/bin/kestu
    for file in /usr/share/man/man1/kestu.1.gz /usr/share/applications/kestu.desktop \
        /usr/share/icons/hicolor/scalable/apps/kestu.svg; do
        [ -f "$file" ] && ok "installed $file" || fail "no $file"
    done
    desktop-file-validate /usr/share/applications/kestu.desktop && ok "the desktop entry is valid" ||
        fail "desktop-file-validate"
fi

echo "== versions"
[ "$(dpkg-query -W -f='${Version}' kestu)" = "$version" ] && ok "package version $version" ||
    fail "package version $(dpkg-query -W -f='${Version}' kestu)"
changelog=$(zcat /usr/share/doc/kestu/changelog.gz | sed -n '1s/^kestu (\([^)]*\)).*/\1/p')
[ "$changelog" = "$version" ] && ok "changelog's newest entry $version" || fail "changelog's newest entry is '$changelog'"
"$here/check-versions.sh" "$version" "$report" /usr/bin/kestu-render /usr/lib/vst/Kestu.so /usr/lib/clap/Kestu.clap \
    /usr/lib/vst3/Kestu.vst3 /usr/lib/lv2/Kestu.lv2 $standalone || failed=1

echo "== hosts find it in the system folders"
if lv2ls | grep -qx 'urn:nerovask:kestu'; then ok "lv2ls lists Kestu"; else lv2ls; fail "lv2ls does not list Kestu"; fi
if [ -x /usr/lib/ardour7/ardour-vst-scanner ]; then
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst-scanner -f /usr/lib/vst/Kestu.so </dev/null >"$scratch/vst.log" 2>&1 || true
    record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' /usr/lib/vst/Kestu.so | sha1sum | cut -d' ' -f1)-x64.v2i"
    grep -q ' name="Kestu"' "$record" 2>/dev/null && ok "Ardour's VST 2.x scanner" || { cat "$scratch/vst.log"; fail "Ardour's VST 2.x scanner"; }
    bundle=/usr/lib/vst3/Kestu.vst3
    LD_LIBRARY_PATH=/usr/lib/ardour7 /usr/lib/ardour7/ardour-vst3-scanner -f "$bundle" </dev/null >"$scratch/vst3.log" 2>&1 || true
    record="$XDG_CACHE_HOME/ardour7/vst/$(printf '%s' "$bundle/Contents/x86_64-linux/Kestu.so" | sha1sum | cut -d' ' -f1).v3i"
    grep -q ' name="Kestu"' "$record" 2>/dev/null && ok "Ardour's VST 3 scanner" || { cat "$scratch/vst3.log"; fail "Ardour's VST 3 scanner"; }
else
    fail "Ardour 7 is not installed (scripts/setup.sh --release installs it)"
fi

echo "== the installed CLAP plug-in plays the demo as the build does"
if kestu-render /usr/lib/clap/Kestu.clap "$demo" -o "$scratch/installed.wav" --quiet &&
    cmp -s "$scratch/installed.wav" "$scratch/build.wav"; then
    ok "kestu-render /usr/lib/clap/Kestu.clap: bit-identical, sha256 $(sha256sum <"$scratch/installed.wav" | cut -c1-16)"
else
    fail "the installed CLAP plug-in's demo differs from the build's"
fi

echo "== dpkg -r kestu"
dpkg -r kestu >/dev/null || fail "dpkg -r"
left=0
while read -r path; do
    # Folders other packages share stay; every file of ours must be gone.
    if [ -e "$path" ] && [ ! -d "$path" ]; then echo "left behind: $path"; left=1; fi
done <"$scratch/installed"
for dir in /usr/lib/vst3/Kestu.vst3 /usr/lib/lv2/Kestu.lv2 /usr/share/doc/kestu; do
    [ -e "$dir" ] && { echo "left behind: $dir"; left=1; }
done
[ "$left" -eq 0 ] && ok "dpkg -r removed every file" || fail "dpkg -r left files behind"
dpkg-query -W -f='${Status}' kestu 2>/dev/null | grep -q 'not-installed\|config-files' || [ -z "$(dpkg-query -W -f='${Status}' kestu 2>/dev/null)" ] ||
    fail "dpkg still lists kestu"
exit $failed
