#!/usr/bin/env python3
"""make-test-midi.py OUT.mid: notes from key 24 to 96 at many velocities,
legato overlaps, pitch bend and the modulation wheel, no program changes."""
import struct
import sys

def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.insert(0, 0x80 | (value & 0x7F))
        value >>= 7
    return bytes(out)

division = 480  # ticks per quarter note at the default 120 bpm: 960 ticks a second
events = []
for i in range(40):
    tick = 60 + i * 96
    key = 24 + (i * 7) % 73
    velocity = 1 + (i * 37) % 127
    events.append((tick, bytes([0x90, key, velocity])))
    events.append((tick + (140 if i % 3 == 0 else 80), bytes([0x80, key, 0])))
    if i % 4 == 1:
        events.append((tick + 30, bytes([0xE0, (i * 13) % 128, (i * 29) % 128])))
    if i % 5 == 2:
        events.append((tick + 45, bytes([0xB0, 1, (i * 11) % 128])))
events.sort(key=lambda e: e[0])
track = b""
last = 0
for tick, message in events:
    track += vlq(tick - last) + message
    last = tick
track += vlq(480) + b"\xFF\x2F\x00"
data = b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(track)) + track
open(sys.argv[1], "wb").write(data)
