#!/usr/bin/env python3
"""Writes the preview's skin pictures into the folder given as the only argument: background.png (the
stopped picture and the analyzer's backdrop), borderbackground.png (the frame around the picture) and
closetomin.png (the close button of the editor's preview)."""
import os
import struct
import sys
import zlib


def png(width, height, pixel, alpha=False):
    size = 4 if alpha else 3
    rows = b"".join(b"\x00" + b"".join(pixel(x, y)[:size] for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def background(x, y):
    # A 16:9 night-blue field that brightens to the right and downwards.
    return bytes((x * 255 // 159, 40, 60 + y * 195 // 89))


def border(x, y):
    # Brushed dark grey.
    shade = 48 + ((x * 7 + y * 3) % 16)
    return bytes((shade, shade, shade + 4))


def close(x, y):
    # A light cross on a round dark button, transparent around it.
    cx, cy = x - 11.5, y - 11.5
    inside = cx * cx + cy * cy <= 11.5 * 11.5
    on_cross = abs(abs(cx) - abs(cy)) < 1.5 and abs(cx) < 6
    if not inside:
        return bytes((0, 0, 0, 0))
    if on_cross:
        return bytes((230, 230, 230, 255))
    return bytes((40, 40, 48, 220))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_preview_skin.py SKIN_FOLDER")
    folder = sys.argv[1]
    write(os.path.join(folder, "background.png"), png(160, 90, background))
    write(os.path.join(folder, "borderbackground.png"), png(64, 64, border))
    write(os.path.join(folder, "closetomin.png"), png(24, 24, close, alpha=True))


if __name__ == "__main__":
    main()
