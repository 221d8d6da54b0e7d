// The slideshow window's music command (the music dialog, then the durations taken from the music's
// length when automatic length is on), the duration and transition dialogs, and the transition menu
// at the time cursor.
#include <cmath>

#include <wx/xrc/xmlres.h>

#include "med/dialogs/AdjustSlideDurationDialog.h"
#include "med/dialogs/SelectMusicDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/project/AutoLength.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"
#include "med/project/CreditsWizardResult.h"

namespace med {

namespace {

// See-through credits lie over the pictures: music may play under them whatever the flag says.
double reservedBy(const vesk::P<CTrackListBoxCreditsItem>& credits, bool musicAllowed) {
    if (!musicAllowed || !credits || !credits->getCreditsResult()) return 0;
    if (credits->getCreditsResult()->getBackground() == 3) return 0;
    return credits->getTo() - credits->getFrom();
}

// The pictures and transitions that keep the lengths the user gave them: the music's length takes them as
// they are.
SHandSetLengths handSetLengths(CTrackListBox& list) {
    SHandSetLengths handSet;
    const auto& row = list.getPictureRow();
    for (int i = 0; i < row->getItemCount(); ++i) {
        auto* item = dynamic_cast<CTrackListBoxCommonItem*>(row->getItem(i).get());
        if (!item || item->isAutoResizable()) continue;
        if (dynamic_cast<CTrackListBoxPictureItem*>(item)) ++handSet.pictures;
        else if (dynamic_cast<CTrackListBoxVideoTransitionItem*>(item)) ++handSet.transitions;
        else continue;
        handSet.time += item->getDuration();
    }
    return handSet;
}

}  // namespace

bool CSlideshowEditorFrame::onMusicButton() {
    if (m_preview) m_preview->stop();
    if (!m_trackList) return false;
    const int pictures = m_trackList->countPictures();
    const double before = m_trackList->getEndTime();
    const vesk::P<CTrackListBoxCreditsItem> startCredits = findCreditsItem(0), endCredits = findCreditsItem(1);
    auto* dialog = new CSlideshowSelectMusicDialog(this);
    bool confirmed = false;
    try {
        confirmed = dialog->editSlideshowMusic(m_musicManager, m_slideDuration, pictures, startCredits, endCredits);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    if (!confirmed) return false;

    markModified();
    const double reserved = reservedBy(startCredits, m_musicManager->getMusicAllowedOnStartCredits()) +
                            reservedBy(endCredits, m_musicManager->getMusicAllowedOnEndCredits());
    applyAutoLength(*m_slideDuration, *m_musicManager, pictures, reserved, handSetLengths(*m_trackList));
    // Derived from the music or not, what the user set by hand stays.
    m_trackList->relayout(m_slideDuration->selectedTransition(), getPictureDuration(), getTransitionDuration(), false,
                          false, false);
    const double after = m_trackList->getEndTime();
    if (after < before) {
        m_trackList->trimMusic(after);
        m_trackList->trimSubtitles(after);
    }
    m_trackList->distributeMusic(*m_musicManager, std::max(1, m_slideDuration->musicRepetitionCount()));
    updateStatusBar();
    return true;
}

CTrackListBox::SMusicState CSlideshowEditorFrame::musicStateBeforeEdit() {
    if (!m_trackList) return {};
    return m_trackList->musicState(*m_musicManager, std::max(1, m_slideDuration->musicRepetitionCount()));
}

void CSlideshowEditorFrame::followMusicLength(const CTrackListBox::SMusicState& before) {
    if (!m_trackList || m_musicManager->getCount() == 0 || m_trackList->countPictures() == 0) return;
    const vesk::P<CTrackListBoxCreditsItem> startCredits = findCreditsItem(0), endCredits = findCreditsItem(1);
    const double reserved = reservedBy(startCredits, m_musicManager->getMusicAllowedOnStartCredits()) +
                            reservedBy(endCredits, m_musicManager->getMusicAllowedOnEndCredits());
    const bool derived = applyAutoLength(*m_slideDuration, *m_musicManager, m_trackList->countPictures(), reserved,
                                         handSetLengths(*m_trackList));
    if (derived)
        m_trackList->relayout(m_slideDuration->selectedTransition(), getPictureDuration(), getTransitionDuration(),
                              false, false, false);
    if (derived)
        // The songs are laid out again up to the time line's end: what an earlier cut took comes back.
        m_trackList->distributeMusic(*m_musicManager, std::max(1, m_slideDuration->musicRepetitionCount()));
    else
        followShowEnd(before);
    m_trackList->trimSubtitles(m_trackList->getEndTime());
    m_trackList->updateLayout();
    updateStatusBar();
}

void CSlideshowEditorFrame::followShowEnd(const CTrackListBox::SMusicState& before) {
    if (!m_trackList) return;
    const double end = m_trackList->getEndTime();
    if (std::fabs(end - before.end) < 0.0001) return;
    if (m_musicManager->getCount() == 0 || m_trackList->countPictures() == 0) {
        CSlideshowDivadAvidavFrame::followShowEnd(before);
        return;
    }
    if (before.distributed)
        m_trackList->distributeMusic(*m_musicManager, std::max(1, m_slideDuration->musicRepetitionCount()));
    else
        m_trackList->keepMusicPlaces(before, *m_musicManager);
    m_trackList->updateLayout();
}

bool CSlideshowEditorFrame::adjustDurations(bool transitions) {
    if (m_preview) m_preview->stop();
    if (!m_trackList) return false;
    const int pictures = m_trackList->countPictures();
    const double musicTotal = m_musicManager->getTotalDuration();
    auto* dialog = new CAdjustSlideDurationDialog(transitions ? this : nullptr, m_musicManager,
                                                  transitions ? -1.0 : musicTotal, pictures);
    const CTrackListBox::SMusicState before = musicStateBeforeEdit();
    const bool hadTransition = m_slideDuration->selectedTransition() != nullptr;
    const int kenBurns = m_slideDuration->kenBurnsKind();
    bool confirmed = false;
    try {
        // Both commands open the dialog on its durations page.
        confirmed = dialog->runModal(*m_slideDuration, 1);
    } catch (...) {
        dialog->Destroy();
        throw;
    }
    dialog->Destroy();
    if (!confirmed) return false;

    if (hadTransition && !m_slideDuration->selectedTransition()) m_trackList->removeTransitions();
    if (m_slideDuration->kenBurnsKind() != kenBurns) m_trackList->resetKenBurns();
    if (transitions) {
        if (std::fabs(musicTotal) < 0.0001) m_slideDuration->setAutoLength(false);
        m_trackList->relayout(m_slideDuration->selectedTransition(), getPictureDuration(), getTransitionDuration(),
                              false, false, m_slideDuration->applyToAll());
        showCanvasAt(0, true);
    } else {
        // The transition of the last layout stays; only the durations change, of all items when the user asked.
        m_trackList->relayout(m_trackList->getDefaultTransition(), getPictureDuration(), getTransitionDuration(), false,
                              false, m_slideDuration->applyToAll());
    }
    m_trackList->Refresh();
    markModified();
    if (m_trackList->getEndTime() < before.end) m_trackList->trimSubtitles(m_trackList->getEndTime());
    followShowEnd(before);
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
