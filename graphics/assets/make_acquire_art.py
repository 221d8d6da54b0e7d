#!/usr/bin/env python3
"""Draws the acquire-image dialog's pictures: the import menu's entries (16 pixels square), the
download window's picture (24 square) and the frame behind the recent pictures' thumbnails (128 x 96).

Usage: make_acquire_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import BLUE, DARK, GREEN, LIGHT, Canvas, png  # noqa: E402

GREY = (150, 150, 160, 255)
YELLOW = (230, 190, 60, 255)


def clipboard(c):
    c.rect(3, 2, 12, 14, (170, 120, 60, 255))
    c.rect(5, 4, 10, 12, LIGHT)
    c.rect(6, 1, 9, 3, GREY)


def internet(c):
    c.ellipse(8, 8, 6.5, 6.5, BLUE)
    c.rect(2, 7, 13, 8, LIGHT)
    c.rect(7, 2, 8, 13, LIGHT)
    c.ellipse(8, 8, 6.5, 6.5, DARK, ring=0.8)


def file_page(c):
    c.rect(3, 1, 12, 14, LIGHT)
    c.rect(3, 1, 12, 14, DARK, fill=False)
    c.triangle([(9, 1), (13, 1), (13, 5)], GREY)
    c.rect(5, 8, 10, 12, GREEN)


def scanner(c):
    c.rect(1, 7, 14, 13, GREY)
    c.rect(1, 7, 14, 13, DARK, fill=False)
    c.rect(2, 5, 13, 6, BLUE)
    c.rect(11, 10, 12, 11, GREEN)


def other_source(c):
    c.rect(2, 4, 13, 12, DARK)
    c.ellipse(8, 8, 3, 3, LIGHT)
    c.ellipse(8, 8, 1.5, 1.5, BLUE)
    c.rect(10, 2, 13, 3, DARK)


def open_folder(c):
    c.rect(2, 6, 21, 20, YELLOW)
    c.rect(2, 4, 9, 6, YELLOW)
    c.rect(2, 6, 21, 20, DARK, fill=False)
    c.triangle([(12, 9), (17, 14), (7, 14)], BLUE)
    c.rect(10, 14, 13, 18, BLUE)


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
    for name, draw in (("16x16_Clipboard.png", clipboard), ("16x16_Internet.png", internet),
                       ("16x16_File.png", file_page), ("16x16_Scanner.png", scanner),
                       ("16x16_OtherSource.png", other_source)):
        c = Canvas(16)
        draw(c)
        c.save(folder, name)
    c = Canvas(24)
    open_folder(c)
    c.save(folder, "24x24_Open.png")
    template(folder)


if __name__ == "__main__":
    main()
