#!/usr/bin/env python3
"""Draws the editor's skin folder skins/default into the program folder given as the first argument,
one file for each name of tools/skin_manifest.txt: size-prefixed pictures at their prefix's size, the
button families in their four states, greyscale pictures for those the program tints, frame animations
(".anm": a zip of numbered frames and "animation.xml"), the window icon and the vector title."""
import hashlib
import io
import os
import re
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Tinted by the program from their red channel: stored grey.
GREY = {"subtitle.png", "gradient.png"}

# Pictures without a size prefix: their size here (the rest are 32 x 32).
SIZES = {
    "aboutdialog.png": (240, 120), "SelectLanguageTitle.png": (240, 60), "title.png": (200, 40),
    "title_fixed.png": (200, 40), "background.png": (64, 64), "borderbackground.png": (64, 64),
    "wizard_top_background.png": (64, 64), "player_bottompanel_background.png": (64, 40),
    "timelinerow_background.png": (64, 50), "theme_thumb_background.png": (150, 86),
    "theme_thumb_dynamic_background.png": (96, 72), "timeline_counter_bg.png": (24, 16),
    "player_v-line.png": (2, 32), "quality_bar.png": (100, 12), "quality_bar_background.png": (100, 12),
    "quality_bar_border.png": (100, 12), "monitor.png": (512, 420), "PictureDummy.png": (64, 48),
    "placeholder_image.png": (64, 48), "load_image.png": (64, 48), "creditsoverlay.png": (64, 48),
    "subtitle.png": (64, 32), "gradient.png": (64, 64), "splitter_grabber_dots.png": (24, 6),
    "preview_transition_first_image.jpg": (160, 90), "preview_transition_second_image.jpg": (160, 90),
}

STATE_LIGHT = {"normal": 1.0, "hover": 1.25, "pressed": 0.75, "disabled": None, "checked": 0.9}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def png_rgba(width, height, pixels):
    """pixels: a list of rows of (r, g, b, a)."""
    rows = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def seed_colour(name):
    digest = hashlib.sha1(name.encode()).digest()
    return 60 + digest[0] % 150, 60 + digest[1] % 150, 60 + digest[2] % 150


def base_and_state(name):
    stem = name.rsplit(".", 1)[0]
    for state in ("checked_disabled", "checked_hover", "checked_pressed", "normal", "hover", "pressed", "disabled",
                  "checked"):
        if stem.endswith("_" + state):
            return stem[: -len(state) - 1], state
    return stem, "normal"


def size_of(name):
    match = re.match(r"^(\d+)x(\d+)", name)
    if match:
        return int(match.group(1)), int(match.group(2))
    return SIZES.get(name, (32, 32))


def picture(name, width, height):
    """A framed, shaded tile with a glyph from the name: light from the top, state from the suffix."""
    base, state = base_and_state(name)
    r, g, b = seed_colour(base)
    light = STATE_LIGHT.get(state.split("_")[-1], 1.0)
    if state.endswith("disabled") or light is None:
        grey = (r + g + b) // 3
        r = g = b = grey
        light = 1.0
    digest = hashlib.sha1(base.encode()).digest()
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            shade = light * (1.15 - 0.3 * y / max(1, height - 1))
            pr, pg, pb = (min(255, int(c * shade)) for c in (r, g, b))
            edge = x == 0 or y == 0 or x == width - 1 or y == height - 1
            corner = (x in (0, width - 1)) and (y in (0, height - 1)) and width > 4 and height > 4
            alpha = 0 if corner else 255
            if edge:
                pr, pg, pb = pr // 2, pg // 2, pb // 2
            # A glyph: four cells of the name's hash in the middle.
            cx, cy = (x - width // 4) * 4 // max(1, width // 2), (y - height // 4) * 4 // max(1, height // 2)
            if 0 <= cx < 4 and 0 <= cy < 4 and digest[3 + cy] >> cx & 1:
                pr, pg, pb = 255 - pr // 3, 255 - pg // 3, 255 - pb // 3
            row.append((pr, pg, pb, alpha))
        rows.append(row)
    return rows


def grey_picture(name, width, height):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = 255 - 96 * y // max(1, height - 1)
            alpha = 255
            if name == "subtitle.png":
                # Rounded ends, so that the tinted item backgrounds show their shape.
                radius = height // 2
                dx = max(0, radius - x, x - (width - 1 - radius))
                alpha = 255 if dx * dx + (y - radius + 0.5) ** 2 <= radius * radius else 0
            row.append((v, v, v, alpha))
        rows.append(row)
    return rows


def animation(name):
    """Eight frames of a dot circling the name's colour."""
    import math

    r, g, b = seed_colour(name)
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as archive:
        archive.writestr("animation.xml", '<?xml version="1.0" encoding="UTF-8"?>\n<animation delay="100"/>\n')
        for frame in range(8):
            angle = frame * math.pi / 4
            fx, fy = 16 + 10 * math.cos(angle), 16 + 10 * math.sin(angle)
            rows = [[(r, g, b, 255) if (x - fx) ** 2 + (y - fy) ** 2 <= 16 else
                     ((r, g, b, 60) if (x - 16) ** 2 + (y - 16) ** 2 <= 196 else (0, 0, 0, 0))
                     for x in range(32)] for y in range(32)]
            archive.writestr("frame%02d.png" % frame, png_rgba(32, 32, rows))
    return out.getvalue()


def icon():
    """An ICO of a 32 x 32 and a 16 x 16 picture, 32-bit BMP entries with their masks."""
    entries = []
    for size in (32, 16):
        rows = picture("frameloom", size, size)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = b"".join(bytes((p[2], p[1], p[0], p[3])) for row in reversed(rows) for p in row)
        mask_row = ((size + 31) // 32) * 4
        mask = b"\x00" * (mask_row * size)
        entries.append((size, header + pixels + mask))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, data in entries:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in entries)


def svg():
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="40" viewBox="0 0 200 40">\n'
            '  <rect x="1" y="1" width="198" height="38" rx="8" fill="#2a4d7a" stroke="#10243f" stroke-width="2"/>\n'
            '  <circle cx="22" cy="20" r="12" fill="#f2b632"/>\n'
            '  <path d="M44 12 h140 v4 h-140 z M44 24 h100 v4 h-100 z" fill="#ffffff"/>\n'
            '</svg>\n').encode()


