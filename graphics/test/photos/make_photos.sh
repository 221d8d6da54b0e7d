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
