#!/usr/bin/env python3
"""Draws the graphic view's art files: the scroll bar skin ("scrollbar.xml" and its bitmaps) and the
three zoom icons, the arrows and zoom icons from the Adwaita icon theme.

Usage: make_view_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import Canvas, png, theme_icon  # noqa: E402

TRACK = (225, 228, 234, 255)
TRACK_HOVER = (210, 215, 225, 255)
THUMB = (150, 160, 175, 255)
THUMB_HOVER = (110, 125, 150, 255)
EDGE = (90, 100, 115, 255)
GLYPH = (70, 75, 85, 255)
GLYPH_HOVER = (30, 90, 180, 255)
BUTTON = (240, 242, 246, 255)

SIZE = 16


def solid(folder, name, colour, edge=None):
    c = Canvas(SIZE)
    c.rect(0, 0, SIZE - 1, SIZE - 1, colour)
    if edge:
        c.rect(0, 0, SIZE - 1, SIZE - 1, edge, fill=False)
    c.save(folder, name)


def arrow(folder, name, direction, colour):
    # The theme's pan arrow on the button's face.
    c = Canvas(SIZE)
    c.rect(0, 0, SIZE - 1, SIZE - 1, BUTTON)
    themed = Canvas(SIZE)
    theme_icon(themed, {"up": "pan-up", "down": "pan-down", "left": "pan-start", "right": "pan-end"}[direction],
               "#%02X%02X%02X" % colour[:3])
    for i in range(0, len(themed.pixels), 4):
        alpha = themed.pixels[i + 3]
        if alpha:
            c.pixels[i:i + 3] = [(p * alpha + b * (255 - alpha)) // 255 for p, b in zip(themed.pixels[i:i + 3], BUTTON)]
    c.save(folder, name)


def scrollbar(folder):
    for orientation, (decrease, increase) in (("v", ("up", "down")), ("h", ("left", "right"))):
        solid(folder, "sb_%s_track.png" % orientation, TRACK)
        solid(folder, "sb_%s_track_hover.png" % orientation, TRACK_HOVER)
        # The thumb stretches by its 3-pixel frame.
        solid(folder, "sb_%s_thumb.png" % orientation, THUMB, EDGE)
        solid(folder, "sb_%s_thumb_hover.png" % orientation, THUMB_HOVER, EDGE)
        arrow(folder, "sb_%s_decrease.png" % orientation, decrease, GLYPH)
        arrow(folder, "sb_%s_decrease_hover.png" % orientation, decrease, GLYPH_HOVER)
        arrow(folder, "sb_%s_increase.png" % orientation, increase, GLYPH)
        arrow(folder, "sb_%s_increase_hover.png" % orientation, increase, GLYPH_HOVER)

    def node(orientation):
        o = orientation
        return (
            "  <%s>\n" % ("vertical" if o == "v" else "horizontal")
            + '    <background normal="sb_%s_track.png" hover="sb_%s_track_hover.png"/>\n' % (o, o)
            + '    <thumb normal="sb_%s_thumb.png" hover="sb_%s_thumb_hover.png">\n' % (o, o)
            + '      <scaleMargins left="3" top="3" right="3" bottom="3"/>\n'
            + "    </thumb>\n"
            + '    <decreaseButton normal="sb_%s_decrease.png" hover="sb_%s_decrease_hover.png"/>\n' % (o, o)
            + '    <increaseButton normal="sb_%s_increase.png" hover="sb_%s_increase_hover.png"/>\n' % (o, o)
            + "  </%s>\n" % ("vertical" if o == "v" else "horizontal")
        )

    with open(os.path.join(folder, "scrollbar.xml"), "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<scrollbar>\n' + node("v") + node("h") + "</scrollbar>\n")


def zoom_icons(folder):
    for name, themed in (("16x16_Zoom_Plus.png", "zoom-in"), ("16x16_Zoom_Minus.png", "zoom-out"),
                         ("16x16_Zoom_All.png", "zoom-fit-best")):
        c = Canvas(SIZE)
        theme_icon(c, themed)
        c.save(folder, name)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    scrollbar(folder)
    zoom_icons(folder)


if __name__ == "__main__":
    main()
