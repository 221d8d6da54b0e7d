#include "med/wizards/SelectSlideshowPage.h"

#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "med/services/Helpers.h"
#include "med/controls/WizardPageSkin.h"

namespace med {

namespace {

const char* const kModeButtons[3] = {"FreeSlideButton", "MusicLengthSlideButton", "TimeLengthSlideButton"};
const char* const kModeImages[3] = {"125x125_mode_free.png", "125x125_mode_music.png", "125x125_mode_time.png"};
const struct {
    const char *key, *english, *tipKey, *tip;
} kModeNames[3] = {
    {"med.CNewProject.SelectSlideshow.FreeMode", "Free", "med.CNewProject.SelectSlideshow.FreeDeclaration",
     "Create a slideshow freestyle."},
    {"med.CNewProject.SelectSlideshow.MusicMode", "Music length", "med.CNewProject.SelectSlideshow.TimeDeclaration.Music",
     "Create a slideshow of the selected music."},
    {"med.CNewProject.SelectSlideshow.TimeMode", "Fixed length",
     "med.CNewProject.SelectSlideshow.TimeDeclaration.Duration", "Create a slideshow of the selected length."},
};

void setPressed(wxWindow* button, bool pressed) {
    if (auto* skinned = dynamic_cast<common::components::wx::CBitmapToggleButton*>(button))
        skinned->SetValue(pressed);
    else if (auto* toggle = dynamic_cast<wxToggleButton*>(button))
        toggle->SetValue(pressed);
}

}  // namespace

CNewProjectWizard::CSelectSlideshowPage::CSelectSlideshowPage(common::dialog::wx::CWizard* wizard,
                                                             const vesk::P<CNewProjectWizardResult>& result)
    : CXrcHelpWizardPage(wizard, "med.NewSimpleProjectWizard.SelectSlideshow",
                         "med_CNewProjectWizard_CSelectSlideshowPage") {
    wxWindow* panel = createContent(
        localizeWx("med.CNewProject.SelectSlideshow.firsttitle", "Select slideshow mode"),
        localizeWx("med.CNewProject.SelectSlideshow.seconddtitle", "Please select a slideshow mode for your slideshow."),
        wizardSkinBitmap("48x48_top_mode.png"));
    const wxSize side = scaleSizeForDpi(wxSize(200, 200));
    for (int i = 0; i < 3; ++i) {
        m_modeButtons[i] = findControl<wxWindow>(panel, kModeButtons[i]);
        m_modeButtons[i]->SetMinSize(side);
        m_modeButtons[i]->SetMaxSize(side);
        if (auto* skinned = dynamic_cast<CDivadAvidavBitmapToggleButton*>(m_modeButtons[i])) {
            if (SkinEntry icon = wizardSkinEntry(kModeImages[i]))
                skinned->setStateSkinIcon(0, icon, scalePointForDpi(wxPoint(5, 30)), wxALIGN_CENTER_HORIZONTAL);
            // The picture alone does not say which mode it is: the name is drawn below it.
            skinned->setStateLabel(0, localizeWx(kModeNames[i].key, kModeNames[i].english));
            skinned->SetToolTip(localizeWx(kModeNames[i].tipKey, kModeNames[i].tip));
        }
        m_modeButtons[i]->Bind(wxEVT_TOGGLEBUTTON, &CSelectSlideshowPage::onModeToggled, this);
    }
    setPressed(m_modeButtons[0], true);

    auto* content = findControl<wxPanel>(panel, "ContentPanel");
    m_freePanel = new CFreeSlidePanel(content);
    m_musicLengthPanel = new CMusicLengthSlidePanel(content);
    m_timeLengthPanel = new CTimeLengthSlidePanel(content);
    m_musicLengthPanel->Hide();
    m_timeLengthPanel->Hide();
    for (wxWindow* shown : {static_cast<wxWindow*>(m_freePanel), static_cast<wxWindow*>(m_musicLengthPanel),
                            static_cast<wxWindow*>(m_timeLengthPanel)})
        content->GetSizer()->Add(shown, 1, wxEXPAND | wxALL, 5);
    content->Layout();
    m_pResult = result;
}

CNewProjectWizard::CSelectSlideshowPage::~CSelectSlideshowPage() { m_pResult = nullptr; }

wxWindow* CNewProjectWizard::CSelectSlideshowPage::getModeButton(int index) const {
    return index >= 0 && index < 3 ? m_modeButtons[index] : nullptr;
}

void CNewProjectWizard::CSelectSlideshowPage::selectMode(int index) {
    wxWindow* button = getModeButton(index);
    if (!button) return;
    setPressed(button, true);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void CNewProjectWizard::CSelectSlideshowPage::onModeToggled(wxCommandEvent& event) {
    event.Skip();
    int clicked = -1;
    for (int i = 0; i < 3; ++i)
        if (event.GetEventObject() == m_modeButtons[i]) clicked = i;
    if (clicked < 0) return;
    for (int i = 0; i < 3; ++i) setPressed(m_modeButtons[i], i == clicked);
    wxWindow* panels[3] = {m_freePanel, m_musicLengthPanel, m_timeLengthPanel};
    if (panels[clicked]->IsShown()) return;
    for (int i = 0; i < 3; ++i)
        if (i != clicked) panels[i]->Hide();
    panels[clicked]->Show();
    panels[clicked]->GetParent()->Layout();
    panels[clicked]->Layout();
}

void CNewProjectWizard::CSelectSlideshowPage::onShown(bool forward) {
    if (!forward && m_pResult) m_musicLengthPanel->loadFromResult(false, *m_pResult);
}

bool CNewProjectWizard::CSelectSlideshowPage::canLeave(bool forward) {
    if (!forward || !m_pResult) return true;
    if (m_freePanel->IsShown()) return m_freePanel->storeToResult(true, *m_pResult);
    if (m_musicLengthPanel->IsShown()) return m_musicLengthPanel->storeToResult(true, *m_pResult);
    if (m_timeLengthPanel->IsShown()) return m_timeLengthPanel->storeToResult(true, *m_pResult);
    return true;
}

}  // namespace med
