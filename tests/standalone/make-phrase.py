#!/usr/bin/env python3
"""Writes the short MIDI phrase the standalone program's tests play: notes
across the keyboard at several velocities, a legato pair, pitch bend, the
modulation wheel and a program change, about two and a half seconds.

usage: make-phrase.py OUTPUT.mid [PROGRAM]
"""
import struct
import sys

TICKS = 480  # per quarter note, at the default 120 bpm: 960 ticks a second


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def phrase(program):
    events = []  # (tick, bytes)
    if program is not None:
        events.append((0, bytes([0xC0, program])))
    for i, (key, velocity) in enumerate([(36, 127), (60, 90), (84, 40), (48, 1)]):
        on = 100 + i * 380
        events.append((on, bytes([0x90, key, velocity])))
        events.append((on + 300, bytes([0x80, key, 0])))
    # A legato pair with the wheel and a bend under it.
    events += [(1700, bytes([0x90, 67, 100])), (1800, bytes([0xB0, 1, 90])), (1850, bytes([0x90, 70, 100])),
               (1900, bytes([0x80, 67, 0])), (1950, bytes([0xE0, 0x00, 0x60])), (2150, bytes([0x90, 70, 0])),
               (2160, bytes([0xE0, 0x00, 0x40])), (2170, bytes([0xB0, 1, 0]))]
    events.sort(key=lambda e: e[0])
    track = b""
    now = 0
    for tick, data in events:
        track += vlq(tick - now) + data
        now = tick
    track += vlq(0) + b"\xff\x2f\x00"
    return b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + b"MTrk" + struct.pack(">I", len(track)) + track


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(phrase(int(sys.argv[2]) if len(sys.argv) > 2 else None))
