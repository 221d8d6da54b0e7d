// The main window and its preview player: play requests, the movie the player asks for, and the playback
// reports that come back from the playback thread as event 6577.
#include <algorithm>
#include <utility>

#include "common/components/wx/BitmapButton.h"

#include "authed/data/Movie.h"
#include "med/controls/KeysKept.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/controls/MoviePlayerCallbackEvent.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/timeline/RenderingHelpers.h"
#include "vesk/Exception.h"

namespace med {

using moviedisc::wx::preview::CwxControlEvent;
using moviedisc::wx::preview::CwxPreviewPanel;

namespace {

wxString folderUri(const wxFileName& folder) {
    return "file://" + folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
}

void relayoutWithParent(wxWindow* view) {
    if (!view) return;
    if (wxWindow* parent = view->GetParent()) parent->Layout();
    view->Layout();
}

}  // namespace

void CSlideshowDivadAvidavFrame::stopPreview() {
    if (!m_preview || m_preview->isStopped()) return;
    m_preview->stop();
    // What comes next works where the playback was, not where it began.
    if (m_playbackTime >= 0) showCanvasAt(std::exchange(m_playbackTime, -1.0), true);
}

void CSlideshowDivadAvidavFrame::showPickedTime(double seconds) {
    m_playbackTime = -1;
    stopPreview();
    showCanvasAt(seconds, true);
}

void CSlideshowDivadAvidavFrame::showChosenItem(const CDynamicRowListBox::ItemP& item) {
    if (!item || !m_trackList || !m_canvas) return;
    const double from = item->getFrom(), to = item->getTo();
    const double now = m_canvas->getPosition();
    if (now >= from && now < to) return;
    // Where the item was clicked, else its start.
    double t = from;
    const wxPoint pointer = m_trackList->ScreenToClient(wxGetMousePosition());
    if (wxRect(m_trackList->GetClientSize()).Contains(pointer)) {
        const double at = m_trackList->timeAtPoint(pointer.x, pointer.y);
        if (at >= from && at < to) t = at;
    }
    showPickedTime(t);
}

void CSlideshowDivadAvidavFrame::togglePlayback() {
    auto* button = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_playPauseButton);
    if (!button || !m_preview) return;
    if (m_preview->isPlaying()) {
        // Paused, the preview stays shown; the button offers to go on.
        wxQueueEvent(m_preview, new CwxControlEvent(nullptr, CSlideshowDivadAvidavPreviewPanel::kPauseCode));
        button->SetValue(false);
        return;
    }
    button->SetValue(true);
    onPlayPause();
}

void CSlideshowDivadAvidavFrame::onPosition(CwxPreviewPanel* panel, double position, double) {
    // The playback thread: nothing of the window is touched but the queue.
    if (m_trackList) queuePlayerPosition(this, panel, position);
}

bool CSlideshowDivadAvidavFrame::startPreviewPlayback(CwxPreviewPanel* panel) {
    stopAutosaveTimer();
    struct SRestart {
        CSlideshowDivadAvidavFrame& frame;
        CKeysKept keys;
        ~SRestart() {
            frame.Enable();
            keys.giveBack();
            frame.startAutosaveTimer();
        }
    } restart{*this, CKeysKept(*this)};
    if (!panel || !m_trackList || !m_trackList->hasContent()) return false;
    Disable();
    try {
        wxString video, audio;
        writeProductionDescription(true, video, audio);
        const wxString filters = folderUri(m_app->getFilterDir());
        const auto paths = authed::data::getPathManager();
        const wxString working = paths ? folderUri(paths->getPath()) : wxString();
        const double start = std::max(0.0, m_trackList->getMarker(1));
        const double aspect = m_app->getAspectMode() == 2 ? 4.0 / 3.0 : 16.0 / 9.0;
        panel->playTracklists(video, audio, computePreviewSize(panel->GetParent(), aspect), filters, working, "", "",
                              start);
    } catch (const vesk::CError& error) {
        ErrorLogfileHandler::logVeskError(error);
        return false;
    } catch (...) {
        return false;
    }
    return true;
}

void CSlideshowDivadAvidavFrame::onPlayPause() {
    auto* button = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_playPauseButton);
    if (!button || !m_preview) return;
    if (button->GetValue()) {
        if (!m_audioRecorder && m_recordButton) m_recordButton->Disable();
        // A new player is neither stopped nor paused, and it asks for its movie only when stopped.
        if (!m_preview->isStopped() && !m_preview->isPaused()) m_preview->stop();
        wxQueueEvent(m_preview, new CwxControlEvent(nullptr, CSlideshowDivadAvidavPreviewPanel::kPlayCode));
    } else {
        wxQueueEvent(m_preview, new CwxControlEvent(nullptr, CSlideshowDivadAvidavPreviewPanel::kStopCode));
        stopRecording();
    }
}

void CSlideshowDivadAvidavFrame::onPlaybackReport(const CMoviePlayerCallbackEvent& report) {
    if (report.isActive()) {
        // Still queued from before a stop; a recording that waits for its playback takes the first report.
        if (m_preview && m_preview->isStopped() && !m_recording) return;
        if (m_preview && !m_preview->IsShown()) {
            if (m_canvas) m_canvas->Hide();
            m_preview->Show();
            relayoutWithParent(m_preview);
        }
        if (m_recording) {
            m_recording = false;
            if (m_audioRecorder) m_audioRecorder->start(true);
        }
        if (report.getTime() < 0 || m_busy) {
            m_busy = false;
            return;
        }
        if (m_trackList) {
            m_trackList->scrollToTime(report.getTime());
            m_trackList->setMarker(0, report.getTime());
        }
        m_playbackTime = report.getTime();
        showStatusPosition(report.getTime());
        return;
    }
    if (m_preview && m_preview->IsShown()) {
        if (auto* button = dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_playPauseButton)) button->SetValue(false);
        m_preview->Hide();
        if (m_canvas) m_canvas->Show();
        relayoutWithParent(m_canvas);
        stopRecording();
    }
    if (m_trackList) m_trackList->setMarker(0, -1);
    // The canvas takes over where the playback stopped.
    if (m_playbackTime >= 0) showCanvasAt(std::exchange(m_playbackTime, -1.0), true);
    updateStatusTimes();
    m_busy = true;
}

}  // namespace med
