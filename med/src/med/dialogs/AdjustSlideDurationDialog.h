// The dialog in which the user sets, for the slides of the show, the picture and transition durations,
// one transition or random ones, the background behind the pictures, the default Ken Burns effect and
// the video fade, with a looping preview of the chosen transition.
#pragma once

#include <vector>

#include <wx/dialog.h>
#include <wx/timer.h>

#include "med/services/PluginItem.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"

class wxCheckBox;
class wxComboBox;
class wxListBox;
class wxNotebook;
class wxRadioButton;
class wxSlider;

namespace med {

class CMusicManager;
class CSlideDuration;

class CAdjustSlideDurationDialog : public wxDialog, public moviedisc::wx::preview::IOverlayPainterListener {
public:
    static constexpr int kPreviewTimerId = 6202;

    // The music, its length and the item count are kept for the editor, not used here.
    explicit CAdjustSlideDurationDialog(wxWindow* parent, const vesk::P<CMusicManager>& music = nullptr,
                                        double musicLength = 0, int itemCount = 0);
    ~CAdjustSlideDurationDialog() override;

    // Shows the dialog on the notebook page; true after OK, with the settings and the application's
    // defaults written.
    bool runModal(CSlideDuration& settings, int page);

    // IOverlayPainterListener: the shown transition's icon in the preview's corner.
    void paint(wxDC& dc, const wxRect& area, bool fullRepaint) override;

    // ---- what the handlers use, and what tests read
    vesk::P<CPluginItem> getSelectedTransition();
    const vesk::P<CPluginItem>& getPreviewTransition() const { return m_previewTransition; }
    const wxTimer& getPreviewTimer() const { return m_timer; }
    int getPreviewCount() const { return m_previews; }
    const wxColour& getColour() const { return m_colour; }
    double getMusicLength() const { return m_musicLength; }

private:
    void fillTransitionList();
    void selectTransition(const vesk::P<CPluginItem>& transition);
    void startTransitionPreview(const vesk::P<CPluginItem>& transition);
    void paintColourSwatch();

    void onHelp(wxCommandEvent& event);
    void onSelectRandomTransitions(wxCommandEvent& event);
    void onTransitionLengthSlider(wxCommandEvent& event);
    void onPictureLengthSlider(wxCommandEvent& event);
    void onRandomTransitionCheckbox(wxCommandEvent& event);
    void onSelectColour(wxCommandEvent& event);
    void onChangeAllRadio(wxCommandEvent& event);
    void onTransitionSelected(wxCommandEvent& event);
    void onPreviewTimer(wxTimerEvent& event);

    CSlideDuration* m_settings = nullptr;
    vesk::P<CMusicManager> m_music;
    double m_musicLength = 0;
    double m_pictureDuration = 0, m_transitionDuration = 0;
    bool m_transitionMoved = false;
    bool m_changeAllExceptModified = true;
    wxColour m_colour = *wxBLACK;
    std::vector<vesk::P<CPluginItem>> m_randomTransitions;
    vesk::P<CPluginItem> m_previewTransition;
    const wxBitmap* m_icon = nullptr;
    wxTimer m_timer;
    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    wxNotebook* m_notebook = nullptr;
    wxSlider* m_transitionSlider = nullptr;
    wxSlider* m_pictureSlider = nullptr;
    wxListBox* m_list = nullptr;
    wxCheckBox* m_random = nullptr;
    wxCheckBox* m_background = nullptr;
    wxRadioButton* m_generate = nullptr;
    wxRadioButton* m_select = nullptr;
    wxCheckBox* m_shadows = nullptr;
    wxRadioButton* m_gradient = nullptr;
    wxRadioButton* m_static = nullptr;
    wxCheckBox* m_kenBurns = nullptr;
    wxComboBox* m_kenBurnsCombo = nullptr;
    wxCheckBox* m_fade = nullptr;
    wxRadioButton* m_changeAll = nullptr;
    wxRadioButton* m_changeExceptModified = nullptr;
    int m_previews = 0;
};

}  // namespace med
