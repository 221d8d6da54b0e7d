// A control that plays a frame animation at a fixed display size, once or over and over.
#pragma once

#include <wx/control.h>
#include <wx/timer.h>

#include "graphics/Animation.h"

namespace graphics::components {

class CAnimationControl : public wxControl {
public:
    CAnimationControl(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                      const wxSize& size = wxDefaultSize);
    ~CAnimationControl() override;

    // Replaces the shown animation; a running control goes on with the new one from its first frame.
    void setAnimation(const vesk::P<animation::IAnimation>& animation);
    vesk::P<animation::IAnimation> getAnimation() const { return m_animation; }
    // The size the frames are drawn at; also the control's best size.
    void setDisplaySize(const wxSize& size);
    wxSize getDisplaySize() const { return m_displaySize; }
    void setRepeat(bool repeat) { m_repeat = repeat; }
    bool isRepeat() const { return m_repeat; }
    // Starts unless it runs already.
    void play();
    void stop();
    bool isPlaying() const { return m_timer.IsRunning(); }
    // Moves to the next frame as the timer does; after the last one it starts again when repeating,
    // else it stops.
    void step();

protected:
    wxSize DoGetBestSize() const override;

private:
    void onPaint(wxPaintEvent& event);
    void onTimer(wxTimerEvent& event);

    vesk::P<animation::IAnimation> m_animation;
    wxSize m_displaySize = wxDefaultSize;
    bool m_repeat = false;
    wxTimer m_timer;
};

}  // namespace graphics::components
