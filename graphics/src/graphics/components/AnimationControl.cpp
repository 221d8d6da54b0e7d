#include "graphics/components/AnimationControl.h"

#include <algorithm>

#include <wx/dcbuffer.h>

namespace graphics::components {

CAnimationControl::CAnimationControl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE), m_timer(this, kTimerId) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CAnimationControl::onPaint, this);
    Bind(wxEVT_TIMER, &CAnimationControl::onTimer, this, kTimerId);
}

CAnimationControl::~CAnimationControl() {
    if (m_animation && m_animation->isPlaying()) m_animation->stop();
    m_timer.Stop();
}

void CAnimationControl::setAnimation(const vesk::P<animation::IAnimation>& animation) {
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
    m_timer.Start(std::max(10, m_animation->getDelay()));
}

void CAnimationControl::stop() {
    m_timer.Stop();
    if (m_animation) m_animation->stop();
}

void CAnimationControl::step() {
    if (!m_animation || m_animation->isEmpty()) return;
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
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    wxBitmap* frame = m_animation ? m_animation->getCurrentFrame() : nullptr;
    if (!frame || !frame->IsOk()) return;
    const wxSize client = GetClientSize();
    wxBitmap shown = *frame;
    const wxSize target = m_displaySize.x > 0 && m_displaySize.y > 0 ? m_displaySize : frame->GetSize();
    if (shown.GetSize() != target && target.x > 0 && target.y > 0)
        shown = wxBitmap(frame->ConvertToImage().Scale(target.x, target.y, wxIMAGE_QUALITY_HIGH));
    dc.DrawBitmap(shown, (client.x - shown.GetWidth()) / 2, (client.y - shown.GetHeight()) / 2, true);
}

}  // namespace graphics::components
