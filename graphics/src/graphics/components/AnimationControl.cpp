/*
 * Plays a frame animation by timer: each tick advances the animation one frame and requests a
 * repaint, and the paint handler draws the current frame centred. Whether the control is playing
 * is read from the timer alone, so play and stop switch the timer and the animation together.
 */
#include "graphics/components/AnimationControl.h"

#include <algorithm>

#include <wx/dcbuffer.h>

#include "graphics/EffectDC.h"

namespace graphics::components {

CAnimationControl::CAnimationControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_timer(this, kTimerId) {
    // The paint handler fills the whole client area itself, which buffered painting relies on to
    // avoid flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CAnimationControl::onPaint, this);
    Bind(wxEVT_TIMER, &CAnimationControl::onTimer, this, kTimerId);
}

CAnimationControl::~CAnimationControl() {
    if (m_animation && m_animation->isPlaying()) m_animation->stop();
    m_timer.Stop();
}

void CAnimationControl::setAnimation(const vesk::P<animation::IAnimation>& animation) {
    // Read before stop(), which halts the timer isPlaying() asks. The later play() picks up the
    // new delay, and does nothing for a null or empty animation.
    const bool running = isPlaying();
    if (running) stop();
    m_animation = animation;
    if (m_animation) {
        m_animation->rewind();
        if (m_displaySize.x > 0 && m_displaySize.y > 0) m_animation->setFrameSize(m_displaySize);
    }
    if (running) play();
    Refresh(false);
}

void CAnimationControl::setFrames(const std::vector<wxBitmap*>& frames, int delay, bool owned) {
    auto created = vesk::create<animation::CAnimation>(delay);
    for (wxBitmap* frame : frames) created->addFrame(frame, owned);
    setAnimation(created);
}

void CAnimationControl::setAnimationSize(const wxSize& size) {
    m_displaySize = size;
    if (m_animation && size.x > 0 && size.y > 0) m_animation->setFrameSize(size);
    SetMinSize(size);
    InvalidateBestSize();
    Refresh(false);
}

void CAnimationControl::play() {
    if (isPlaying() || !m_animation || m_animation->isEmpty()) return;
    m_animation->play();
    // The delay is read only here and raised to at least 10 ms: 4 gives 10, 40 stays 40.
    m_timer.Start(std::max(10, m_animation->getDelay()));
}

void CAnimationControl::stop() {
    m_timer.Stop();
    if (m_animation) m_animation->stop();
}

void CAnimationControl::step() {
    if (!m_animation || m_animation->isEmpty()) return;
    // Without looping the last frame stays, while the timer keeps ticking until stop().
    if (!m_animation->next() && (m_loop || m_animation->isLoop())) m_animation->rewind();
    Refresh(false);
}

wxSize CAnimationControl::DoGetBestSize() const {
    if (m_displaySize.x > 0 && m_displaySize.y > 0) return m_displaySize;
    if (m_animation && !m_animation->isEmpty()) return wxSize(m_animation->getWidth(), m_animation->getHeight());
    return wxSize(16, 16);
}

void CAnimationControl::onTimer(wxTimerEvent&) { step(); }

void CAnimationControl::onPaint(wxPaintEvent&) {
    wxBufferedPaintDC buffer(this);
    TEffectDC<wxMemoryDC, wxMemoryDC&> dc(buffer);
    const wxSize client = GetClientSize();
    const wxColour background = GetBackgroundColour();
    dc.SetPen(wxPen(background, 0, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(background, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (!m_animation || m_animation->isEmpty()) return;
    const wxSize size = m_displaySize.x > 0 && m_displaySize.y > 0 ? m_displaySize : client;
    // A 40x20 frame in a 100x50 client starts at (30, 15); a larger frame gets a negative origin
    // and is cropped on both sides.
    const CRectD rect((client.x - size.x) / 2, (client.y - size.y) / 2, size.x, size.y);
    if (vesk::P<TEffectGraphicsContext> gc = createEffectGraphicsContext(dc)) {
        m_animation->paint(gc.get(), rect);
        // Drawing must reach the buffer before its destructor copies it to the window.
        gc->Flush();
    }
}

}  // namespace graphics::components
