"""The layouts of the music manager, the record settings dialog, the settings dialog and its service
channel panel, joined into med.xrc by make_assets.py."""


def item(obj, flag="wxALL", border=4, option=0):
    return """
<object class="sizeritem"><option>%d</option><flag>%s</flag><border>%d</border>%s
</object>""" % (option, flag, border, obj)


def box(orient, *items):
    return """<object class="wxBoxSizer"><orient>%s</orient>%s
</object>""" % (orient, "".join(items))


def panel(name, sizer, extra=""):
    return '<object class="wxPanel" name="%s">%s%s</object>' % (name, extra, sizer)


def ctrl(cls, name, inner="", subclass=""):
    sub = ' subclass="%s"' % subclass if subclass else ""
    return '<object class="%s" name="%s"%s>%s</object>' % (cls, name, sub, inner)


def label(name, text):
    return ctrl("wxStaticText", name, "<label>%s</label>" % text)


def check(name, text):
    return ctrl("wxCheckBox", name, "<label>%s</label>" % text)


def button(name, text):
    return ctrl("wxButton", name, "<label>%s</label>" % text)


def dialog(name, title, sizer):
    return """
  <object class="wxDialog" name="%s">
    <title>%s</title>
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>
    %s
  </object>""" % (name, title, sizer)


HEADER = item('<object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"><size>-1,64</size></object>',
              "wxEXPAND", 0)


def buttons(*pairs):
    return item(box("wxHORIZONTAL", *[item(button(n, t), "wxLEFT", 6) for n, t in pairs]), "wxALL|wxALIGN_RIGHT", 8)


def image_button(name):
    return item(ctrl("wxButton", name, "<size>30,30</size>", "CDivadAvidavBitmapButton"), "wxALL", 2)


ADJUST = box(
    "wxVERTICAL",
    item(check("CheckBoxAutoLength", "Adapt to music length")),
    item(panel("PanelProportion", box(
        "wxHORIZONTAL", item(label("PictureLengthValueLabel", "Slides (00:00 min)")),
        item(ctrl("wxSlider", "ProportionSlider", "<min>0</min><max>100</max><size>200,-1</size>"), "wxALL", 4, 1),
        item(label("TransitionLengthValueLabel", "Transitions (00:00 min)")))), "wxEXPAND"),
    item(check("NoMusicStartCreditsCheckBox", "No music during the start credits")),
    item(check("NoMusicEndCreditsCheckBox", "No music during the end credits")),
    item(box("wxHORIZONTAL", item(check("FadeInOut", "Fade songs in and out")), item(check("Crossfade", "Crossfade")))))

MUSIC = dialog("med.SelectMusicDialog", "Music manager", box(
    "wxVERTICAL", HEADER,
    item(panel("CheckboxPanel", box("wxHORIZONTAL", item(check("EnableMusicCheckBox", "Background music"))))),
    item(box("wxHORIZONTAL",
             item(ctrl("wxListCtrl", "TrackList", "<style>wxLC_REPORT</style><size>460,200</size>"),
                  "wxEXPAND|wxALL", 4, 1),
             item(box("wxVERTICAL", *[image_button(n) for n in (
                 "AddMusicButton", "RemoveMusicButton", "RandomButton", "MoveUpMusicButton",
                 "MoveDownMusicButton")]))), "wxEXPAND", 0, 1),
    item(box("wxHORIZONTAL", item(label("MusicLoopLabel", "Repeat music")),
             item(ctrl("wxTextCtrl", "MusicLoopEdit", "<size>60,-1</size>")),
             item(label("MusicLoopTimesLabel", "times")))),
    item(panel("AdjustToSlideshowPanel", ADJUST), "wxEXPAND"),
    item(box("wxHORIZONTAL",
             item(panel("MusicShowPanel", box("wxHORIZONTAL", item(ctrl(
                 "wxToggleButton", "PlayStopButton", "<size>30,30</size>", "CDivadAvidavBitmapToggleButton"))))),
             item(panel("MusicplayerPanel", box("wxHORIZONTAL"), "<size>-1,70</size>"), "wxEXPAND|wxALL", 4, 1)),
         "wxEXPAND"),
    buttons(("HelpButton", "Help"), ("OKButton", "OK"), ("CancelButton", "Cancel"))))

