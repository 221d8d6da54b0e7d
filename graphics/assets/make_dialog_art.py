#!/usr/bin/env python3
"""Draws the 16 x 16 menu and tool pictures of the text and table dialogs: clipboard, undo, font
styles, alignment, indents, symbol and link, circle types and the table's rows and columns.

Usage: make_dialog_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import BLUE, DARK, GREEN, LIGHT, Canvas  # noqa: E402

RED = (200, 50, 50, 255)


def lines(c, rows, x0=2, x1=13):
    for y, (a, b) in rows:
        c.rect(x0 + a, y, x1 - b, y, DARK)


def grid(c):
    c.rect(1, 3, 14, 12, LIGHT)
    c.rect(1, 3, 14, 12, DARK, fill=False)
    c.rect(7, 3, 7, 12, DARK)
    c.rect(1, 7, 14, 7, DARK)


def letter(c, strokes, colour=DARK):
    for x0, y0, x1, y1 in strokes:
        c.rect(x0, y0, x1, y1, colour)


def pictures():
    out = {}

    def add(name):
        def wrap(draw):
            out[name] = draw
            return draw
        return wrap

    @add("16x16_bold.png")
    def _(c):
        letter(c, [(4, 2, 6, 13), (6, 2, 10, 3), (6, 7, 10, 8), (6, 12, 11, 13), (10, 3, 11, 7), (11, 8, 12, 12)])

    @add("16x16_italic.png")
    def _(c):
        letter(c, [(6, 2, 12, 3), (3, 12, 9, 13)])
        c.triangle([(8, 3), (10, 3), (7, 12)], DARK)
        c.triangle([(10, 3), (7, 12), (5, 12)], DARK)

    @add("16x16_underline.png")
    def _(c):
        letter(c, [(4, 2, 5, 10), (10, 2, 11, 10), (5, 10, 10, 11), (3, 13, 12, 14)])

    for name, rows in (("16x16_align_left.png", [(2, (0, 0)), (5, (0, 4)), (8, (0, 0)), (11, (0, 4))]),
                       ("16x16_align_center.png", [(2, (0, 0)), (5, (2, 2)), (8, (0, 0)), (11, (2, 2))]),
                       ("16x16_align_right.png", [(2, (0, 0)), (5, (4, 0)), (8, (0, 0)), (11, (4, 0))])):
        out[name] = lambda c, rows=rows: lines(c, rows)

    @add("16x16_indent_more.png")
    def _(c):
        lines(c, [(2, (0, 0)), (6, (5, 0)), (9, (5, 0)), (13, (0, 0))])
        c.triangle([(1, 5), (1, 10), (4, 7.5)], BLUE)

    @add("16x16_indent_less.png")
    def _(c):
        lines(c, [(2, (0, 0)), (6, (5, 0)), (9, (5, 0)), (13, (0, 0))])
        c.triangle([(4, 5), (4, 10), (1, 7.5)], BLUE)

    @add("16x16_font.png")
    def _(c):
        c.triangle([(1, 14), (5, 2), (9, 14)], DARK)
        c.triangle([(3, 14), (5, 7), (7, 14)], (0, 0, 0, 0))
        c.rect(3, 10, 7, 11, DARK)
        c.rect(10, 9, 14, 14, BLUE)

    @add("16x16_Symbol.png")
    def _(c):
        c.ellipse(8, 7, 6, 6, DARK, ring=0.55)
        c.rect(3, 12, 6, 14, DARK)
        c.rect(10, 12, 13, 14, DARK)

    @add("16x16_url.png")
    def _(c):
        c.ellipse(8, 8, 7, 7, BLUE, ring=0.7)
        c.rect(1, 7, 14, 8, BLUE)
        c.ellipse(8, 8, 3, 7, BLUE, ring=0.5)

    @add("16x16_Convex.png")
    def _(c):
        c.ellipse(8, 14, 7, 10, DARK, ring=0.75)

    @add("16x16_insert_col.png")
    def _(c):
        grid(c)
        c.rect(7, 3, 9, 12, GREEN)

    @add("16x16_insert_row.png")
    def _(c):
        grid(c)
        c.rect(1, 7, 14, 9, GREEN)

    @add("16x16_add_row.png")
    def _(c):
        grid(c)
        c.rect(1, 13, 14, 15, GREEN)

    @add("16x16_delete_col.png")
    def _(c):
        grid(c)
        c.rect(7, 3, 9, 12, RED)

    @add("16x16_delete_row.png")
    def _(c):
        grid(c)
        c.rect(1, 7, 14, 9, RED)

    @add("16x16_up.png")
    def _(c):
        c.triangle([(2, 10), (14, 10), (8, 3)], BLUE)

    @add("16x16_Down.png")
    def _(c):
        c.triangle([(2, 5), (14, 5), (8, 12)], BLUE)

    return out


# Undo, Redo, Cut, Copy, Paste, Concav and clear_content are the editor's command pictures
# (make_menu_art.py); the dialogs use the same files.
def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, draw in pictures().items():
        c = Canvas(16)
        draw(c)
        c.save(folder, name)


if __name__ == "__main__":
    main()
