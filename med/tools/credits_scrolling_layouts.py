"""The layout of the credits wizard's scrolling editor page ("med.CCreditsWizard.EditScrolling"): the
templates with the duration field below them at the left, the editor of the one tall page at the right;
joined into med.xrc by make_assets.py."""
from credits_layouts import DURATION
from produce_layouts import box, item

SCROLLING = """
  <object class="wxPanel" name="med.CCreditsWizard.EditScrolling">
    <size>1000,790</size>
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (
    item('\n          <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>', "wxEXPAND", 0),
    item(box("EditRow",
             item(box("TemplateColumn",
                      item(box("TemplatePanel", ""), "wxALL|wxEXPAND", 4, 1) + DURATION), "wxALL|wxEXPAND", 0) +
             item(box("EditorPanel", ""), "wxALL|wxEXPAND", 4, 1),
             "wxHORIZONTAL"), "wxALL|wxEXPAND", 0, 1))

XRC_OBJECTS = SCROLLING
