#!/bin/sh
# Where `cmake --install` puts Kestu: a prefix given at install time, or at a
# later configure, takes over from the per-user folders a build configured
# without one installs into. Usage: install-folders.sh SOURCE BUILD
set -eu
source=$1
build=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "install-folders: $*" >&2; exit 1; }

expect() { # STAGE ROOT FILE...: the files under ROOT (staged in STAGE), nothing outside it
    stage=$1
    root=$2
    shift 2
    for file in "$@"; do
        [ -e "$stage$root$file" ] || fail "$label: no $root$file"
    done
    while read -r installed; do
        case $installed in "$root/"*) ;; *) fail "$label: $installed lies outside $root" ;; esac
    done <"$build/install_manifest.txt"
}

# The built tree as configured, into a staging folder.
label="as configured"
DESTDIR="$scratch/staged" cmake --install "$build" >"$scratch/install.log"
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
home=$(sed -n 's/^KESTU_USER_HOME:INTERNAL=//p' "$build/CMakeCache.txt")
if [ "$prefix" = "$home/.local" ]; then
    expect "$scratch/staged" "$home" /.vst/Kestu.so /.clap/Kestu.clap /.vst3/Kestu.vst3 /.lv2/Kestu.lv2/manifest.ttl \
        /.local/bin/kestu-render
else
    expect "$scratch/staged" "$prefix" /lib/vst/Kestu.so /lib/clap/Kestu.clap /lib/vst3/Kestu.vst3 \
        /lib/lv2/Kestu.lv2/manifest.ttl /bin/kestu-render
fi

# The same tree under a prefix given only now: nothing lands outside it (the
# user folders least of all).
label="--prefix"
cmake --install "$build" --prefix "$scratch/late" >"$scratch/install.log"
expect "" "$scratch/late" /lib/vst/Kestu.so /lib/clap/Kestu.clap /lib/vst3/Kestu.vst3 /lib/lv2/Kestu.lv2/manifest.ttl \
    /bin/kestu-render

# A build configured without a prefix, then with one: the second one counts.
configure() {
    HOME="$scratch/home" cmake -S "$source" -B "$scratch/build" -G Ninja -DKESTU_BUILD_TESTS=OFF \
        -DKESTU_BUILD_BENCH=OFF "$@" | grep 'cmake --install puts Kestu in:' || fail "no install folders shown"
}
home="$scratch/home"
[ "$(configure)" = "-- cmake --install puts Kestu in: $home/.vst $home/.clap $home/.lv2 $home/.vst3 $home/.local/bin" ] ||
    fail "without a prefix: $(configure)"
system="$scratch/system"
[ "$(configure -DCMAKE_INSTALL_PREFIX="$system")" = \
  "-- cmake --install puts Kestu in: $system/lib/vst $system/lib/clap $system/lib/lv2 $system/lib/vst3 $system/bin" ] ||
    fail "with a prefix given later: $(configure -DCMAKE_INSTALL_PREFIX="$system")"
echo "install folders follow the prefix"
