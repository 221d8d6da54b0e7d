#!/bin/sh
# Writes the photo tests' pictures into the given folder: JPEGs with and without EXIF date and
# orientation, a PNG with transparency, a TIFF and one unreadable file.
set -e
out="$1"
mkdir -p "$out"
cd "$out"
q="-loglevel error -y"
ffmpeg $q -f lavfi -i "testsrc2=size=4000x3000:rate=1" -frames:v 1 -q:v 4 big.jpg
ffmpeg $q -f lavfi -i "testsrc2=size=400x300:rate=1" -frames:v 1 -q:v 4 plain.jpg
cp plain.jpg dated.jpg
exiftool -q -overwrite_original -DateTimeOriginal="2019:07:14 18:30:05" dated.jpg
cp plain.jpg maindate.jpg
exiftool -q -overwrite_original -ModifyDate="2020:01:02 03:04:05" maindate.jpg
cp plain.jpg turned.jpg
exiftool -q -overwrite_original -n -Orientation=6 turned.jpg
# Left half opaque red, right half fully transparent.
ffmpeg $q -f lavfi -i "color=c=red:size=200x100,format=rgba,geq=r='255':g='0':b='0':a='if(lt(X,100),255,0)'" -frames:v 1 alpha.PNG
# The same picture under a JPEG name: only the name decides the flattening.
cp alpha.PNG alpha_named.jpg
ffmpeg $q -f lavfi -i "testsrc2=size=320x240:rate=1" -frames:v 1 -pix_fmt rgb24 picture.tif
ffmpeg $q -f lavfi -i "testsrc2=size=64x48:rate=1" -frames:v 1 picture.gif
printf 'not a picture at all' > broken.jpg
# A JPEG whose header claims 20000 x 20000 pixels: refused before decoding.
python3 - plain.jpg huge.jpg <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
i = 2
while i < len(data):
    marker = data[i + 1]
    length = (data[i + 2] << 8) | data[i + 3]
    if marker in (0xC0, 0xC1, 0xC2):
        data[i + 5:i + 9] = bytes([20000 >> 8, 20000 & 255, 20000 >> 8, 20000 & 255])
        break
    i += 2 + length
open(sys.argv[2], 'wb').write(data)
PY
# The photo reader's pictures: a 40 x 20 picture with its top-left quarter red under each EXIF
# orientation, a JPEG under a PNG name, a 100 x 50 picture and a 40000 x 8 PNG.
ffmpeg $q -f lavfi -i "color=c=blue:size=40x20,drawbox=x=0:y=0:w=20:h=10:color=red:t=fill" -frames:v 1 -q:v 2 corner.jpg
for o in 1 2 3 4 5 6 7 8; do
  cp corner.jpg corner$o.jpg
  exiftool -q -overwrite_original -n -Orientation=$o -Model="Frameloom Test" corner$o.jpg
done
cp corner.jpg jpeg_named.png
ffmpeg $q -f lavfi -i "testsrc2=size=100x50:rate=1" -frames:v 1 -q:v 2 small.jpg
python3 - wide.png <<'PY'
import struct, sys, zlib
w, h = 40000, 8
rows = b''.join(b'\0' + b''.join(bytes((x * 255 // (w - 1), y * 30, 200)) for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b'')
open(sys.argv[1], 'wb').write(png)
PY
