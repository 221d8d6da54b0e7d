#!/usr/bin/env python3
"""Writes the built-in Ken Burns templates, skins/default/kenburns_effects.xml, into the program folder
given as the only argument. Each template names its text id, English text and skin picture; the
pictures are listed in skin_manifest.txt."""
import os
import sys

# (text id, English text, picture, start x y z, end x y z). Positive x lies left of the centre, positive
# y below it; z 0 is the whole picture. The pans' frames (z 0.1: 0.818 of the view) stay inside the view.
TEMPLATES = [
    ("zoomin", "Zoom in", (0, 0, 0), (0, 0, 0.15)),
    ("zoomout", "Zoom out", (0, 0, 0.15), (0, 0, 0)),
    ("panright", "Pan from left to right", (0.18, 0, 0.1), (-0.18, 0, 0.1)),
    ("panleft", "Pan from right to left", (-0.18, 0, 0.1), (0.18, 0, 0.1)),
    ("pandown", "Pan from top to bottom", (0, -0.09, 0.1), (0, 0.09, 0.1)),
    ("panup", "Pan from bottom to top", (0, 0.09, 0.1), (0, -0.09, 0.1)),
]

NAMES = ("startx", "starty", "startz", "endx", "endy", "endz")


def document():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<divadavidav>", " <effects>"]
    for key, text, start, end in TEMPLATES:
        lines.append('  <effect textid="med.CKenBurnsEffectList.%s" text="%s" img="48x48_kenburns_%s.png">'
                     % (key, text, key))
        for name, value in zip(NAMES, start + end):
            lines.append('   <float name="%s" value="%f"/>' % (name, value))
        lines.append("  </effect>")
    lines += [" </effects>", "</divadavidav>", ""]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_kenburns_effects.py PROGRAM_FOLDER")
    folder = os.path.join(sys.argv[1], "skins", "default")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "kenburns_effects.xml"), "w", encoding="utf-8") as out:
        out.write(document())


if __name__ == "__main__":
    main()
