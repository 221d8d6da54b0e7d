// The slideshow window's music command (the music dialog, then the durations taken from the music's
// length when automatic length is on) and the transition menu at the time cursor.
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "med/AutoLength.h"
#include "med/CreditsWizardResult.h"
#include "med/SlideshowDivadAvidavFrame.h"
#include "med/TrackListBoxCreditsItem.h"
#include "med/TrackListBoxVideoTransitionItem.h"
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

bool CSlideshowEditorFrame::chooseTransitionAtCursor(int menuId) {
    const int index = menuId - kTransitionMenuFirstId;
    auto plugins = m_app->getPluginManager();
    if (!plugins || index < 0 || index >= plugins->getTransitionCount() || !m_trackList) return false;
    vesk::P<CPluginItem> plugin = plugins->getTransition(index);
    vesk::P<CTrackListBoxVideoTransitionItem> item = m_trackList->getTransitionAt(m_trackList->getMarker(1));
    if (!plugin || !item) return false;
    item->setPlugin(plugin);
    item->setManual(true);
    // A changed transition is a change of the project: without the mark a close would lose it.
    markModified();
    if (m_canvas) showCanvasAt(m_canvas->getPosition(), true);
    m_trackList->Refresh();
    return true;
}

}  // namespace med
