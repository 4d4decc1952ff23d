#!/usr/bin/env python3
"""Compares what Ardour gave back after a session was saved and reopened in a
new process with what it held before (ardour-recall.sh's measurements).

usage: check-recall.py FOLDER RENAMED AUTOMATION_START

FOLDER holds edit.log and reload.log (the NAME, VALUE and EXPORTED lines of
ardour-recall.lua), the renders automated.wav (before the save), reloaded.wav
(after reopening) and plain.wav (reopened, the automation off), all 32-bit
float, and the sessions render.ardour (saved by the edit step) and
after-reload.ardour. RENAMED is the name the editor gave program 0;
AUTOMATION_START the second at which the cutoff's automation starts to move.
"""
import math
import re
import struct
import sys

CURRENT_PROGRAM = 34


def read_float_wav(path):
    """Interleaved frames of a RIFF/WAVE file of 32-bit floats (any other chunks skipped)."""
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path} is not a WAV file")
    pos, channels, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            tag, channels, rate = struct.unpack("<HHI", body[:8])
            bits = struct.unpack("<H", body[14:16])[0]
            if tag == 0xFFFE:
                tag = struct.unpack("<H", body[24:26])[0]
            if tag != 3 or bits != 32:
                sys.exit(f"{path}: not 32-bit float samples (format {tag}, {bits} bits)")
        elif kind == b"data":
            samples = struct.unpack(f"<{size // 4}f", body[:size // 4 * 4])
        pos += 8 + size + (size & 1)
    if channels is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    return rate, [samples[c::channels] for c in range(channels)]


def db(x):
    return 20.0 * math.log10(x) if x > 0 else float("-inf")


def difference(a, b, rate, start=0.0, end=None):
    """Largest sample difference and RMS of the difference, both channels, over [start, end) s."""
    first = int(start * rate)
    peak, energy, count = 0.0, 0.0, 0
    for x, y in zip(a, b):
        last = len(x) if end is None else min(len(x), int(end * rate))
        for i in range(first, last):
            d = abs(x[i] - y[i])
            peak = max(peak, d)
            energy += d * d
            count += 1
    return peak, math.sqrt(energy / count) if count else 0.0


def lines(path, kind):
    """{tag: {index: text}} of a log's KIND lines ("KIND tag index text")."""
    found = {}
    for line in open(path, errors="replace"):
        parts = line.rstrip("\n").split(" ", 3)
        if len(parts) == 4 and parts[0] == kind:
            found.setdefault(parts[1], {})[int(parts[2])] = parts[3]
    return found


def main():
    folder, renamed, automation_start = sys.argv[1], sys.argv[2], float(sys.argv[3])
    failures = []

    def check(ok, message):
        if not ok:
            failures.append(message)

    edit_names, reload_names = lines(f"{folder}/edit.log", "NAME"), lines(f"{folder}/reload.log", "NAME")
    edit_values, reload_values = lines(f"{folder}/edit.log", "VALUE"), lines(f"{folder}/reload.log", "VALUE")
    loaded, reloaded = edit_names.get("loaded", {}), reload_names.get("reloaded", {})
    check(len(loaded) == 64 and len(reloaded) == 64, "Ardour did not list 64 programs in both steps")
    check(loaded.get(0) == renamed,
          f"the name given to program 0 in Ardour's GUI came back as {loaded.get(0)!r}, not {renamed!r}")
    lost = [(i, loaded[i], reloaded.get(i)) for i in sorted(loaded) if reloaded.get(i) != loaded[i]]
    for i, before, after in lost:
        check(False, f"program {i} was {before!r} before the save and {after!r} after reopening")
    print(f"program names: {64 - len(lost)} of 64 back; program 0 is {reloaded.get(0)!r}")

    def compare_values(before_tag, after_tag, what):
        before, after = edit_values.get(before_tag, {}), reload_values.get(after_tag, {})
        check(len(before) == 62 and len(after) == 62, f"{what}: not 62 values in both steps")
        wrong = [i for i in sorted(before) if after.get(i) != before[i]]
        print(f"{what}: {62 - len(wrong)} of 62 values back")
        for i in wrong:
            check(False, f"{what}: parameter {i} was {before[i]} and came back as {after.get(i)}")

    compare_values("saved", "reloaded", f"program {CURRENT_PROGRAM}, current when saved")
    compare_values("program5", "reloaded-program5", "program 5, edited and then left")

    for session in ("render.ardour", "after-reload.ardour"):
        text = open(f"{folder}/{session}", errors="replace").read()
        match = re.search(r'<chunk program="(-?\d+)"', text)
        check(match is not None, f"{session}: Ardour stored no chunk for Kestu, only parameter values")
        if match:
            check(int(match.group(1)) == CURRENT_PROGRAM,
                  f"{session}: the current program is stored as {match.group(1)}, not {CURRENT_PROGRAM}")
    reload_log = open(f"{folder}/reload.log", errors="replace").read()
    check("AUTOMATION play" in reload_log, "the cutoff's automation is not playing after reopening")

    rate, plain = read_float_wav(f"{folder}/plain.wav")
    _, automated = read_float_wav(f"{folder}/automated.wav")
    _, reopened = read_float_wav(f"{folder}/reloaded.wav")
    peak, rms = difference(automated, reopened, rate)
    onset = next((i for i, v in enumerate(automated[0]) if v != 0.0), 0) / rate
    early_peak, early_rms = difference(automated, reopened, rate, onset, onset + 0.1)
    identical = automated == reopened
    print(f"render before the save against the reopened session's: "
          + ("bit-identical" if identical else
             f"largest difference {db(peak):.1f} dBFS, RMS of the difference {db(rms):.1f} dBFS "
             f"(first 100 ms of sound: {db(early_peak):.1f} / {db(early_rms):.1f} dBFS)")
          + f", {len(automated[0])} frames")
    check(identical, "the reopened session does not render bit-identically")
    before_peak, _ = difference(plain, automated, rate, 0.0, automation_start)
    after_peak, after_rms = difference(plain, automated, rate, automation_start)
    print(f"with the cutoff's automation off: the same until it would move ("
          + ("bit-identical" if before_peak == 0 else f"largest difference {db(before_peak):.1f} dBFS")
          + f"), then a difference of up to {db(after_peak):.1f} dBFS (RMS {db(after_rms):.1f} dBFS)")
    check(before_peak == 0, "the render without automation differs before the automation moves")
    check(after_rms > 1e-3, "the cutoff's automation does not change the sound")

    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
