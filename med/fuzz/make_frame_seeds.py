#!/usr/bin/env python3
"""Writes the seed packets of the frame fuzz target into the folder given (med/fuzz/frame_seeds)."""
import os
import struct
import sys


def packet(width, height, line, pixel_aspect, display_width, display_aspect, data):
    return struct.pack("<iiifHf", width, height, line, pixel_aspect, display_width, display_aspect) + data


def main(out):
    os.makedirs(out, exist_ok=True)
    seeds = {
        "plain_4x2.bin": packet(4, 2, 16, 1.0, 720, 16 / 9, bytes(range(32))),
        "padded_rows.bin": packet(3, 3, 16, 1.0, 720, 4 / 3, bytes(48)),
        "wide_pixels.bin": packet(8, 4, 32, 1.4222, 720, 16 / 9, bytes([200, 100, 50, 0]) * 32),
        "short_block.bin": packet(4, 4, 16, 1.0, 720, 16 / 9, bytes(60)),
        "small_line.bin": packet(4, 2, 12, 1.0, 720, 16 / 9, bytes(32)),
        "zero_aspect.bin": packet(2, 2, 8, 0.0, 100, 0.0, bytes(16)),
        "negative.bin": packet(-1, 2, 8, 1.0, 100, 1.0, bytes(16)),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "frame_seeds"))
