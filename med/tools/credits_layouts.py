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



def toggle(name):
    return item('\n          <object class="wxToggleButton" name="%s" subclass="CDivadAvidavBitmapToggleButton"/>'
                % name, "wxALL|wxALIGN_CENTER_HORIZONTAL")


def choice(button_name, label_name, label_text, text_name, text):
    return item(box(button_name + "Column",
                    toggle(button_name) + item(label(label_name, label_text), "wxALL") +
                    item(label(text_name, text), "wxALL")), "wxALL", 8)


def choice_page(name, body):
    return """
  <object class="wxPanel" name="%s">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (
        name, item('\n          <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>',
                   "wxEXPAND", 0), item(box("ChoiceRow", body, "wxHORIZONTAL"), "wxALL|wxALIGN_CENTER_HORIZONTAL", 8, 1))


SELECT_TYPE = choice_page("med.CCreditsWizard.SelectType",
                          choice("ScrollingPageToggleBtn", "ScrollingPageLabel", "Scrolling page", "ScrollingPageText",
                                 "One page that scrolls through the picture.") +
                          choice("FadingPagesToggleBtn", "FadingPageLabel", "Fading pages", "FadingPageText",
                                 "Several pages that fade from one to the next."))

SELECT_POSITION = choice_page("med.CCreditsWizard.SelectPosition",
                              choice("StartToggleBtn", "StartPageLabel", "Beginning", "StartPageText",
                                     "The credits open the movie.") +
                              choice("EndToggleBtn", "EndPageLabel", "End", "EndPageText",
                                     "The credits close the movie."))


def radio(name, text, first=False):
    return item('\n          <object class="wxRadioButton" name="%s"><label>%s</label>%s</object>'
                % (name, text, "<style>wxRB_GROUP</style>" if first else ""), "wxALL")


# A sizer, not a panel: the radio buttons must stay siblings to form one group.
def row(*items):
    return item('\n          <object class="wxBoxSizer"><orient>wxHORIZONTAL</orient>%s\n          </object>'
                % "".join(items), "wxALL|wxEXPAND", 0)


SELECT_BACKGROUND = """
  <object class="wxPanel" name="med.CCreditsWizard.SelectBackground">
    <object class="wxBoxSizer">
      <orient>wxVERTICAL</orient>%s%s
    </object>
  </object>""" % (
    item('\n          <object class="wxPanel" name="HeaderPanel" subclass="CWizardHeaderPanel"/>', "wxEXPAND", 0),
    item(box("BackgroundRow",
             item(box("ChoiceColumn",
                      row(radio("UseBackgroundImageRadioButton", "Picture", True),
                          item('\n          <object class="wxTextCtrl" name="ImageFileTextCtrl"><size>260,-1</size></object>',
                               "wxALL", 4, 1),
                          button("BrowseBackgroundImageButton", "Browse...")) +
                      row(radio("UseColorBackgroundRadioButton", "Colour"), button("SelectColorButton", "Colour...")) +
                      row(radio("UseGradientBackgroundButton", "Gradient"),
                          button("SelectGradientColorButton", "Colour..."), button("SelectGradientButton", "Gradient...")) +
                      radio("TransparentRadioButton", "Transparent (the movie shows through)") +
                      item('\n          <object class="wxCheckBox" name="FadeCreditsInOutCheckBox"><label>Fade credits in and out</label></object>', "wxALL") +
                      radio("ScrollBottomToTopRadioButton", "Scroll from bottom to top", True) +
                      radio("ScrollTopToBottomRadioButton", "Scroll from top to bottom")), "wxALL", 4) +
             item(box("PreviewPanel", ""), "wxALL|wxEXPAND", 4, 1), "wxHORIZONTAL"), "wxALL|wxEXPAND", 0, 1))

XRC_OBJECTS = FADING + SELECT_TYPE + SELECT_POSITION + SELECT_BACKGROUND
