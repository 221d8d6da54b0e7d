"""The layouts of the new-project wizard: the start and service page ("med.NewProjectWizard.1", whose
"ContentPanel" grid the program fills with its choice buttons), the aspect page ("med.NewProjectWizard.2")
and the slideshow pages' panels, joined into med.xrc by make_assets.py."""

HEADER = """
      <object class="sizeritem">
        <flag>wxEXPAND</flag>
        <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>
      </object>"""


def panel(name, body, size=None):
    return """
  <object class="wxPanel" name="%s">%s
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (name, "\n    <size>%d,%d</size>" % size if size else "", HEADER, body)


CHOICES = panel("med.NewProjectWizard.1", """
      <object class="sizeritem">
        <option>1</option>
        <flag>wxALL|wxALIGN_CENTER_HORIZONTAL</flag>
        <border>10</border>
        <object class="wxPanel" name="ContentPanel">
          <object class="wxGridSizer">
            <cols>2</cols>
            <vgap>10</vgap>
            <hgap>10</hgap>
          </object>
        </object>
      </object>""")


def toggle(name, text):
    return """
          <object class="sizeritem">
            <flag>wxALL</flag>
            <border>10</border>
            <object class="wxToggleButton" name="%s" subclass="CLabeledBitmapToggleButton">
              <label>%s</label>
              <size>200,200</size>
            </object>
          </object>""" % (name, text)


ASPECT = panel("med.NewProjectWizard.2", """
      <object class="sizeritem">
        <option>1</option>
        <flag>wxALL|wxALIGN_CENTER_HORIZONTAL</flag>
        <border>10</border>
        <object class="wxPanel" name="ContentPanel">
          <object class="wxBoxSizer">
            <orient>wxHORIZONTAL</orient>%s%s
          </object>
        </object>
      </object>""" % (toggle("WidescreenAspectRadio", "16:9"), toggle("NormalAspectRadio", "4:3")))

XRC_OBJECTS = CHOICES + ASPECT
