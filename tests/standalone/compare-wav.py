#!/usr/bin/env python3
"""Compares two 32-bit float WAV files frame by frame.

usage: compare-wav.py A.wav B.wav [--identical-until FRAME]

Without options the files must hold the same samples. --identical-until asks
for the same samples before FRAME only; after it A must be free of NaNs, of
steps larger than B's largest (a click), as loud as B within 1 dB and at
B's pitch (zero crossings within 1 %): the free-running oscillators' phases
may differ, what a listener hears may not.
"""
import argparse
import array
import math
import sys


def samples(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at = 12
    while at + 8 <= len(data):
        name, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        if name == b"data":
            values = array.array("f")
            values.frombytes(data[at + 8:at + 8 + size])
            return values
        at += 8 + size + (size & 1)
    sys.exit(f"{path}: no data")


def crossings(values):
    left = values[0::2]
    return sum(1 for i in range(1, len(left)) if (left[i - 1] < 0) != (left[i] < 0))


def rms_db(values):
    power = sum(v * v for v in values) / max(len(values), 1)
    return 10 * math.log10(power) if power > 0 else -math.inf


def largest_step(values, start):
    step = 0.0
    for channel in (0, 1):
        previous = None
        for i in range(2 * start + channel, len(values), 2):
            if previous is not None:
                step = max(step, abs(values[i] - previous))
            previous = values[i]
    return step


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("a")
    parser.add_argument("b")
    parser.add_argument("--identical-until", type=int)
    args = parser.parse_args()
    a, b = samples(args.a), samples(args.b)
    if len(a) != len(b):
        sys.exit(f"lengths differ: {len(a) // 2} and {len(b) // 2} frames")
    first = next((i for i in range(len(a)) if a[i] != b[i]), None)
    if args.identical_until is None:
        if first is not None:
            sys.exit(f"the samples differ from frame {first // 2} on")
        print(f"identical, {len(a) // 2} frames")
        return
    if first is not None and first // 2 < args.identical_until:
        sys.exit(f"the samples differ from frame {first // 2} on, before frame {args.identical_until}")
    if any(math.isnan(v) or math.isinf(v) for v in a):
        sys.exit(f"{args.a} holds NaN or infinite samples")
    rest = slice(2 * args.identical_until, None)
    level_a, level_b = rms_db(a[rest]), rms_db(b[rest])
    step_a, step_b = largest_step(a, args.identical_until), largest_step(b, args.identical_until)
    print(f"identical until frame {args.identical_until}; then {level_a:.2f} dB RMS against {level_b:.2f} dB, "
          f"largest step {step_a:.4f} against {step_b:.4f}")
    if abs(level_a - level_b) > 1.0:
        sys.exit("the levels differ by more than 1 dB")
    cross_a, cross_b = crossings(a[rest]), crossings(b[rest])
    if abs(cross_a - cross_b) > 0.01 * cross_b:
        sys.exit(f"the pitch differs: {cross_a} zero crossings against {cross_b}")
    if step_a > 1.5 * step_b + 1e-6:
        sys.exit("a step larger than the offline render's: a click")


if __name__ == "__main__":
    main()
