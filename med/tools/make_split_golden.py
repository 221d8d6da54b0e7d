#!/usr/bin/env python3
"""Writes the golden image of the diagonal split: a red 40 x 30 still left, a blue one right, the seam
darkened over black as the editor draws it. Needs PIL (python3-pil)."""
import sys

from PIL import Image

W, H = 40, 30
RED, BLUE = (200, 30, 30), (30, 30, 200)


def seam_alpha(d):
    if -3 <= d <= 2:
        return 0
    if d in (-5, -4, 3, 4):
        return 90
    if d in (-6, 5):
        return 180
    return 255


image = Image.new("RGB", (W, H))
for i in range(H):
    x0 = W * i // H
    for x in range(W):
        colour = BLUE if x >= x0 else RED
        a = seam_alpha(x - x0)
        image.putpixel((x, i), tuple((c * a + 127) // 255 for c in colour))
image.save(sys.argv[1])
