// The wizard's slideshow-mode page: free, fitted to music or of a fixed length, each with its panel.
#pragma once

#include <vector>

#include <wx/choice.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "med/wizards/MusicRowList.h"
#include "med/wizards/NewProjectWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

namespace med {

// Has no fields, so nothing the user enters is held here between calls; the other two panels keep
// their controls as members.
class CFreeSlidePanel : public wxPanel {
public:
    explicit CFreeSlidePanel(wxWindow* parent);
    bool storeToResult(bool forward, CNewProjectWizardResult& result);
};

// Takes part in both directions of the exchange: storeToResult writes to the wizard's result and
// loadFromResult reads from it. The window pointers are plain pointers, since wxWidgets parents
// delete their child windows; don't delete them here.
class CMusicLengthSlidePanel : public wxPanel {
public:
    explicit CMusicLengthSlidePanel(wxWindow* parent);
    bool storeToResult(bool forward, CNewProjectWizardResult& result);
    void loadFromResult(bool forward, const CNewProjectWizardResult& result);
    void addFiles(const vesk::P<vesk::IArray>& uris);

    // Dereferences m_rows without a test, so the row list must exist, and the reference ends with
    // the panel.
    CMusicRowList& getRows() { return *m_rows; }
    wxWindow* getMoveUpButton() const { return m_moveUp; }
    wxWindow* getMoveDownButton() const { return m_moveDown; }

private:
    void onAddMusic(wxCommandEvent& event);
    void onDeleteMusic(wxCommandEvent& event);
    void onMoveUp(wxCommandEvent& event);
    void onMoveDown(wxCommandEvent& event);
    void onSelectionChanged(wxListEvent& event);

    wxWindow* m_add = nullptr;
    wxWindow* m_delete = nullptr;
    wxWindow* m_moveUp = nullptr;
    wxWindow* m_moveDown = nullptr;
    // Owned here. Members are destroyed before the wxPanel base deletes its child windows, so the
    // row object goes first, while the panel's child controls still exist.
    std::unique_ptr<CMusicRowList> m_rows;
};

class CTimeLengthSlidePanel : public wxPanel {
public:
    // In seconds: 24 * 3600 = 86400, which is 1440 when counted in minutes.
    static constexpr double kLongestManualLength = 24 * 3600.0;

    explicit CTimeLengthSlidePanel(wxWindow* parent);
    bool storeToResult(bool forward, CNewProjectWizardResult& result);

    wxRadioButton* getManualButton() const { return m_manual; }
    wxTextCtrl* getLengthText() const { return m_length; }
    wxChoice* getUnitChoice() const { return m_unit; }
    // Refers to the member itself, so it must not be kept beyond the panel's life.
    const std::vector<wxRadioButton*>& getPresetButtons() const { return m_presets; }
    // The manual length in seconds: finite, above 0 and at most a day; false otherwise.
    static bool parseManualLength(const wxString& text, bool minutes, double& seconds);

private:
    void onManualChanged(wxCommandEvent& event);

    wxRadioButton* m_manual = nullptr;
    wxTextCtrl* m_length = nullptr;
    wxChoice* m_unit = nullptr;
    std::vector<wxRadioButton*> m_presets;
};

// The page holds the shared result; the panels are handed it by reference for each call and keep
// no pointer to it.
class CNewProjectWizard::CSelectSlideshowPage : public CXrcHelpWizardPage {
public:
    CSelectSlideshowPage(common::dialog::wx::CWizard* wizard, const vesk::P<CNewProjectWizardResult>& result);
    ~CSelectSlideshowPage() override;

    void onShown(bool forward) override;
    bool canLeave(bool forward) override;

    CMusicLengthSlidePanel* getMusicLengthPanel() const { return m_musicLengthPanel; }
    CTimeLengthSlidePanel* getTimeLengthPanel() const { return m_timeLengthPanel; }
    CFreeSlidePanel* getFreePanel() const { return m_freePanel; }
    // The mode buttons: 0 free, 1 music, 2 time.
    wxWindow* getModeButton(int index) const;
    // As a click on the mode button.
    void selectMode(int index);

private:
    void onModeToggled(wxCommandEvent& event);

    CMusicLengthSlidePanel* m_musicLengthPanel = nullptr;
    CTimeLengthSlidePanel* m_timeLengthPanel = nullptr;
    CFreeSlidePanel* m_freePanel = nullptr;
    // Indexed from 0, while the settings page reads the result's slideshow mode as 2 for music and
    // 3 for a fixed length, so an index is not a mode value. All three are null until set.
    wxWindow* m_modeButtons[3] = {};
    vesk::P<CNewProjectWizardResult> m_pResult;
};

}  // namespace med
