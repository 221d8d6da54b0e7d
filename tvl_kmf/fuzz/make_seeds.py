#!/usr/bin/env python3
"""Writes the frame-rate converter's seeds into frameratecvt_seeds/: scripts of the fuzz target's
operations (see frameratecvt_fuzz.cpp)."""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "frameratecvt_seeds")


def picture_ms(ms, w=8, h=4, nodata=False):
    """A picture at a time in milliseconds (32-bit), 32-bit BGRA, its data whole."""
    return bytes([0x80 | (8 if nodata else 0)]) + struct.pack(">i", ms) + bytes([w, h, 0])


def picture_raw(value, w=8, h=4):
    """A picture whose time is any double (infinities, NaNs, huge values)."""
    return bytes([0xC0]) + struct.pack(">d", value) + bytes([w, h, 0])


def picture_step(step, w=8, h=4, fmt=None, size=None, nodata=False):
    """A picture a step of 1/50 s from the last; with fmt an own pixel format, with size an own data size."""
    op = (0x20 if fmt is not None else 0) | (0x10 if size is not None else 0) | (8 if nodata else 0)
    out = bytes([op, step & 0xFF, w, h, fmt if fmt is not None else 0])
    return out + (bytes([size]) if size is not None else b"")


EOS = bytes([4])
SKIP = bytes([5])


def take(n):
    return bytes([6 | (n << 3)])


def work(rounds):
    return bytes([7 | ((rounds - 1) << 3)])


SEEDS = {
    "ten_per_second": picture_ms(0) + picture_ms(100) + picture_ms(200) + EOS + work(32),
    "hour_gap": picture_ms(-3600000) + picture_ms(500) + EOS + work(32),
    "backwards": picture_ms(1000) + picture_ms(400) + picture_ms(1200) + picture_ms(-200) + EOS,
    "not_numbers": picture_raw(math.nan) + picture_ms(40) + picture_raw(math.inf) + picture_raw(-math.inf) + EOS,
    "huge": picture_raw(1e300) + picture_raw(3.7e17) + picture_raw(-1e18) + picture_ms(0) + EOS,
    "skip": picture_ms(0) + picture_ms(2000) + SKIP + picture_ms(100) + picture_ms(300) + EOS,
    "slow_downstream": take(0) + picture_ms(0) + picture_ms(1000) + work(8) + take(1) + picture_ms(1040) + EOS,
    "negative_end": picture_ms(-7200000) + picture_ms(-7199960) + EOS + work(32),
    "pictures_after_ends": picture_ms(0) + picture_ms(2000, 44, 44) + EOS * 6 + picture_step(4, 0, 5, nodata=True) +
                           picture_step(-4, 0, 100, fmt=8) + EOS + picture_step(-128, 0, 0, fmt=1) + EOS,
    "sizes": picture_step(2, 0, 0) + picture_step(2, 255, 255) + picture_step(2, 3, 3, fmt=0, size=7) +
             picture_ms(300, nodata=True) + picture_step(-3, 16, 1, size=0) + EOS,
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
