#!/usr/bin/env python3
"""Draws the editor's skin folder skins/default into the program folder given as the first argument,
one file for each name of tools/skin_manifest.txt: size-prefixed pictures at their prefix's size, the
button families in their four states, greyscale pictures for those the program tints, frame animations
(".anm": a zip of numbered frames and "animation.xml"), the window icon and the vector title."""
import hashlib
import io
import math
import os
import re
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "common", "assets"))
import icon_theme  # noqa: E402

# Tinted by the program from their red channel: stored grey.
GREY = {"subtitle.png", "gradient.png"}

# Pictures without a size prefix: their size here (the rest are 32 x 32).
SIZES = {
    "aboutdialog.png": (240, 120), "SelectLanguageTitle.png": (240, 60), "title.png": (200, 40),
    "title_fixed.png": (200, 40), "background.png": (64, 64), "borderbackground.png": (64, 64),
    "wizard_top_background.png": (64, 64), "player_bottompanel_background.png": (64, 40),
    "timelinerow_background.png": (64, 50), "theme_thumb_background.png": (150, 86),
    "theme_thumb_dynamic_background.png": (96, 72), "timeline_counter_bg.png": (24, 16),
    "player_v-line.png": (2, 32), "quality_bar.png": (100, 48), "quality_bar_background.png": (100, 48),
    "quality_bar_border.png": (100, 48), "monitor.png": (512, 420), "PictureDummy.png": (64, 48),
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
    # A command whose own name ends like a state ("profile_normal") is that command, not a state of it.
    if re.sub(r"^\d+x\d+_", "", stem) in ICONS:
        return stem, "normal"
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


# The program's own surfaces: one palette, the base skin's (common/assets/make_skin.py).
FACE = (0x4A, 0x50, 0x58)
ACCENT = (0x3D, 0x6F, 0xB6)
DISABLED = (0x38, 0x3A, 0x3E)
BORDER = (0x1A, 0x1C, 0x1F)
ICON = "#F0F0F0"
ICON_DISABLED = "#808080"
SURFACE = (0x30, 0x34, 0x3A)

# Pictures of a command: the Adwaita icon drawn on a face (base name without size prefix or state).
ICONS = {
    "buttonbar_add": "list-add", "buttonbar_newsite": "document-new", "buttonbar_edit": "document-edit",
    "imagebutton_editor_cut": "edit-cut", "imagebutton_editor_split": "view-dual", "buttonbar_delete": "edit-delete",
    "buttonbar_info": "dialog-information", "buttonbar_credit": "insert-text", "buttonbar_transition": "view-paged",
    "buttonbar_music": "audio-x-generic", "button_record": "media-record", "button_record_blink": "media-record",
    "button_icon_back": "go-previous", "button_icon_delete": "edit-delete", "button_icon_movedown": "go-down",
    "button_icon_moveup": "go-up", "button_icon_next": "go-next", "button_icon_random": "media-playlist-shuffle",
    "button_icon_record": "media-record", "button_icon_rotateleft": "object-rotate-left",
    "button_icon_rotateright": "object-rotate-right", "button_icon_small_add": "list-add",
    "button_icon_warning": "dialog-warning", "button_icon_add": "list-add",
    "Copy": "edit-copy", "Open": "document-open", "Save As": "document-save-as", "Save": "document-save",
    "about": "help-about", "close": "window-close", "create_slideshow": "document-new",
    "divadavidav_settings": "preferences-system", "dropdown": "pan-down", "empty_site_add": "document-new",
    "help": "help-browser", "language_id_tool": "preferences-desktop-locale", "menu_check": "object-select",
    "menu_check_all": "edit-select-all", "menu_uncheck": "window-close", "menu_uncheck_all": "edit-clear-all",
    "picture_properties": "document-properties", "sfx": "audio-volume-high", "video_add": "video-x-generic",
    "dlc": "folder-download", "recording": "audio-input-microphone",
    "edit_title": "insert-text", "kenburns_pandown": "go-down", "kenburns_panleft": "go-previous",
    "kenburns_panright": "go-next", "kenburns_panup": "go-up", "kenburns_usertemplate": "bookmark-new",
    "kenburns_zoomin": "zoom-in", "kenburns_zoomout": "zoom-out", "move_common_item": "view-sort-ascending",
    "music": "audio-x-generic", "picture_setting_general": "document-properties",
    "picture_setting_kenburns": "camera-video", "top_add_pics": "insert-image", "top_blank_page": "document-new",
    "top_credits": "insert-text", "top_data_size": "drive-harddisk", "top_duration": "preferences-system-time",
    "top_encoding_check": "emblem-ok", "top_format": "video-x-generic", "top_mode": "view-grid",
    "top_order": "view-sort-ascending", "top_picture_setting": "image-x-generic",
    "top_preview": "media-playback-start", "top_produce": "document-send", "top_save_as": "document-save-as",
    "top_service": "preferences-other", "top_setup": "preferences-system", "top_size": "zoom-fit-best",
    "top_start": "go-home", "top_text_effects": "format-text-bold", "top_themes": "preferences-desktop-appearance",
    "top_transition": "view-paged",
    "credits_beginning": "go-first", "credits_ending": "go-last", "credits_fading": "view-reveal",
    "credits_scrolling": "go-up", "finishedEncoding_new_project": "document-new",
    "finishedEncoding_open_another_project": "document-open", "finishedEncoding_open_folder": "folder-open",
    "finishedEncoding_open_url": "web-browser", "finishedEncoding_play_produced_file": "media-playback-start",
    "icon_burn_disc": "media-optical", "icon_device_encode": "phone", "icon_produce_file": "video-x-generic",
    "icon_upload_portal": "document-send", "marketplace": "folder-download", "mode_free": "view-grid",
    "mode_music": "audio-x-generic", "mode_time": "preferences-system-time", "more_downloads": "folder-download",
    "new_project": "document-new", "new_project_simple": "insert-image", "open_file": "document-open",
    "problemreport": "dialog-warning", "service_menu": "preferences-other", "size_16_9": "video-display",
    "size_4_3": "video-display", "theme_update": "view-refresh", "tv_format_ntsc": "video-display",
    "tv_format_pal": "video-display", "tv_format_standard": "video-display", "update": "view-refresh",
    "Zoom_in": "zoom-in", "Zoom_out": "zoom-out", "rotate_left": "object-rotate-left",
    "rotate_right": "object-rotate-right", "player_play": "media-playback-start",
    "player_stop": "media-playback-stop", "player_volume": "audio-volume-high",
    "format_avi": "video-x-generic", "format_bluray": "media-optical", "format_dvd": "media-optical",
    "format_mp4": "video-x-generic", "format_phone": "phone", "format_portal": "document-send",
    "format_webm": "video-x-generic", "format_wmv": "video-x-generic", "profile_4K": "video-display",
    "profile_hd": "video-display", "profile_normal": "video-display",
    "text_position_bottom_center": "format-justify-center", "text_position_bottom_left": "format-justify-left",
    "text_position_bottom_right": "format-justify-right", "text_position_center": "format-justify-center",
    "text_position_left": "format-justify-left", "text_position_right": "format-justify-right",
    "text_position_top_center": "format-justify-center", "text_position_top_left": "format-justify-left",
    "text_position_top_right": "format-justify-right", "TextButton": "insert-text", "Imagebutton": "insert-image",
    "Shapebutton": "insert-object", "closetomin": "window-minimize", "PictureDummy": "image-x-generic",
    "placeholder_image": "image-x-generic", "load_image": "image-loading", "frameloom": "camera-video",
}

# Faces the program draws a label on: no picture on them, only the face (the primary ones blue).
LABELLED = {"moviebutton": FACE, "moviebutton_blue": ACCENT, "button_back": FACE, "button_forward": ACCENT,
            "button_bg": FACE, "button_play": ACCENT, "button_stop": (0xB0, 0x3A, 0x3A)}


def icon_name(base):
    plain = re.sub(r"^\d+x\d+_", "", base)
    return ICONS.get(plain) or ICONS.get(base)


def face(width, height, colour, state, rounded=True):
    """A button face: a vertical shade of colour in the state's light, a dark one-pixel border."""
    if state.endswith("disabled"):
        colour = DISABLED
    light = {"hover": 1.18, "pressed": 0.8}.get(state.split("_")[-1], 1.0)
    if state.startswith("checked") and colour == FACE:
        colour = ACCENT
    rows = []
    for y in range(height):
        shade = light * (1.08 - 0.16 * y / max(1, height - 1))
        fill = tuple(min(255, int(c * shade)) for c in colour)
        row = []
        for x in range(width):
            edge = x == 0 or y == 0 or x == width - 1 or y == height - 1
            corner = rounded and (x in (0, width - 1)) and (y in (0, height - 1)) and width > 4 and height > 4
            row.append((0, 0, 0, 0) if corner else ((*BORDER, 255) if edge else (*fill, 255)))
        rows.append(row)
    return rows


# Counter badges: a plain disc the program writes its number on (white numbers on red, blue ones on white).
BADGES = {"notification_icon.png": (0xD0, 0x3A, 0x3A), "button_add_notification_icon.png": (0xFF, 0xFF, 0xFF)}


def badge(width, height, colour):
    """A disc of colour filling the picture, its edge smoothed, a dark rim; transparent around it."""
    cx, cy, r = (width - 1) / 2, (height - 1) / 2, min(width, height) / 2 - 0.5
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            d = math.hypot(x - cx, y - cy)
            cover = max(0.0, min(1.0, r - d + 0.5))
            rim = max(0.0, min(1.0, d - (r - 2.0)))
            fill = tuple(int(c * (1 - rim) + b * rim) for c, b in zip(colour, BORDER))
            row.append((*fill, int(255 * cover)))
        rows.append(row)
    return rows


def picture(name, width, height):
    """The picture of a skin name: a command's icon on a face, a plain face for labelled buttons, or a
    plain shaded surface for backgrounds."""
    base, state = base_and_state(name)
    plain = re.sub(r"^\d+x\d+_", "", base)
    if plain in LABELLED:
        return face(width, height, LABELLED[plain], state)
    named = icon_name(base)
    if not named:
        return [[(*tuple(min(255, int(c * (1.06 - 0.12 * y / max(1, height - 1)))) for c in SURFACE), 255)
                 for x in range(width)] for y in range(height)]
    small = min(width, height) <= 24
    colour = FACE if not plain.startswith("buttonbar_") and "record" not in plain else (0x44, 0x4A, 0x52)
    if plain.startswith("button_record") or plain == "button_icon_record":
        colour = (0xB0, 0x3A, 0x3A) if "blink" in plain else colour
    # Menu pictures and the small ones stand alone: the icon without a face.
    rows = [[(0, 0, 0, 0)] * width for _ in range(height)] if small else face(width, height, colour, state)
    side = min(width, height) if small else max(8, int(min(width, height) * 0.6))
    glyph = icon_theme.icon(named, side, ICON_DISABLED if state.endswith("disabled") else ICON)
    return icon_theme.over(rows, glyph, (width - side) // 2, (height - side) // 2)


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
    # The title's frame and sun; the program writes the product's name into the frame.
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="200" height="40" viewBox="0 0 200 40">\n'
            '  <rect x="1" y="1" width="198" height="38" rx="8" fill="#2E5C9E" stroke="#1A1C1F" stroke-width="2"/>\n'
            '  <circle cx="22" cy="20" r="12" fill="#f2b632"/>\n'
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


# The produce wizard's size gauge: a light bar the program tints from red to green, in a dark trough
# with a light rim, so that every tint stands out on the page. The gauge's margins (the skin's metric 3)
# take more than its height, so the rows are alike and the rim two pixels: drawn at half, it stays a line.
TROUGH = (0x12, 0x14, 0x16)
RIM = (0x8A, 0x90, 0x98)


def quality_bar(name, width, height):
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            edge = min(x, y, width - 1 - x, height - 1 - y) < 2
            if name == "quality_bar_background.png":
                row.append((*(RIM if edge else TROUGH), 255))
            elif name == "quality_bar.png":
                row.append((250, 250, 250, 255))
            else:
                # The bar's outline, laid over it: its end shows in every tint.
                row.append((*RIM, 255) if edge else (0, 0, 0, 0))
        rows.append(row)
    return rows


def sample_photo(width, height):
    """The picture a theme's tile lays the theme over, standing for the user's own photos: a sky, a sun and
    hills, light enough that the theme's dark parts show on it."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            v = y / max(1, height - 1)
            colour = (int(120 + 90 * v), int(170 + 60 * v), int(230 - 10 * v))
            sun = math.hypot(x - width * 0.75, y - height * 0.3) < height * 0.13
            if sun:
                colour = (255, 214, 90)
            hill = height * (0.62 + 0.1 * math.sin(x / max(1, width) * 2 * math.pi * 1.3))
            if y > hill:
                shade = (y - hill) / max(1.0, height - hill)
                colour = (int(70 - 30 * shade), int(150 - 50 * shade), int(70 - 30 * shade))
            row.append((*colour, 255))
        rows.append(row)
    return rows


def content(name):
    extension = name.rsplit(".", 1)[-1].lower()
    width, height = size_of(name)
    if name == "theme_thumb_dynamic_background.png":
        return png_rgba(width, height, sample_photo(width, height))
    if name.startswith("quality_bar"):
        return png_rgba(width, height, quality_bar(name, width, height))
    if name == "monitor.png":
        return png_rgba(width, height, monitor(width, height))
    if name in BADGES:
        return png_rgba(width, height, badge(width, height, BADGES[name]))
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
            # A name may hold blanks ("16x16_Save As.png"); a note starts with "by".
            name, by, maker = line.partition(" by ")
            names.append((name.strip(), "by " + maker.strip() if by else ""))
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
