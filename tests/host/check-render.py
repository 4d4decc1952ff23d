#!/usr/bin/env python3
"""Measures a WAV rendered by a host against the notes it was asked to play.

usage: check-render.py FILE.wav "KEY ON OFF VELOCITY, ..." [STEPS]   (times in seconds)

STEPS: equal steps to the octave from key 69 (default 12, A 440 Hz; any other
count is a Scala scale without a map, from the synth's own A, 439.96 Hz).

Each note must sound on both channels, at the pitch of its key; the file must
be silent before the first note and silent again once the last has released.
"""
import math
import sys
import wave

SOUNDING_DB = -40.0   # RMS each channel must exceed while a note is held
SILENT_DB = -60.0     # level nothing may exceed before the first note / after the release
RELEASE_S = 0.6       # factory program 0 fades below SILENT_DB well within this
PITCH_TOLERANCE = 0.02  # a third of a semitone
# Factory program 0 (a bass) sounds its lowest oscillator an octave below the key,
# so that is the period of the waveform.
OCTAVES_BELOW_KEY = 1


def db(x):
    return 20.0 * math.log10(max(x, 1e-12))


def read(path):
    with wave.open(path, "rb") as w:
        channels, width, rate, frames = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
        raw = w.readframes(frames)
    if width not in (2, 3, 4):
        sys.exit(f"{path}: unexpected sample width {width}")
    scale = float(1 << (8 * width - 1))
    step = width * channels
    data = [[int.from_bytes(raw[f * step + c * width:f * step + (c + 1) * width], "little", signed=True) / scale
             for f in range(frames)] for c in range(channels)]
    return rate, data


def rms(x):
    return math.sqrt(sum(v * v for v in x) / len(x)) if x else 0.0


def period_hz(x, rate, lowest=25.0, highest=1000.0):
    """Fundamental by normalised autocorrelation: the shortest lag whose
    correlation comes close to the best one, so multiples of the period lose."""
    step = 4  # the range of interest sits far below the decimated Nyquist
    y = [sum(x[i:i + step]) / step for i in range(0, len(x) - step + 1, step)]
    mean = sum(y) / len(y)
    y = [v - mean for v in y]
    r = rate / step
    lags = range(int(r / highest), int(r / lowest) + 2)
    corr = []
    for lag in lags:
        a, b = y[:len(y) - lag], y[lag:]
        norm = math.sqrt(sum(v * v for v in a) * sum(v * v for v in b))
        corr.append(sum(p * q for p, q in zip(a, b)) / norm if norm else 0.0)
    best = max(corr)
    for i in range(1, len(corr) - 1):
        if corr[i] >= 0.9 * best and corr[i] >= corr[i - 1] and corr[i] >= corr[i + 1]:
            y0, y1, y2 = corr[i - 1], corr[i], corr[i + 1]
            bend = y0 - 2 * y1 + y2
            shift = 0.5 * (y0 - y2) / bend if bend else 0.0
            return r / (lags[i] + shift)
    return 0.0


def main():
    path, spec = sys.argv[1], sys.argv[2]
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 12
    reference = 440.0 if steps == 12 else 8.175 * 2 ** (6900 / 1200)
    notes = [tuple(float(v) for v in n.split()) for n in spec.split(",")]
    rate, data = read(path)
    length = len(data[0]) / rate
    print(f"{path}: {len(data)} channels, {rate} Hz, {length:.2f} s")
    failures = []
    if len(data) != 2:
        failures.append(f"expected 2 channels, found {len(data)}")

    def window(channel, start, end):
        return data[channel][int(start * rate):int(end * rate)]

    first_on = min(n[1] for n in notes)
    last_off = max(n[2] for n in notes)
    for c in range(len(data)):
        before = db(max((abs(v) for v in window(c, 0.0, first_on)), default=0.0))
        print(f"channel {c}: peak before the first note {before:.1f} dBFS")
        if before > SILENT_DB:
            failures.append(f"channel {c} sounds before the first note ({before:.1f} dBFS)")
        if last_off + RELEASE_S < length:
            after = db(rms(window(c, last_off + RELEASE_S, length)))
            print(f"channel {c}: RMS {RELEASE_S} s after the last note {after:.1f} dBFS")
            if after > SILENT_DB:
                failures.append(f"channel {c} still sounds after the last release ({after:.1f} dBFS)")

    for key, on, off, _velocity in notes:
        # Skip the attack; the key is held until `off`.
        levels = [db(rms(window(c, on + 0.02, off))) for c in range(len(data))]
        expected = reference * 2 ** ((key - 69) / steps) / 2 ** OCTAVES_BELOW_KEY
        measured = period_hz(window(0, on + 0.1, off - 0.05), rate)
        print(f"note {int(key)} {on:.2f}-{off:.2f} s: RMS " + " ".join(f"{v:.1f}" for v in levels)
              + f" dBFS, {measured:.2f} Hz (expected {expected:.2f} Hz)")
        for c, level in enumerate(levels):
            if level < SOUNDING_DB:
                failures.append(f"note {int(key)} is silent on channel {c} ({level:.1f} dBFS)")
        if abs(measured / expected - 1.0) > PITCH_TOLERANCE:
            failures.append(f"note {int(key)} sounds at {measured:.2f} Hz, expected {expected:.2f} Hz")

    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
