#!/usr/bin/env python3
"""Draws the frame icon (a 32 x 32 PNG: a film frame with a spark) into the file given as the only
argument; frames name it as their "iconURI", and the icon factory scales it to both icon sizes."""
import os
import struct
import sys
import zlib

SIZE = 32


def pixel(x, y):
    # A dark rounded film frame with light sprocket holes and an orange picture area.
    if (x in (0, SIZE - 1) and y in (0, SIZE - 1)):
        return (0, 0, 0, 0)
    if 6 <= x < SIZE - 6 and 5 <= y < SIZE - 5:
        # The picture: orange, lighter towards the upper left.
        shade = max(0, 60 - (x + y) * 2)
        return (min(255, 230 + shade // 4), min(255, 120 + shade), 40, 255)
    if (x < 5 or x >= SIZE - 5) and y % 6 in (2, 3) and 1 <= (x % (SIZE - 5)) <= 3:
        return (235, 235, 235, 255)
    return (40, 44, 52, 255)


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    target = sys.argv[1]
    os.makedirs(os.path.dirname(target) or ".", exist_ok=True)
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    with open(target, "wb") as out:
        out.write(png(SIZE, SIZE, rows))


if __name__ == "__main__":
    main()
