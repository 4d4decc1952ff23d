#!/bin/sh
# kestu-render plays the demo song through Kestu.vst3 and through Kestu.so.
# The two WAVs are the same sample for sample, the song's program change
# included: both formats take it in the block that holds it.
#   vst3-render-demo.sh <kestu-render> <Kestu.vst3> <Kestu.so> <demo.mid>
set -eu
command -v python3 >/dev/null || { echo "python3 is not installed"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM
"$1" "$2" "$4" -o "$scratch/vst3.wav" --quiet
"$1" "$3" "$4" -o "$scratch/vst2.wav" --quiet
python3 - "$scratch/vst3.wav" "$scratch/vst2.wav" <<'PY'
import struct, sys
def samples(path):
    data = open(path, "rb").read()
    at = data.index(b"data") + 8
    return struct.unpack("<%df" % ((len(data) - at) // 4), data[at:])
a, b = samples(sys.argv[1]), samples(sys.argv[2])
first = next((i for i, (p, q) in enumerate(zip(a, b)) if p != q), None)
peak = max(abs(v) for v in a)
print(f"{len(a) // 2} frames, peak {peak:.3f}; first differing frame: {first // 2 if first is not None else 'none'}")
if len(a) != len(b) or peak < 0.01:
    sys.exit("the renders differ in length, or the VST 3 one is silent")
if first is not None:
    sys.exit("the renders differ")
PY
