#!/usr/bin/env python3
"""Draws the pictures of the graphic editor's commands: its menu, context menu and tool bar
entries, 16 pixels square. Two names keep their spaces ("16x16_Remove (Delete).png",
"16x16_Paste from Clipboard.png"), as the editor asks for them so.

Usage: make_menu_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import BLUE, DARK, GREEN, LIGHT, Canvas  # noqa: E402

RED = (200, 50, 50, 255)
ORANGE = (230, 150, 40, 255)
GREY = (150, 150, 160, 255)


def page(c, x0=3, y0=1, x1=12, y1=14):
    c.rect(x0, y0, x1, y1, LIGHT)
    c.rect(x0, y0, x1, y1, DARK, fill=False)


def arrow_round(c, left):
    # A three-quarter ring with a head at its open end.
    c.ellipse(8, 9, 5.5, 5.5, BLUE, ring=0.55)
    c.rect(2, 1, 8, 4, (0, 0, 0, 0)) if left else c.rect(8, 1, 14, 4, (0, 0, 0, 0))
    if left:
        c.triangle([(1, 5), (7, 2), (7, 8)], BLUE)
    else:
        c.triangle([(15, 5), (9, 2), (9, 8)], BLUE)


def undo_redo(c, left):
    c.ellipse(8, 10, 5, 4, BLUE, ring=0.55)
    if left:
        c.triangle([(1, 8), (6, 4), (6, 12)], BLUE)
    else:
        c.triangle([(15, 8), (10, 4), (10, 12)], BLUE)


def draw(name):
    c = Canvas(16)
    if name == "16x16_SelectAll.png":
        for x in range(1, 15, 3):
            c.rect(x, 1, x + 1, 1, DARK)
            c.rect(x, 14, x + 1, 14, DARK)
        for y in range(1, 15, 3):
            c.rect(1, y, 1, y + 1, DARK)
            c.rect(14, y, 14, y + 1, DARK)
        c.rect(5, 5, 10, 10, BLUE)
    elif name in ("16x16_Undo.png", "16x16_Redo.png"):
        undo_redo(c, name == "16x16_Undo.png")
    elif name == "16x16_edit.png":
        c.triangle([(3, 13), (11, 2), (14, 5)], ORANGE)
        c.triangle([(3, 13), (6, 14), (14, 5)], ORANGE)
        c.rect(2, 13, 4, 14, DARK)
    elif name == "16x16_clear_content.png":
        page(c)
        c.rect(5, 5, 10, 5, GREY)
        c.rect(5, 8, 10, 8, GREY)
        c.triangle([(8, 11), (15, 11), (12, 15)], RED)
    elif name == "16x16_background.png":
        c.rect(1, 2, 14, 13, GREEN)
        c.triangle([(2, 13), (7, 6), (12, 13)], (30, 100, 50, 255))
        c.rect(1, 2, 14, 13, DARK, fill=False)
    elif name == "16x16_clear_background.png":
        c.rect(1, 2, 14, 13, GREEN)
        c.rect(1, 2, 14, 13, DARK, fill=False)
        for i in range(3, 13):
            c.rect(i, i, i + 1, i + 1, RED)
            c.rect(15 - i - 1, i, 15 - i, i + 1, RED)
    elif name == "16x16_Remove (Delete).png":
        for i in range(2, 13):
            c.rect(i, i, i + 1, i + 1, RED)
            c.rect(15 - i - 1, i, 15 - i, i + 1, RED)
    elif name == "16x16_Cut.png":
        c.ellipse(4, 12, 2.5, 2.5, DARK, ring=0.4)
        c.ellipse(11, 12, 2.5, 2.5, DARK, ring=0.4)
        c.triangle([(5, 10), (6, 10), (11, 1)], GREY)
        c.triangle([(10, 10), (9, 10), (4, 1)], GREY)
    elif name == "16x16_Copy.png":
        page(c, 1, 1, 9, 10)
        page(c, 6, 5, 14, 14)
    elif name == "16x16_Paste from Clipboard.png":
        c.rect(2, 3, 12, 14, ORANGE)
        c.rect(5, 1, 9, 4, DARK)
        page(c, 7, 6, 14, 14)
    elif name == "16x16_duplicate.png":
        c.rect(1, 1, 9, 9, BLUE)
        c.rect(6, 6, 14, 14, GREEN)
    elif name in ("16_16_frontbutton.png", "16x16_backbutton.png"):
        front = name.startswith("16_16")
        back, top = (GREY, BLUE) if front else (BLUE, GREY)
        c.rect(1, 1, 9, 9, back)
        c.rect(6, 6, 14, 14, top)
        if not front:
            c.rect(1, 1, 9, 9, back)
    elif name in ("16x16_RotateLeft.png", "16x16_RotateRight.png"):
        arrow_round(c, name == "16x16_RotateLeft.png")
    elif name == "16x16_mirror_x.png":
        c.triangle([(3, 1), (13, 1), (8, 6)], BLUE)
        c.rect(1, 7, 14, 8, DARK)
        c.triangle([(3, 14), (13, 14), (8, 9)], GREY)
    elif name == "16x16_mirror_y.png":
        c.triangle([(1, 3), (1, 13), (6, 8)], BLUE)
        c.rect(7, 1, 8, 14, DARK)
        c.triangle([(14, 3), (14, 13), (9, 8)], GREY)
    elif name == "16x16_Zoom_Selection.png":
        c.ellipse(6, 6, 4.5, 4.5, DARK, ring=0.6)
        c.rect(4, 4, 8, 8, BLUE)
        c.triangle([(9, 10), (10, 9), (15, 14)], DARK)
        c.triangle([(9, 10), (14, 15), (15, 14)], DARK)
    elif name == "16x16_play_normal.png":
        c.triangle([(4, 2), (4, 14), (13, 8)], GREEN)
    elif name == "16x16_stop_normal.png":
        c.rect(3, 3, 12, 12, RED)
    elif name == "16x16_acquire.png":
        c.rect(1, 5, 14, 13, DARK)
        c.rect(5, 3, 10, 5, DARK)
        c.ellipse(7.5, 9, 3, 3, LIGHT)
        c.ellipse(7.5, 9, 1.5, 1.5, BLUE)
    elif name == "16x16_Concav.png":
        c.ellipse(8, 8, 7, 7, BLUE, ring=0.6)
        c.rect(5, 4, 10, 5, DARK)
        c.rect(7, 4, 8, 11, DARK)
    else:
        raise SystemExit("no drawing for " + name)
    return c


NAMES = [
    "16x16_SelectAll.png", "16x16_Undo.png", "16x16_Redo.png", "16x16_edit.png", "16x16_clear_content.png",
    "16x16_background.png", "16x16_clear_background.png", "16x16_Remove (Delete).png", "16x16_Cut.png",
    "16x16_Copy.png", "16x16_Paste from Clipboard.png", "16x16_duplicate.png", "16_16_frontbutton.png",
    "16x16_backbutton.png", "16x16_RotateLeft.png", "16x16_RotateRight.png", "16x16_mirror_x.png",
    "16x16_mirror_y.png", "16x16_Zoom_Selection.png", "16x16_play_normal.png", "16x16_stop_normal.png",
    "16x16_acquire.png", "16x16_Concav.png",
]


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name in NAMES:
        draw(name).save(folder, name)


if __name__ == "__main__":
    main()
