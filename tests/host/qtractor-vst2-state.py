#!/usr/bin/env python3
"""Kestu's state as Qtractor keeps it for a VST 2.x plug-in: the chunk in
<config key="chunk"> (base64 of Qt's compressed form: the length in 4 bytes,
big-endian, then zlib) and each value as text in <param index=...>.

  qtractor-vst2-state.py edit STATE.xml INDEX VALUE OUT.xml
      the current program's value INDEX set to VALUE in the chunk, and to its
      text (six significant digits, as Qtractor writes) beside it
  qtractor-vst2-state.py compare A.xml B.xml
      exit 0 when both hold the same chunk, byte for byte
"""
import base64
import re
import struct
import sys
import zlib

PROGRAM_HEADER = 56  # a program record's bytes before its values


def chunk_of(text):
    found = re.search(r'(<config key="chunk">)(.*?)(</config>)', text, re.S)
    packed = base64.b64decode(re.sub(r"\s", "", found.group(2)))
    return found, zlib.decompress(packed[4:])


def pack(chunk):
    return base64.b64encode(struct.pack(">I", len(chunk)) + zlib.compress(chunk)).decode()


def edit(path, index, value, out):
    text = open(path).read()
    found, chunk = chunk_of(text)
    current = struct.unpack_from(">i", chunk, 12)[0]
    records = [m.start() - 8 for m in re.finditer(b"FxCk", chunk)]
    offset = records[current] + PROGRAM_HEADER + 4 * index
    chunk = bytearray(chunk)
    struct.pack_into(">f", chunk, offset, value)
    stored = struct.unpack_from(">f", chunk, offset)[0]
    text = text[:found.start(2)] + pack(bytes(chunk)) + text[found.end(2):]
    text, count = re.subn(r'(<param [^>]*index="%d"[^>]*>)[^<]*(</param>)' % index,
                          lambda m: m.group(1) + "%g" % stored + m.group(2), text)
    if count != 1:
        sys.exit(f"no value {index} beside the chunk")
    open(out, "w").write(text)
    print(f"value {index} of program {current}: {stored!r} in the chunk, \"{'%g' % stored}\" beside it")


def compare(a, b):
    first, second = chunk_of(open(a).read())[1], chunk_of(open(b).read())[1]
    if first == second:
        print(f"the chunk came back bit for bit ({len(first)} bytes)")
        return 0
    differing = sum(1 for x, y in zip(first, second) if x != y) + abs(len(first) - len(second))
    print(f"FAIL: the chunk saved after the reopening differs in {differing} of {len(first)} bytes")
    return 1


if __name__ == "__main__":
    if sys.argv[1:2] == ["edit"] and len(sys.argv) == 6:
        edit(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
    elif sys.argv[1:2] == ["compare"] and len(sys.argv) == 4:
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
