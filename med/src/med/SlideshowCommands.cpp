// The slideshow window's music command: the music dialog, then the durations taken from the music's
// length when automatic length is on, and the time line laid out again.
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "med/AutoLength.h"
#include "med/CreditsWizardResult.h"
#include "med/SlideshowDivadAvidavFrame.h"
#include "med/TrackListBoxCreditsItem.h"
#include "standin/SlideshowSelectMusicDialog.h"

namespace med {

namespace {

// See-through credits lie over the pictures: music may play under them whatever the flag says.
double reservedBy(const vesk::P<CTrackListBoxCreditsItem>& credits, bool musicAllowed) {
    if (!musicAllowed || !credits || !credits->getCreditsResult()) return 0;
    if (credits->getCreditsResult()->getBackground() == 3) return 0;
    return credits->getTo() - credits->getFrom();
}

}  // namespace

bool CSlideshowEditorFrame::onMusicButton() {
    if (m_preview) m_preview->stop();
    if (!m_trackList) return false;
    const int pictures = m_trackList->countPictures();
    const double before = m_trackList->getEndTime();
    const vesk::P<CTrackListBoxCreditsItem> startCredits = findCreditsItem(0), endCredits = findCreditsItem(1);
    auto* dialog = new standin::CSlideshowSelectMusicDialog(this);
    const bool confirmed = dialog->run(m_musicManager, m_slideDuration, pictures, startCredits, endCredits);
    dialog->Destroy();
    if (!confirmed) return false;

    markModified();
    const double reserved = reservedBy(startCredits, m_musicManager->getMusicAllowedOnStartCredits()) +
                            reservedBy(endCredits, m_musicManager->getMusicAllowedOnEndCredits());
    const bool derived = applyAutoLength(*m_slideDuration, *m_musicManager, pictures, reserved);
    m_trackList->relayout(m_slideDuration->selectedTransition(), getPictureDuration(), getTransitionDuration(), false,
                          false, derived);
    const double after = m_trackList->getEndTime();
    if (after < before) {
        m_trackList->trimMusic(after);
        m_trackList->trimSubtitles(after);
    }
    m_trackList->distributeMusic(*m_musicManager, std::max(1, m_slideDuration->musicRepetitionCount()));
    updateStatusBar();
    return true;
}

}  // namespace med
