/*
 * Measures the viewport of a scroll panel, derives line steps, page steps and scroll limits from
 * it, and turns bar and wheel input into new positions. The position itself lives in the owner:
 * input is read against getScrollPosition(), clamped and handed to scrollTo(), while
 * setScrollPosition() only moves the native thumbs. updateScrollBars() renews the steps and limits
 * that scrollBy() and onMouseWheel() rely on, so it has to run after the panel, a pane or the bar
 * flags change. viewportFor() is the shared calculation, fed with current sizes for the live
 * viewport and with size hints for a supposed one.
 */
#include "vesk/gui/win32/CoreScrollPanel.h"

#include <wx/event.h>
#include <wx/window.h>

#include <algorithm>
#include <cmath>

#include "vesk/gui/win32/NativeControl.h"

namespace vesk::gui::win32 {

namespace {
int32_t horizontalBarHeight() { return systemMetric(wxSYS_HSCROLL_Y, 16); }
int32_t verticalBarWidth() { return systemMetric(wxSYS_VSCROLL_X, 16); }
int32_t verticalArrowHeight() { return systemMetric(wxSYS_VSCROLL_ARROW_Y, 16); }
int32_t horizontalArrowWidth() { return systemMetric(wxSYS_HSCROLL_ARROW_X, 16); }

// A step of a fraction of the viewport; at least one pixel, so that a line always moves.
int32_t lineStep(double fraction, int32_t viewport) {
    // A fraction of 0.1 gives 25 for a viewport of 250 and 1 for a viewport of 5. NaN and negative
    // results also give 1, while a product too large for int32_t gives 2147483647.
    const double step = fraction * double(viewport);
    if (!std::isfinite(step) || step < 1 || step >= 2147483647.0) return step >= 2147483647.0 ? 2147483647 : 1;
    return int32_t(step);
}

// Takes 64 bits so that callers can add a step to a position without overflow. The lower bound is
// applied last, so a negative maximum still gives 0.
int32_t clampTo(int64_t value, int32_t maximum) { return int32_t(std::max<int64_t>(0, std::min<int64_t>(value, maximum))); }

// Our panels always carry both wx scroll bars: GTK cannot add them later. They show only by need.
constexpr long kPanelStyle = wxHSCROLL | wxVSCROLL | wxCLIP_CHILDREN;
}  // namespace

CCoreScrollPanel::CCoreScrollPanel(IScrollPanel* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    m_wheelScrolling = owner->isWheelScrolling();
    // Bit 1 stands for the horizontal bar and bit 2 for the vertical one; other bits are dropped,
    // because later code compares the field with exactly 1, 2 and 3.
    m_scrollBars = owner->getScrollBars() & 3;
    // Reads the owner's panes, fractions and position and may call its scrollTo, so the owner must
    // be able to answer these while its core is still being constructed.
    updateScrollBars();
}

void CCoreScrollPanel::setScrollBars(int32_t flags) {
    m_scrollBars = flags & 3;
    updateScrollBars();
}

void CCoreScrollPanel::setScrollPosition(const CPoint& position) {
    if (wxWindow* hwnd = getHWND()) {
        hwnd->SetScrollPos(wxHORIZONTAL, position.x, true);
        hwnd->SetScrollPos(wxVERTICAL, position.y, true);
    }
}

void CCoreScrollPanel::updateHorizontalLineStep() { m_hLine = lineStep(m_owner->getHorizontalLineFraction(), getViewportSize().width); }

void CCoreScrollPanel::updateVerticalLineStep() { m_vLine = lineStep(m_owner->getVerticalLineFraction(), getViewportSize().height); }

CSize CCoreScrollPanel::currentSizeOf(IWindow* pane) {
    if (!pane) return CSize{0, 0};
    return static_cast<ILayoutItem*>(pane)->getSize();
}

CSizeHint CCoreScrollPanel::hintOf(IWindow* pane, int32_t kind) {
    if (!pane) return CSizeHint{0, 0, true, true};
    return pane->getSizeHint(kind);
}

CSize CCoreScrollPanel::viewportFor(const CSize& panel, const CSize& content, const CSize& top) {
    // The top pane takes its height off before the bars are considered, since only the content
    // below it scrolls vertically.
    int32_t d = panel.width, c = panel.height - top.height;
    bool horizontal = false, vertical = false;
    // Two passes: a bar can become necessary because of the other.
    for (int pass = 0; pass < 2; ++pass) {
        // Example with bars of 16, both flags set and no top pane: a 200x100 panel with 195x150
        // content needs only the vertical bar at first, which cuts the width to 184. In the second
        // pass 184 is less than 195, so the horizontal bar follows and the viewport is 184x84.
        if ((d < content.width || d < top.width) && !horizontal && (m_scrollBars & 1)) {
            c -= horizontalBarHeight();
            horizontal = true;
        }
        if (c < content.height && !vertical && (m_scrollBars & 2)) {
            d -= verticalBarWidth();
            vertical = true;
        }
    }
    // Not clamped: a panel smaller than its top pane and bars gives a negative side, which callers
    // have to expect.
    return CSize{d, c};
}

CSize CCoreScrollPanel::getViewportSize() {
    P<IWindow> content = m_owner->getContentPanel(), top = m_owner->getTopPanel();
    return viewportFor(getSize(), currentSizeOf(content.get()), currentSizeOf(top.get()));
}

CSize CCoreScrollPanel::getViewportSizeFor(const CSize& size) {
    P<IWindow> content = m_owner->getContentPanel(), top = m_owner->getTopPanel();
    // Uses the panes' hints of kind 0 instead of their current sizes, so the answer does not
    // depend on how the panes are laid out now.
    const CSizeHint c = hintOf(content.get(), 0), t = hintOf(top.get(), 0);
    return viewportFor(size, CSize{c.width, c.height}, CSize{t.width, t.height});
}

void CCoreScrollPanel::updateScrollBars() {
    const CSize view = getViewportSize();
    P<IWindow> content = m_owner->getContentPanel();
    const CSize size = currentSizeOf(content.get());
    m_hLine = lineStep(m_owner->getHorizontalLineFraction(), view.width);
    m_vLine = lineStep(m_owner->getVerticalLineFraction(), view.height);
    // A page is eight tenths of the viewport, 160 for 200, so part of the old view stays visible
    // after a page move.
    m_hPage = view.width * 8 / 10;
    m_vPage = view.height * 8 / 10;
    // The highest position that still fills the viewport: content of 500 in a view of 200 can
    // scroll to 300. Content that fits gives 0.
    m_hMax = std::max(0, size.width - view.width);
    m_vMax = std::max(0, size.height - view.height);
    // The bars show by need, whatever the flags; the flags only decide what the viewport loses.
    if (wxWindow* hwnd = getHWND()) {
        const bool needH = view.width < size.width, needV = view.height < size.height;
        // The range is the content size and the thumb the viewport, so the bar's last position,
        // range less thumb, matches m_hMax. A range of 0 hides the bar.
        if (needH)
            hwnd->SetScrollbar(wxHORIZONTAL, hwnd->GetScrollPos(wxHORIZONTAL), std::max(view.width, 0), size.width, true);
        else
            hwnd->SetScrollbar(wxHORIZONTAL, 0, 0, 0, true);
        if (needV)
            hwnd->SetScrollbar(wxVERTICAL, hwnd->GetScrollPos(wxVERTICAL), std::max(view.height, 0), size.height, true);
        else
            hwnd->SetScrollbar(wxVERTICAL, 0, 0, 0, true);
    }
    // When the content shrinks or the viewport grows, the old position can lie past the new end:
    // at 300 with a limit of 100 the owner is sent to 100. This needs the limits computed above.
    const CPoint at = m_owner->getScrollPosition();
    if (at.x > m_hMax || at.y > m_vMax) m_owner->scrollTo(CPoint{std::min(at.x, m_hMax), std::min(at.y, m_vMax)});
}

void CCoreScrollPanel::scrollBy(bool horizontal, int32_t code, int32_t thumbPosition) {
    CPoint at = m_owner->getScrollPosition();
    // Worked out in 64 bits, as a position plus a step of up to 2147483647 would overflow int32_t.
    int64_t value = horizontal ? at.x : at.y;
    const int32_t line = horizontal ? m_hLine : m_vLine, page = horizontal ? m_hPage : m_vPage;
    switch (code) {
        case kLineBack: value -= line; break;
        case kLineForward: value += line; break;
        case kPageBack: value -= page; break;
        case kPageForward: value += page; break;
        case kThumb: value = thumbPosition; break;
        // An unknown code leaves the position as it is, yet it still goes through the clamp and
        // scrollTo below.
        default: break;
    }
    if (horizontal) at.x = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    else at.y = int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    // Both axes are clamped, not just the moved one. At 290 with a line of 25 and a limit of 300,
    // a line forward gives 315 and so 300.
    m_owner->scrollTo(CPoint{clampTo(at.x, m_hMax), clampTo(at.y, m_vMax)});
}

bool CCoreScrollPanel::onMouseWheel(int32_t delta, const CPoint& point) {
    // The base class sees the wheel in either case; its answer counts only while wheel scrolling
    // is off.
    const bool result = CCoreWindow::onMouseWheel(delta, point);
    if (!m_wheelScrolling) return result;
    const CPoint at = m_owner->getScrollPosition();
    // One notch is 120 and moves one line; a positive delta scrolls up. With a line of 25, delta
    // 120 takes y from 100 to 75, and delta -60 takes it to 112, the half pixel being cut off.
    const double moved = double(delta) / 120.0 * double(m_vLine);
    const int64_t y = int64_t(at.y) - int64_t(std::clamp(moved, -2147483648.0, 2147483647.0));
    m_owner->scrollTo(CPoint{at.x, clampTo(std::min<int64_t>(y, m_vMax), m_vMax)});
    return true;
}

bool CCoreScrollPanel::handleMessage(wxEvent& event) {
    // Only events of the panel's own bars are taken, so those of a scrolling child window go on to
    // the base class.
    if (event.IsKindOf(wxCLASSINFO(wxScrollWinEvent)) && getHWND() && event.GetEventObject() == getHWND()) {
        auto& scroll = static_cast<wxScrollWinEvent&>(event);
        const wxEventType type = event.GetEventType();
        int32_t code = kOther;
        if (type == wxEVT_SCROLLWIN_LINEUP) code = kLineBack;
        else if (type == wxEVT_SCROLLWIN_LINEDOWN) code = kLineForward;
        else if (type == wxEVT_SCROLLWIN_PAGEUP) code = kPageBack;
        else if (type == wxEVT_SCROLLWIN_PAGEDOWN) code = kPageForward;
        else if (type == wxEVT_SCROLLWIN_THUMBTRACK || type == wxEVT_SCROLLWIN_THUMBRELEASE) code = kThumb;
        // Holds the owner while scrollTo runs, in case that call leads to its release.
        P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
        // The event's position matters to thumb moves only; scrollBy ignores it for the other
        // codes.
        scrollBy(scroll.GetOrientation() == wxHORIZONTAL, code, scroll.GetPosition());
        return false;
    }
    return CCoreWindow::handleMessage(event);
}

CSize CCoreScrollPanel::getWindowSizeForContentSize(const CSize& size) {
    CSize out = size;
    P<IWindow> top = m_owner->getTopPanel();
    // Only a single bar changes the size; with none or both, the content size goes on unchanged.
    // With vertical bars and arrows of 16 and a top pane 10 high, content of 100x20 becomes
    // 116x42, as both arrows must fit.
    if (m_scrollBars == 2) {
        out.width += verticalBarWidth();
        out.height = std::max(out.height, currentSizeOf(top.get()).height + 2 * verticalArrowHeight());
    } else if (m_scrollBars == 1) {
        out.height += horizontalBarHeight();
        out.width = std::max(out.width, 2 * horizontalArrowWidth());
    }
    return getWindowSizeForClientSize(out);
}

CSizeHint CCoreScrollPanel::computePreferredSize(int32_t kind) {
    P<IWindow> content = m_owner->getContentPanel(), top = m_owner->getTopPanel();
    if (kind == 2) {
        CSizeHint c = hintOf(content.get(), 2);
        const CSizeHint t = hintOf(top.get(), 2);
        int32_t w = c.width, h = c.height;
        bool f1 = c.widthFlag, f2 = c.heightFlag;
        // In kind 2 a side of -1 means no value given. The narrower width wins along with its
        // flag: content 200 and top 300 give 200, content -1 and top 300 give 300.
        if (w == -1 || (t.width != -1 && t.width < w)) {
            w = t.width;
            f1 = t.widthFlag;
        }
        if (t.height != -1 && h == -1) {
            h = t.height - 1;
            if (!t.widthFlag) f1 = false;
        }
        const CSize size = getWindowSizeForClientSize(CSize{w, h});
        return CSizeHint{size.width, size.height, f1, f2};
    }
    // Kind 1 sizes the panel as if it had no bars, so the content's full hint counts.
    const int32_t bars = kind == 1 ? 0 : m_scrollBars;
    const CSizeHint t = hintOf(top.get(), kind);
    // With both bars the content can scroll either way and is not asked. Arrows and bars of 16
    // with a top pane 20 high give 48x68.
    if (bars == 3)
        return CSizeHint{2 * horizontalArrowWidth() + verticalBarWidth(), horizontalBarHeight() + t.height + 2 * verticalArrowHeight(),
                         true, t.heightFlag};
    const CSizeHint c = hintOf(content.get(), kind);
    // The top pane sits above the content, so heights add up while the wider of the two sets the
    // width.
    CSizeHint out{std::max(c.width, t.width), t.height + c.height, c.widthFlag && t.widthFlag, c.heightFlag};
    // Along the scrolling direction the content's size is replaced by room for two arrows; across
    // it the bar's thickness is added.
    if (bars == 2) {
        out.width += verticalBarWidth();
        out.height = t.height + 2 * verticalArrowHeight();
        out.heightFlag = t.heightFlag;
    } else if (bars == 1) {
        out.width = 2 * horizontalArrowWidth();
        out.height += horizontalBarHeight();
        out.widthFlag = true;
    }
    return out;
}

P<ICoreScrollPanel> CCoreScrollPanelFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreScrollPanel, IScrollPanel>(window, m_system, [](wxWindow* parent, int32_t id) {
        return new wxWindow(parent, id, wxPoint(0, 0), wxSize(0, 0), kPanelStyle);
    });
}

P<ICoreScrollContentPanel> CCoreScrollContentPanelFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreScrollContentPanel, IWindow>(window, m_system, [](wxWindow* parent, int32_t id) {
        // A full repaint on resize redraws the whole pane, not just the newly exposed strip.
        return new wxWindow(parent, id, wxPoint(0, 0), wxSize(0, 0), wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE);
    });
}

P<ICoreScrollTopPanel> CCoreScrollTopPanelFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreScrollTopPanel, IWindow>(window, m_system, [](wxWindow* parent, int32_t id) {
        return new wxWindow(parent, id, wxPoint(0, 0), wxSize(0, 0), wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE);
    });
}

}  // namespace vesk::gui::win32
