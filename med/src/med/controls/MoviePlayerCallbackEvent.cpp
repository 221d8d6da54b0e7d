/*
 * Carries the preview player's reports to a listening window and switches its views to match.
 * queuePlayerPosition reads the player's states and queues an event, from recognises it on
 * arrival, and a follower's handle then swaps the still and player views.
 */
#include "med/controls/MoviePlayerCallbackEvent.h"

#include "moviedisc/wx/preview/PreviewPanel.h"

namespace med {

CMoviePlayerCallbackEvent* CMoviePlayerCallbackEvent::from(wxEvent& event) {
    if (event.GetId() != kId || dynamic_cast<wxUpdateUIEvent*>(&event)) return nullptr;
    return dynamic_cast<CMoviePlayerCallbackEvent*>(&event);
}

void queuePlayerPosition(wxEvtHandler* listener, moviedisc::wx::preview::CwxPreviewPanel* player, double position) {
    if (!listener || !player) return;
    const bool paused = player->isPaused();
    const bool playing = player->isPlaying();
    // wxQueueEvent takes a copy that the queue owns and is safe from a thread other than the GUI's.
    wxQueueEvent(listener, CMoviePlayerCallbackEvent(playing, paused, position).Clone());
}

namespace {

void relayout(wxWindow* view) {
    if (!view) return;
    if (wxWindow* parent = view->GetParent()) parent->Layout();
    view->Layout();
}

}  // namespace

void CEditorPlayerFollower::showPlayer(bool player) {
    if (m_still) m_still->Show(!player);
    if (m_player) m_player->Show(player);
    relayout(m_player);
}

// The first active report after an inactive one shows the player but leaves the marker alone, and
// a negative time does the same. After a stop, reports at 5.0 and 5.1 therefore move the marker to
// 5.1 only.
void CEditorPlayerFollower::handle(const CMoviePlayerCallbackEvent& event) {
    if (event.isActive()) {
        if (m_player && !m_player->IsShown()) showPlayer(true);
        if (event.getTime() < 0 || m_ignoreNext) {
            m_ignoreNext = false;
            return;
        }
        if (m_target) {
            m_target->scrollToTime(event.getTime());
            m_target->setMarker(0, event.getTime());
        }
        return;
    }
    if (m_player && m_player->IsShown()) showPlayer(false);
    if (m_target) m_target->setMarker(0, -1.0);
    m_ignoreNext = true;
}

void CKenBurnsPlayerFollower::handle(const CMoviePlayerCallbackEvent& event) {
    const bool active = event.isActive();
    // The player view's visibility serves as the state, so repeated position reports return here
    // without a new layout or touching the controls.
    if (!m_player || m_player->IsShown() == active) return;
    if (active)
        for (wxWindow* control : m_controls) control->Enable(false);
    if (m_still) m_still->Show(!active);
    m_player->Show(active);
    relayout(m_player);
    if (!active)
        for (wxWindow* control : m_controls) control->Enable(true);
}

}  // namespace med
