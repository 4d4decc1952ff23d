# Sourced first by the host tests. Each check ends the test with exit code
# 77, which CTest counts as skipped, when the machine lacks what it names.

# needs_programs PROGRAM...: names looked up on PATH, or executables' paths.
needs_programs() {
    for program; do
        case $program in
        /*) [ -x "$program" ] ;;
        *) command -v "$program" >/dev/null ;;
        esac || { echo "$program is not installed"; exit 77; }
    done
}

# needs_plain_build LIBRARY HOST: the hosts cannot start with the address or
# thread sanitizer's runtime preloaded, which such a build of LIBRARY needs
# (GCC's libasan or libtsan, clang's libclang_rt.asan or .tsan).
needs_plain_build() {
    if ldd "$1" | grep -q 'libasan\|libtsan\|libclang_rt\.\(asan\|tsan\)'; then
        echo "$2 cannot run with the address or thread sanitizer's runtime preloaded"
        exit 77
    fi
}
