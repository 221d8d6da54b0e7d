"""The layouts of the Ken Burns editor and of its template name dialog, joined into med.xrc by
make_assets.py."""

HEADER = """
      <object class="sizeritem">
        <flag>wxEXPAND</flag>
        <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel">
          <size>-1,64</size>
        </object>
      </object>"""


def buttons(*names_and_labels):
    items = "".join("""
          <object class="sizeritem">
            <flag>wxLEFT</flag>
            <border>6</border>
            <object class="wxButton" name="%s"><label>%s</label>%s</object>
          </object>""" % (name, label, "<default>1</default>" if name == "OkButton" else "")
                    for name, label in names_and_labels)
    return """
      <object class="sizeritem">
        <flag>wxALL|wxALIGN_RIGHT</flag>
        <border>8</border>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>%s
        </object>
      </object>""" % items


def panel(name, size="", option=0, flag="wxEXPAND|wxALL", border=4):
    return """
          <object class="sizeritem">
            <option>%d</option>
            <flag>%s</flag>
            <border>%d</border>
            <object class="wxPanel" name="%s">%s
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>
              </object>
            </object>
          </object>""" % (option, flag, border, name, "<size>%s</size>" % size if size else "")


DIALOG_BUTTONS = buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("CancelButton", "Cancel"))

KEN_BURNS_DIALOG = """
  <object class="wxDialog" name="med.KenBurnsDialog">
    <title>Edit Ken Burns effect</title>
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + HEADER + """
      <object class="sizeritem">
        <option>1</option>
        <flag>wxEXPAND</flag>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>""" + panel("EditorPanel", option=1) + """
          <object class="sizeritem">
            <flag>wxEXPAND</flag>
            <object class="wxBoxSizer">
              <orient>wxVERTICAL</orient>""" + panel("PreviewPanel", "240,160") + """
              <object class="sizeritem">
                <flag>wxLEFT|wxTOP</flag>
                <border>4</border>
                <object class="wxStaticText" name="EffectsLabel"><label>Templates</label></object>
              </object>""" + panel("EffectsListPanel", option=1) + """
              <object class="sizeritem">
                <flag>wxALL|wxALIGN_RIGHT</flag>
                <border>4</border>
                <object class="wxButton" name="DeleteTemplateButton"><label>Delete template</label></object>
              </object>
            </object>
          </object>
        </object>
      </object>""" + DIALOG_BUTTONS + """
    </object>
  </object>"""

KEN_BURNS_NAME_DIALOG = """
  <object class="wxDialog" name="med.KenBurnsNameDialog">
    <title>Template name</title>
    <style>wxDEFAULT_DIALOG_STYLE</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + HEADER + """
      <object class="sizeritem">
        <flag>wxALL|wxEXPAND</flag>
        <border>10</border>
        <object class="wxTextCtrl" name="NameEdit"><size>320,-1</size></object>
      </object>""" + DIALOG_BUTTONS + """
    </object>
  </object>"""

XRC_OBJECTS = KEN_BURNS_DIALOG + KEN_BURNS_NAME_DIALOG
