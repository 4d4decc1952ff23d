#!/bin/sh
# Installs the Debian packages Kestu needs, when they are missing.
#   scripts/setup.sh          what building the plug-in and rendering need
#   scripts/setup.sh --tests  also what the test suite needs (real hosts,
#                             Python to measure their renders, comparison
#                             synths, a 32-bit compiler, clang)
#   scripts/setup.sh --windows  what cross-building for Windows needs
#   scripts/setup.sh --windows-tests  also wine (64- and 32-bit) to run
#                             the Windows tests, and a headless display
#   scripts/setup.sh --release  what scripts/release.sh needs: the Windows
#                             tests' packages and the hosts its checks drive,
#                             the packaging tools (CPack's dpkg-shlibdeps,
#                             lintian, NSIS, zip)
# Runs apt-get as root, or through sudo for another user.
set -eu

release=no
if [ "${1:-}" = "--release" ]; then
    release=yes
    "$0" --tests
    set -- --windows-tests
fi

# cairo and FreeType draw the editor's artwork and rasterise its font
# (Liberation Sans) at build time; Xlib is the editor's window.
packages="cmake ninja-build g++ pkg-config libcairo2-dev libfreetype-dev fonts-liberation libx11-dev libxext-dev"
# zlib packs the editor's artwork for its larger scales (linked statically).
packages="$packages zlib1g-dev"
# LV2: the format's headers for Kestu.lv2, lilv for kestu-render's LV2 host.
packages="$packages lv2-dev liblilv-dev"
# dpf-source installs the CLAP headers Kestu.clap is built against and the VST 3
# interface headers ("travesty") the VST 3 build uses in place, on Linux and Windows.
packages="$packages dpf-source"
# The standalone program: JACK for audio and MIDI, liblo for session managers.
packages="$packages libjack-jackd2-dev liblo-dev"
if [ "${1:-}" = "--tests" ]; then
    packages="$packages libsndfile1-dev googletest libgtest-dev libbenchmark-dev g++-multilib ardour python3 amsynth dpf-plugins-vst clang libclang-rt-14-dev xvfb xauth libxtst-dev xdotool x11-utils x11-apps zenity"
    # Qtractor's editor test: JACK's dummy driver, the sequencer stand-in
    # built with gcc, ImageMagick to find the plug-in's entry on screen.
    packages="$packages qtractor jackd2 imagemagick gcc libc6-dev"
fi
if [ "${1:-}" = "--tests" ]; then
    # Kestu.lv2 checked by lv2_validate (lv2-dev with sordi), lv2info and jalv on JACK's dummy driver.
    packages="$packages lilv-utils sordi jalv jackd2 libjack-jackd2-dev"
fi
if [ "${1:-}" = "--tests" ]; then
    # The CLAP test in Qtractor also measures the master out with SoX.
    packages="$packages sox"
fi
# Installed without the packages they only recommend.
lean=""
if [ "${1:-}" = "--tests" ]; then
    # The real file chooser test drives KDE's dialog too. Without its
    # recommendations kdialog brings about 70 KDE Frameworks packages (12 MB
    # to download, 73 MB installed on top of the rest); with them, Plasma's
    # system settings, udev and more, about twice that.
    lean="$lean kdialog"
fi
if [ "${1:-}" = "--windows" ] || [ "${1:-}" = "--windows-tests" ]; then
    packages="$packages g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-i686 binutils-mingw-w64-x86-64 googletest"
    packages="$packages libz-mingw-w64-dev"
fi
if [ "${1:-}" = "--windows-tests" ]; then
    # 32-bit programs run in wine32, from the i386 architecture.
    packages="$packages wine wine64 wine32:i386 xvfb xauth python3"
fi
if [ "$release" = yes ]; then
    packages="$packages dpkg-dev lintian nsis zip unzip desktop-file-utils lilv-utils ardour"
fi

# not_installed PACKAGE...: those of them not installed.
not_installed() {
    for package; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || printf ' %s' "$package"
    done
}
missing=$(not_installed $packages)
missing_lean=$(not_installed $lean)
[ -z "$missing$missing_lean" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
echo "Installing:$missing$missing_lean"
case "$missing" in
*:i386*)
    dpkg --print-foreign-architectures | grep -qx i386 || $as_root dpkg --add-architecture i386 ;;
esac
$as_root apt-get update -qq
[ -z "$missing" ] || $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
[ -z "$missing_lean" ] ||
    $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing_lean
