#!/usr/bin/env python3
"""Writes the program's data files into the program folder given as the only argument:
skins/default/med.xrc (the dialog layouts), skins/default/splash.png (the start picture) and
product.xml (the internet/update library's menus, links and endpoints); the skin's other pictures are
make_skin_images.py's."""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "common", "assets"))
import icon_theme  # noqa: E402
import produce_layouts  # noqa: E402
import newproject_layouts  # noqa: E402
import kenburns_layouts  # noqa: E402
import disc_layouts  # noqa: E402
import picture_layouts  # noqa: E402
import wizardsettings_layouts  # noqa: E402
import pictures_layouts  # noqa: E402
import music_settings_layouts  # noqa: E402
import item_dialogs_layouts  # noqa: E402
import credits_layouts  # noqa: E402
import credits_scrolling_layouts  # noqa: E402

def button(name, cls="CBitmapButton", border=2, flag="wxALL|wxALIGN_CENTER_VERTICAL", tooltip=""):
    tip = "<tooltip>%s</tooltip>" % tooltip if tooltip else ""
    return """
          <object class="sizeritem">
            <flag>%s</flag>
            <border>%d</border>
            <object class="%s" name="%s">%s<label></label></object>
          </object>""" % (flag, border, cls, name, tip)


BUTTON_BAR = ["MovieAddButton", "EmptyItemButton", "EditMovieButton", "CutAreasButton", "SplitvideoButton",
              "MovieDeleteButton", "EffectButton", "CreditsButton", "PropertiesButton", "MovieMusicButton"]


def panel(name, body, orient="wxVERTICAL", cls="wxPanel"):
    return """
  <object class="%s" name="%s">
    <object class="wxBoxSizer">
      <orient>%s</orient>%s
    </object>
  </object>""" % (cls, name, orient, body)


# The progress window of loading, saving and adding files: animation, gauge, progress line, two status
# lines and Abort.
STATUS_FRAME = """
  <object class="wxFrame" name="med.StatusFrame">
    <style>wxCAPTION|wxFRAME_FLOAT_ON_PARENT|wxFRAME_TOOL_WINDOW</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND</flag>
        <object class="wxPanel" name="m_panel33">
          <object class="wxBoxSizer">
            <orient>wxVERTICAL</orient>
            <object class="sizeritem">
              <flag>wxEXPAND</flag>
              <object class="wxPanel" name="AnimationPanel">
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>
                </object>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxALL|wxEXPAND</flag>
              <border>5</border>
              <object class="wxGauge" name="ProgressBar">
                <range>100</range>
                <style>wxGA_HORIZONTAL|wxGA_SMOOTH</style>
              </object>
            </object>
            <object class="sizeritem">
              <flag>wxLEFT|wxRIGHT|wxEXPAND</flag>
              <border>5</border>
              <object class="wxStaticText" name="ProgressLabel"><label></label></object>
            </object>
            <object class="sizeritem">
              <flag>wxLEFT|wxRIGHT|wxEXPAND</flag>
              <border>5</border>
              <object class="wxStaticText" name="StatusText2"><label></label></object>
            </object>
            <object class="sizeritem">
              <flag>wxLEFT|wxRIGHT|wxEXPAND</flag>
              <border>5</border>
              <object class="wxStaticText" name="StatusText3"><label></label></object>
            </object>
            <object class="spacer">
              <option>1</option>
            </object>
            <object class="sizeritem">
              <object class="wxButton" name="AbortButton"><label>Abort</label></object>
            </object>
          </object>
        </object>
      </object>
    </object>
  </object>"""

# The main window (its status bar inside), the editor panel with the splitter, canvas, side panel, button
# bar and time line, and the footer with the produce button.
XRC = """<?xml version="1.0" encoding="UTF-8"?>
<!-- The editor's dialog layouts; the dialogs' own issues add theirs. -->
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxFrame" name="med.DivadAvidavFrameStandalone">
    <title>Tervalon Frameloom 2017</title>
    <size>1000,720</size>
    <style>wxDEFAULT_FRAME_STYLE|wxTAB_TRAVERSAL</style>
    <object class="wxStatusBar" name="StatusBar">
      <fields>4</fields>
    </object>
  </object>
  <object class="wxPanel" name="med.NewDivadAvidavPanel">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND</flag>
        <object class="wxSplitterWindow" name="MainSplitter">
          <orientation>horizontal</orientation>
          <sashpos>360</sashpos>
          <minsize>150</minsize>
          <object class="wxPanel" name="TopAreaPanel">
            <object class="wxBoxSizer">
              <orient>wxHORIZONTAL</orient>
              <object class="sizeritem">
                <option>2</option>
                <flag>wxEXPAND</flag>
                <object class="wxPanel" name="VideoPanel">
                  <object class="wxBoxSizer">
                    <orient>wxVERTICAL</orient>
                  </object>
                </object>
              </object>
              <object class="sizeritem">
                <option>1</option>
                <flag>wxEXPAND</flag>
                <object class="wxPanel" name="ThemePanel">
                  <object class="wxBoxSizer">
                    <orient>wxVERTICAL</orient>
                  </object>
                </object>
              </object>
            </object>
          </object>
          <object class="wxPanel" name="BottomAreaPanel">
            <object class="wxBoxSizer">
              <orient>wxVERTICAL</orient>
              <object class="sizeritem">
                <flag>wxEXPAND</flag>
                <object class="wxPanel" name="EditorButtonPanel">
                  <object class="wxBoxSizer">
                    <orient>wxHORIZONTAL</orient>""" + "".join(button(b) for b in BUTTON_BAR) + button(
    "ChangePictureDurationButton", "wxButton", tooltip="Duration") + """
                    <object class="spacer">
                      <option>1</option>
                    </object>""" + button("PlayPauseButton", "CDivadAvidavBitmapToggleButton") + button(
    "RecordButton", "CBitmapToggleButton") + """
                  </object>
                </object>
              </object>
              <object class="sizeritem">
                <option>1</option>
                <flag>wxEXPAND</flag>
                <object class="wxPanel" name="TracklistPanel"/>
              </object>
            </object>
          </object>
        </object>
      </object>
    </object>
  </object>
  <object class="wxPanel" name="med.DivadAvidavFooterPanel">
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>""" + button("DivadAvidavFooterPanel_HelpButton", "wxButton",
                                               flag="wxALL|wxALIGN_CENTER_VERTICAL") + """
      <object class="spacer">
        <option>1</option>
      </object>""" + button("DivadAvidavFooterPanel_EncodeButton", "CDivadAvidavButton") + """
    </object>
  </object>""" + STATUS_FRAME + """
</resource>
"""

