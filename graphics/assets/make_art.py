#!/usr/bin/env python3
"""Draws the graphic library's art files (arrows, kind icons, placeholder icons) as PNG.

Usage: make_art.py OUTPUT_FOLDER
Only the standard library is used: each picture is a small RGBA raster written with zlib.
"""
import os
import struct
import sys
import zlib


def png(path, width, height, pixels):
    rows = b"".join(b"\0" + bytes(pixels[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.pixels = [0] * (size * size * 4)

    def dot(self, x, y, colour):
        if 0 <= x < self.size and 0 <= y < self.size:
            i = (y * self.size + x) * 4
            self.pixels[i:i + 4] = colour

    def rect(self, x0, y0, x1, y1, colour, fill=True):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                if fill or x in (x0, x1) or y in (y0, y1):
                    self.dot(x, y, colour)

    def triangle(self, points, colour):
        (ax, ay), (bx, by), (cx, cy) = points

        def side(px, py, qx, qy, rx, ry):
            return (px - rx) * (qy - ry) - (qx - rx) * (py - ry)

        for y in range(self.size):
            for x in range(self.size):
                d1 = side(x + 0.5, y + 0.5, ax, ay, bx, by)
                d2 = side(x + 0.5, y + 0.5, bx, by, cx, cy)
                d3 = side(x + 0.5, y + 0.5, cx, cy, ax, ay)
                if not ((d1 < 0 or d2 < 0 or d3 < 0) and (d1 > 0 or d2 > 0 or d3 > 0)):
                    self.dot(x, y, colour)

    def ellipse(self, cx, cy, rx, ry, colour, ring=None):
        for y in range(self.size):
            for x in range(self.size):
                d = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
                if d <= 1 and (ring is None or d >= ring):
                    self.dot(x, y, colour)

    def save(self, folder, name):
        png(os.path.join(folder, name), self.size, self.size, self.pixels)


# Pictures of the Adwaita icon theme (common/assets/icon_theme.py), in a blue that reads on the skin's dark
# surfaces and on light ones alike.
THEME_COLOUR = "#8AB0E8"


def theme_icon(canvas, name, colour=THEME_COLOUR):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "assets"))
    import icon_theme
    for y, row in enumerate(icon_theme.icon(name, canvas.size, colour)):
        for x, pixel in enumerate(row):
            if pixel[3]:
                canvas.dot(x, y, pixel)


DARK = (60, 60, 70, 255)
BLUE = (40, 110, 200, 255)
LIGHT = (235, 240, 250, 255)
GREEN = (60, 160, 80, 255)


def arrows(folder):
    shapes = {
        "left": [(3, 8), (12, 2), (12, 14)],
        "top": [(8, 3), (14, 12), (2, 12)],
        "right": [(13, 8), (4, 14), (4, 2)],
        "bottom": [(8, 13), (2, 4), (14, 4)],
    }
    for name, points in shapes.items():
        c = Canvas(16)
        c.triangle(points, DARK)
        c.save(folder, "arrows_%s.png" % name)


def letter_t(c, x0, y0, colour):
    c.rect(x0, y0, x0 + 6, y0 + 1, colour)
    c.rect(x0 + 2, y0, x0 + 4, y0 + 8, colour)


def kind_icons(folder):
    c = Canvas(16)  # image: a landscape in a frame
    c.rect(1, 2, 14, 13, DARK, fill=False)
    c.rect(2, 3, 13, 12, LIGHT)
    c.triangle([(3, 12), (7, 6), (11, 12)], GREEN)
    c.ellipse(11, 6, 1.6, 1.6, (230, 180, 40, 255))
    c.save(folder, "16x16_imagebutton.png")

    c = Canvas(16)
    letter_t(c, 4, 3, DARK)
    c.save(folder, "16x16_TextButton.png")

    c = Canvas(16)
    c.ellipse(8, 8, 7, 7, BLUE, ring=0.6)
    letter_t(c, 5, 4, DARK)
    c.save(folder, "16x16_CircularTextButton.png")

    c = Canvas(16)
    c.rect(1, 2, 14, 13, DARK, fill=False)
    for x in (5, 10):
        c.rect(x, 2, x, 13, DARK)
    for y in (6, 9):
        c.rect(1, y, 14, y, DARK)
    c.save(folder, "16x16_Table.png")

    c = Canvas(16)
    c.rect(2, 4, 13, 11, BLUE)
    c.rect(2, 4, 13, 11, DARK, fill=False)
    c.save(folder, "16x16_Rectangle.png")

    c = Canvas(16)
    for i, x in enumerate((2, 6, 10)):
        c.rect(x, 4 + i, x + 3, 11 - i, (BLUE, GREEN, DARK)[i])
    c.save(folder, "16x16_Animation.png")

    c = Canvas(16)
    c.triangle([(7, 2), (7, 13), (1, 13)], BLUE)
    c.triangle([(9, 2), (9, 13), (15, 13)], (150, 180, 220, 255))
    c.save(folder, "16x16_MirrorForSelection.png")

    c = Canvas(16)
    c.rect(1, 1, 14, 14, DARK, fill=False)
    c.rect(4, 4, 11, 11, BLUE)
    c.save(folder, "16x16_Fit.png")


def click_icons(folder):
    c = Canvas(22)
    c.rect(2, 3, 19, 18, DARK, fill=False)
    c.rect(5, 6, 16, 7, DARK)
    c.rect(10, 6, 11, 15, DARK)
    c.save(folder, "22x22_ClickText.png")

    c = Canvas(22)
    c.rect(1, 3, 20, 18, DARK, fill=False)
    c.rect(2, 4, 19, 17, LIGHT)
    c.triangle([(3, 17), (9, 8), (15, 17)], GREEN)
    c.ellipse(16, 8, 2.2, 2.2, (230, 180, 40, 255))
    c.save(folder, "22x22_ClickImage.png")

    c = Canvas(22)
    c.rect(2, 3, 19, 18, DARK, fill=False)
    c.rect(2, 8, 19, 8, DARK)
    c.rect(2, 13, 19, 13, DARK)
    c.rect(10, 3, 10, 18, DARK)
    c.save(folder, "22x22_ClickTable.png")


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    arrows(folder)
    kind_icons(folder)
    click_icons(folder)


if __name__ == "__main__":
    main()
