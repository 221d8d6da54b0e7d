/*
 * Builds the three ways a new project can set its slideshow's length: free, fitted to chosen
 * music, or a fixed time. Each panel loads its layout by name in its constructor and then fetches
 * its controls, so a layout that lacks one fails with a CError at once. The choice leaves a panel
 * through storeToResult, which writes mode 1, 2 or 3 into the wizard's result and returns false
 * after telling the user what is missing. The music and fixed-length panels store nothing on the
 * way back.
 */
#include <cmath>

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/media/MusicAddThread.h"
#include "med/wizards/SelectSlideshowPage.h"
#include "med/controls/WizardPageSkin.h"

namespace med {

namespace {

// The dynamic_cast gives null both for a name that is not there and for a control of another class
// than the caller expects, so both end in the same error instead of a crash later.
template <class T>
T* control(wxWindow* panel, const char* name) {
    T* found = dynamic_cast<T*>(wxWindow::FindWindowByName(name, panel));
    if (!found) throw CError(CError::kMissingResource, wxString("The slideshow-mode layout has no control ") + name + ".");
    return found;
}

// Loads into a panel object that exists already: the constructors leave the base class without a
// window, and this call creates it. It has to come first in each of them, before a child is looked
// up or made.
void loadPanel(wxPanel* panel, wxWindow* parent, const wxString& name) {
    if (!wxXmlResource::Get()->LoadPanel(panel, parent, name))
        throw CError(CError::kMissingResource, "The layout file has no panel " + name + ".");
}

}  // namespace

// ---- free

CFreeSlidePanel::CFreeSlidePanel(wxWindow* parent) {
    loadPanel(this, parent, "med.NewSimpleProjectWizard.SlideshowFree");
    skinWizardWindow(this);
    control<wxStaticText>(this, "FreeSlideshowText")
        ->SetLabel(localizeWx("med.CNewProject.SelectSlideshow.FreeDeclaration", "Create a slideshow freestyle."));
}

bool CFreeSlidePanel::storeToResult(bool, CNewProjectWizardResult& result) {
    result.setSlideshowMode(1);
    return true;
}

// ---- fitted to music

CMusicLengthSlidePanel::CMusicLengthSlidePanel(wxWindow* parent) {
    loadPanel(this, parent, "med.NewSimpleProjectWizard.SlideshowMusicLength");
    skinWizardWindow(this);
    // wx takes ownership of a drop target, so the panel and the list below each get one of their
    // own. The list is a separate window and would not pass its drops on to the panel's target.
    SetDropTarget(new CMusicDropTarget([this](const wxArrayString& paths) { addFiles(droppedMusicFiles(paths)); }));
    control<wxStaticText>(this, "MusicLengthText")
        ->SetLabel(localizeWx("med.CNewProject.SelectSlideshow.TimeDeclaration.Music",
                              "Create a slideshow of the selected music."));
    m_rows = std::make_unique<CMusicRowList>(control<wxListCtrl>(this, "MusicLengthListBox"));
    m_rows->getList()->SetDropTarget(
        new CMusicDropTarget([this](const wxArrayString& paths) { addFiles(droppedMusicFiles(paths)); }));
    m_add = control<wxWindow>(this, "AddMusic");
    m_delete = control<wxWindow>(this, "DeleteMusic");
    m_moveUp = control<wxWindow>(this, "MoveUp");
    m_moveDown = control<wxWindow>(this, "MoveDown");
    skinMusicListButtons(m_add, m_delete, m_moveUp, m_moveDown);
    m_add->Bind(wxEVT_BUTTON, &CMusicLengthSlidePanel::onAddMusic, this);
    m_delete->Bind(wxEVT_BUTTON, &CMusicLengthSlidePanel::onDeleteMusic, this);
    m_moveUp->Bind(wxEVT_BUTTON, &CMusicLengthSlidePanel::onMoveUp, this);
    m_moveDown->Bind(wxEVT_BUTTON, &CMusicLengthSlidePanel::onMoveDown, this);
    m_rows->getList()->Bind(wxEVT_LIST_ITEM_SELECTED, &CMusicLengthSlidePanel::onSelectionChanged, this);
    m_rows->getList()->Bind(wxEVT_LIST_ITEM_DESELECTED, &CMusicLengthSlidePanel::onSelectionChanged, this);
    // No row is chosen yet; onSelectionChanged turns the move buttons on when they have a place to
    // move to.
    m_moveUp->Disable();
    m_moveDown->Disable();
}

// The accepted songs arrive in the callback, which appends them and selects the last one. When
// nothing was accepted the selection stays as it was.
void CMusicLengthSlidePanel::addFiles(const vesk::P<vesk::IArray>& uris) {
    addMusicFiles(GetParent(), this, uris, [this](const std::vector<vesk::P<CMusicItem>>& items) {
        for (const auto& item : items) m_rows->append(item);
        if (!items.empty()) m_rows->selectOnly(m_rows->getCount() - 1);
        m_rows->getList()->Refresh();
    });
}

void CMusicLengthSlidePanel::onAddMusic(wxCommandEvent&) { addFiles(chooseMusicFiles(this)); }

void CMusicLengthSlidePanel::onDeleteMusic(wxCommandEvent&) {
    m_rows->deleteSelected();
    m_moveUp->Disable();
    m_moveDown->Disable();
}

void CMusicLengthSlidePanel::onMoveUp(wxCommandEvent&) { m_rows->moveSelected(-1); }
void CMusicLengthSlidePanel::onMoveDown(wxCommandEvent&) { m_rows->moveSelected(1); }

// With three rows, row 0 can go down but not up, row 2 up but not down, and row 1 both ways. An
// index of -1 turns both buttons off.
void CMusicLengthSlidePanel::onSelectionChanged(wxListEvent& event) {
    const long row = event.GetIndex();
    m_moveUp->Enable(row > 0);
    m_moveDown->Enable(row >= 0 && row < m_rows->getCount() - 1);
}

// Going back is allowed with an empty list and leaves the result untouched. Going forward needs at
// least one song; without one the mode is not set either.
bool CMusicLengthSlidePanel::storeToResult(bool forward, CNewProjectWizardResult& result) {
    if (!forward) return true;
    if (m_rows->getCount() > 0) {
        result.setSlideshowMode(2);
        result.setMusicItems(m_rows->copyItems());
        return true;
    }
    showMessageBox(localizeWx("med.CNewProject.SelectSlideshow.noTrack.message",
                              "Please add at least one song to your project to adjust the length of the slideshow to "
                              "your music."),
                   localizeWx("med.CNewProject.SelectSlideshow.noTrack.caption", "Track missing"), wxOK, this);
    return false;
}

// The rows are taken from the result when the user comes back to the page; on the way forward the
// list stays as it is.
void CMusicLengthSlidePanel::loadFromResult(bool forward, const CNewProjectWizardResult& result) {
    if (forward) return;
    m_rows->replace(result.getMusicItems());
}

// ---- fixed length

CTimeLengthSlidePanel::CTimeLengthSlidePanel(wxWindow* parent) {
    loadPanel(this, parent, "med.NewSimpleProjectWizard.SlideshowTimeLength");
    control<wxStaticText>(this, "TimeSlideshowText")
        ->SetLabel(localizeWx("med.CNewProject.SelectSlideshow.TimeDeclaration.Duration",
                              "Create a slideshow of the selected length."));
    const wxString seconds = localizeWx("med.CNewProject.SelectSlideshow.seconds", "Seconds");
    const wxString minutes = localizeWx("med.CNewProject.SelectSlideshow.minutes", "Minutes");
    // A preset's place in this table is the number stored as the fixed length choice, 0 for 30
    // seconds up to 7 for 15 minutes. Inserting or reordering entries changes the meaning of that
    // number and collides with the 8 used for the manual length.
    const std::pair<int, bool> presets[] = {{30, false}, {45, false}, {60, false}, {90, false},
                                            {2, true},   {5, true},   {10, true},  {15, true}};
    auto* inner = control<wxPanel>(this, "InnerTimerControlPanel");
    for (const auto& [value, inMinutes] : presets) {
        // Just the first button carries wxRB_GROUP. The later ones, m_manual included, join its
        // group because they follow it in the same parent, so one of the nine is on at a time.
        auto* button = new wxRadioButton(inner, wxID_ANY, wxString::Format("%d %s", value, inMinutes ? minutes : seconds),
                                         wxDefaultPosition, wxDefaultSize, m_presets.empty() ? wxRB_GROUP : 0);
        inner->GetSizer()->Add(button, 0, wxALL, 5);
        m_presets.push_back(button);
    }
    m_manual = new wxRadioButton(inner, wxID_ANY, localizeWx("med.CNewProject.SelectSlideshow.manual", "Manual:"));
    inner->GetSizer()->Add(m_manual, 0, wxALL, 5);
    m_presets[0]->SetValue(true);
    // A radio button reports being switched on, not off. The presets therefore need the handler
    // too, or the manual fields would stay enabled after the user leaves "Manual".
    for (wxRadioButton* button : m_presets) button->Bind(wxEVT_RADIOBUTTON, &CTimeLengthSlidePanel::onManualChanged, this);
    m_manual->Bind(wxEVT_RADIOBUTTON, &CTimeLengthSlidePanel::onManualChanged, this);

    auto* timer = control<wxPanel>(this, "TimerControlPanel");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    timer->GetSizer()->Add(row);
    m_length = new wxTextCtrl(timer, wxID_ANY, wxString());
    row->Add(m_length, 0, wxLEFT, 20);
    m_unit = new wxChoice(timer, wxID_ANY);
    m_unit->Append(seconds);
    m_unit->Append(minutes);
    m_unit->SetSelection(0);
    row->Add(m_unit, 0, wxLEFT, 5);
    m_length->Disable();
    m_unit->Disable();
    skinWizardWindow(this);
}

void CTimeLengthSlidePanel::onManualChanged(wxCommandEvent&) {
    const bool manual = m_manual->GetValue();
    m_length->Enable(manual);
    m_unit->Enable(manual);
}

// ToCDouble wants a point as decimal sign in every locale and the whole text as a number: "1.5" in
// minutes gives 90 seconds, while "1,5" and an empty text are refused. The limit is checked after
// the conversion to seconds, so it is the same for both units. On failure the caller's seconds
// keep their value.
bool CTimeLengthSlidePanel::parseManualLength(const wxString& text, bool minutes, double& seconds) {
    double value = 0;
    if (!text.Strip(wxString::both).ToCDouble(&value)) return false;
    if (minutes) value *= 60;
    // Nothing, a negative length or one of days would make the pictures page ask for absurd placeholders.
    if (!std::isfinite(value) || value <= 0 || value > kLongestManualLength) return false;
    seconds = value;
    return true;
}

bool CTimeLengthSlidePanel::storeToResult(bool forward, CNewProjectWizardResult& result) {
    if (!forward) return true;
    result.setSlideshowMode(3);
    for (size_t i = 0; i < m_presets.size(); ++i)
        if (m_presets[i]->GetValue()) {
            result.setFixedLengthChoice(int(i));
            return true;
        }
    // No preset is on, so the manual length applies; its choice number is the one after the last
    // preset's.
    result.setFixedLengthChoice(8);
    double seconds = 0;
    if (parseManualLength(m_length->GetValue(), m_unit->GetSelection() == 1, seconds)) {
        result.setCustomLength(seconds);
        return true;
    }
    showMessageBox(localizeWx("med.CNewProject.SelectSlideshow.failnumber.message",
                              "Please enter a numeric value for the desired length."),
                   localizeWx("med.CNewProject.SelectSlideshow.failnumber.caption", "Specify the length of the slideshow"),
                   wxOK, this);
    return false;
}

}  // namespace med
