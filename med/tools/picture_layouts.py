"""The layouts of the picture properties dialog with its two pages, joined into med.xrc by
make_assets.py."""

from kenburns_layouts import DIALOG_BUTTONS, HEADER, panel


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
                <orient>wxVERTICAL</orient>""" + item(toggle("PropertiesButton", "Picture settings"), "wxALL|wxEXPAND") + item(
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
