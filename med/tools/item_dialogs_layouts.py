"""The layouts of the editor's small item dialogs (blank item, subtitle element, title, caption
effect, finished production, local copy, move item and file order), joined into med.xrc by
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


def item(body, flag="wxALL|wxEXPAND", border=4, option=0):
    return """
          <object class="sizeritem">
            <option>%d</option>
            <flag>%s</flag>
            <border>%d</border>%s
          </object>""" % (option, flag, border, body)


def label(name, text):
    return '<object class="wxStaticText" name="%s"><label>%s</label></object>' % (name, text)


def dialog(name, title, body, style="wxDEFAULT_DIALOG_STYLE|wxRESIZE_BORDER"):
    return """
  <object class="wxDialog" name="%s">
    <title>%s</title>
    <style>%s</style>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s
    </object>
  </object>""" % (name, title, style, body)


def slider_row(slider, minimum, maximum, value, low, high, current):
    return item("""
            <object class="wxBoxSizer">
              <orient>wxHORIZONTAL</orient>""" + item(label(low, ""), "wxALL|wxALIGN_CENTER_VERTICAL") +
                item('<object class="wxSlider" name="%s"><value>%d</value><min>%d</min><max>%d</max>'
                     '<style>wxSL_HORIZONTAL|wxSL_AUTOTICKS</style></object>' % (slider, value, minimum, maximum),
                     option=1) +
                item(label(high, ""), "wxALL|wxALIGN_CENTER_VERTICAL") +
                item(label(current, "").replace("</label>", "</label><size>110,-1</size>"),
                     "wxALL|wxALIGN_CENTER_VERTICAL") + """
            </object>""")


EDIT_EMPTY_ITEM = dialog("med.EditEmptyItemDialog", "Blank item", HEADER + item("""
            <object class="wxBoxSizer">
              <orient>wxHORIZONTAL</orient>""" + item("""
                <object class="wxPanel" name="PreviewPanel">
                  <object class="wxBoxSizer">
                    <orient>wxVERTICAL</orient>
                  </object>
                </object>""", option=1) + item("""
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>""" +
                item('<object class="wxRadioButton" name="UseColorBackgroundRadioButton"><label>Color</label>'
                     '<style>wxRB_GROUP</style></object>') +
                item('<object class="wxButton" name="SelectColorButton"><label>Select color...</label></object>') +
                item('<object class="wxRadioButton" name="UseGradientBackgroundButton"><label>Gradient</label>'
                     '</object>') +
                item('<object class="wxButton" name="SelectGradientColorButton"><label>Select color...</label>'
                     '</object>') + """
                </object>""") + """
            </object>""", option=1) + buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("AbortButton", "Cancel")))

EDIT_GRAPHIC_ELEMENT = dialog("med.EditGraphicElementDialog", "Subtitle element", HEADER + item("""
            <object class="wxPanel" name="m_panel25">
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>""" + item(label("DurationLabel", "Display duration")) +
    slider_row("DurationSlider", 1, 100, 50, "MinDurationLabel", "MaxDurationLabel", "CurDurationLabel") +
    item(label("FadeInOutLabel", "Fade in and out")) +
    slider_row("FadeInOutSlider", 0, 10, 1, "MinFadeInOutLabel", "MaxFadeInOutLabel", "CurFadeInOutLabel") + """
              </object>
            </object>""", option=1) + buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("AbortButton", "Cancel")))

EDIT_TITLE = dialog("med.EditTitleDialog", "Edit title", HEADER + item(
    '<object class="wxTextCtrl" name="TitleEdit"><size>320,-1</size></object>', border=10) +
    buttons(("OkButton", "OK"), ("CancelButton", "Cancel")))

EFFECT = dialog("med.EffectDialog", "Effect settings", HEADER + item(
    '<object class="wxCheckBox" name="ShowTextEffectCheckBox"><label>Show picture information</label></object>') +
    item("""
            <object class="wxPanel" name="DataInfoPanel">
              <object class="wxBoxSizer">
                <orient>wxHORIZONTAL</orient>""" +
         item('<object class="wxCheckBox" name="DateCheckBox"><label>Date</label></object>') +
         item('<object class="wxCheckBox" name="FilenameCheckBox"><label>File name</label></object>') +
         item('<object class="wxCheckBox" name="DimensionsCheckBox"><label>Dimensions</label></object>') + """
              </object>
            </object>""") + item(label("TextPositionLabel", "Position")) + item("""
            <object class="wxPanel" name="PositionSelectionPanel">
              <object class="wxBoxSizer">
                <orient>wxVERTICAL</orient>
              </object>
            </object>""") + item(label("TextEditorLabel", "Font and color")) + item("""
            <object class="wxPanel" name="ToolBarPanel">
              <object class="wxBoxSizer">
                <orient>wxHORIZONTAL</orient>
              </object>
            </object>""") + buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("CancelButton", "Cancel")))

FINISHED_ENCODING = dialog("med.FinishedEncodingDialog", "Finished encoding", HEADER + item("""
            <object class="wxPanel" name="ContentPanel">
              <object class="wxGridSizer">
                <cols>2</cols>
                <vgap>4</vgap>
                <hgap>4</hgap>
              </object>
            </object>""", option=1, border=10) + buttons(("CloseButton", "Close")))

LOCAL_FILE_COPY = dialog("med.LocalFileCopyDialog", "Copying files", item(label("StatusLabel1", "")) + item(
    '<object class="wxGauge" name="Progressbar1"><range>100</range><size>360,-1</size></object>') +
    item(label("StatusLabel2", "")) +
    item('<object class="wxGauge" name="Progressbar2"><range>100</range><size>360,-1</size></object>') + """
      <object class="sizeritem">
        <flag>wxALIGN_RIGHT</flag>
        <object class="wxBoxSizer">
          <orient>wxHORIZONTAL</orient>
          <object class="sizeritem">
            <object class="wxButton" name="CancelButton"><label>Cancel</label></object>
          </object>
        </object>
      </object>""", style="wxCAPTION")

MOVE_COMMON_ITEM = dialog("med.MoveCommonItemDialog", "Move", HEADER + item(
    '<object class="wxTextCtrl" name="IndexOfSequence"><size>200,-1</size></object>', border=10) +
    buttons(("HelpButton", "Help"), ("OkButton", "OK"), ("CancelButton", "Cancel")))

SELECT_FILE_ORDER = dialog("med.SelectFileOrderDialog", "File order", HEADER + item("""
            <object class="wxBoxSizer">
              <orient>wxHORIZONTAL</orient>""" + item("""
                <object class="wxBoxSizer">
                  <orient>wxVERTICAL</orient>""" + item("""
                    <object class="wxRadioBox" name="SortOrderRadioBox">
                      <label>Sort by</label>
                      <content>
                        <item>File name (numbers by value)</item>
                        <item>File name</item>
                        <item>File date</item>
                        <item>Picture date</item>
                        <item>Random</item>
                        <item>Unchanged</item>
                      </content>
                      <selection>0</selection>
                      <dimension>1</dimension>
                      <style>wxRA_SPECIFY_COLS</style>
                    </object>""") + item("""
                    <object class="wxRadioBox" name="SequenceRadioBox">
                      <label>Sequence</label>
                      <content>
                        <item>Ascending</item>
                        <item>Descending</item>
                      </content>
                      <selection>0</selection>
                      <dimension>1</dimension>
                      <style>wxRA_SPECIFY_COLS</style>
                    </object>""") + """
                </object>""") + item("""
                <object class="wxListCtrl" name="SortPreviewList">
                  <style>wxLC_REPORT|wxLC_NO_HEADER|wxLC_SINGLE_SEL</style>
                  <size>260,240</size>
                </object>""", option=1) + """
            </object>""", option=1) + buttons(("OkButton", "OK"), ("CancelButton", "Cancel")))

XRC_OBJECTS = (EDIT_EMPTY_ITEM + EDIT_GRAPHIC_ELEMENT + EDIT_TITLE + EFFECT + FINISHED_ENCODING + LOCAL_FILE_COPY +
               MOVE_COMMON_ITEM + SELECT_FILE_ORDER)
