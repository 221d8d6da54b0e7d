#!/usr/bin/env python3
"""Draws the acquire-image dialog's pictures: the import menu's entries (16 pixels square), the
download window's picture (24 square) and the frame behind the recent pictures' thumbnails (128 x 96).

Usage: make_acquire_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import Canvas, png, theme_icon  # noqa: E402

# The import sources are the Adwaita theme's pictures (common/assets/icon_theme.py).
THEMED = (("16x16_Clipboard.png", 16, "edit-paste"), ("16x16_Internet.png", 16, "web-browser"),
          ("16x16_File.png", 16, "document-open"), ("16x16_Scanner.png", 16, "scanner"),
          ("16x16_OtherSource.png", 16, "camera-photo"), ("24x24_Open.png", 24, "folder-open"))


def template(folder):
    # A light card with rounded corners; outside them the thumbnail is transparent.
    w, h, r = 128, 96, 6
    pixels = []
    for y in range(h):
        for x in range(w):
            cx = min(max(x, r), w - 1 - r)
            cy = min(max(y, r), h - 1 - r)
            inside = (x - cx) ** 2 + (y - cy) ** 2 <= r * r
            edge = x in (0, w - 1) or y in (0, h - 1)
            pixels += ((200, 200, 210, 255) if edge else (245, 245, 250, 255)) if inside else (0, 0, 0, 0)
    png(os.path.join(folder, "template_background.png"), w, h, pixels)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, size, themed in THEMED:
        c = Canvas(size)
        theme_icon(c, themed)
        c.save(folder, name)
    template(folder)


if __name__ == "__main__":
    main()
