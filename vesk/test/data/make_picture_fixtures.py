#!/usr/bin/env python3
# Writes the hostile PNG, JNG and MNG files of vesk/test/data: two files of a fuzz sweep as found, and
# small files showing each bound the loader keeps (jng-broken-jpeg.jng is kept as a fuzz campaign found
# it, not written here). Run: python3 make_picture_fixtures.py [folder]
import struct, zlib, base64, sys, os
out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
def chunk(t, d):
    return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
PNG = b'\x89PNG\r\n\x1a\n'; MNG = b'\x8aMNG\r\n\x1a\n'; JNG = b'\x8bJNG\r\n\x1a\n'
def ihdr(w, h, depth=8, ctype=2): return chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, depth, ctype, 0, 0, 0))
def idat(w, h):
    raw = b''.join(b'\0' + b'\x40\x80\xc0' * w for _ in range(h))
    return chunk(b'IDAT', zlib.compress(raw))
def mhdr(w, h, ticks=1000): return chunk(b'MHDR', struct.pack('>IIIIIII', w, h, ticks, 0, 0, 0, 0))
def term(action, after, delay, count): return chunk(b'TERM', struct.pack('>BBII', action, after, delay, count))
files = {
  # from the fuzz sweep
  'mng-embedded-ihdr-huge.mng': base64.b64decode('ik1ORw0KGgoAAAAcTUhEUgAAAAgAAAAGAAAACgAAAAMAAAACAAAAAgAAAgcFjGlFAAAAClRFUk0DAAAAAUZSQU0BMx179AAAAA1JSERSAElEQVQAAAYIAgAAAHFnSKwAAAAJcEhORCEg99UAAAABAE8lxNYAAAAySURBVHicY2BgYPgPxv/B1H8w6z+YA5L4Dyb+o7BIlgBRBxjqQZQDyAr7/w0gaj9OHQBZTkO9iQyJCwAAAABJRU5ErkJgggAAAABNRU5EISD31Q=='),
  'mng-term-loop-zero-width.mng': base64.b64decode('ik1ORw0KGgoAAAAcTUhEUgAAAAgAAAAGAAAACgAAAAMAAAACAAAAAgAAAgcFjGlFAAAAClRFUk0DAAAAAO/////9MlSyDAAAAAFGUkFNATQde/QAAAANSUhEUgAAAAAACAAGCAIAAABxd0isAAAACXBIWXMAAAABAAAAAQBPJMTWAAAAAE1FTkQhIPfV'),
  # a side of 0 with the other one huge
  'png-height-zero.png': PNG + ihdr(536870911, 0) + chunk(b'IDAT', zlib.compress(b'')) + chunk(b'IEND', b''),
  'png-width-zero.png': PNG + ihdr(0, 67108864) + chunk(b'IDAT', zlib.compress(b'')) + chunk(b'IEND', b''),
  'jng-height-zero.jng': JNG + chunk(b'JHDR', struct.pack('>IIBBBBBBBB', 486539264, 0, 10, 8, 8, 0, 0, 0, 0, 0)) + chunk(b'IEND', b''),
  'mng-canvas-zero.mng': MNG + mhdr(0, 5) + ihdr(1, 1) + idat(1, 1) + chunk(b'IEND', b'') + chunk(b'MEND', b''),
  # an embedded picture larger than the canvas it is shown on
  'mng-embedded-beyond-canvas.mng': MNG + mhdr(4, 4) + ihdr(70000, 2) + idat(1, 1) + chunk(b'IEND', b'') + chunk(b'MEND', b''),
  # the sweep's loop around a picture of fitting size that is never complete: MEND after MEND, no delay
  'mng-term-loop-no-delay.mng': MNG + mhdr(8, 6) + term(3, 0, 0, 0xfffffffd) + chunk(b'FRAM', b'\x01') + ihdr(1, 6) + chunk(b'MEND', b''),
}
for name, data in files.items():
    open(os.path.join(out, name), 'wb').write(data)
