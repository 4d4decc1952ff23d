#!/usr/bin/env python3
"""Writes resources/demo/demo.mid, the demo tune kestu-render plays.

About 20 seconds at 120 beats per minute, format 1 with two tracks: a bass
riff for the first five bars, then a lead phrase for the last five with legato
overlaps (for glide), pitch bends and modulation-wheel moves. The two parts
take turns, so a monophonic synth plays the whole tune as one line.

Deterministic: the same script always writes the same bytes.
Usage: make_demo_mid.py [OUTPUT]   (default: resources/demo/demo.mid)
"""

import pathlib
import struct
import sys

TICKS_PER_QUARTER = 480
BAR = 4 * TICKS_PER_QUARTER
EIGHTH = TICKS_PER_QUARTER // 2
MICROS_PER_QUARTER = 500000  # 120 bpm: one bar is two seconds
CHANNEL = 0


# The riff plays the first factory program ("PwmBass 1"), the plug-in's
# sound after loading; the phrase switches to "Lead", which glides. A program
# change silences the voice, so it comes after the riff's last note ends.
LEAD_PROGRAM = 37


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def meta(kind, payload):
    return bytes([0xFF, kind]) + vlq(len(payload)) + payload


def track_chunk(events):
    """events: (tick, bytes) pairs; channel messages share running status."""
    data = bytearray()
    now = 0
    running = None
    # Sorting by tick alone keeps the given order at equal ticks.
    for tick, message in sorted(events, key=lambda e: e[0]):
        data += vlq(tick - now)
        now = tick
        status = message[0]
        if status < 0xF0 and status == running:
            data += message[1:]
        else:
            data += message
            running = status if status < 0xF0 else None
    data += vlq(0) + meta(0x2F, b"")
    return b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def note(events, tick, length, key, velocity):
    events.append((tick, bytes([0x90 | CHANNEL, key, velocity])))
    events.append((tick + length, bytes([0x90 | CHANNEL, key, 0])))  # velocity 0: note-off


def bend(events, tick, value):
    value = max(0, min(16383, value))
    events.append((tick, bytes([0xE0 | CHANNEL, value & 0x7F, value >> 7])))


def controller(events, tick, number, value):
    events.append((tick, bytes([0xB0 | CHANNEL, number, value])))


def bass_track():
    events = [
        (0, meta(0x03, b"Bass")),
        (0, meta(0x51, MICROS_PER_QUARTER.to_bytes(3, "big"))),
        (0, meta(0x58, bytes([4, 2, 24, 8]))),
    ]
    riff = [0, 0, 12, 0, 10, 0, 3, 5]  # semitones above each bar's root, one per eighth
    roots = [33, 33, 29, 31, 33]       # A1 A1 F1 G1 A1
    for bar, root in enumerate(roots):
        for step, offset in enumerate(riff):
            tick = bar * BAR + step * EIGHTH
            accent = 110 if step % 4 == 0 else 88
            note(events, tick, EIGHTH * 3 // 4, root + offset, accent)
    return track_chunk(events)


def lead_track():
    start = 5 * BAR
    # The lead gets its own sound, chosen just after the last bass note ends.
    events = [
        (0, meta(0x03, b"Lead")),
        (start - EIGHTH // 8, bytes([0xC0 | CHANNEL, LEAD_PROGRAM])),
        (start, bytes([0xB0 | CHANNEL, 1, 0])),
    ]
    # (key, start in eighths from the phrase start, length in eighths, legato)
    phrase = [
        (76, 0, 2, False), (74, 2, 1, True), (72, 3, 1, True), (74, 4, 4, False),
        (76, 8, 2, True), (79, 10, 2, True), (81, 12, 4, False),
        (79, 16, 1, True), (76, 17, 1, True), (74, 18, 2, False), (72, 20, 2, True),
        (74, 22, 2, True), (76, 24, 8, False),
        (69, 32, 8, False),
    ]
    overlap = EIGHTH // 4
    for key, at, length, legato in phrase:
        tick = start + at * EIGHTH
        duration = length * EIGHTH + (overlap if legato else -overlap)
        note(events, tick, duration, key, 100)

    # A scoop up into the long A5 and back, two semitones at a 2-semitone range.
    a5 = start + 12 * EIGHTH
    for i in range(16):
        bend(events, a5 + i * 30, 8192 - 4096 + i * 256)
    bend(events, a5 + 16 * 30, 8192)
    # A fall off the held E5.
    e5_end = start + 32 * EIGHTH
    for i in range(12):
        bend(events, e5_end - 12 * 40 + i * 40, 8192 - i * 500)
    bend(events, e5_end, 8192)
    # Vibrato through the modulation wheel: in over the long D5, again on the last note.
    d5 = start + 4 * EIGHTH
    for i in range(16):
        controller(events, d5 + i * 60, 1, i * 6)
    controller(events, d5 + 4 * EIGHTH, 1, 0)
    a4 = start + 32 * EIGHTH
    for i in range(24):
        controller(events, a4 + i * 80, 1, min(127, i * 6))
    controller(events, a4 + 8 * EIGHTH, 1, 0)
    return track_chunk(events)


def main():
    out = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else (
        pathlib.Path(__file__).resolve().parents[2] / "resources" / "demo" / "demo.mid")
    header = b"MThd" + struct.pack(">IHHH", 6, 1, 2, TICKS_PER_QUARTER)
    out.write_bytes(header + bass_track() + lead_track())


if __name__ == "__main__":
    main()
