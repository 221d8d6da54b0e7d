// What the preview player reports to a window listening to it (position, playing, paused), carried from
// the playback thread to the window's GUI thread as a queued event of type 0 and id 6577.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include <vector>

namespace moviedisc::wx::preview {
class CwxPreviewPanel;
}

namespace med {

class CMoviePlayerCallbackEvent : public wxCommandEvent {
public:
    static constexpr int kId = 6577;

    CMoviePlayerCallbackEvent(bool playing, bool paused, double time)
        : wxCommandEvent(wxEVT_NULL, kId), m_playing(playing), m_paused(paused), m_time(time) {}
    wxEvent* Clone() const override { return new CMoviePlayerCallbackEvent(*this); }

    bool isPlaying() const { return m_playing; }
    bool isPaused() const { return m_paused; }
    double getTime() const { return m_time; }
    // Playing or paused: the player view is the one to show.
    bool isActive() const { return m_playing || m_paused; }

    // The consumers' test in ProcessEvent: id 6577 and not an update-UI event; the type is not looked at.
    static CMoviePlayerCallbackEvent* from(wxEvent& event);

private:
    bool m_playing;
    bool m_paused;
    double m_time;
};

// Called from the playback thread: reads only the player's two states and queues the event on the
// listener, which the GUI thread then hands to its ProcessEvent.
void queuePlayerPosition(wxEvtHandler* listener, moviedisc::wx::preview::CwxPreviewPanel* player, double position);

// The editor frame's answer to the reports: the player view while the player is active, the still view
// otherwise, and the play marker following the time.
class CEditorPlayerFollower {
public:
    class ITarget {
    public:
        virtual ~ITarget() = default;
        virtual void scrollToTime(double time) = 0;
        virtual void setMarker(int kind, double time) = 0;
    };

    CEditorPlayerFollower(wxWindow* stillView, wxWindow* playerView, ITarget* target)
        : m_still(stillView), m_player(playerView), m_target(target) {}

    void handle(const CMoviePlayerCallbackEvent& event);
    bool isIgnoringNext() const { return m_ignoreNext; }

private:
    void showPlayer(bool player);

    wxWindow* m_still;
    wxWindow* m_player;
    ITarget* m_target;
    bool m_ignoreNext = false;
};

// The Ken Burns panel's answer: while the player is active its editing controls are disabled and the
// player view replaces the still view.
class CKenBurnsPlayerFollower {
public:
    CKenBurnsPlayerFollower(wxWindow* stillView, wxWindow* playerView, std::vector<wxWindow*> editingControls)
        : m_still(stillView), m_player(playerView), m_controls(std::move(editingControls)) {}

    void handle(const CMoviePlayerCallbackEvent& event);

private:
    wxWindow* m_still;
    wxWindow* m_player;
    std::vector<wxWindow*> m_controls;
};

}  // namespace med
