// A control that plays a frame animation on a timer, centred at a fixed display size.
#pragma once

#include <wx/control.h>
#include <wx/timer.h>

#include <vector>

#include "graphics/Animation.h"

namespace graphics::components {

class CAnimationControl : public wxControl {
public:
    enum { kTimerId = 6499 };

    CAnimationControl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~CAnimationControl() override;

    // Replaces the shown animation from its first frame; a playing control goes on playing it.
    void setAnimation(const vesk::P<animation::IAnimation>& animation);
    vesk::P<animation::IAnimation> getAnimation() const { return m_animation; }
    // A new animation of these frames, each taken over when owned, replacing the current one.
    void setFrames(const std::vector<wxBitmap*>& frames, int delay, bool owned);
    // The size the frames are drawn at ((-1, -1): the client size); also the control's best size.
    void setAnimationSize(const wxSize& size);
    void setDisplaySize(const wxSize& size) { setAnimationSize(size); }
    wxSize getDisplaySize() const { return m_displaySize; }
    // Without looping, the animation's own loop flag decides; else the last frame stays.
    void setLoop(bool loop) { m_loop = loop; }
    void setRepeat(bool repeat) { m_loop = repeat; }
    bool isRepeat() const { return m_loop; }
    bool isLoop() const { return m_loop; }
    // Starts when there is an animation with frames.
    void play();
    void stop();
    bool isPlaying() const { return m_timer.IsRunning(); }
    // One tick of the timer.
    void step();

protected:
    wxSize DoGetBestSize() const override;

private:
    void onPaint(wxPaintEvent& event);
    void onTimer(wxTimerEvent& event);

    vesk::P<animation::IAnimation> m_animation;
    wxSize m_displaySize = wxDefaultSize;
    bool m_loop = true;
    wxTimer m_timer;
};

}  // namespace graphics::components
