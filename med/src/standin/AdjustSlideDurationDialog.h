// The dialog of picture and transition durations, as far as the slideshow window's duration and transition
// commands use it: it edits the slideshow settings and answers whether it was closed with OK. The editor
// dialogs' own dialog replaces it.
#pragma once

#include <wx/dialog.h>

#include "med/ProjectParts.h"
#include "med/SlideDuration.h"

namespace med::standin {

class CAdjustSlideDurationDialog : public wxDialog {
public:
    // musicTotal is -1 when the dialog is opened for the transitions.
    CAdjustSlideDurationDialog(wxWindow* parent, const vesk::P<CMusicManager>& music, double musicTotal, int pictures)
        : wxDialog(parent, wxID_ANY, "Duration"), m_music(music), m_musicTotal(musicTotal), m_pictures(pictures) {}

    bool run(const vesk::P<CSlideDuration>& settings, bool flag) {
        m_settings = settings;
        m_flag = flag;
        const bool confirmed = ShowModal() == wxID_OK;
        m_settings = nullptr;
        return confirmed;
    }

    const vesk::P<CSlideDuration>& getSettings() const { return m_settings; }
    double getMusicTotal() const { return m_musicTotal; }
    int getPictureCount() const { return m_pictures; }

private:
    vesk::P<CMusicManager> m_music;
    double m_musicTotal;
    int m_pictures;
    vesk::P<CSlideDuration> m_settings;
    bool m_flag = false;
};

}  // namespace med::standin
