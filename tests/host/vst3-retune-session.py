#!/usr/bin/env python3
"""Kestu's state inside an Ardour session.

  vst3-retune-session.py SESSION SCALE.scl   puts the scale into the state
      (a version 2 chunk), writes the session back, prints the new state
  vst3-retune-session.py --state SESSION     prints the state as it is

Ardour keeps a VST 2.x plug-in's chunk as base64 in <chunk program="N">, and
a VST 3 plug-in's state as base64 of a preset file there: "VST3", a version,
the class id, the offset of the chunk list, the component state, then the
list ("List", a count, entries of id, offset and size).
"""
import base64
import re
import struct
import sys


def blob(session_text):
    found = re.search(r"<chunk[^>]*>([^<]*)</chunk>", session_text)
    if not found:
        sys.exit("no VST 3 chunk in the session")
    return found, base64.b64decode(found.group(1))


def entries(data):
    if data[:4] == b"KsSt":
        return [(b"Comp", data)]
    (list_at,) = struct.unpack_from("<q", data, 40)
    if data[:4] != b"VST3" or data[list_at:list_at + 4] != b"List":
        sys.exit("not a VST 3 preset blob")
    (count,) = struct.unpack_from("<i", data, list_at + 4)
    found = []
    for i in range(count):
        ident, offset, size = struct.unpack_from("<4sqq", data, list_at + 8 + 20 * i)
        found.append((ident, data[offset:offset + size]))
    return found


def build(header, parts):
    out = bytearray(header[:48])
    placed = []
    for ident, payload in parts:
        placed.append((ident, len(out), len(payload)))
        out += payload
    struct.pack_into("<q", out, 40, len(out))
    out += b"List" + struct.pack("<i", len(placed))
    for ident, offset, size in placed:
        out += struct.pack("<4sqq", ident, offset, size)
    return bytes(out)


def tuned(state, scale):
    if state[:4] != b"KsSt" or struct.unpack_from(">i", state, 8)[0] != 0:
        sys.exit("not a whole Kestu state")
    (image,) = struct.unpack_from(">i", state, 16)
    body = bytearray(state[:20 + image])
    struct.pack_into(">i", body, 4, 2)
    body += struct.pack(">II", 1, 0) + struct.pack(">I", len(scale)) + scale + struct.pack(">I", 0)
    return bytes(body)


def main():
    if sys.argv[1] == "--state":
        _, data = blob(open(sys.argv[2]).read())
        sys.stdout.buffer.write(dict(entries(data))[b"Comp"])
        return
    path, scale = sys.argv[1], open(sys.argv[2], "rb").read()
    text = open(path).read()
    found, data = blob(text)
    parts = [(ident, tuned(payload, scale) if ident == b"Comp" else payload) for ident, payload in entries(data)]
    new = parts[0][1] if data[:4] == b"KsSt" else build(data, parts)
    with open(path, "w") as f:
        f.write(text[:found.start(1)] + base64.b64encode(new).decode() + text[found.end(1):])
    sys.stdout.buffer.write(dict(parts)[b"Comp"])


main()
