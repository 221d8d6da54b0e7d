// The music dialog of the slideshow window, as far as the window's music command uses it: it edits the
// window's music list and the slideshow settings and answers whether it was closed with OK. The editor
// dialogs' own dialog replaces it.
#pragma once

#include <wx/dialog.h>

#include "med/ProjectParts.h"
#include "med/SlideDuration.h"
#include "med/TrackListBoxCreditsItem.h"

namespace med::standin {

class CSlideshowSelectMusicDialog : public wxDialog {
public:
    explicit CSlideshowSelectMusicDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Music") {}

    bool run(const vesk::P<CMusicManager>& music, const vesk::P<CSlideDuration>& settings, int pictures,
             const vesk::P<CTrackListBoxCreditsItem>& startCredits,
             const vesk::P<CTrackListBoxCreditsItem>& endCredits) {
        m_music = music, m_settings = settings;
        m_pictures = pictures;
        m_startCredits = startCredits, m_endCredits = endCredits;
        const bool confirmed = ShowModal() == wxID_OK;
        m_startCredits = m_endCredits = nullptr;
        return confirmed;
    }

    // What the dialog works on while it is shown.
    const vesk::P<CMusicManager>& getMusic() const { return m_music; }
    const vesk::P<CSlideDuration>& getSettings() const { return m_settings; }
    int getPictureCount() const { return m_pictures; }

private:
    vesk::P<CMusicManager> m_music;
    vesk::P<CSlideDuration> m_settings;
    int m_pictures = 0;
    vesk::P<CTrackListBoxCreditsItem> m_startCredits, m_endCredits;
};

}  // namespace med::standin
