"""The layout of the credits wizard's fading editor page ("med.CCreditsWizard.EditFading"): the templates
at the left, the editor in the middle, the page strip with its two buttons and the duration field at the
right; joined into med.xrc by make_assets.py."""
from produce_layouts import box, item, label


def button(name, text):
    return item('\n          <object class="wxButton" name="%s"><label>%s</label></object>' % (name, text))


DURATION = item(box("DurationRow",
                    item(label("m_staticText156", "Duration:"), "wxALL|wxALIGN_CENTER_VERTICAL") +
                    item('\n          <object class="wxTextCtrl" name="DurationTextField"/>', "wxALL") +
                    item(label("m_staticText157", "s"), "wxALL|wxALIGN_CENTER_VERTICAL"), "wxHORIZONTAL"))

FADING = """
  <object class="wxPanel" name="med.CCreditsWizard.EditFading">
    <size>1200,640</size>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (
    item('\n          <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>', "wxEXPAND", 0),
    item(box("EditRow",
             item(box("TemplatePanel", ""), "wxALL|wxEXPAND", 4) +
             item(box("EditorPanel", ""), "wxALL|wxEXPAND", 4, 1) +
             item(box("PagesColumn",
                      item(box("PagesPanel", ""), "wxALL|wxEXPAND", 4, 1) +
                      button("AddNewPageButton", "New page") + button("DeletePageButton", "Delete page") +
                      DURATION), "wxALL|wxEXPAND", 0),
             "wxHORIZONTAL"), "wxALL|wxEXPAND", 0, 1))

XRC_OBJECTS = FADING
