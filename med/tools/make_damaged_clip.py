#!/usr/bin/env python3
"""Makes damaged.mpg: a 4 KB MPEG-2 program stream of 512-byte packets whose second picture claims a time 13 hours
after the first, as a damaged or badly cut recording does. FFmpeg makes the clip; this script cuts it to
4096 bytes and rewrites that packet's presentation time.
    make_damaged_clip.py OUTFILE
"""
import os
import subprocess
import sys
import tempfile

JUMP = 1 << 32  # in 90 kHz ticks: 47722 seconds


def pts_bytes(value, prefix):
    return bytes([
        (prefix << 4) | (((value >> 30) & 0x07) << 1) | 1,
        (value >> 22) & 0xFF,
        (((value >> 15) & 0x7F) << 1) | 1,
        (value >> 7) & 0xFF,
        ((value & 0x7F) << 1) | 1,
    ])


def read_pts(b):
    return (((b[0] >> 1) & 0x07) << 30) | (b[1] << 22) | ((b[2] >> 1) << 15) | (b[3] << 7) | (b[4] >> 1)


def main():
    out = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        whole = os.path.join(folder, "whole.mpg")
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=64x48:rate=25:duration=1", "-c:v", "mpeg2video", "-q:v", "8", "-g", "5", "-packetsize", "512",
                        "-f", "vob", whole], check=True)
        data = bytearray(open(whole, "rb").read()[:4096])
    # The picture packets (stream 0xE0) that carry a time, in order.
    packets = []
    at = data.find(b"\x00\x00\x01\xe0")
    while at >= 0:
        if at + 14 <= len(data) and data[at + 7] & 0x80:
            packets.append(at)
        at = data.find(b"\x00\x00\x01\xe0", at + 4)
    if len(packets) < 2:
        sys.exit("make_damaged_clip.py: the clip has fewer than two timed picture packets")
    second = packets[1]
    flags = data[second + 7] >> 6
    pts = read_pts(data[second + 9:second + 14])
    data[second + 9:second + 14] = pts_bytes(pts + JUMP, 0x3 if flags == 3 else 0x2)
    if flags == 3:  # the decoding time follows and jumps with it
        dts = read_pts(data[second + 14:second + 19])
        data[second + 14:second + 19] = pts_bytes(dts + JUMP, 0x1)
    with open(out + ".part", "wb") as f:
        f.write(data)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
