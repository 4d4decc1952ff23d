#!/bin/sh
# Every face and program reports the one version the build was given.
#   check-versions.sh VERSION VERSION-REPORT KESTU-RENDER VST2.so PLUGIN.clap BUNDLE.vst3 BUNDLE.lv2 [KESTU]
# KESTU, the standalone JACK program, where it is built.
# VERSION-REPORT prints "face version" lines; LV2 holds only minor.micro.
set -eu
version=$1 report=$2 render=$3
shift 3
standalone=${5:-}
[ $# -gt 4 ] && set -- "$1" "$2" "$3" "$4"
lv2_part=${version#*.}
failed=0
expect() { # what was reported, by whom
    if [ "$1" = "$2" ]; then
        echo "ok   $3 $1"
    else
        echo "FAIL $3 reports '$1', expected '$2'"
        failed=1
    fi
}
lines=$("$report" "$@")
echo "$lines" | grep -q . || { echo "version-report printed nothing"; exit 1; }
for face in vst2 clap vst3 editor; do
    expect "$(echo "$lines" | sed -n "s/^$face //p")" "$version" "$face"
done
expect "$(echo "$lines" | sed -n 's/^lv2 //p')" "$lv2_part" "lv2 (minor.micro)"
expect "$("$render" --version)" "kestu-render $version" "kestu-render --version"
if [ -n "$standalone" ]; then
    expect "$("$standalone" --version)" "kestu $version" "kestu --version"
fi
exit $failed