RECORD = dialog("med.RecordSettingsDialog", "Record", box(
    "wxVERTICAL", HEADER,
    item(label("DescriptionTextCtrl", "Recording"), "wxALL|wxEXPAND", 8),
    item(box("wxHORIZONTAL", item(label("DeviceLabel", "Device")),
             item(ctrl("wxChoice", "DeviceChoice", "<size>260,-1</size>"), "wxALL", 4, 1)), "wxEXPAND"),
    item(box("wxHORIZONTAL", item(label("FilenameLabel", "Name")),
             item(ctrl("wxTextCtrl", "FilenameTextCtrl", "<size>260,-1</size>"), "wxALL", 4, 1)), "wxEXPAND"),
    item(box("wxHORIZONTAL", item(button("TestRecordingButton", "Start test")),
             item(panel("TestRecordingPanel", box(
                 "wxHORIZONTAL", item(label("RecordTime", " - ")),
                 item(ctrl("wxGauge", "TestVolumeGauge", "<range>100</range><size>200,16</size>"), "wxALL", 4, 1))),
                  "wxEXPAND|wxALL", 4, 1)), "wxEXPAND"),
    buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("CancelButton", "Cancel"))))


SETTINGS = dialog("med.SettingsDialog", "Settings", box(
    "wxVERTICAL", HEADER,
    item(ctrl("wxNotebook", "SettingsNotebook", """
<object class="notebookpage"><label>General</label>%s</object>
<object class="notebookpage"><label>Display</label>%s</object>""" % (
        panel("GeneralPage", box(
            "wxVERTICAL",
            item(ctrl("wxPanel", "DurationRowPanel", box(
                "wxHORIZONTAL", item(label("DurationTitleLabel", "Element duration")),
                item(label("MinDurationLabel", "1s")),
                item(ctrl("wxSlider", "DurationSlider", "<min>1</min><max>60</max><value>15</value><size>220,-1</size>"),
                     "wxALL", 4, 1),
                item(label("MaxDurationLabel", "60s")), item(label("CurDurationLabel", "15s")))), "wxEXPAND"),
            item(ctrl("wxPanel", "FadeRowPanel", box(
                "wxHORIZONTAL", item(label("FadeTitleLabel", "Fade in/out")),
                item(label("MinFadeLabel", "0s")),
                item(ctrl("wxSlider", "FadeSlider", "<min>0</min><max>10</max><value>1</value><size>220,-1</size>"),
                     "wxALL", 4, 1),
                item(label("MaxFadeLabel", "10s")), item(label("CurFadeLabel", "1s")))), "wxEXPAND"),
            item(ctrl("wxPanel", "PictureDurationPanel", box(
                "wxHORIZONTAL", item(label("PictureTitleLabel", "Picture duration")),
                item(label("MinPictureLabel", "1s")),
                item(ctrl("wxSlider", "PictureSlider", "<min>1</min><max>30</max><value>3</value><size>220,-1</size>"),
                     "wxALL", 4, 1),
                item(label("MaxPictureLabel", "30s")), item(label("CurPictureLabel", "3s")))), "wxEXPAND"),
            item(box("wxHORIZONTAL", item(check("AutoSafeCheckbox", "")),
                     item(label("AutoSaveEveryLabel", "Autosave every")),
                     item(ctrl("wxTextCtrl", "AutosaveMinutesEdit", "<size>50,-1</size>")),
                     item(label("AutoSaveMinutesLabel", "minutes")),
                     item(label("m_staticText831", "")), item(label("m_staticText130", "")))),
            item(check("ApplicationFileDialog", "Use the program's own file dialog")),
            item(check("AutoReplaceMissingPicture", "Replace missing pictures when loading a project")))),
        panel("DisplayPage", box(
            "wxVERTICAL",
            item(box("wxHORIZONTAL", item(check("SafeZoneCheckBox", "")),
                     item(button("SafeZoneLabel", "Show the TV safe zone")))),
            item(check("LineWrapCheckBox", "Wrap the lines of the timeline")),
            item(check("UseHighResPreviewCheckBox", "High resolution preview")),
            item(check("HardwareSupportCheckBox", "Graphics hardware support")),
            item(panel("SubtitleTextEditorPanel", box("wxHORIZONTAL"), "<size>-1,25</size>"), "wxEXPAND"))))),
         "wxEXPAND|wxALL", 4, 1),
    buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("AbortButton", "Cancel"))))

CHANNEL = """
  <object class="wxPanel" name="ServiceChannelPanel">
    %s
  </object>""" % box("wxVERTICAL", item(check("CheckBox", "Channel")),
                     item(label("HintLabel", ""), "wxLEFT|wxRIGHT|wxBOTTOM", 16))

XRC_OBJECTS = MUSIC + RECORD + SETTINGS + CHANNEL
