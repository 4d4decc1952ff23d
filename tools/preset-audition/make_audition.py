#!/usr/bin/env python3
"""Writes the MIDI files used to audition and measure the factory programs.

Phrases, to listen to (120 bpm, format 0, one channel):
  bass.mid    a bass line in octaves 1-2 with two legato overlaps
  lead.mid    a lead phrase in octaves 4-5 with legato overlaps (for glide)
  pad.mid     a chord-root note held for 4 s, then released
  pluck.mid   short staccato notes

Single notes, to measure (velocity 127, held 1.5 s, then 1.5 s of silence):
  note-NN.mid for the measuring pitches NN = 45 (basses), 57 (pads and
  effects) and 69 (leads).

Deterministic: the same script always writes the same bytes.
Usage: make_audition.py [OUTPUT_DIR]   (default: out/audition)
"""

import pathlib
import struct
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "demo-midi"))
from make_demo_mid import vlq  # noqa: E402

TICKS = 480  # per quarter note; 120 bpm, so one tick is 1/960 s
TEMPO = 500000
MEASURE_NOTES = (45, 57, 69)


def midi_file(notes, end_tick):
    """notes: (start tick, length in ticks, key, velocity)."""
    events = []
    for start, length, key, velocity in notes:
        events.append((start + length, 0, bytes([0x80, key, 0])))
        events.append((start, 1, bytes([0x90, key, velocity])))
    # Note-offs before note-ons at the same tick, then by time.
    events.sort(key=lambda e: (e[0], e[1]))
    data = bytearray(b"\x00\xff\x51\x03" + TEMPO.to_bytes(3, "big"))
    now = 0
    for tick, _, message in events:
        data += vlq(tick - now) + message
        now = tick
    data += vlq(max(0, end_tick - now)) + b"\xff\x2f\x00"
    header = b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS)
    return header + b"MTrk" + struct.pack(">I", len(data)) + bytes(data)


def phrase(keys, step, gate, velocity=110):
    """Notes one step apart; a gate above 1 overlaps the next note (legato)."""
    return [(i * step, int(step * g), k, velocity) for i, (k, g) in enumerate(zip(keys, gate))]


def files():
    eighth = TICKS // 2
    bass = phrase([33, 33, 45, 40, 36, 38, 31, 43, 33, 45],
                  eighth, [0.8, 0.5, 0.8, 1.2, 0.8, 1.2, 0.8, 0.8, 0.5, 2.0])
    lead = phrase([69, 72, 76, 74, 72, 79, 77, 76, 72, 69],
                  TICKS, [0.9, 1.1, 1.1, 0.9, 0.9, 1.1, 1.1, 0.9, 1.1, 2.0])
    pad = [(0, 8 * TICKS, 57, 100)]
    pluck = phrase([57, 60, 64, 67, 69, 67, 64, 60], eighth, [0.3] * 8)
    out = {
        "bass.mid": midi_file(bass, 12 * eighth),
        "lead.mid": midi_file(lead, 12 * TICKS),
        "pad.mid": midi_file(pad, 12 * TICKS),
        "pluck.mid": midi_file(pluck, 10 * eighth),
    }
    for key in MEASURE_NOTES:
        out[f"note-{key}.mid"] = midi_file([(0, 3 * TICKS, key, 127)], 6 * TICKS)
    return out


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "out/audition")
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in files().items():
        (folder / name).write_bytes(data)
        print(folder / name)


if __name__ == "__main__":
    main()