# Menus 0-2 of the main window (help, internet, service), the link targets' address pattern and the
# endpoints of problem reports; ids are the library's menu ids, "text-de" an item's German text.
PRODUCT = """<?xml version="1.0" encoding="UTF-8"?>
<product id="1166" name="Tervalon Frameloom 2017" version="1.0.0" displayversion="1.0.0">
  <endpoints problemreport="https://support.tervalon.example/problemreport"
             links="https://www.tervalon.example/link/%TARGET%?product=%PRODUCT%&amp;version=%VERSION%&amp;lang=%LANG%&amp;p=%PARAM%&amp;x=%EXTRA%"/>
  <menu index="0">
    <item id="8" text="Support" link="support"/>
    <item id="0"/>
    <item id="17" text="Send problem report" text-de="Problembericht senden"/>
  </menu>
  <menu index="1">
    <item id="6" text="Homepage" link="homepage"/>
    <item id="7" text="More products" text-de="Weitere Produkte" link="products"/>
    <item id="5" text="Newsletter" link="newsletter"/>
  </menu>
  <menu index="2">
    <item id="9" text="Check for updates" text-de="Nach Updates suchen" link="update"/>
    <item id="11" text="Updates" link="update"/>
    <item id="21" text="More downloads" text-de="Weitere Downloads" link="moredownloads"/>
    <item id="22" text="My Frameloom" text-de="Mein Frameloom" link="mytervalon"/>
  </menu>
</product>
"""


# The internet/update library's local messages file: its news channels and the in-app messages (type 2
# is an update message); the program ships the update channel on and no message yet.
MESSAGES = """<?xml version="1.0" encoding="UTF-8"?>
<messages>
  <channel id="-updates-" name="Updates" description="News about updates of the program" enabled="1" settings="1"/>
</messages>
"""


def png(width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(pixel(x, y) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


# The start picture: the product's name and the theme's camera on the skin's surface colours.
SPLASH = """<svg xmlns="http://www.w3.org/2000/svg" width="480" height="260" viewBox="0 0 480 260">
  <defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#3A3F46"/><stop offset="1" stop-color="#25282C"/></linearGradient></defs>
  <rect width="480" height="260" fill="url(#g)"/>
  <rect x="0" y="196" width="480" height="4" fill="#3D6FB6"/>
  <text x="240" y="150" font-family="Liberation Sans" font-size="52" font-weight="bold" fill="#F0F0F0"
        text-anchor="middle">Frameloom</text>
  <text x="240" y="182" font-family="Liberation Sans" font-size="16" fill="#B0B8C0"
        text-anchor="middle">Tervalon Frameloom 2017</text>
</svg>"""


def splash():
    rows = icon_theme.render_svg(SPLASH, 480, 260)
    icon_theme.over(rows, icon_theme.icon("camera-video", 56, "#F0F0F0"), 212, 40)
    return png(480, 260, lambda x, y: bytes(rows[y][x][:3]))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    mode = "wb" if isinstance(data, bytes) else "w"
    with open(path, mode) as out:
        out.write(data)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_assets.py PROGRAM_FOLDER")
    root = sys.argv[1]
    write(os.path.join(root, "skins", "default", "med.xrc"), XRC.replace("</resource>", "".join([produce_layouts.XRC_OBJECTS, newproject_layouts.XRC_OBJECTS, kenburns_layouts.XRC_OBJECTS, disc_layouts.XRC_OBJECTS, picture_layouts.XRC_OBJECTS, wizardsettings_layouts.XRC_OBJECTS, pictures_layouts.XRC_OBJECTS, music_settings_layouts.XRC_OBJECTS, item_dialogs_layouts.XRC_OBJECTS, credits_layouts.XRC_OBJECTS, credits_scrolling_layouts.XRC_OBJECTS]) + "\n</resource>"))
    write(os.path.join(root, "skins", "default", "splash.png"), splash())
    write(os.path.join(root, "product.xml"), PRODUCT)
    write(os.path.join(root, "messages.xml"), MESSAGES)


if __name__ == "__main__":
    main()
