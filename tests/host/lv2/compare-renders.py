#!/usr/bin/env python3
"""compare-renders.py RECORDED.wav REFERENCE.wav: the recording, moved by
the whole blocks of latency the live host adds, must hold the reference's
32-bit float samples bit for bit. Prints the figures."""
import struct
import sys

def samples(path):
    data = open(path, "rb").read()
    at = 12
    while at < len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"data":
            return struct.unpack("<%dI" % (size // 4), data[at + 8:at + 8 + size])
        at += 8 + size + (size & 1)
    sys.exit(path + ": no data")

recorded, reference = samples(sys.argv[1]), samples(sys.argv[2])
def first_sound(values):
    # Bit patterns: anything but +0 and -0 is sound.
    return next((i for i, v in enumerate(values) if v & 0x7FFFFFFF), None)
r, v = first_sound(recorded), first_sound(reference)
if r is None or v is None:
    sys.exit("FAIL: a render is silent")
shift = (r - v) // 2 * 2
frames = min(len(recorded) - shift, len(reference)) // 2
if shift < 0 or frames < len(reference) // 4:
    sys.exit("FAIL: the recording does not line up with the reference (shift %d samples)" % (shift // 2))
differing = sum(1 for i in range(frames * 2) if recorded[shift + i] != reference[i])
print("latency %d frames; %d frames compared, %d samples differ" % (shift // 2, frames, differing))
sys.exit(1 if differing else 0)
