"""The layouts of the produce wizard's disc pages and of the disc production status dialog, joined into
med.xrc by make_assets.py."""
from produce_layouts import box, item, label, page


def toggle(name, text):
    return item('\n          <object class="wxToggleButton" name="%s"><label>%s</label></object>' % (name, text),
                "wxALL|wxEXPAND", 4, 1)


NORM = page("med.NewEncodeWizard.SelectNorm",
            item(box("NormPanel", toggle("NormButtonDefault", "Automatic") + toggle("NormButtonPal", "PAL") +
                     toggle("NormButtonNtsc", "NTSC"), "wxHORIZONTAL"), option=1))

BURNER = page("med.EncodeWizard.SelectBurner",
              item(box("DriveRow",
                       item('\n          <object class="wxComboBox" name="DriveCombo"><style>wxCB_READONLY</style>'
                            '</object>', option=1) +
                       item('\n          <object class="wxButton" name="OpenDriveButton"><label>Open</label></object>',
                            "wxALL"), "wxHORIZONTAL")) +
              item(box("SpeedRow", item(label("SpeedLabel", "Speed"), "wxALL|wxALIGN_CENTER_VERTICAL") +
                       item('\n          <object class="wxComboBox" name="SpeedCombo"><style>wxCB_READONLY</style>'
                            '</object>', option=1), "wxHORIZONTAL")) +
              item(box("DriveStatusRow", item(box("DriveAnimationPanel", ""), "wxALL", 4) +
                       item(box("InsertTexts", item(label("PleaseInsertLabel")) + item(label("NonEmptyLabel"))),
                            "wxALL|wxEXPAND", 0, 1), "wxHORIZONTAL"), option=1))

TITLE = page("med.EncodeWizard.SelectDiscTitle",
             item(label("DisclabelHeadline", "Disc title")) +
             item('\n          <object class="wxTextCtrl" name="DisclabelEdit"/>') +
             item('\n          <object class="wxCheckBox" name="AddMenuCheckbox"><label>Add a menu</label></object>'))

FOLDER = page("med.EncodeWizard.SelectFolder",
              item(label("SelectFolderHeadline", "Target folder")) +
              item(box("FolderRow", item('\n          <object class="wxTextCtrl" name="FolderEdit"/>', option=1) +
                       item('\n          <object class="wxButton" name="SelectFolderButton"><label>...</label>'
                            '</object>', "wxALL"), "wxHORIZONTAL")))

STATUS = """
  <object class="wxDialog" name="med.MoviediscEncodeStatusDialog">
    <title>Producing the disc</title>
    <style>wxCAPTION|wxSYSTEM_MENU</style>
    <size>550,217</size>
    <object class="wxBoxSizer">
      <orient>wxHORIZONTAL</orient>%s%s
    </object>
  </object>""" % (
    item(box("AnimationPanel1", ""), "wxALL|wxEXPAND", 4, 1),
    item(box("StatusPanel",
             item(label("MessageLabel")) +
             item('\n          <object class="wxGauge" name="ProgressBar"><range>1000</range></object>') +
             item(label("ProgressLabel")) +
             item(label("TimeRemainingLabel")) +
             item('\n          <object class="wxButton" name="AbortButton"><label>&amp;Abort</label></object>',
                  "wxALL|wxALIGN_RIGHT")), "wxALL|wxEXPAND", 4, 1))

XRC_OBJECTS = NORM + BURNER + TITLE + FOLDER + STATUS
