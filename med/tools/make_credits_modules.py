#!/usr/bin/env python3
"""Writes the credits templates "skins/default/creditsmodules.xml" into the program folder given as the
first argument: modules of scrolling and of fading credits made of text lines (every alignment, weight
and style) and picture frames, their bounds given as fractions of the page."""
import os
import sys
from xml.sax.saxutils import quoteattr


def line(textid, text, x, y, w, h, size=20, align=None, weight=None, style=None, color=None):
    attrs = {"textid": textid, "text": text, "size": str(size)}
    for name, value in (("align", align), ("weight", weight), ("style", style), ("color", color)):
        if value:
            attrs[name] = value
    return ("text", attrs, (x, y, w, h))


def frame(x, y, w, h):
    return ("image", {}, (x, y, w, h))


# (type, text id, English name, elements)
MODULES = [
    ("ct_scrolling", "med.creditsmodules.scrolling.title", "Title", [
        line("med.creditsmodules.line.title", "Movie title", 0.1, 0.05, 0.8, 0.12, 32, "center", "bold", color="#FFFFFF")]),
    ("ct_scrolling", "med.creditsmodules.scrolling.role", "Role and name", [
        line("med.creditsmodules.line.role", "Director", 0.05, 0.0, 0.43, 0.08, 16, "right", style="italic", color="#DDDDDD"),
        line("med.creditsmodules.line.name", "Name", 0.52, 0.0, 0.43, 0.08, 16, "left", "bold", color="#FFFFFF")]),
    ("ct_scrolling", "med.creditsmodules.scrolling.cast", "Cast list", [
        line("med.creditsmodules.line.cast", "Cast", 0.1, 0.0, 0.8, 0.1, 24, "center", "bold", color="#FFFFFF"),
        line("med.creditsmodules.line.name", "Name", 0.1, 0.12, 0.8, 0.07, 16, "center", color="#FFFFFF"),
        line("med.creditsmodules.line.name", "Name", 0.1, 0.2, 0.8, 0.07, 16, "center", color="#FFFFFF")]),
    ("ct_scrolling", "med.creditsmodules.scrolling.picture", "Picture with caption", [
        frame(0.3, 0.0, 0.4, 0.4),
        line("med.creditsmodules.line.caption", "Caption", 0.1, 0.42, 0.8, 0.08, 14, "center", style="italic", color="#FFFFFF")]),
    ("ct_scrolling", "med.creditsmodules.scrolling.thanks", "Thanks", [
        line("med.creditsmodules.line.thanks", "Thanks to", 0.1, 0.0, 0.8, 0.1, 20, "left", "bold", "italic", "#FFFF80")]),
    ("ct_fading", "med.creditsmodules.fading.title", "Title page", [
        line("med.creditsmodules.line.title", "Movie title", 0.1, 0.35, 0.8, 0.2, 34, "center", "bold", color="#FFFFFF"),
        line("med.creditsmodules.line.subtitle", "A film by", 0.1, 0.58, 0.8, 0.1, 18, "center", style="italic", color="#DDDDDD")]),
    ("ct_fading", "med.creditsmodules.fading.role", "Role and name", [
        line("med.creditsmodules.line.role", "Director", 0.1, 0.35, 0.8, 0.1, 20, "center", style="italic", color="#DDDDDD"),
        line("med.creditsmodules.line.name", "Name", 0.1, 0.48, 0.8, 0.14, 32, "center", "bold", color="#FFFFFF")]),
    ("ct_fading", "med.creditsmodules.fading.pictureleft", "Picture and text", [
        frame(0.05, 0.2, 0.4, 0.6),
        line("med.creditsmodules.line.role", "Director", 0.5, 0.35, 0.45, 0.1, 20, "left", "bold", color="#FFFFFF"),
        line("med.creditsmodules.line.name", "Name", 0.5, 0.48, 0.45, 0.1, 20, "left", style="italic", color="#FFFFFF")]),
    ("ct_fading", "med.creditsmodules.fading.pictureright", "Text and picture", [
        line("med.creditsmodules.line.role", "Director", 0.05, 0.35, 0.45, 0.1, 20, "right", "bold", color="#FFFFFF"),
        line("med.creditsmodules.line.name", "Name", 0.05, 0.48, 0.45, 0.1, 20, "right", weight="normal", color="#FFFFFF"),
        frame(0.55, 0.2, 0.4, 0.6)]),
    ("ct_fading", "med.creditsmodules.fading.end", "The end", [
        line("med.creditsmodules.line.end", "The End", 0.1, 0.4, 0.8, 0.2, 48, "center", "bold", "italic", "#FFFFFF")]),
]


def element(kind, attrs, bounds):
    text = " ".join("%s=%s" % (k, quoteattr(v)) for k, v in attrs.items())
    x, y, w, h = bounds
    inner = '<bounds x="%g" y="%g" width="%g" height="%g"/>' % (x, y, w, h)
    return "      <%s%s>%s</%s>\n" % (kind, " " + text if text else "", inner, kind)


def main():
    folder = os.path.join(sys.argv[1], "skins", "default")
    os.makedirs(folder, exist_ok=True)
    out = ['<?xml version="1.0" encoding="UTF-8"?>\n', "<skin>\n", "  <creditsmodules>\n"]
    for kind, textid, name, elements in MODULES:
        out.append("    <module type=%s textid=%s text=%s>\n" % (quoteattr(kind), quoteattr(textid), quoteattr(name)))
        out.extend(element(*e) for e in elements)
        out.append("    </module>\n")
    out += ["  </creditsmodules>\n", "</skin>\n"]
    path = os.path.join(folder, "creditsmodules.xml")
    with open(path + ".tmp", "w", encoding="utf-8") as f:
        f.write("".join(out))
    os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()
