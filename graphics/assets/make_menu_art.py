#!/usr/bin/env python3
"""Draws the pictures of the graphic editor's commands from the Adwaita icon theme: its menu, context
menu and tool bar entries, 16 pixels square. Two names keep their spaces ("16x16_Remove (Delete).png",
"16x16_Paste from Clipboard.png"), as the editor asks for them so.

Usage: make_menu_art.py OUTPUT_FOLDER
"""
import os
import sys

sys.dont_write_bytecode = True  # the source folder stays clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_art import THEME_RGBA, Canvas, theme_icon  # noqa: E402

# Each command is the Adwaita theme's picture of it (common/assets/icon_theme.py); the concave text
# type, which the theme has no picture of, is drawn as the text dialogs draw the convex one.
THEMED = {
    "16x16_SelectAll.png": "edit-select-all", "16x16_Undo.png": "edit-undo", "16x16_Redo.png": "edit-redo",
    "16x16_edit.png": "document-edit", "16x16_clear_content.png": "edit-clear",
    "16x16_background.png": "image-x-generic", "16x16_clear_background.png": "edit-clear-all",
    "16x16_Remove (Delete).png": "edit-delete", "16x16_Cut.png": "edit-cut", "16x16_Copy.png": "edit-copy",
    "16x16_Paste from Clipboard.png": "edit-paste", "16x16_duplicate.png": "tab-new",
    "16_16_frontbutton.png": "go-top", "16x16_backbutton.png": "go-bottom",
    "16x16_RotateLeft.png": "object-rotate-left", "16x16_RotateRight.png": "object-rotate-right",
    "16x16_mirror_x.png": "object-flip-horizontal", "16x16_mirror_y.png": "object-flip-vertical",
    "16x16_Zoom_Selection.png": "zoom-fit-best", "16x16_play_normal.png": "media-playback-start",
    "16x16_stop_normal.png": "media-playback-stop", "16x16_acquire.png": "camera-photo",
}


def draw(name):
    c = Canvas(16)
    if name in THEMED:
        theme_icon(c, THEMED[name])
    elif name == "16x16_Concav.png":
        c.ellipse(8, 2, 7, 10, THEME_RGBA, ring=0.75)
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
