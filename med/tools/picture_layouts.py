"""The layouts of the picture properties dialog with its two pages, joined into med.xrc by
make_assets.py."""

from kenburns_layouts import DIALOG_BUTTONS, HEADER, buttons, panel


def item(control, flag="wxALL", border=4, option=0):
    return """
          <object class="sizeritem">
            <option>%d</option>
            <flag>%s</flag>
            <border>%d</border>%s
          </object>""" % (option, flag, border, control)


def button(name, label, subclass="CDivadAvidavButton"):
    return """
            <object class="wxButton" name="%s" subclass="%s"><label>%s</label></object>""" % (name, subclass, label)


def toggle(name, label):
    return """
            <object class="wxToggleButton" name="%s" subclass="CDivadAvidavBitmapToggleButton"><label>%s</label></object>""" % (
        name, label)


PICTURE_DIALOG = """
  <object class="wxDialog" name="med.PicturePropertiesDialog">
    <title>Picture settings</title>
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + HEADER + """
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND</flag>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>
          <object class="sizeritem">
            <flag>wxEXPAND|wxALL</flag>
            <border>4</border>
            <object class="wxPanel" name="MainButtonPanel">
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>""" + item(toggle("PropertiesButton", "Picture\\nsettings"), "wxALL|wxEXPAND") + item(
    toggle("KenBurnsButton", "Ken Burns effect"), "wxALL|wxEXPAND") + """
              </object>
            </object>
          </object>""" + panel("ContentPanel", option=1) + """
        </object>
      </object>""" + DIALOG_BUTTONS + """
    </object>
  </object>"""

SETTINGS_PANEL = """
  <object class="wxPanel" name="med.PicturePropertiesDialog.CommonSettingsPanel">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + item("""
            <object class="wxStaticText" name="PanelHeadline"><label>Picture settings</label></object>""") + panel(
    "PicturePanel", option=1) + """
      <object class="sizeritem">
        <flag>wxEXPAND</flag>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>""" + item("""
            <object class="wxStaticText" name="DurationLabel"><label>Display duration (s)</label></object>""",
                                                   "wxALL|wxALIGN_CENTER_VERTICAL") + item("""
            <object class="wxTextCtrl" name="DurationCtrl" subclass="CNumericTextCtrl"><value>5</value></object>""",
                                                                                             "wxALL|wxALIGN_CENTER_VERTICAL") + item(
    button("RotateLeftBtn", "", "CDivadAvidavBitmapButton")) + item(
    button("RotateRightBtn", "", "CDivadAvidavBitmapButton")) + item(
    button("RemoveImageClippingButton", "Show the whole picture"), "wxALL|wxALIGN_CENTER_VERTICAL") + """
        </object>
      </object>
    </object>
  </object>"""

KEN_BURNS_PANEL = """
  <object class="wxPanel" name="med.PicturePropertiesDialog.KenBurnsPanel">
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>""" + panel("EditorPanel", option=1) + """
      <object class="sizeritem">
        <flag>wxEXPAND|wxALL</flag>
        <border>4</border>
        <object class="wxPanel" name="ButtonPanel">
          <object class="wxBoxSizer">
            <orient>wxVERTICAL</orient>""" + item(button("SwitchFromToButton", "Swap start and end rectangles"),
                                                  "wxALL|wxEXPAND") + item(
    button("MakeSameSizeButton", "Make rectangles same size"), "wxALL|wxEXPAND") + item(
    button("AddTemplateButton", "Add to templates"), "wxALL|wxEXPAND") + item(toggle("PlayStopButton", "Play"),
                                                                              "wxALL|wxEXPAND") + item("""
            <object class="wxStaticText" name="EffectsLabel"><label>Templates</label></object>""") + panel(
    "EffectsListPanel", option=1) + item("""
            <object class="wxButton" name="DeleteTemplateButton"><label>Delete template</label></object>""",
                                         "wxALL|wxEXPAND") + """
          </object>
        </object>
      </object>
    </object>
  </object>"""

XRC_OBJECTS = PICTURE_DIALOG + SETTINGS_PANEL + KEN_BURNS_PANEL


def text(name, label, flag="wxALL", border=4):
    return item("""
            <object class="wxStaticText" name="%s"><label>%s</label></object>""" % (name, label), flag, border)


def checkbox(name, label):
    return item("""
            <object class="wxCheckBox" name="%s"><label>%s</label></object>""" % (name, label))


def radio(name, label, first=False):
    return item("""
            <object class="wxRadioButton" name="%s"><label>%s</label>%s</object>""" % (
        name, label, "<style>wxRB_GROUP</style>" if first else ""))


def row(*items):
    return """
          <object class="sizeritem">
            <flag>wxEXPAND</flag>
            <object class="wxBoxSizer">
              <orient>wxHORIZONTAL</orient>%s
            </object>
          </object>""" % "".join(items)


def column(*items, option=0):
    return """
          <object class="sizeritem">
            <option>%d</option>
            <flag>wxEXPAND</flag>
            <object class="wxBoxSizer">
              <orient>wxVERTICAL</orient>%s
            </object>
          </object>""" % (option, "".join(items))


def slider(name, minimum, maximum, value):
    return item("""
            <object class="wxSlider" name="%s"><value>%d</value><min>%d</min><max>%d</max><style>wxSL_HORIZONTAL|wxSL_AUTOTICKS</style></object>""" % (
        name, value, minimum, maximum), "wxALL|wxEXPAND", 4, 1)


