#!/usr/bin/env python3
"""Writes the animation tests' packages and GIFs into the given folder.

Packages are zipped with the zip tool; the pictures are written here (PNG through zlib, GIF with a
literal-code LZW writer), so the frames' sizes, colours and GIF disposal methods are exact.
"""
import os
import struct
import subprocess
import sys
import zlib


def png(path, w, h, rgb):
    rows = b''.join(b'\0' + bytes(rgb) * w for _ in range(h))

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)

    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) +
                chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


def lzw_literals(indices):
    # Minimum code size 2: a clear code before every two literals keeps every code 3 bits wide.
    codes = []
    for i in range(0, len(indices), 2):
        codes.append(4)
        codes.extend(indices[i:i + 2])
    codes.append(5)
    bits, nbits, out = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += 3
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8
    if nbits:
        out.append(bits & 255)
    blocks = bytearray([2])
    for i in range(0, len(out), 255):
        part = out[i:i + 255]
        blocks += bytes([len(part)]) + part
    return bytes(blocks + b'\0')


def gif(path, w, h, palette, background, frames, interlaced=False):
    """frames: (x, y, fw, fh, colour index or list of indices in stream order, disposal, delay in 1/100 s)."""
    data = b'GIF89a' + struct.pack('<HHBBB', w, h, 0x81, background, 0)
    data += b''.join(bytes(c) for c in palette)
    for x, y, fw, fh, colour, disposal, delay in frames:
        data += b'\x21\xf9\x04' + bytes([disposal << 2]) + struct.pack('<H', delay) + b'\0\0'
        data += b'\x2c' + struct.pack('<HHHHB', x, y, fw, fh, 0x40 if interlaced else 0)
        data += lzw_literals(colour if isinstance(colour, list) else [colour] * (fw * fh))
    data += b'\x3b'
    with open(path, 'wb') as f:
        f.write(data)


def zipped(out, name, files):
    target = os.path.join(out, name)
    if os.path.exists(target):
        os.remove(target)
    subprocess.run(['zip', '-q', '-X', target] + files, cwd=out, check=True)


def main(out):
    os.makedirs(out, exist_ok=True)
    # Frames whose width tells their number.
    for n, colour in ((10, (255, 0, 0)), (9, (0, 255, 0)), (1, (0, 0, 255))):
        png(os.path.join(out, 'frame%d.png' % n), n, 4, colour)
    with open(os.path.join(out, 'animation.xml'), 'w') as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<animation delay="40"/>\n')
    with open(os.path.join(out, 'readme.txt'), 'w') as f:
        f.write('not a frame\n')
    zipped(out, 'numbered.anm', ['frame10.png', 'frame9.png', 'frame1.png', 'animation.xml', 'readme.txt'])
    for n in range(4):
        png(os.path.join(out, 'f%d.png' % n), 8, 8, (n * 60, 0, 0))
    zipped(out, 'four.zip', ['f0.png', 'f1.png', 'f2.png', 'f3.png'])
    zipped(out, 'text.zip', ['readme.txt'])
    # 8 x 8, background blue: red everywhere, then green in the top-left 4 x 4 disposed to background,
    # then white in the bottom-right 2 x 2.
    palette = [(0, 0, 255), (255, 0, 0), (0, 255, 0), (255, 255, 255)]
    gif(os.path.join(out, 'disposal.gif'), 8, 8, palette, 0,
        [(0, 0, 8, 8, 1, 1, 10), (0, 0, 4, 4, 2, 2, 20), (6, 6, 2, 2, 3, 1, 30)])
    # One column of 8 interlaced rows, stored in the order 0, 4, 2, 6, 1, 3, 5, 7.
    gif(os.path.join(out, 'interlaced.gif'), 1, 8, palette, 0, [(0, 0, 1, 8, [1, 1, 2, 2, 3, 3, 3, 3], 1, 10)],
        interlaced=True)


if __name__ == '__main__':
    main(sys.argv[1])
