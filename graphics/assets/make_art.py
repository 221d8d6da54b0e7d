#!/usr/bin/env python3
"""Draws the graphic library's art files (arrows, kind icons, placeholder icons) as PNG, from the Adwaita
icon theme where it has the picture.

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
THEME_RGBA = (0x8A, 0xB0, 0xE8, 255)


def theme_icon(canvas, name, colour=THEME_COLOUR):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "assets"))
    import icon_theme
    for y, row in enumerate(icon_theme.icon(name, canvas.size, colour)):
        for x, pixel in enumerate(row):
            if pixel[3]:
                canvas.dot(x, y, pixel)


DARK = (60, 60, 70, 255)
LIGHT = (235, 240, 250, 255)
GREEN = (60, 160, 80, 255)


def themed(folder, name, size, icon, colour=THEME_COLOUR):
    c = Canvas(size)
    theme_icon(c, icon, colour)
    c.save(folder, name)


def arrows(folder):
    for name, icon in (("left", "pan-start"), ("top", "pan-up"), ("right", "pan-end"), ("bottom", "pan-down")):
        themed(folder, "arrows_%s.png" % name, 16, icon, "#3C3C46")


def letter_t(c, x0, y0, colour):
    c.rect(x0, y0, x0 + 6, y0 + 1, colour)
    c.rect(x0 + 2, y0, x0 + 4, y0 + 8, colour)


def kind_icons(folder):
    # The element kinds are the theme's pictures; a circle of text and a rectangle, which it has none of,
    # are drawn in its colour.
    for name, icon in (("16x16_imagebutton.png", "image-x-generic"), ("16x16_TextButton.png", "insert-text"),
                       ("16x16_Table.png", "x-office-spreadsheet"), ("16x16_Animation.png", "video-x-generic"),
                       ("16x16_MirrorForSelection.png", "object-flip-horizontal"), ("16x16_Fit.png", "zoom-fit-best")):
        themed(folder, name, 16, icon)

    c = Canvas(16)
    c.ellipse(8, 8, 7, 7, THEME_RGBA, ring=0.6)
    letter_t(c, 5, 4, THEME_RGBA)
    c.save(folder, "16x16_CircularTextButton.png")

    c = Canvas(16)
    c.rect(2, 4, 13, 11, THEME_RGBA, fill=False)
    c.rect(3, 5, 12, 10, THEME_RGBA[:3] + (90,))
    c.save(folder, "16x16_Rectangle.png")


def click_icons(folder):
    for name, icon in (("22x22_ClickText.png", "insert-text"), ("22x22_ClickImage.png", "insert-image"),
                       ("22x22_ClickTable.png", "x-office-spreadsheet")):
        themed(folder, name, 22, icon)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    arrows(folder)
    kind_icons(folder)
    click_icons(folder)


if __name__ == "__main__":
    main()
