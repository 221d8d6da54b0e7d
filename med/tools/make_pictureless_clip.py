#!/usr/bin/env python3
"""Makes a small H.264 MP4 clip no decoder can give a picture of: its only key picture is turned into filler
data, so every later picture refers to one that never came. The file and its length stay whole, as a clip
whose start was damaged keeps them. FFmpeg makes the clip; this script changes the key picture's type.
    make_pictureless_clip.py OUTFILE [SECONDS]
"""
import os
import subprocess
import sys
import tempfile

FILLER = 12  # the H.264 unit type decoders skip


def main():
    out = sys.argv[1]
    seconds = sys.argv[2] if len(sys.argv) > 2 else "2"
    with tempfile.TemporaryDirectory() as folder:
        whole = os.path.join(folder, "whole.mp4")
        # One key picture at the start, no B pictures; the index before the data keeps it at its place.
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=size=64x48:rate=25:duration={seconds}", "-c:v", "libx264", "-g", "1000000",
                        "-bf", "0", "-movflags", "+faststart", whole], check=True)
        data = bytearray(open(whole, "rb").read())
    at = data.find(b"mdat")
    if at < 0:
        sys.exit("make_pictureless_clip.py: the clip has no media data")
    at += 4
    # The first sample's units, each after its four-byte length; the key picture is among them.
    changed = False
    while at + 5 <= len(data) and not changed:
        length = int.from_bytes(data[at:at + 4], "big")
        if data[at + 4] & 0x1F == 5:
            data[at + 4] = (data[at + 4] & 0xE0) | FILLER
            changed = True
        at += 4 + length
    if not changed:
        sys.exit("make_pictureless_clip.py: no key picture found")
    with open(out + ".part", "wb") as f:
        f.write(data)
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
