// The dialog in which the user chooses the project's transition and its length, with a looping
// preview of the choice between two sample pictures.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include "med/services/PluginItem.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"

class wxCheckBox;
class wxListBox;
class wxSlider;
class wxStaticText;

namespace med {

// The editor's project settings as this dialog edits them: the transition length in seconds and the
// transition (none: no transition).
struct STransitionSettings {
    double duration = 0;
    vesk::P<CPluginItem> transition;
};

class CDivadAvidavTransitionSettingsDialog : public wxDialog, public moviedisc::wx::preview::IOverlayPainterListener {
public:
    static constexpr int kRestartTimerId = 6202;

    explicit CDivadAvidavTransitionSettingsDialog(wxWindow* parent);
    ~CDivadAvidavTransitionSettingsDialog() override;

    // Shows the dialog for the record; true after OK, with the record updated.
    bool editTransition(STransitionSettings& settings);

    // IOverlayPainterListener: the chosen transition's icon in the preview's corner.
    void paint(wxDC& dc, const wxRect& area, bool fullRepaint) override;

    // ---- what the handlers use, and what tests read
    vesk::P<CPluginItem> getChosenTransition();
    const vesk::P<CPluginItem>& getCurrentTransition() const { return m_current; }
    const wxTimer& getRestartTimer() const { return m_timer; }
    int getPreviewCount() const { return m_previews; }

private:
    void fillList();
    void showTransition(const vesk::P<CPluginItem>& transition);
    void makeCurrent(const vesk::P<CPluginItem>& transition);
    void showDuration();
    vesk::P<CPluginItem> noTransition() const;

    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);
    void onSelected(wxCommandEvent& event);
    void onNoTransition(wxCommandEvent& event);
    void onUpdateList(wxUpdateUIEvent& event);
    void onTimer(wxTimerEvent& event);
    void onSlider(wxScrollEvent& event);

    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    wxListBox* m_list = nullptr;
    wxCheckBox* m_none = nullptr;
    wxSlider* m_slider = nullptr;
    wxStaticText* m_current_label = nullptr;
    wxTimer m_timer;
    vesk::P<CPluginItem> m_current;
    const wxBitmap* m_icon = nullptr;
    bool m_sliderMoved = false;
    int m_previews = 0;
};

}  // namespace med
