#!/usr/bin/env python3
"""Draws the 16 x 16 menu and tool pictures of the text and table dialogs: font styles, alignment,
indents, symbol and link from the Adwaita icon theme; circle types and the table's rows and columns.

Usage: make_dialog_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import DARK, GREEN, LIGHT, THEME_RGBA, Canvas, theme_icon  # noqa: E402

RED = (200, 50, 50, 255)


def grid(c):
    c.rect(1, 3, 14, 12, LIGHT)
    c.rect(1, 3, 14, 12, DARK, fill=False)
    c.rect(7, 3, 7, 12, DARK)
    c.rect(1, 7, 14, 7, DARK)


def pictures():
    out = {}

    def add(name):
        def wrap(draw):
            out[name] = draw
            return draw
        return wrap

    # The text commands are the Adwaita theme's pictures.
    for name, themed in (("16x16_bold.png", "format-text-bold"), ("16x16_italic.png", "format-text-italic"),
                         ("16x16_underline.png", "format-text-underline"),
                         ("16x16_align_left.png", "format-justify-left"),
                         ("16x16_align_center.png", "format-justify-center"),
                         ("16x16_align_right.png", "format-justify-right"),
                         ("16x16_indent_more.png", "format-indent-more"),
                         ("16x16_indent_less.png", "format-indent-less"), ("16x16_font.png", "preferences-desktop-font"),
                         ("16x16_Symbol.png", "accessories-character-map"), ("16x16_url.png", "insert-link"),
                         ("16x16_up.png", "go-up"), ("16x16_Down.png", "go-down")):
        out[name] = lambda c, themed=themed: theme_icon(c, themed)

    @add("16x16_Convex.png")
    def _(c):
        c.ellipse(8, 14, 7, 10, THEME_RGBA, ring=0.75)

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
