#!/usr/bin/env python3
"""Renders every factory program at the pitch it is meant for and measures it.

For each program: one note of velocity 127 (held 1.5 s, 3 s for pads) through
kestu-render, then
  peak       largest sample
  level      RMS of the loudest 100 ms of the held note, in dB against program 0
  f0         fundamental: the lowest spectral peak within 20 dB of the strongest
  centroid   spectral centroid of the held note (Hz)
  attack     time until the 10 ms RMS reaches 90 % of its maximum
  fall20     time from that maximum until the level is 20 dB below it (held note)
  release    time after the note-off until the level is 40 dB below the note-off level
  move       spread of the 50 ms RMS over the held note after the attack (max - min, dB)
  sweep      spread of the spectral centroid over the held note (ratio max/min)
  low        share of the energy below 150 Hz (dB)

Usage: analyse.py [--plugin build/Kestu.so] [--render build/kestu-render]
                  [--programs 0,5,7-9] [--png DIR] [--keep DIR]
Python standard library only; renders run in parallel.
"""

import argparse
import cmath
import concurrent.futures
import math
import os
import pathlib
import struct
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import make_audition  # noqa: E402

RATE = 44100

# Measuring pitch and family of every slot; the CTest test keeps the same table.
BASS, MID, LEAD, PAD = "bass", "mid", "lead", "pad"
FAMILY = {}
for slot in (0, 1, 2, 3, 7, 8, 9, 10, 14, 15, 16, 17, 18, 19, 22, 23, 25, 26, 28, 29, 61):
    FAMILY[slot] = BASS
for slot in (4, 5, 6, 11, 12, 13, 20, 21, 24, 27, 30, 31, 32, 44, 60, 62, 63):
    FAMILY[slot] = MID
for slot in range(33, 44):
    FAMILY[slot] = LEAD
for slot in range(45, 60):
    FAMILY[slot] = PAD
NOTE = {BASS: 45, MID: 57, LEAD: 69, PAD: 57}
HELD = {BASS: 1.5, MID: 1.5, LEAD: 1.5, PAD: 3.0}


def read_wav(path):
    """First channel of a 32-bit float or 16/24-bit PCM WAV file."""
    data = pathlib.Path(path).read_bytes()
    pos = 12
    fmt = None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
        elif kind == b"data":
            tag, channels, _, _, _, bits = fmt
            step = channels * bits // 8
            if bits == 32 and tag in (3, 0xFFFE):
                return [struct.unpack_from("<f", body, i)[0] for i in range(0, len(body) - step + 1, step)]
            scale = float(1 << (bits - 1))
            width = bits // 8
            return [int.from_bytes(body[i:i + width], "little", signed=True) / scale
                    for i in range(0, len(body) - step + 1, step)]
        pos += 8 + size + (size & 1)
    raise ValueError(f"{path}: no data chunk")


def fft(a):
    n = len(a)
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j ^= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    length = 2
    while length <= n:
        w_len = cmath.exp(-2j * math.pi / length)
        half = length // 2
        twiddles = [w_len ** k for k in range(half)]
        for start in range(0, n, length):
            for k in range(half):
                u = a[start + k]
                v = a[start + k + half] * twiddles[k]
                a[start + k] = u + v
                a[start + k + half] = u - v
        length <<= 1
    return a


