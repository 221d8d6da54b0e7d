"""The layouts of the wizard's pictures and preview pages ("med.NewSimpleProjectWizard.SelectElement" with
its list and details panels, "med.NewSimpleProjectWizard.Preview") and of the recording dialog
("med.RecordDialog"), joined into med.xrc by make_assets.py."""

HEADER = """
      <object class="sizeritem">
        <flag>wxEXPAND</flag>
        <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel">
          <size>-1,64</size>
        </object>
      </object>"""


def item(body, flag="wxALL", border=4, option=0):
    return """
          <object class="sizeritem">
            <option>%d</option>
            <flag>%s</flag>
            <border>%d</border>%s
          </object>""" % (option, flag, border, body)


def button(name, label, size=None):
    return item("""
            <object class="wxButton" name="%s"><label>%s</label>%s</object>""" % (
        name, label, "<size>%d,%d</size>" % size if size else ""))


def row(*items, flag="wxEXPAND", option=0):
    return """
      <object class="sizeritem">
        <option>%d</option>
        <flag>%s</flag>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>%s
        </object>
      </object>""" % (option, flag, "".join(items))


def page(name, body, size=(640, 460)):
    return """
  <object class="wxPanel" name="%s">
    <size>%d,%d</size>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (name, size[0], size[1], HEADER, body)


def empty_panel(name, size=None, option=1):
    return item("""
            <object class="wxPanel" name="%s">%s
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>
              </object>
            </object>""" % (name, "<size>%d,%d</size>" % size if size else ""), flag="wxEXPAND|wxALL", option=option)


RECORD_DIALOG = """
  <object class="wxDialog" name="med.RecordDialog">
    <title>Record</title>
    <style>wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>""" + HEADER + row(
    item("""
            <object class="wxStaticText" name="DeviceLabel"><label>Device</label></object>""", flag="wxALL|wxALIGN_CENTER_VERTICAL"),
    item("""
            <object class="wxChoice" name="DeviceChoice"/>""", flag="wxALL|wxEXPAND", option=1)) + row(
    button("RecordButton", "Start recording"),
    item("""
            <object class="wxStaticText" name="RecordTime"><label>0s</label></object>""", flag="wxALL|wxALIGN_CENTER_VERTICAL")) + row(
    item("""
            <object class="wxStaticText" name="FilenameLabel"><label>Name</label></object>""", flag="wxALL|wxALIGN_CENTER_VERTICAL"),
    item("""
            <object class="wxTextCtrl" name="FilenameTextCtrl"/>""", flag="wxALL|wxEXPAND", option=1)) + row(
    empty_panel("MusicplayerPanel", (320, 180)), option=1) + row(
    button("HelpButton", "Help"), button("OkButton", "OK"), button("CancelButton", "Cancel"), flag="wxALIGN_RIGHT") + """
    </object>
  </object>"""

PREVIEW = page("med.NewSimpleProjectWizard.Preview", row(empty_panel("PreviewPanel", (480, 270)), option=1) + row(
    item("""
            <object class="unknown" name="PlayStopButton"><size>64,64</size></object>"""),
    button("RandomButton", "Random"),
    item("""
            <object class="wxStaticText" name="RandomText"><label></label></object>""", flag="wxALL|wxALIGN_CENTER_VERTICAL", option=1)) + row(
    item("""
            <object class="wxCheckBox" name="SaveSlideshow"><label>Save the slideshow project</label></object>""")))


def bitmap_button(name, size):
    return item("""
            <object class="wxButton" name="%s" subclass="CDivadAvidavBitmapButton"><size>%d,%d</size></object>""" % (
        (name,) + size))


SELECT_ELEMENT = page("med.NewSimpleProjectWizard.SelectElement", item("""
            <object class="wxNotebook" name="ElementNote"/>""", flag="wxEXPAND|wxALL", option=1) + item("""
            <object class="wxPanel" name="Stripline"><size>-1,2</size></object>""", flag="wxEXPAND") + row(
    item("""
            <object class="wxPanel" name="ImageInfoPanel">
              <object class="wxBoxSizer">
                <orient>wxHORIZONTAL</orient>""" + item("""
                <object class="wxTextCtrl" name="ImageText"/>""", flag="wxALL|wxEXPAND", option=1) +
         bitmap_button("Recording", (30, 30)) + item("""
                <object class="wxStaticText" name="RecordingText"><label></label></object>""",
                                                    flag="wxALL|wxALIGN_CENTER_VERTICAL", option=1) +
         bitmap_button("DeleteRecording", (30, 30)) + """
              </object>
            </object>""", flag="wxEXPAND", option=1)))

ELEMENT_LIST_PANEL = """
  <object class="wxPanel" name="med.NewSimpleProjectWizard.ElementListPanel">
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>""" + empty_panel("ElementListViewPanel", (480, 300)) + item("""
      <object class="wxPanel" name="ListViewControlPanel">
        <object class="wxBoxSizer">
          <orient>wxVERTICAL</orient>""" + "".join(
    bitmap_button(name, size) for name, size in (
        ("AddElement", (74, 38)), ("DeleteElement", (30, 30)), ("MoveUp", (30, 30)), ("MoveDown", (30, 30)),
        ("RandomElement", (30, 30)), ("RotationLeft", (30, 30)), ("RotationRight", (30, 30)),
        ("WarningButton", (30, 30)))) + """
        </object>
      </object>""", flag="wxEXPAND") + """
    </object>
  </object>"""

ELEMENT_DETAIL_PANEL = """
  <object class="wxPanel" name="med.NewSimpleProjectWizard.ElementDetailPanel">
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>""" + bitmap_button("BackButton", (34, 34)) + item("""
      <object class="wxStaticBitmap" name="DetailPicPreview"><size>400,225</size></object>""",
                                                                                   flag="wxEXPAND|wxALL", option=1) + \
    bitmap_button("NextButton", (34, 34)) + """
    </object>
  </object>"""

XRC_OBJECTS = RECORD_DIALOG + PREVIEW + SELECT_ELEMENT + ELEMENT_LIST_PANEL + ELEMENT_DETAIL_PANEL
