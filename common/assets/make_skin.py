#!/usr/bin/env python3
"""Writes the program's default skin folder: skin.xml with every colour, image, size and font the
painters ask for, nine-slice PNG backgrounds and SVG glyphs (check marks, radio dots, arrows pointing
up, and message icons from the Adwaita icon theme).

Usage: make_skin.py OUTPUT_FOLDER [--without NAME ...]
--without leaves the named entries out of skin.xml (test skins that lack a name).
Only the standard library is used (and icon_theme.py beside this script).
"""
import os
import re
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import icon_theme  # noqa: E402

COLOURS = [
    ("FormForeground", "#E8E8E8"), ("FormForegroundDisabled", "#808080"), ("FormBackground", "#30343A"),
    ("ButtonFont", "#F0F0F0"), ("ButtonFontDisabled", "#7A7A7A"), ("ButtonFontEmboss", "#101214"),
    ("TabsheetBackground", "#3A3F46"), ("TabsheetHeaderBackground", "#2A2E33"),
    ("TabsheetHeaderBackgroundActive", "#3A3F46"), ("TabsheetForeground", "#D0D0D0"),
    ("TabsheetText", "#B0B0B0"), ("TabsheetTextActive", "#FFFFFF"), ("TabsheetBorder", "#1E2024"),
    ("ChoiceFont", "#F0F0F0"), ("ChoiceFontDisabled", "#7A7A7A"), ("ListViewBackground", "#26292E"),
    ("ListViewHeaderBackground", "#3C4148"), ("ListViewHeaderFont", "#E0E0E0"),
    ("ListViewHeaderDisabled", "#707070"), ("ListViewHeaderGripper", "#555B63"),
    ("ScrollbarBackground", "#2A2E33"), ("ScrollbarButtonBackground", "#444A52"),
    ("StatusBarBackground", "#24272B"), ("StatusBarForeground", "#C8C8C8"), ("StaticLineTop", "#1A1C1F"),
    ("StaticLineBottom", "#4A5058"), ("MenuBackground", "#2C3036"), ("MenuForeground", "#E8E8E8"),
    ("MenuForgroundSelected", "#FFFFFF"), ("MenuDisabled", "#767676"), ("MenuHover", "#3D6FB6"),
    ("MenuSeperator", "#4A5058"), ("EditForeground", "#F4F4F4"), ("EditBackground", "#1F2226"),
    ("ToolbarBackground", "#33373D"), ("HyperLinkTextNormal", "#6FA8FF"), ("HyperLinkTextHover", "#A8CBFF"),
    ("HyperLinkTextVisited", "#B68CE0"), ("GridForeground", "#E0E0E0"), ("GridBackground", "#23262A"),
    ("med_ButtonBarGradientStart", "#3A3F46"), ("med_ButtonBarGradientEnd", "#25282C"),
]

SIZES = [("ScrollbarWidthHeight", 16), ("ScrollbarButtonMargin", 2), ("UpDownButtonMargin", 2)]

FONTS = [
    ("FormDefault", "Arial", 9, False, False),
    ("FormHeadline", "Arial", 12, True, False),
    ("FormHeadlineDescription", "Arial", 9, False, True),
    ("MenuDefault", "Arial", 9, False, False),
]


def rgb(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


def png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def framed(path, size, border, fill, margin=4):
    """A square with a 1-pixel border and a vertical shade; margins of `margin` pixels keep the frame."""
    w, h = size
    top = tuple(min(255, c + 18) for c in fill)

    def pixel(x, y):
        if x == 0 or y == 0 or x == w - 1 or y == h - 1:
            return (*border, 255)
        t = y / max(1, h - 1)
        return (*(int(a + (b - a) * t) for a, b in zip(top, fill)), 255)

    png(path, w, h, pixel)
    return f"{margin},{margin},{margin},{margin}"


def solid(path, size, colour, alpha=255):
    png(path, size[0], size[1], lambda x, y: (*colour, alpha))
    return "0,0,0,0"


def svg(path, size, body):
    with open(path, "w", encoding="utf-8") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
                f'viewBox="0 0 {size} {size}">{body}</svg>\n')


def box(fill, stroke):
    return f'<rect x="0.5" y="0.5" width="12" height="12" rx="2" fill="{fill}" stroke="{stroke}"/>'


CHECK = '<path d="M3 6.5 L5.5 9 L10 3.5" fill="none" stroke="#F0F0F0" stroke-width="2"/>'
ARROW_UP = '<path d="M{a} {c} L{m} {b} L{c} {c} Z" fill="{colour}"/>'


def arrow(size, colour):
    return ARROW_UP.format(a=size * 0.2, b=size * 0.3, c=size * 0.7, m=size * 0.5, colour=colour)


def message_icon(colour, name):
    """The Adwaita icon `name` (16 x 16) in white, scaled to 32 px on a disc of colour."""
    with open(icon_theme.path_of(name), encoding="utf-8") as f:
        text = f.read()
    inner = re.search(r"<svg\b[^>]*>(.*)</svg>", text, re.S).group(1)
    return (f'<circle cx="24" cy="24" r="22" fill="{colour}"/>'
            f'<g transform="translate(8 8) scale(2)">{icon_theme.recoloured(inner, "#FFFFFF")}</g>')


