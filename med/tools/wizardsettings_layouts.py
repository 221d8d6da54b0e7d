"""The layouts of the new-project wizard's theme, slideshow-mode and settings pages, the mode page's three
panels, and the dialog that picks transitions or Ken Burns movements, joined into med.xrc by
make_assets.py."""

HEADER = """
      <object class="sizeritem">
        <flag>wxEXPAND</flag>
        <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>
      </object>"""


def item(body, option=0, flag="wxALL|wxEXPAND", border=5):
    return """
      <object class="sizeritem">
        <option>%d</option>
        <flag>%s</flag>
        <border>%d</border>%s
      </object>""" % (option, flag, border, body)


def box(orient, *items):
    return """
        <object class="wxBoxSizer">
          <orient>%s</orient>%s
        </object>""" % (orient, "".join(items))


def panel(name, sizer="", size=None, cls="wxPanel"):
    return """
  <object class="%s" name="%s">%s%s
  </object>""" % (cls, name, "\n    <size>%d,%d</size>" % size if size else "", sizer)


def child(cls, name, extra=""):
    return """
        <object class="%s" name="%s">%s</object>""" % (cls, name, extra)


def page(name, *items):
    return panel(name, box("wxVERTICAL", HEADER, *items), (640, 460))


def content(*items):
    return item(panel("ContentPanel", box("wxVERTICAL", *items)).replace("\n  <object", "\n        <object"), 1)


def music_buttons(panel_name):
    return item(panel(panel_name, box("wxVERTICAL", *[item(child("wxButton\" subclass=\"CDivadAvidavBitmapButton", n, "<label>%s</label><size>30,30</size>" % t), 0, "wxALL", 2)
                                                       for n, t in (("AddMusic", "+"), ("DeleteMusic", "-"),
                                                                    ("MoveUp", "^"), ("MoveDown", "v"))])),
                0, "wxALL", 2)


def music_list(name):
    return item(child("wxListCtrl", name, "<style>wxLC_REPORT</style>"), 1)


SELECT_THEME = page("med.NewSimpleProjectWizard.SelectTheme", item(panel("ThemeListPanel"), 1))

SELECT_SLIDESHOW = page(
    "med.NewSimpleProjectWizard.SelectSlideshow",
    item(panel("ModeButtonPanel", box("wxHORIZONTAL", *[
        item(child("wxToggleButton\" subclass=\"CLabeledBitmapToggleButton", n, "<label></label><size>200,200</size>"), 0, "wxALL", 5)
        for n in ("FreeSlideButton", "MusicLengthSlideButton", "TimeLengthSlideButton")])), 0, "wxALL|wxALIGN_CENTER_HORIZONTAL"),
    content())

SLIDESHOW_FREE = panel("med.NewSimpleProjectWizard.SlideshowFree",
                       box("wxVERTICAL", item(child("wxStaticText", "FreeSlideshowText", "<label></label>"))))

SLIDESHOW_MUSIC = panel("med.NewSimpleProjectWizard.SlideshowMusicLength", box(
    "wxVERTICAL", item(child("wxStaticText", "MusicLengthText", "<label></label>")),
    item(panel("MusicLengthInnerPanel", box("wxHORIZONTAL", music_list("MusicLengthListBox"),
                                            music_buttons("MusicLengthButtonPanel"))), 1)))

SLIDESHOW_TIME = panel("med.NewSimpleProjectWizard.SlideshowTimeLength", box(
    "wxVERTICAL", item(child("wxStaticText", "TimeSlideshowText", "<label></label>")),
    item(panel("InnerTimerControlPanel", box("wxVERTICAL")), 1),
    item(panel("TimerControlPanel", box("wxVERTICAL")))))

SETTINGS = page(
    "med.NewSimpleProjectWizard.Settings",
    item(panel("SettingsContentPanel", box(
        "wxHORIZONTAL",
        item(panel("MusicPanel", box("wxHORIZONTAL", music_list("MusicListBox"), music_buttons("ListBoxControlPanel"))), 1),
        item(panel("PreviewPanel", box("wxVERTICAL"), (177, 100)), 0))), 1),
    item(child("wxSlider", "EnergyLevelSlider", "<value>50</value><min>0</min><max>100</max>"), 0,
         "wxLEFT|wxRIGHT|wxTOP|wxEXPAND"),
    # The slider's three paces, under its left end, middle and right end.
    item(box("wxHORIZONTAL", *[item(child("wxStaticText", n, "<label></label><style>%s|wxST_NO_AUTORESIZE</style>" % a), 1,
                                    "wxLEFT|wxRIGHT|wxEXPAND", 5)
                               for n, a in (("EnergyLabelLow", "wxALIGN_LEFT"),
                                            ("EnergyLabelNormal", "wxALIGN_CENTRE"),
                                            ("EnergyLabelHigh", "wxALIGN_RIGHT"))]),
         0, "wxLEFT|wxRIGHT|wxEXPAND", 5),
    # Each drop list after its label; their smallest width lets both share the row.
    item(panel("EffectPanel", box(
        "wxHORIZONTAL",
        item(child("wxStaticText", "TransitionLabel", "<label></label>"), 0, "wxALL|wxALIGN_CENTER_VERTICAL"),
        item(child("wxChoice", "TransitionChoice", "<size>120,-1</size>"), 1),
        item(child("wxButton", "SelectRandomTransitionButton", "<label>...</label>")),
        item(child("wxStaticText", "KenBurnsLabel", "<label></label>"), 0, "wxALL|wxALIGN_CENTER_VERTICAL"),
        item(child("wxChoice", "KenBurnsChoice", "<size>120,-1</size>"), 1),
        item(child("wxButton", "SelectRandomKenBurnsButton", "<label>...</label>")))), 0))

SELECT_DIALOG = """
  <object class="wxDialog" name="med.SelectRandomTransitionsDialog">
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>""" + box(
    "wxVERTICAL", HEADER,
    item(child("wxChoice", "CategoryCombo")),
    item(panel("SelectBodyPanel", box("wxHORIZONTAL", item(panel("ListboxPanel", box("wxVERTICAL"), (250, 250)), 0),
                                      item(panel("PreviewPanel", box("wxVERTICAL")), 1))), 1),
    item(panel("ButtonPanel", box("wxHORIZONTAL", item(child("wxButton", "OkButton", "<label>OK</label>")),
                                  item(child("wxButton", "AbortButton", "<label>Abort</label>")))),
         0, "wxALL|wxALIGN_RIGHT")) + """
  </object>"""

XRC_OBJECTS = (SELECT_THEME + SELECT_SLIDESHOW + SLIDESHOW_FREE + SLIDESHOW_MUSIC + SLIDESHOW_TIME + SETTINGS
               + SELECT_DIALOG)