# ---- a baseline JPEG of 8 x 8 blocks, each one colour (DC coefficients only)

DC_LUMA = ([0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0], list(range(12)))
DC_CHROMA = ([0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0], list(range(12)))
AC_EOB_ONLY = ([1] + [0] * 15, [0])


def huffman_codes(table):
    bits, values = table
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.count = 0

    def write(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.count += 1
            if self.count == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = self.count = 0

    def flush(self):
        while self.count:
            self.write(1, 1)
        return bytes(self.out)


def jpeg(width, height, colour_at):
    def segment(marker, data):
        return struct.pack(">BBH", 0xFF, marker, len(data) + 2) + data

    def dht(kind, index, table):
        bits, values = table
        return bytes([kind << 4 | index]) + bytes(bits) + bytes(values)

    luma_dc, chroma_dc, ac = huffman_codes(DC_LUMA), huffman_codes(DC_CHROMA), huffman_codes(AC_EOB_ONLY)
    writer = BitWriter()
    predictors = [0, 0, 0]
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            sums = [0.0, 0.0, 0.0]
            cells = 0
            for y in range(by, min(by + 8, height)):
                for x in range(bx, min(bx + 8, width)):
                    r, g, b = colour_at(x, y)
                    sums[0] += 0.299 * r + 0.587 * g + 0.114 * b
                    sums[1] += -0.1687 * r - 0.3313 * g + 0.5 * b + 128
                    sums[2] += 0.5 * r - 0.4187 * g - 0.0813 * b + 128
                    cells += 1
            for c in range(3):
                dc = int(round(8 * (sums[c] / cells - 128)))
                diff = dc - predictors[c]
                predictors[c] = dc
                category = abs(diff).bit_length()
                code, length = (luma_dc if c == 0 else chroma_dc)[category]
                writer.write(code, length)
                if category:
                    writer.write(diff if diff >= 0 else (diff - 1) & ((1 << category) - 1), category)
                code, length = ac[0]
                writer.write(code, length)
    components = b"".join(bytes([i + 1, 0x11, 0]) for i in range(3))
    return (b"\xff\xd8" + segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
            + segment(0xDB, b"\x00" + b"\x01" * 64)
            + segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + components)
            + segment(0xC4, dht(0, 0, DC_LUMA) + dht(1, 0, AC_EOB_ONLY) + dht(0, 1, DC_CHROMA) + dht(1, 1, AC_EOB_ONLY))
            + segment(0xDA, b"\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00") + writer.flush() + b"\xff\xd9")


# The disc production dialog draws the movie into the monitor's screen.
MONITOR_SCREEN = (81, 106, 350, 250)


def monitor(width, height):
    sx, sy, sw, sh = MONITOR_SCREEN
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            if sx <= x < sx + sw and sy <= y < sy + sh:
                row.append((0, 0, 0, 255))
            elif sx - 12 <= x < sx + sw + 12 and sy - 12 <= y < sy + sh + 12:
                row.append((70, 72, 80, 255))
            elif y >= sy + sh + 12 and abs(x - width // 2) < 40 + (y - sy - sh - 12):
                row.append((90, 92, 100, 255))
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return rows


def credits_frame(width, height):
    # The frame around the visible picture of a credits page: a 10-pixel border (the skin's metric 0)
    # with a thin light edge, and a clear middle where the page shows.
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y)
            if edge >= 10:
                row.append((0, 0, 0, 0))
            elif edge == 9:
                row.append((230, 230, 230, 255))
            else:
                row.append((20, 20, 24, 200))
        rows.append(row)
    return rows


def content(name):
    extension = name.rsplit(".", 1)[-1].lower()
    width, height = size_of(name)
    if name == "monitor.png":
        return png_rgba(width, height, monitor(width, height))
    if name == "creditsoverlay.png":
        return png_rgba(width, height, credits_frame(width, height))
    if extension == "anm":
        return animation(name)
    if extension == "ico":
        return icon()
    if extension == "svg":
        return svg()
    if extension in ("jpg", "jpeg"):
        r, g, b = seed_colour(name)
        return jpeg(width, height, lambda x, y: (r * x // width + 40, g * y // height + 40, b))
    if name in GREY:
        return png_rgba(width, height, grey_picture(name, width, height))
    return png_rgba(width, height, picture(name, width, height))


def manifest():
    names = []
    with open(os.path.join(HERE, "skin_manifest.txt"), encoding="utf-8") as lines:
        for line in lines:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            parts = line.split(None, 1)
            names.append((parts[0], parts[1] if len(parts) > 1 else ""))
    return names


def write_if_changed(path, data):
    try:
        with open(path, "rb") as existing:
            if existing.read() == data:
                return
    except OSError:
        pass
    with open(path + ".part", "wb") as out:
        out.write(data)
    os.replace(path + ".part", path)


def main():
    folder = os.path.join(sys.argv[1], "skins", "default")
    os.makedirs(folder, exist_ok=True)
    for name, note in manifest():
        if note.startswith("by "):
            continue
        write_if_changed(os.path.join(folder, name), content(name))


if __name__ == "__main__":
    main()
