#!/usr/bin/env python3
"""Writes the program's data files into the program folder given as the only argument:
skins/default/med.xrc (the dialog layouts), skins/default/splash.png (the start picture) and
product.xml (the internet/update library's menus, links and endpoints)."""
import os
import struct
import sys
import zlib

XRC = """<?xml version="1.0" encoding="UTF-8"?>
<!-- The editor's dialog layouts; the dialogs' own issues add theirs. -->
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="med_StartPanel">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <flag>wxALL|wxALIGN_CENTER</flag>
        <border>20</border>
        <object class="wxStaticText" name="med_StartPanel_title">
          <label>Tervalon Frameloom 2017</label>
        </object>
      </object>
    </object>
  </object>
</resource>
"""

# Menus 0-2 of the main window (help, internet, service), the link targets' address pattern and the
# endpoints of problem reports; ids are the library's menu ids.
PRODUCT = """<?xml version="1.0" encoding="UTF-8"?>
<product id="1166" name="Tervalon Frameloom 2017" version="1.0.0" displayversion="1.0.0">
  <endpoints problemreport="https://support.tervalon.example/problemreport"
             links="https://www.tervalon.example/link/%TARGET%?product=%PRODUCT%&amp;version=%VERSION%&amp;lang=%LANG%&amp;p=%PARAM%&amp;x=%EXTRA%"/>
  <menu index="0">
    <item id="8" text="Support" link="support"/>
    <item id="0"/>
    <item id="17" text="Send problem report"/>
  </menu>
  <menu index="1">
    <item id="6" text="Homepage" link="homepage"/>
    <item id="7" text="More products" link="products"/>
    <item id="5" text="Newsletter" link="newsletter"/>
  </menu>
  <menu index="2">
    <item id="9" text="Check for updates" link="update"/>
    <item id="11" text="News" link="moredownloads"/>
    <item id="21" text="More downloads" link="moredownloads"/>
    <item id="22" text="My Tervalon" link="mytervalon"/>
  </menu>
</product>
"""


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def splash_pixel(x, y):
    # A dark blue field with a woven band across the middle.
    if 110 <= y < 150 and ((x // 8 + y // 8) % 2 == 0):
        return bytes((230, 170, 40))
    shade = 40 + y // 6
    return bytes((20, 30, min(255, shade + 60)))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_assets.py PROGRAM_FOLDER")
    root = sys.argv[1]
    write(os.path.join(root, "skins", "default", "med.xrc"), XRC)
    write(os.path.join(root, "skins", "default", "splash.png"), png(480, 260, splash_pixel))
    write(os.path.join(root, "product.xml"), PRODUCT)


if __name__ == "__main__":
    main()
