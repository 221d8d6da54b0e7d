// Edits how long a subtitle element stays on screen (tenths of a second, up to the end of the video)
// and how long it fades in and out (whole seconds).
#pragma once

#include <wx/dialog.h>

class wxSlider;
class wxStaticText;

namespace med {

// Whole seconds as "45s" below a minute, else "1:05".
wxString formatSeconds(int seconds);

class CEditGraphicElementDialog : public wxDialog {
public:
    explicit CEditGraphicElementDialog(wxWindow* parent);

    // The longest duration the slider offers, in seconds.
    void setMaxDuration(double seconds);
    // Shows the dialog modally; on OK the values hold the choice, else both become -1.
    bool runModal(double& duration, double& fade);

    void setDuration(double duration);
    void setFade(double fade);
    void onDurationSlider(wxScrollEvent& event);
    void onFadeSlider(wxScrollEvent& event);

private:
    void onHelp(wxCommandEvent& event);
    void relayout();

    wxSlider* m_duration = nullptr;
    wxSlider* m_fade = nullptr;
    wxStaticText* m_maxDuration = nullptr;
    wxStaticText* m_curDuration = nullptr;
    wxStaticText* m_curFade = nullptr;
};

}  // namespace med
