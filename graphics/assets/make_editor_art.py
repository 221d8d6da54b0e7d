#!/usr/bin/env python3
"""Draws the graphic editor's overlay buttons: the play and stop pictures of an animated element's
handle, each in a normal and a hover look, the play and stop signs from the Adwaita icon theme.

Usage: make_editor_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import Canvas, theme_icon  # noqa: E402

SIZE = 48
DISC = {"normal": (0, 0, 0, 140), "hover": (30, 90, 180, 200)}
RING = (255, 255, 255, 220)


def button(folder, name, look, glyph):
    c = Canvas(SIZE)
    half = SIZE / 2
    c.ellipse(half, half, half - 1, half - 1, RING)
    c.ellipse(half, half, half - 3, half - 3, DISC[look])
    # The theme's play or stop picture, white, over the middle of the disc.
    themed = Canvas(SIZE // 2)
    theme_icon(themed, "media-playback-start" if glyph == "play" else "media-playback-stop", "#FFFFFF")
    offset = SIZE // 4
    for y in range(themed.size):
        for x in range(themed.size):
            r, g, b, a = themed.pixels[(y * themed.size + x) * 4:(y * themed.size + x) * 4 + 4]
            if a:
                i = ((y + offset) * SIZE + x + offset) * 4
                under = c.pixels[i:i + 4]
                out_a = a + under[3] * (255 - a) // 255
                c.pixels[i:i + 4] = [(v * a + u * under[3] * (255 - a) // 255) // max(1, out_a)
                                     for v, u in zip((r, g, b), under[:3])] + [out_a]
    c.save(folder, "%s_overlay_%s.png" % (name, look))


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for look in ("normal", "hover"):
        button(folder, "play", look, "play")
        button(folder, "stop", look, "stop")


if __name__ == "__main__":
    main()
