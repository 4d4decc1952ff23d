#!/bin/sh
# Installs the Debian packages Kestu needs, when they are missing.
#   scripts/setup.sh          what building the plug-in and rendering need
#   scripts/setup.sh --tests  also what the test suite needs (a real host,
#                             Python to measure its renders, comparison
#                             synths, a 32-bit compiler, clang)
# Runs apt-get as root, or through sudo for another user.
set -eu

# cairo and FreeType draw the editor's artwork and rasterise its font
# (Liberation Sans) at build time; Xlib is the editor's window.
packages="cmake ninja-build g++ pkg-config libsndfile1-dev libcairo2-dev libfreetype-dev fonts-liberation libx11-dev libxext-dev"
if [ "${1:-}" = "--tests" ]; then
    packages="$packages googletest libgtest-dev libbenchmark-dev g++-multilib ardour python3 amsynth dpf-plugins-vst clang libclang-rt-14-dev xvfb xauth libxtst-dev xdotool x11-utils x11-apps"
fi

missing=""
for package in $packages; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $package"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
else
    as_root="sudo"
fi
echo "Installing:$missing"
$as_root apt-get update -qq
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
