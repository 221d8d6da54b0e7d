"""The layouts of the produce wizard's file pages and of the file production status dialog, joined into
med.xrc by make_assets.py."""


def item(body, flag="wxALL|wxEXPAND", border=4, option=0):
    return """
        <object class="sizeritem">
          <option>%d</option>
          <flag>%s</flag>
          <border>%d</border>%s
        </object>""" % (option, flag, border, body)


def label(name, text=""):
    return '\n          <object class="wxStaticText" name="%s"><label>%s</label></object>' % (name, text)


def box(name, body, orient="wxVERTICAL", cls="wxPanel"):
    return """
          <object class="%s" name="%s">
            <object class="wxBoxSizer">
              <orient>%s</orient>%s
            </object>
          </object>""" % (cls, name, orient, body)


HEADER = item('\n          <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>', "wxEXPAND", 0)


def page(name, body):
    return """
  <object class="wxPanel" name="%s">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (name, HEADER, body)


MODE = page("med.NewEncodeWizard.SelectMode", item("""
          <object class="wxPanel" name="ContentPanel">
            <object class="wxGridSizer">
              <cols>1</cols>
              <vgap>4</vgap>
              <hgap>4</hgap>
            </object>
          </object>""", option=1))

FORMAT = page("med.NewEncodeWizard.SelectFormat", item(box("ListsPanel", item(box("FormatListPanel", ""), option=1) +
                                                           item(box("ProfileListPanel", ""), option=1),
                                                           "wxHORIZONTAL"), option=1))

SPEEDS = "".join(item(label("SpeedLabel%d" % i)) for i in range(1, 7))

QUALITY = page("med.EncodeWizard.SelectQuality",
               item(label("SelectQualityHeadline", "Quality")) +
               item('\n          <object class="wxSlider" name="QualitySlider"><value>50</value><min>0</min>'
                    '<max>100</max><style>wxSL_HORIZONTAL</style></object>') +
               item(label("QualityHeadline", "Size")) +
               item(box("QualityPanel", "")) +
               item(label("SizeLabel")) +
               item(box("UploadSpeedPanel", SPEEDS)))

SERVICE = "".join([
    item('\n          <object class="wxCheckBox" name="UploadToServiceCheckBox"><label>Upload to the video portal'
         '</label></object>'),
    item(label("ServiceTitleLabel", "Title")),
    item('\n          <object class="wxTextCtrl" name="ServiceTitleEdit"/>'),
    item(label("ServiceDescriptionLabel", "Description")),
    item('\n          <object class="wxTextCtrl" name="ServiceDescriptionEdit"/>'),
    item(label("ServiceKeywordsLabel", "Keywords")),
    item('\n          <object class="wxTextCtrl" name="ServiceKeywordsEdit"/>'),
])

FILENAME = page("med.EncodeWizard.SelectFilename",
                item(label("SelectFileHeadline", "Target file")) +
                item(box("FileRow", item('\n          <object class="wxTextCtrl" name="FileEdit"/>', option=1) +
                         item('\n          <object class="wxButton" name="SelectFileButton"><label>...</label>'
                              '</object>', "wxALL"), "wxHORIZONTAL")) +
                item(box("UploadToServicePanel", SERVICE)))

STATUS = """
  <object class="wxDialog" name="med.EncodeStatusDialog">
    <title>Encoding</title>
    <style>wxCAPTION|wxSYSTEM_MENU</style>
    <size>420,330</size>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s%s%s%s%s%s
    </object>
  </object>""" % (
    item(label("FilenameLabel")),
    item(box("PreviewPanel", ""), option=1),
    item('\n          <object class="wxGauge" name="ProgressBar"><range>1000</range></object>'),
    item(label("ProgressLabel")),
    item(label("PassLabel")),
    item(label("TimeestimationLabel")),
    item('\n          <object class="wxButton" name="AbortButton"><label>&amp;Abort</label></object>',
         "wxALL|wxALIGN_RIGHT"))

XRC_OBJECTS = MODE + FORMAT + QUALITY + FILENAME + STATUS
