#!/usr/bin/env python3
"""Compares the editor window a real host showed (an X window dump) with the
picture the editor draws headless for the same state.

  check-editor.py editor.xwd headless.png     compare
  check-editor.py --png window.xwd out.png    convert a dump, for looking at it
  check-editor.py --differs a.xwd b.xwd l,t,r,b   the window changed in that area

The host sizes its window from the reported rectangle, 632 x 479, so the
background's last column and row are not compared."""

import os
import struct
import sys
import zlib

COMPARED_WIDTH, COMPARED_HEIGHT = 632, 479


def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    (header_size, _version, _format, depth, width, height, _xoffset, byte_order, _unit, _bit_order, _pad,
     bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_per_rgb, _entries,
     colours) = fields[:20]
    if bits_per_pixel not in (24, 32) or depth < 24:
        raise SystemExit("%s: a %d-bit dump of depth %d, not a TrueColor window" % (path, bits_per_pixel, depth))
    start = header_size + colours * 12
    size = bits_per_pixel // 8
    rows = []
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * size]
        words = [int.from_bytes(line[x * size:x * size + size], "little" if byte_order == 0 else "big")
                 for x in range(width)]
        rows.append([((w & red_mask) >> shift(red_mask), (w & green_mask) >> shift(green_mask),
                      (w & blue_mask) >> shift(blue_mask)) for w in words])
    return rows


def shift(mask):
    n = 0
    while mask and not mask & 1:
        mask >>= 1
        n += 1
    return n


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit("%s is not a PNG file" % path)
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, bit_depth, colour_type = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
    if bit_depth != 8 or colour_type not in (2, 6):
        raise SystemExit("%s: only 8-bit RGB or RGBA pictures are read" % path)
    channels = 4 if colour_type == 6 else 3
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous, i = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[i], bytearray(raw[i + 1:i + 1 + stride])
        i += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return rows


def write_png(path, rows):
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                  + chunk(b"IEND", b""))


def differs(before, after, area):
    """The host's window changed inside AREA ("left,top,right,bottom") between two dumps."""
    left, top, right, bottom = (int(v) for v in area.split(","))
    a, b = read_xwd(before), read_xwd(after)
    changed = sum(a[y][x] != b[y][x] for y in range(top, bottom + 1) for x in range(left, right + 1))
    if not changed:
        raise SystemExit("%s: nothing changed in %s" % (os.path.basename(after), area))
    print("%s: %d pixels changed in %s" % (os.path.basename(after), changed, area))


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "--differs":
        differs(*sys.argv[2:])
        return
    if len(sys.argv) == 4 and sys.argv[1] == "--png":
        write_png(sys.argv[3], read_xwd(sys.argv[2]))
        return
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    shown, drawn = read_xwd(sys.argv[1]), read_png(sys.argv[2])
    if len(shown) < COMPARED_HEIGHT or len(shown[0]) < COMPARED_WIDTH:
        raise SystemExit("the host's editor window is %dx%d" % (len(shown[0]), len(shown)))
    differ = [(x, y) for y in range(COMPARED_HEIGHT) for x in range(COMPARED_WIDTH) if shown[y][x] != drawn[y][x]]
    if differ:
        x, y = differ[0]
        raise SystemExit("%s: %d pixels differ from the headless picture, the first at %d,%d: %s instead of %s"
                         % (sys.argv[1], len(differ), x, y, shown[y][x], drawn[y][x]))
    print("%s: the host shows the editor exactly as drawn headless (%dx%d pixels compared)"
          % (os.path.basename(sys.argv[1]), COMPARED_WIDTH, COMPARED_HEIGHT))


if __name__ == "__main__":
    main()
