#!/usr/bin/env python3
"""Writes the flag pictures of the shipped languages into SKIN_FOLDER/flags: "<language>-<country>.png"
copied from Debian's famfamfam-flag-png (public domain), and a drawn "unknown.png" for the rest.

usage: make_flags.py SKIN_FOLDER LANGUAGES_TSV [FLAG_FOLDER]
"""
import os
import shutil
import struct
import sys
import zlib

DEBIAN_FLAGS = "/usr/share/flags/countries/16x11"


def png(path, width, height, pixel):
    rows = b""
    for y in range(height):
        rows += b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as out:
        out.write(data)


# A grey flag with a white question mark, 16 x 11 like the others.
QUESTION = ["......", "..##..", ".#..#.", "....#.", "...#..", "..#...", "......", "..#...", "......"]


def unknown_pixel(x, y):
    if x == 0 or y == 0 or x == 15 or y == 10:
        return (96, 96, 96, 255)
    qx, qy = x - 5, y - 1
    if 0 <= qy < len(QUESTION) and 0 <= qx < 6 and QUESTION[qy][qx] == "#":
        return (255, 255, 255, 255)
    return (150, 150, 150, 255)


def shipped_tags(languages_tsv):
    tags = []
    with open(languages_tsv, encoding="utf-8") as table:
        for line in table:
            if line.startswith("#") or not line.strip():
                continue
            tags.append(line.split("\t")[0])
    return tags


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    skin, languages = sys.argv[1], sys.argv[2]
    source = sys.argv[3] if len(sys.argv) > 3 else DEBIAN_FLAGS
    target = os.path.join(skin, "flags")
    os.makedirs(target, exist_ok=True)
    for tag in shipped_tags(languages):
        language, country = tag.split("-")
        flag = os.path.join(source, country.lower() + ".png")
        if not os.path.exists(flag):
            sys.exit("missing %s: install famfamfam-flag-png" % flag)
        shutil.copyfile(flag, os.path.join(target, "%s-%s.png" % (language, country)))
    png(os.path.join(target, "unknown.png"), 16, 11, unknown_pixel)


if __name__ == "__main__":
    main()