def power_spectrum(x, begin, size):
    window = [0.35875 - 0.48829 * math.cos(2 * math.pi * i / size) + 0.14128 * math.cos(4 * math.pi * i / size)
              - 0.01168 * math.cos(6 * math.pi * i / size) for i in range(size)]
    a = fft([complex(x[begin + i] * window[i]) for i in range(size)])
    return [abs(c) ** 2 for c in a[:size // 2 + 1]]


def fundamental(power, bin_hz):
    first = max(2, int(20 / bin_hz))
    strongest = max(power[first:])
    for k in range(first, len(power) - 1):
        if power[k] >= strongest * 0.01 and power[k] >= power[k - 1] and power[k] >= power[k + 1]:
            a, b, c = (math.log(power[k + d] + 1e-300) for d in (-1, 0, 1))
            offset = 0.5 * (a - c) / (a - 2 * b + c) if a - 2 * b + c != 0 else 0.0
            return (k + offset) * bin_hz
    return 0.0


def centroid(power, bin_hz):
    total = sum(power[1:])
    return sum(p * k * bin_hz for k, p in enumerate(power)) / total if total > 0 else 0.0


def window_rms(x, begin, end, size):
    out = []
    for start in range(begin, end - size + 1, size):
        out.append(math.sqrt(sum(v * v for v in x[start:start + size]) / size))
    return out


def db(v):
    return 20 * math.log10(max(v, 1e-12))


def measure(x, held_seconds):
    held = int(held_seconds * RATE)
    ten = int(0.01 * RATE)
    env = window_rms(x, 0, held, ten)
    top = max(env) if env else 0.0
    peak = max(abs(v) for v in x)
    attack_windows = next((i for i, e in enumerate(env) if e >= 0.9 * top), 0)
    attack = (attack_windows + 1) * 0.01
    top_at = env.index(top) if top > 0 else 0
    fall = next((i - top_at for i in range(top_at, len(env)) if env[i] < top * 0.1), None)
    # Loudest 100 ms (10 windows of 10 ms) of the held note: the sustain of a held
    # sound, the body of a plucked one.
    power = [e * e for e in env]
    level = max(math.sqrt(sum(power[i:i + 10]) / 10) for i in range(0, max(1, len(power) - 9)))
    # Release: from the note-off to 40 dB below the level at the note-off.
    after = window_rms(x, held, len(x), ten)
    at_off = env[-1] if env else 0.0
    release = next((i * 0.01 for i, e in enumerate(after) if e < at_off * 0.01), None)
    fifty = window_rms(x, int(attack * RATE), held, int(0.05 * RATE))
    move = db(max(fifty)) - db(min(fifty)) if fifty else 0.0
    size = 8192
    begin = min(max(int(attack * RATE), int(0.05 * RATE)), max(0, held - size))
    spectrum = power_spectrum(x, begin, size)
    bin_hz = RATE / size
    low = 10 * math.log10(max(sum(spectrum[1:int(150 / bin_hz) + 1]), 1e-30) / max(sum(spectrum[1:]), 1e-30))
    cents = []
    for start in range(int(0.05 * RATE), held - 2048, int(0.1 * RATE)):
        cents.append(centroid(power_spectrum(x, start, 2048), RATE / 2048))
    sweep = max(cents) / max(min(cents), 1e-9) if cents else 1.0
    return {
        "peak": peak, "level": level, "f0": fundamental(spectrum, bin_hz), "centroid": centroid(spectrum, bin_hz),
        "attack": attack, "fall20": None if fall is None else fall * 0.01, "release": release,
        "move": move, "sweep": sweep, "low": low,
    }


def parse_slots(text):
    slots = []
    for part in text.split(","):
        lo, _, hi = part.partition("-")
        slots.extend(range(int(lo), int(hi or lo) + 1))
    return slots


def render(args, folder, slot):
    family = FAMILY[slot]
    midi = folder / f"measure-{slot}.mid"
    held_ticks = int(HELD[family] * 960)
    midi.write_bytes(make_audition.midi_file([(0, held_ticks, NOTE[family], 127)], held_ticks + 1440))
    wav = (pathlib.Path(args.keep) if args.keep else folder) / f"program-{slot:02d}.wav"
    subprocess.run([args.render, args.plugin, str(midi), "-o", str(wav), "--program", str(slot), "--tail", "0",
                    "--quiet"], check=True)
    result = measure(read_wav(wav), HELD[family])
    if args.png:
        png = pathlib.Path(args.png) / f"program-{slot:02d}.png"
        subprocess.run(["sox", str(wav), "-n", "remix", "1", "spectrogram", "-x", "600", "-y", "257", "-z", "90",
                        "-t", f"program {slot}", "-o", str(png)], check=True)
    return slot, result


def names(path):
    out = {}
    for line in pathlib.Path(path).read_text().splitlines():
        if line.startswith("program "):
            slot, _, rest = line[8:].partition(" ")
            out[int(slot)] = rest.strip('"')
    return out


def main():
    root = HERE.parent.parent
    parser = argparse.ArgumentParser()
    parser.add_argument("--plugin", default=str(root / "build/Kestu.so"))
    parser.add_argument("--render", default=str(root / "build/kestu-render"))
    parser.add_argument("--presets", default=str(root / "resources/presets/factory.presets"))
    parser.add_argument("--programs", default="0-63")
    parser.add_argument("--png")
    parser.add_argument("--keep")
    args = parser.parse_args()
    for folder in (args.png, args.keep):
        if folder:
            os.makedirs(folder, exist_ok=True)
    slots = sorted(set([0] + parse_slots(args.programs)))
    title = names(args.presets)
    with tempfile.TemporaryDirectory() as temp, concurrent.futures.ProcessPoolExecutor() as pool:
        results = dict(pool.map(render, [args] * len(slots), [pathlib.Path(temp)] * len(slots), slots))
    reference = results[0]["level"]
    print(f"program 0: level {db(reference):.1f} dBFS RMS, peak {results[0]['peak']:.2f}")
    print(f"{'slot':>4} {'name':<17} {'fam':<4} {'peak':>5} {'dB':>6} {'f0':>7} {'centr':>6} {'att':>5} "
          f"{'fall20':>6} {'rel':>5} {'move':>5} {'sweep':>5} {'low':>6}")
    for slot in slots:
        r = results[slot]
        fmt = lambda v: "   -  " if v is None else f"{v:6.2f}"  # noqa: E731
        print(f"{slot:4d} {title.get(slot, '?'):<17} {FAMILY[slot]:<4} {r['peak']:5.2f} "
              f"{db(r['level']) - db(reference):+6.1f} {r['f0']:7.1f} {r['centroid']:6.0f} {r['attack']:5.2f} "
              f"{fmt(r['fall20'])} {fmt(r['release'])[1:]} {r['move']:5.1f} {r['sweep']:5.2f} {r['low']:6.1f}")


if __name__ == "__main__":
    main()