def write_images(folder):
    images = []  # (name, file, margins)

    def add(name, filename, margins="0,0,0,0"):
        images.append((name, filename, margins))

    states = [("Normal", (0x4A, 0x50, 0x58)), ("Hover", (0x5A, 0x64, 0x70)), ("Pressed", (0x2E, 0x5C, 0x9E)),
              ("Disabled", (0x38, 0x3A, 0x3E))]
    for kind in ("Button", "Choice"):
        for state, fill in states:
            name = f"{kind}_{state}"
            add(name, name.lower() + ".png", framed(os.path.join(folder, name.lower() + ".png"), (24, 24),
                                                    (0x1A, 0x1C, 0x1F), fill))
    svg(os.path.join(folder, "choice_arrow.svg"), 10, arrow(10, "#E0E0E0"))
    add("Choice_Arrow", "choice_arrow.svg")

    for kind, shape in (("CheckBox", "box"), ("RadioButton", "dot")):
        for state, fill, stroke, checked in (("Normal", "#26292E", "#8A9099", False),
                                             ("Hover", "#30343A", "#B0B8C0", False),
                                             ("Checked", "#2E5C9E", "#8AB0E8", True),
                                             ("Disabled", "#2A2C30", "#50545A", False),
                                             ("Checked_Disabled", "#2A2C30", "#50545A", True)):
            if shape == "box":
                body = box(fill, stroke) + (CHECK if checked else "")
            else:
                body = f'<circle cx="6.5" cy="6.5" r="6" fill="{fill}" stroke="{stroke}"/>'
                body += '<circle cx="6.5" cy="6.5" r="3" fill="#F0F0F0"/>' if checked else ""
            filename = f"{kind}_{state}".lower() + ".svg"
            svg(os.path.join(folder, filename), 13, body)
            add(f"{kind}_{state}", filename)

    # The scroll-bar buttons' glyphs: arrows pointing up, on the ScrollbarButtonBackground colour.
    for state, colour in (("Normal", "#C8C8C8"), ("Hover", "#FFFFFF"), ("Pressed", "#A8CBFF"),
                          ("Disabled", "#606060")):
        filename = f"scrollbarbutton_{state.lower()}.svg"
        svg(os.path.join(folder, filename), 12, arrow(12, colour))
        add(f"ScrollbarButton_{state}", filename)
    for name, fill in (("ScrollbarThumb", (0x55, 0x5B, 0x63)), ("ScrollbarThumbHover", (0x6A, 0x72, 0x7C)),
                       ("ScrollbarThumbDisabled", (0x3A, 0x3D, 0x42))):
        add(name, name.lower() + ".png", framed(os.path.join(folder, name.lower() + ".png"), (16, 16),
                                                (0x1A, 0x1C, 0x1F), fill, 3))
    for state, fill in states:
        name = f"UpDownButton_Background_{state}"
        add(name, name.lower() + ".png", framed(os.path.join(folder, name.lower() + ".png"), (16, 12),
                                                (0x1A, 0x1C, 0x1F), fill, 2))
    for state, colour in (("Normal", "#E0E0E0"), ("Hover", "#FFFFFF"), ("Pressed", "#A8CBFF"),
                          ("Disabled", "#707070")):
        filename = f"updownbutton_{state.lower()}.svg"
        svg(os.path.join(folder, filename), 12, arrow(12, colour))
        add(f"UpDownButton_{state}", filename)

    add("ProgressBar_Background", "progressbar_background.png",
        framed(os.path.join(folder, "progressbar_background.png"), (24, 20), (0x1A, 0x1C, 0x1F), (0x26, 0x29, 0x2E)))
    add("ProgressBar_Done", "progressbar_done.png",
        framed(os.path.join(folder, "progressbar_done.png"), (24, 20), (0x1E, 0x4A, 0x86), (0x3D, 0x6F, 0xB6)))
    add("ProgressBar_ProgressOverlayRepeat", "progressbar_overlay.png",
        solid(os.path.join(folder, "progressbar_overlay.png"), (8, 20), (255, 255, 255), 40))
    add("TrackBarTrackLeft", "trackbar_track.png",
        framed(os.path.join(folder, "trackbar_track.png"), (16, 6), (0x1A, 0x1C, 0x1F), (0x26, 0x29, 0x2E), 2))
    add("TrackBarTrackComplete", "trackbar_complete.png",
        framed(os.path.join(folder, "trackbar_complete.png"), (16, 6), (0x1E, 0x4A, 0x86), (0x3D, 0x6F, 0xB6), 2))
    add("TrackBarThumb", "trackbar_thumb.png",
        framed(os.path.join(folder, "trackbar_thumb.png"), (20, 20), (0x1A, 0x1C, 0x1F), (0x8A, 0x90, 0x99), 0))

    for name, colour, glyph in (("Error", "#C62828", "dialog-error"), ("Exclamation", "#E0A000", "dialog-warning"),
                                ("Information", "#2E6FC6", "dialog-information"),
                                ("Question", "#2E8B57", "dialog-question")):
        filename = f"message_{name.lower()}.svg"
        svg(os.path.join(folder, filename), 48, message_icon(colour, glyph))
        add(f"MessageDialog_{name}", filename)
    return images


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    folder = argv[1]
    without = set()
    rest = argv[2:]
    while rest:
        if rest[0] == "--without" and len(rest) > 1:
            without.add(rest[1])
            rest = rest[2:]
        else:
            sys.exit(__doc__)
    os.makedirs(folder, exist_ok=True)
    images = write_images(folder)
    lines = ['<?xml version="1.0" encoding="utf-8"?>', "<skin>"]
    lines += [f'  <color name="{n}" value="{v}"/>' for n, v in COLOURS if n not in without]
    lines += [f'  <size name="{n}" value="{v}"/>' for n, v in SIZES if n not in without]
    lines += [f'  <image name="{n}" value="{f}" scalemargins="{m}"/>' for n, f, m in images if n not in without]
    lines += [f'  <font name="{n}" face="{face}" size="{size}" bold="{str(b).lower()}" italic="{str(i).lower()}"/>'
              for n, face, size, b, i in FONTS if n not in without]
    lines.append("</skin>")
    with open(os.path.join(folder, "skin.xml"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main(sys.argv)
