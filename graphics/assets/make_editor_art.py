#!/usr/bin/env python3
"""Draws the graphic editor's overlay buttons: the play and stop pictures of an animated element's
handle, each in a normal and a hover look.

Usage: make_editor_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import Canvas  # noqa: E402

SIZE = 48
DISC = {"normal": (0, 0, 0, 140), "hover": (30, 90, 180, 200)}
RING = (255, 255, 255, 220)
GLYPH = (255, 255, 255, 255)


def button(folder, name, look, glyph):
    c = Canvas(SIZE)
    half = SIZE / 2
    c.ellipse(half, half, half - 1, half - 1, RING)
    c.ellipse(half, half, half - 3, half - 3, DISC[look])
    if glyph == "play":
        c.triangle([(17, 13), (17, 35), (36, 24)], GLYPH)
    else:
        c.rect(16, 16, 31, 31, GLYPH)
    c.save(folder, "%s_overlay_%s.png" % (name, look))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for look in ("normal", "hover"):
        button(folder, "play", look, "play")
        button(folder, "stop", look, "stop")


if __name__ == "__main__":
    main()
