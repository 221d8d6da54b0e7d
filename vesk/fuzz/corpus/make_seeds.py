#!/usr/bin/env python3
# Writes the seed corpora of the fuzz targets (lzw/, mng/, xml/ beside this script): small, valid inputs
# of each kind for libFuzzer to start from. The JNG seed wraps the JPEG given as the first argument
# (any small baseline JPEG, e.g. one frame of ffmpeg's testsrc); without it that seed is left as it is.
import os, struct, sys, zlib

here = os.path.dirname(os.path.abspath(__file__))

def put(folder, name, data):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    with open(os.path.join(here, folder, name), 'wb') as f:
        f.write(data)

# ---- LZW: byte 0 picks the code size and output width, byte 1 the feeding, then the codes.
def lzw_literals(indices, code_size):
    out, acc, bits, width = bytearray(), 0, 0, code_size + 1
    clear = 1 << code_size
    def emit(code):
        nonlocal acc, bits
        acc |= code << bits
        bits += width
        while bits >= 8:
            out.append(acc & 0xFF); acc >>= 8; bits -= 8
    run = (1 << code_size) - 2
    for i, v in enumerate(indices):
        if i % run == 0: emit(clear)
        emit(v)
    emit(clear + 1)
    if bits: out.append(acc & 0xFF)
    return bytes(out)

put('lzw', 'two-colours', bytes([1, 0]) + lzw_literals([0, 1, 1, 0, 1, 0, 0, 1], 2))
put('lzw', 'sixteen-in-pieces', bytes([3 | (4 << 3), 7]) + lzw_literals(list(range(16)) * 3, 4))
put('lzw', 'eight-bit', bytes([7, 0]) + lzw_literals([i * 37 % 256 for i in range(300)], 8))

# ---- PNG, MNG, JNG
def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
PNG, MNG, JNG = b'\x89PNG\r\n\x1a\n', b'\x8aMNG\r\n\x1a\n', b'\x8bJNG\r\n\x1a\n'
def ihdr(w, h, depth, ctype, interlace=0): return chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, interlace))
def rows(w, h, bpp, seed):
    return b''.join(b'\0' + bytes((x * 7 + y * 13 + seed) & 0xFF for x in range(w * bpp)) for y in range(h))
def png_body(w, h, seed):
    return ihdr(w, h, 8, 6) + chunk(b'IDAT', zlib.compress(rows(w, h, 4, seed))) + chunk(b'IEND', b'')

put('mng', 'rgba.png', PNG + png_body(5, 3, 1))
put('mng', 'palette.png', PNG + ihdr(4, 4, 8, 3) + chunk(b'PLTE', bytes(range(12))) + chunk(b'tRNS', b'\x80') +
    chunk(b'IDAT', zlib.compress(b''.join(b'\0' + bytes([0, 1, 2, 3]) for _ in range(4)))) + chunk(b'IEND', b''))
put('mng', 'grey16-interlaced.png', PNG + ihdr(9, 9, 16, 0, 1) +
    chunk(b'IDAT', zlib.compress(b'\0' * 400)) + chunk(b'IEND', b''))
mhdr = chunk(b'MHDR', struct.pack('>IIIIIII', 6, 4, 1000, 0, 0, 0, 0))
fram = lambda delay: chunk(b'FRAM', bytes([1, 0, 2, 0, 0, 0]) + struct.pack('>I', delay))
put('mng', 'two-frames-looping.mng', MNG + mhdr + chunk(b'TERM', struct.pack('>BBII', 3, 0, 100, 5)) +
    fram(100) + png_body(6, 4, 2) + fram(50) + png_body(3, 2, 3) + chunk(b'MEND', b''))
if len(sys.argv) > 1:
    jpeg = open(sys.argv[1], 'rb').read()
    width, height = 16, 8
    put('mng', 'colour.jng', JNG + chunk(b'JHDR', struct.pack('>IIBBBBBBBB', width, height, 10, 8, 8, 0, 0, 0, 0, 0)) +
        chunk(b'JDAT', jpeg) + chunk(b'IEND', b''))

# ---- XML documents and value-store files
put('xml', 'document.xml', b'<?xml version="1.0" encoding="utf-8" ?>\n<!-- comment -->\n<movie name="a &amp; b" '
    b'length="12.5">\n  <slide index="1">text<![CDATA[<raw>]]></slide>\n  <slide index="__L__2" />\n</movie>\n')
put('xml', 'store.xml', b'\xef\xbb\xbf<?xml version="1.0" encoding="UTF-8" ?>\n<valuestore a="1" b="true" '
    b'c="2.5" __L__9x="nine" sp__32__ace="x">\n  <sub v="&#x0D;&#x0A;">\n    <deeper n="-3" />\n  </sub>\n'
    b'  <__x7B__GUID__x7D__ k="v" />\n</valuestore>\n')
put('xml', 'latin1.xml', '<?xml version="1.0" encoding="ISO-8859-1"?><a b="\u00e9">\u00fc</a>'.encode('latin-1'))