TRANSITION_LIST = item("""
            <object class="wxListBox" name="TransitionListbox"><size>220,200</size><style>wxLB_SINGLE</style></object>""",
                       "wxALL|wxEXPAND", 4, 1)

TRANSITION_SETTINGS_DIALOG = """
  <object class="wxDialog" name="med.DivadAvidavTransitionSettingsDialog">
    <title>Transition</title>
    <size>640,480</size>
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + HEADER + """
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND</flag>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>""" + column(text("TransitionLabel", "Transition"), TRANSITION_LIST,
                                                    checkbox("NoTransitionCheckbox", "No transition"), option=1) + column(
    text("PreviewLabel", "Preview"), panel("PreviewPanel", "320,180", option=1), option=1) + """
        </object>
      </object>""" + row(text("DurationLabel", "Duration", "wxALL|wxALIGN_CENTER_VERTICAL"),
                         text("MinDurationLabel", "1s", "wxALL|wxALIGN_CENTER_VERTICAL"),
                         slider("DurationSlider", 1, 10, 2),
                         text("MaxDurationLabel", "10s", "wxALL|wxALIGN_CENTER_VERTICAL"),
                         text("CurDurationLabel", "2s", "wxALL|wxALIGN_CENTER_VERTICAL")) + DIALOG_BUTTONS + """
    </object>
  </object>"""

SLIDE_DURATION_DIALOG = """
  <object class="wxDialog" name="med.AdjustSlideDurationDialog">
    <title>Transition settings</title>
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + HEADER + """
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND|wxALL</flag>
        <border>4</border>
        <object class="wxNotebook" name="m_notebook1">
          <object class="notebookpage">
            <label>Background</label>
            <object class="wxPanel" name="PanelBackground">
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>""" + checkbox("CheckBoxBackground", "Background for pictures") + row(
    radio("GenerateColorRadioButton", "Generate the colour", True), radio("SelectColorRadioButton", "Choose a colour"),
    item("""
            <object class="wxButton" name="SelectColorButton"><label>Colour...</label></object>"""), item("""
            <object class="wxStaticBitmap" name="SelectedColorImage"><size>24,24</size></object>""")) + checkbox(
    "EnableShadowsCheckBox", "Shadows") + row(radio("GradientColorRadioButton", "Gradient", True),
                                             radio("StaticColorRadioButton", "Plain colour")) + """
              </object>
            </object>
          </object>
          <object class="notebookpage">
            <label>Durations and transitions</label>
            <object class="wxPanel" name="PanelDuration">
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>""" + row(
    text("TransitionLengthLabel", "Transition duration", "wxALL|wxALIGN_CENTER_VERTICAL"),
    text("StaticTransitionRangeMin", "0", "wxALL|wxALIGN_CENTER_VERTICAL"),
    slider("TransitionLengthSlider", 0, 50, 20),
    text("StaticTransitionRangeMax", "5", "wxALL|wxALIGN_CENTER_VERTICAL"),
    text("TransitionLengthStaticText", "2.0", "wxALL|wxALIGN_CENTER_VERTICAL"),
    text("TransitionLengthSecondsStaticText", "s", "wxALL|wxALIGN_CENTER_VERTICAL")) + row(
    text("PictureLengthLabel", "Picture duration", "wxALL|wxALIGN_CENTER_VERTICAL"),
    text("StaticPictureRangeMin", "1", "wxALL|wxALIGN_CENTER_VERTICAL"),
    slider("PictureLengthSlider", 10, 100, 50),
    text("StaticPictureRangeMax", "10", "wxALL|wxALIGN_CENTER_VERTICAL"),
    text("PictureLengthStaticText", "5.0", "wxALL|wxALIGN_CENTER_VERTICAL")) + """
          <object class="sizeritem">
            <option>1</option>
            <flag>wxEXPAND</flag>
            <object class="wxBoxSizer">
              <orient>wxHORIZONTAL</orient>""" + column(
    text("TransitionLabel", "Transition"), TRANSITION_LIST, checkbox("RandomTransitionCheckbox", "Random transitions"),
    item("""
            <object class="wxButton" name="SelectRandomTransitionButton"><label>Choose random transitions...</label></object>"""),
    option=1) + column(text("PreviewLabel", "Preview"), panel("PreviewPanel", "320,180", option=1), option=1) + """
            </object>
          </object>""" + checkbox("CheckBoxKenBurns", "Ken Burns effect") + item("""
            <object class="wxComboBox" name="KenBurnsComboBox"><style>wxCB_READONLY</style></object>""") + checkbox(
    "CheckBoxVideoFadeInOut", "Fade videos in and out") + """
          <object class="sizeritem">
            <flag>wxEXPAND|wxALL</flag>
            <border>4</border>
            <object class="wxPanel" name="ApplyToPanel">
              <object class="wxBoxSizer">
                <orient>wxHORIZONTAL</orient>""" + radio("ChangeAll", "Change all items", True) + radio(
    "ChangeAllExceptModified", "Change all items except those changed by hand") + """
              </object>
            </object>
          </object>
              </object>
            </object>
          </object>
        </object>
      </object>""" + buttons(("HelpButton", "Help"), ("OKButton", "OK"), ("CancelButton", "Cancel")) + """
    </object>
  </object>"""

XRC_OBJECTS += TRANSITION_SETTINGS_DIALOG + SLIDE_DURATION_DIALOG
