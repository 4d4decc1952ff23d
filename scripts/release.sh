#!/bin/sh
# Builds what a user installs, from the committed tree, into dist/:
#   kestu_<version>_amd64.deb              Debian package (CPack)
#   Kestu-<version>-win64-setup.exe        Windows installers (NSIS)
#   Kestu-<version>-win32-setup.exe
#   kestu-<version>-linux-x86_64.tar.gz    the same files to copy by hand
#   kestu-<version>-windows.zip
#   SHA256SUMS
# then checks each as a user would (ctest label release in the Linux
# build): the .deb installed and removed with dpkg, found by hosts, played;
# the installers run silently under wine, played, uninstalled; every
# version the same. Two runs from the same commit give the same bytes.
#   scripts/release.sh                build and check
#   scripts/release.sh --no-check     build only
#   scripts/release.sh --reproducible build and check, then build the same
#                                     commit again in another folder and
#                                     compare the files byte for byte
# Works in build-release/; installs what it needs (scripts/setup.sh --release).
set -eu
cd "$(dirname "$0")/.."
root=$PWD
check=yes again=no
case "${1:-}" in
--no-check) check=no ;;
--reproducible) again=yes ;;
"") ;;
*) echo "usage: scripts/release.sh [--no-check | --reproducible]" >&2; exit 2 ;;
esac
scripts/setup.sh --release

commit=${KESTU_RELEASE_COMMIT:-$(git rev-parse HEAD)}
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
    echo "release: uncommitted changes are left out; building $commit as committed" >&2
fi
# Every time stamp in the packages is the commit's, and nothing depends on
# the machine's zone or language.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
umask 022
jobs=${KESTU_JOBS:-4}

work=${KESTU_RELEASE_WORK:-$root/build-release}
dist=${KESTU_RELEASE_DIST:-$root/dist}
rm -rf "$work" "$dist"
mkdir -p "$work" "$dist"
# A clean tree: the commit's files only, nothing built or ignored beside them.
git archive --format=tar --prefix=src/ "$commit" | tar -x -C "$work"
src=$work/src
version=$(sed -n 's/^project(Kestu VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
echo "== Kestu $version from $commit"

# No build path in any binary; Debian's hardening for the Linux ones; no
# link time stamp in the Windows ones. Given through the environment, CMake
# adds them to what the toolchain files ask for.
maps="-ffile-prefix-map=$src=. -ffile-prefix-map=$work=."
linux_flags="$maps -D_FORTIFY_SOURCE=2 -fstack-protector-strong"
linux_link="-Wl,-z,relro -Wl,-z,now"
windows_link="-Wl,--no-insert-timestamp"

echo "== Linux build"
# The prefix /usr puts the plug-ins in the system's folders (lib/vst,
# lib/clap, lib/vst3, lib/lv2 below it). Debian's packages link the system's
# zlib rather than carry a copy of it.
zlib=$(gcc -print-file-name=libz.so)
CFLAGS="$linux_flags" CXXFLAGS="$linux_flags" LDFLAGS="$linux_link" \
    cmake -S "$src" -B "$work/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF -DKESTU_DIST_DIR="$dist" \
    -DCMAKE_INSTALL_PREFIX=/usr -DKESTU_ZLIB_STATIC="$zlib" \
    >"$work/linux-configure.log"
cmake --build "$work/linux" -j "$jobs"
(cd "$work/linux" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; exit 1; }
mv "$work/linux/kestu_${version}_amd64.deb" "$dist/"

echo "== Windows builds"
cmake -S "$src" -B "$work/host-tools" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF >"$work/host-tools-configure.log"
cmake --build "$work/host-tools" --target kestu-host-tools -j "$jobs"
for target in win32:i686 win64:x86_64; do
    name=${target%%:*}
    CFLAGS="$maps" CXXFLAGS="$maps" LDFLAGS="$windows_link" \
        cmake -S "$src" -B "$work/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-${target#*:}.cmake" \
        -DKESTU_HOST_TOOLS_DIR="$work/host-tools/host-tools" \
        -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF >"$work/$name-configure.log"
    cmake --build "$work/$name" -j "$jobs"
done

echo "== staging"
# The licence: the repository's own text where it has one.
licence=$src/LICENSE
[ -f "$licence" ] || licence=/usr/share/common-licenses/GPL-3
linux=kestu-$version-linux-x86_64
stage=$work/stage
cmake --install "$work/linux" --prefix "$stage/$linux" --strip >/dev/null
cp "$licence" "$stage/$linux/COPYING"
sed "s/@VERSION@/$version/g" "$src/packaging/INSTALL-linux.txt" >"$stage/$linux/INSTALL"
windows=$stage/kestu-$version-windows
for name in win64 win32; do
    mkdir -p "$windows/$name"
    for file in Kestu.dll Kestu.clap Kestu.vst3 kestu-render.exe; do
        cp -R "$work/$name/$file" "$windows/$name/"
    done
done
# Windows' own line ends in the texts for Windows users.
sed "s/@VERSION@/$version/g; s/\$/\r/" "$src/packaging/INSTALL-windows.txt" >"$windows/INSTALL.txt"
sed 's/$/\r/' "$licence" >"$windows/COPYING.txt"

echo "== Windows installers"
for name in win64 win32; do
    makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DARCH="$name" -DFILES="$windows/$name" \
        -DDOCS="$windows" -DOUTFILE="$dist/Kestu-$version-$name-setup.exe" \
        "$src/packaging/windows/kestu.nsi"
done

echo "== archives"
# Sorted entries, the commit's time, no owner names: the same bytes each run.
find "$stage" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
tar -C "$stage" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -cf - "$linux" | gzip -9 -n >"$dist/$linux.tar.gz"
(cd "$stage" && find "kestu-$version-windows" | sort | zip -X -q -9 "$dist/kestu-$version-windows.zip" -@)
(cd "$dist" && sha256sum -- *.deb *.exe *.tar.gz *.zip >SHA256SUMS)
cat "$dist/SHA256SUMS"

if [ "$check" = yes ]; then
    echo "== checks"
    ctest --test-dir "$work/linux" --output-on-failure -L release
fi

if [ "$again" = yes ]; then
    echo "== the same commit again, in another folder"
    KESTU_RELEASE_COMMIT=$commit KESTU_RELEASE_WORK=$work-again KESTU_RELEASE_DIST=$work-again/dist \
        "$0" --no-check >"$work/again.log" 2>&1 || { tail -n 30 "$work/again.log"; exit 1; }
    if cmp "$dist/SHA256SUMS" "$work-again/dist/SHA256SUMS"; then
        echo "reproducible: both builds gave the same bytes"
        rm -rf "$work-again"
    else
        diff "$dist/SHA256SUMS" "$work-again/dist/SHA256SUMS" >&2 || true
        echo "not reproducible: the files above differ (second build in $work-again)" >&2
        exit 1
    fi
fi
