/*
 * Shows rows of timed items on one time axis, either as a single line scrolled sideways or,
 * wrapped, as lines stacked under each other and scrolled downwards, and lets the user select,
 * drag, resize and delete items. Painting and hit testing both go through viewMatrix and, when
 * wrapped, the line table m_lines, so what is drawn and what is clicked agree. A worker thread
 * glides the scroll position towards a target and asks the GUI thread to repaint. A mouse gesture
 * goes from the press through startGesture to updateResize or dragMove and ends in endResize or
 * endDrag, which also serve for a cancel.
 */
#include "med/controls/DynamicRowListBox.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>

#include "graphics/components/CustomWxScrollBar.h"
#include "med/controls/EscapeWatch.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"

namespace med {

namespace {

constexpr int kTimerId = 6199;
// A menu entry added by an override of fillContextMenu reaches onDeleteCommand by carrying this
// id.
constexpr int kDeleteCommandId = 1;
// Pixels left free before time 0. viewMatrix adds them, so code that turns a client x back into a
// content position has to take them off again.
constexpr int kLeftMargin = 5;

// A pointer or button position nothing can be pressed at.
const wxPoint kNoPress(-100, -100);

bool contains(const std::vector<CDynamicRowListBox::ItemP>& items, const CDynamicRowListBoxRowItem* item) {
    return std::any_of(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; });
}

}  // namespace

wxBEGIN_EVENT_TABLE(CDynamicRowListBox, wxWindow)
    EVT_SCROLL(CDynamicRowListBox::onScroll)
    EVT_SIZE(CDynamicRowListBox::onSize)
    EVT_PAINT(CDynamicRowListBox::onPaint)
    EVT_ENTER_WINDOW(CDynamicRowListBox::onEnter)
    EVT_LEAVE_WINDOW(CDynamicRowListBox::onLeave)
    EVT_MOUSE_CAPTURE_LOST(CDynamicRowListBox::onCaptureLost)
    EVT_MOTION(CDynamicRowListBox::onMouseMove)
    EVT_LEFT_DOWN(CDynamicRowListBox::onLeftDown)
    EVT_LEFT_UP(CDynamicRowListBox::onLeftUp)
    EVT_MOUSEWHEEL(CDynamicRowListBox::onMouseWheel)
    EVT_LEFT_DCLICK(CDynamicRowListBox::onLeftDoubleClick)
    EVT_CHAR_HOOK(CDynamicRowListBox::onCharHook)
    EVT_KEY_DOWN(CDynamicRowListBox::onKeyDown)
    EVT_RIGHT_DOWN(CDynamicRowListBox::onRightDown)
    EVT_MENU(kDeleteCommandId, CDynamicRowListBox::onDeleteCommand)
    EVT_TIMER(kTimerId, CDynamicRowListBox::onTimer)
wxEND_EVENT_TABLE()

// ---- smooth scrolling ----

CDynamicRowListBox::CSmoothScrolling::CSmoothScrolling(CDynamicRowListBox* listBox) : m_listBox(listBox) {}

// The thread works on members of this object, so it must have ended before they are destroyed.
CDynamicRowListBox::CSmoothScrolling::~CSmoothScrolling() { stop(); }

void CDynamicRowListBox::CSmoothScrolling::start() {
    m_thread = std::jthread([this](std::stop_token stop) { run(stop); });
}

// Can be called twice: after the join the thread is no longer joinable and the second call
// returns. The waits in run take the stop token, so the request wakes a sleeping thread at once
// instead of after its timeout.
void CDynamicRowListBox::CSmoothScrolling::stop() {
    if (!m_thread.joinable()) return;
    m_thread.request_stop();
    m_thread.join();
}

// One step from c towards t. Less than half a pixel away counts as arrived, and c is returned
// unchanged. The fine mode moves at most one pixel a step, for auto-scrolling; the other mode
// moves faster the further it has to go.
double CDynamicRowListBox::CSmoothScrolling::nextPosition(double c, double t, bool fine, bool& reached) {
    reached = std::fabs(c - t) < 0.5;
    if (reached) return c;
    const double d = t - c;
    double step;
    // The last step lands on the target itself, not a rounding short of it.
    if (std::fabs(d) <= 1.0) return t;
    if (fine) {
        step = std::clamp(d, -1.0, 1.0);
    } else {
        // The step grows with the square of the distance: 640 pixels away gives q = 10 and a step
        // of 101, 64 pixels away gives q = 1 and a step of 2. The added 1 keeps the glide moving
        // near the target, and the minimum with the distance keeps a far jump from overshooting.
        const double q = std::fabs(d) / 64.0;
        step = std::copysign(std::min(std::fabs(d), q * q + 1.0), d);
    }
    return std::fabs(step) < 0.01 ? t : c + step;
}

void CDynamicRowListBox::CSmoothScrolling::run(std::stop_token stop) {
    // The mutex and the condition are local because nobody else signals them. They only provide a
    // sleep that a stop request can interrupt, which is why the predicates below answer false.
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    while (!stop.stop_requested()) {
        bool reached = false;
        const double next = nextPosition(current.load(), double(target.load()), fine.load(), reached);
        if (reached) {
            // At rest the thread looks for a new target ten times a second, so a glide may begin
            // up to 100 ms after the target was set.
            wake.wait_for(lock, stop, std::chrono::milliseconds(100), [] { return false; });
            continue;
        }
        current.store(next);
        // One repaint in the queue at a time; the GUI thread paints the latest position anyway.
        if (!m_refreshQueued.exchange(true)) {
            // The worker must not touch the window itself, so the repaint is handed to the GUI
            // thread. The flag is cleared before Refresh, so that a step taken from then on can
            // queue the next repaint.
            m_listBox->CallAfter([this] {
                m_refreshQueued.store(false);
                m_listBox->Refresh(false);
            });
        }
        // A step about every 5 ms, which makes the fine mode run at no more than roughly 200
        // pixels a second.
        wake.wait_for(lock, stop, std::chrono::milliseconds(5), [] { return false; });
    }
}

// ---- construction ----

CDynamicRowListBox::CDynamicRowListBox(wxWindow* parent, wxWindowID id, const wxPoint& position,
                                       const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, position, size, style, name), m_autoScrollTimer(this, kTimerId) {
    // wxWidgets requires this style for painting through a buffered paint DC without the
    // background being erased first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetMinSize(wxSize(10, 10));
    m_autoScrollTimer.Stop();
    createScrollBar();
    // Created after the scroll bar, and its thread started last, when the window it sends its
    // repaints to is set up. Until then viewMatrix takes the scroll position as 0.
    m_smoothScrolling = std::make_unique<CSmoothScrolling>(this);
    m_smoothScrolling->start();
}

CDynamicRowListBox::~CDynamicRowListBox() {
    // Its callback calls cancelGesture on this list, so it goes before anything a cancel would
    // use.
    m_escapeWatch.reset();
    // The thread may ask for repaints: it ends before anything it reaches goes.
    m_smoothScrolling.reset();
    m_autoScrollTimer.Stop();
    // wxWidgets does not allow a window to be destroyed while it holds the mouse capture, as it
    // would in the middle of a drag.
    if (HasCapture()) ReleaseMouse();
    for (auto& row : m_rows) {
        // Others may still hold a row after the list has gone, so the row must not keep a pointer
        // back to it.
        row->detachItems();
        row->setListBox(nullptr);
    }
    m_rows.clear();
}

// Picks the bar by what is available: the skinned one when the skin manager has a provider,
// otherwise the one that throws CError when it can't be set up, with the self-drawn bar as the
// last resort. A bar's direction is fixed when it is created, so m_wrapped must be set before the
// call. The bar is a child window, and this list as its parent destroys it.
void CDynamicRowListBox::createScrollBar() {
    const bool vertical = m_wrapped;
    auto skin = vesk::getGlobal<CSkinManager>();
    auto provider = skin ? skin->getSkinProvider() : nullptr;
    if (provider)
        m_scrollBar = new graphics::components::CCustomWxScrollBarSkinned(this, wxID_ANY, vertical, provider);
    else {
        try {
            m_scrollBar = new graphics::CCustomWxScrollBar(this, wxID_ANY, vertical);
        } catch (const vesk::CError&) {
            // No usable "scrollbar.xml": the self-drawn bar in its default colours.
            m_scrollBar = new graphics::components::CCustomWxScrollBarSkinned(this, wxID_ANY, vertical, nullptr);
        }
    }
}

// Starts from 18 and takes the skin's size instead if there is one above 0. A provider that throws
// out_of_range leaves the 18. The result is scaled for the screen either way.
int CDynamicRowListBox::barThickness() {
    int thickness = 18;
    if (m_scrollBar) {
        auto* skinned = dynamic_cast<graphics::components::CCustomWxScrollBarSkinned*>(m_scrollBar);
        if (skinned && skinned->getSkinProvider()) {
            try {
                const int size = skinned->getSkinProvider()->getSize(0);
                if (size > 0) thickness = size;
            } catch (const std::out_of_range&) {
            }
        }
    }
    return scaleForDpi(thickness);
}

// ---- geometry ----

graphics::CMatrixD CDynamicRowListBox::viewMatrix(double withScroll) {
    // Maps time and row height to client pixels. With withScroll 1 the margin and the scroll
    // position are included: unwrapped at zoom 50 and scroll 100, time 3 lands at 3 * 50 + 5 - 100
    // = 55. With 0 it only zooms, which is what converting a length such as the window's width
    // needs. The position is cut to whole pixels, so the content does not shift by fractions while
    // gliding.
    const int s = int(m_smoothScrolling ? m_smoothScrolling->current.load() : 0.0);
    double tx, ty;
    if (m_wrapped) {
        tx = kLeftMargin * withScroll;
        ty = -s * withScroll;
    } else {
        tx = (kLeftMargin - s) * withScroll;
        ty = 0;
    }
    return graphics::CMatrixD::product(graphics::CMatrixD::scaling(m_zoom, 1),
                                       graphics::CMatrixD::translation(tx, ty));
}

// How much time fits across the window. Wrapped, the bar and 10 pixels of margin are taken off
// first: 628 pixels with a bar of 18 at zoom 50 leave 600 / 50 = 12 seconds. The result decides
// where lines break, so it must be recomputed after a change of size, bar or zoom.
double CDynamicRowListBox::visibleDuration() {
    int width = GetClientSize().GetWidth();
    if (m_wrapped) width -= (m_scrollBar ? m_scrollBar->GetSize().GetWidth() : 0) + 10;
    const auto inverse = graphics::CMatrixD::inverse(viewMatrix(0));
    return graphics::CMatrixD::transformPoint(inverse, graphics::CPointD{double(width), 0}).x;
}

double CDynamicRowListBox::getEndTime() {
    double end = 0;
    for (auto& row : m_rows) end = std::max(end, row->getEndTime());
    return end;
}

// The end of the content in pixels, with neither the margin nor the scroll position in it.
int CDynamicRowListBox::getEndX() {
    return int(graphics::CMatrixD::transformPoint(viewMatrix(0), graphics::CPointD{getEndTime(), 0}).x);
}

int CDynamicRowListBox::rowsHeightAbove(int n) {
    int height = 0;
    for (int i = 0; i < n && i < int(m_rows.size()); ++i) height += m_rows[size_t(i)]->getHeight();
    return height;
}

int CDynamicRowListBox::lineAtY(int y, int& lineTop) {
    const auto inverse = graphics::CMatrixD::inverse(viewMatrix(1));
    const double mapped = graphics::CMatrixD::transformPoint(inverse, graphics::CPointD{0, double(y)}).y;
    const int height = lineHeight();
    if (mapped < 0 || height <= 0) return -1;
    const int line = int(mapped / height);
    if (line >= countLines()) return -1;
    lineTop = line * height;
    return line;
}

int CDynamicRowListBox::rowAtY(int y) {
    int top = 0;
    if (lineAtY(y, top) < 0) return -1;
    const auto inverse = graphics::CMatrixD::inverse(viewMatrix(1));
    const double rel = graphics::CMatrixD::transformPoint(inverse, graphics::CPointD{0, double(y)}).y - top;
    int sum = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        sum += m_rows[i]->getHeight();
        // A row's lower edge still belongs to it: with rows 20 and 40 high, 20 gives row 0 and
        // anything just above 20 gives row 1.
        if (sum >= rel) return int(i);
    }
    return -1;
}

// The inverse of painting for one point. Wrapped, the time across the line is added to the line's
// start: x = 105 at zoom 50 is 2 seconds into the line, so on a line that starts at 12 the answer
// is 14. A y outside the lines adds nothing. The result is not clamped, and x inside the left
// margin gives a negative time.
double CDynamicRowListBox::timeAtPoint(int x, int y) {
    rebuildLinesIfStale();
    const auto inverse = graphics::CMatrixD::inverse(viewMatrix(1));
    double t = graphics::CMatrixD::transformPoint(inverse, graphics::CPointD{double(x), 0}).x;
    if (m_wrapped) {
        int top = 0;
        const int line = lineAtY(y, top);
        if (line >= 0 && line < int(m_lines.size())) t += std::max(0.0, m_lines[size_t(line)].first);
    }
    return t;
}

// The content pixel at the window's edge. Unwrapped, the margin counts as content before time 0,
// so a view scrolled fully back answers -5.
int CDynamicRowListBox::scrollPosition() {
    return int(m_smoothScrolling->current.load()) - (m_wrapped ? 0 : kLeftMargin);
}

wxRect CDynamicRowListBox::getRowsRect() {
    const wxSize size = GetClientSize();
    if (!m_wrapped) return wxRect(0, 0, size.GetWidth(), size.GetHeight());
    const int bar = m_scrollBar ? m_scrollBar->GetSize().GetWidth() : 0;
    return wxRect(kLeftMargin, 0, size.GetWidth() - bar - 10, size.GetHeight());
}

void CDynamicRowListBox::getLineRange(double from, double to, double& lineFrom, double& lineTo) {
    // The line ends where the first row has to cut it; it always reaches beyond its start.
    lineFrom = from;
    lineTo = to;
    for (auto& row : m_rows) {
        if (row->getItemCount() == 0) continue;
        double rowFrom = from, rowTo = to;
        // Each row with items may ask for an earlier end, for instance to avoid splitting an item,
        // and the earliest wins: for 0 to 12, answers of 11.2 and 10.5 end the line at 10.5. An
        // answer at or before the start is ignored.
        row->getLineRange(from, to, rowFrom, rowTo);
        if (rowTo > from) lineTo = std::min(lineTo, rowTo);
    }
    if (!(lineTo > from)) lineTo = to;
}

// Walks the time axis line by line as computeLines does, but keeps the number alone. With 12
// seconds across and 30 in all, cuts at 10.5 and 21 give three lines. A positive count is cached
// in m_lineCount, so whoever changes what it depends on sets that to 0 or below first. A count of
// 0 is worked out anew at each call.
int CDynamicRowListBox::countLines() {
    if (!m_wrapped) return 1;
    if (m_lineCount > 0) return m_lineCount;
    const double d = visibleDuration();
    const double end = getEndTime();
    int count = 0;
    double start = 0;
    if (d > 0) {
        while (start < end) {
            double lineFrom = 0, lineTo = 0;
            getLineRange(start, start + d, lineFrom, lineTo);
            // A row that answers no progress must not hang the window.
            if (!(lineTo > start)) lineTo = start + d;
            start = lineTo;
            ++count;
        }
    }
    m_lineCount = count;
    return count;
}

// Fills m_lines with the start and end of each line; -1, -1 stands for all of them. Given a range,
// the lines outside it keep their old values. Nothing happens while the list is frozen, and thaw
// makes up for it.
void CDynamicRowListBox::computeLines(int first, int last) {
    if (!m_wrapped || isFrozen()) return;
    std::lock_guard guard(m_lock);
    const double d = visibleDuration();
    // Drops the cached count, so that countLines measures with the items and zoom of this moment.
    m_lineCount = 0;
    const int n = countLines();
    std::pair<double, double> candidate(0, d);
    if (first < 0)
        first = 0;
    else if (first < int(m_lines.size()))
        candidate = {m_lines[size_t(first)].first, std::max(d, m_lines[size_t(first)].second)};
    last = last >= 0 ? std::min(last, n - 1) : n;
    std::vector<std::pair<double, double>> lines(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        if (i < first || i > last) {
            lines[size_t(i)] = i < int(m_lines.size()) ? m_lines[size_t(i)] : std::pair<double, double>(0, 0);
            continue;
        }
        double lineFrom = 0, lineTo = 0;
        getLineRange(candidate.first, candidate.second, lineFrom, lineTo);
        lines[size_t(i)] = {lineFrom, lineTo};
        // The next line starts exactly where this one was cut and may again be a full width long:
        // a cut at 10.5 with 12 seconds across makes the next candidate 10.5 to 22.5. No time
        // falls between two lines.
        candidate = {lineTo, lineTo + d};
    }
    m_lines = std::move(lines);
}

// Compares the number of lines alone. Zooming and resizing call computeLines themselves, because
// the cuts can move while the number stays the same.
void CDynamicRowListBox::rebuildLinesIfStale() {
    if (int(m_lines.size()) != countLines()) computeLines(-1, -1);
}

void CDynamicRowListBox::scrollToTime(double t) {
    const double end = getEndTime();
    if (std::min(t, end) < 0) return;
    if (m_wrapped) {
        rebuildLinesIfStale();
        int line = 0;
        // Both ends of a line count and the first match wins, so a time exactly on a cut goes to
        // the line that ends there. A time found in no line scrolls to the top.
        for (size_t i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].first <= t && t <= m_lines[i].second) {
                line = int(i);
                break;
            }
        const int position = line * lineHeight();
        m_scrollBar->SetThumbPosition(position);
        m_smoothScrolling->target.store(position);
        repaint();
        return;
    }
    const double r = end > 0 ? std::min(t / end, 1.0) : 0.0;
    const int width = GetClientSize().GetWidth();
    const int endX = getEndX();
    // Puts the time in the middle of the window. With 60 seconds at zoom 50 and a window 800 wide,
    // time 30 gives 1500 - 400 + 5 = 1105. The next two lines hold the view between 0 and the end,
    // here 2205; content narrower than the window gives 0.
    int position = int(endX * r) - width / 2 + kLeftMargin;
    if (position > endX - width + kLeftMargin) position = endX - width + kLeftMargin;
    if (position < 0) position = 0;
    m_smoothScrolling->target.store(position);
}

// The client points at which a time is to be shown, at most two. Near a cut, something centred on
// that time reaches over the end of one line and the start of the next, so it has to be drawn on
// both.
std::vector<graphics::CPointD> CDynamicRowListBox::timePositions(double t) {
    rebuildLinesIfStale();
    std::vector<graphics::CPointD> points;
    const auto view = viewMatrix(1);
    if (!m_wrapped || m_lines.empty()) {
        points.push_back(graphics::CMatrixD::transformPoint(view, graphics::CPointD{t, 0}));
        return points;
    }
    const auto inverse = graphics::CMatrixD::inverse(viewMatrix(0));
    const double half =
        graphics::CMatrixD::transformPoint(inverse, graphics::CPointD{double(GetClientSize().GetWidth()), 0}).x * 0.5;
    const int height = lineHeight();
    for (size_t i = 0; i < m_lines.size() && points.size() < 2; ++i) {
        const auto [from, to] = m_lines[i];
        if (from - half <= t && t <= to + half)
            points.push_back(graphics::CMatrixD::transformPoint(view, graphics::CPointD{t - from, double(i) * height}));
    }
    return points;
}

void CDynamicRowListBox::setWrapMode(bool wrapped) {
    if (wrapped == m_wrapped) return;
    m_lineCount = -1;
    // The new mode has to be in place before createScrollBar, which takes the bar's direction from
    // it, and before handleSize, which places the bar and breaks the lines by it.
    m_wrapped = wrapped;
    if (m_scrollBar) m_scrollBar->Destroy();
    m_scrollBar = nullptr;
    createScrollBar();
    handleSize();
}

// ---- layout ----

void CDynamicRowListBox::updateLayout() {
    // Fits the bar and the scroll position to the current content. It relies on an up-to-date line
    // count, so callers whose change affects the lines recompute them first. A bar that isn't
    // needed is disabled and the view goes back to the start.
    const wxSize size = GetClientSize();
    const int thickness = barThickness();
    if (m_wrapped) {
        const int content = countLines() * lineHeight();
        const bool enabled = content > size.GetHeight();
        m_scrollBar->Enable(enabled);
        if (enabled) {
            const int old = m_scrollBar->GetThumbPosition();
            const int pos = lineScrollPosition(std::min(old, content));
            m_scrollBar->SetScrollbar(pos, size.GetHeight(), content, size.GetHeight());
            m_scrollBar->Refresh();
            if (pos != old) m_scrollBar->SetThumbPosition(pos);
            // Both values are set, so the view is at the line's start at once. With the target
            // alone the worker would glide there and show parts of lines on the way.
            m_smoothScrolling->current.store(pos);
            m_smoothScrolling->target.store(pos);
        } else {
            m_scrollBar->SetScrollbar(0, 0, 0, 0);
            m_smoothScrolling->current.store(0);
            m_smoothScrolling->target.store(0);
        }
        m_scrollBar->SetSize(wxSize(thickness, m_scrollBar->GetSize().GetHeight()));
    } else {
        const int content = getEndX() + 10;
        const bool enabled = content > size.GetWidth();
        m_scrollBar->Enable(enabled);
        if (enabled) {
            // Leaves a little room behind the end: content ending at pixel 3000 gives 3010, a
            // range of 3030 and, in a window 800 wide, a last position of 2230.
            const int range = content + 20;
            // Zoomed out, the view must not stay beyond the end of the show.
            const int pos = std::min(std::max(0, range - size.GetWidth()), m_scrollBar->GetThumbPosition());
            m_scrollBar->SetScrollbar(pos, size.GetWidth(), range, size.GetWidth());
            // A view that is not beyond the limit is left alone, so a glide already under way
            // carries on.
            if (m_smoothScrolling->current.load() > pos) {
                m_smoothScrolling->current.store(pos);
                m_smoothScrolling->target.store(pos);
            }
        } else {
            m_scrollBar->SetScrollbar(0, 0, 0, 0);
            m_smoothScrolling->current.store(0);
            m_smoothScrolling->target.store(0);
        }
        m_scrollBar->SetSize(wxSize(m_scrollBar->GetSize().GetWidth(), thickness));
    }
    Layout();
    m_scrollBar->Refresh();
}

void CDynamicRowListBox::handleSize() {
    m_lineCount = -1;
    countLines();
    const wxSize size = GetClientSize();
    const int thickness = barThickness();
    // The bar is placed before the lines are computed because visibleDuration takes its width off,
    // and updateLayout comes after both because it needs the new number of lines.
    if (m_wrapped)
        m_scrollBar->SetSize(size.GetWidth() - thickness - 1, 1, thickness, std::max(1, size.GetHeight() - 2));
    else
        m_scrollBar->SetSize(1, size.GetHeight() - thickness - 1, std::max(1, size.GetWidth() - 2), thickness);
    computeLines(-1, -1);
    updateLayout();
    repaint();
}

void CDynamicRowListBox::onSize(wxSizeEvent&) { handleSize(); }

void CDynamicRowListBox::setZoom(double pixelsPerSecond) {
    if (pixelsPerSecond == m_zoom) return;
    const int before = scrollPosition();
    m_zoom = pixelsPerSecond;
    m_lineCount = -1;
    computeLines(-1, -1);
    updateLayout();
    // A change of zoom can push the view elsewhere. A shift of more than 5 pixels is announced as
    // a scroll event, which is queued and so arrives after this method has finished; the list's
    // own onScroll handles it as well.
    if (std::abs(before - scrollPosition()) > 5) {
        wxScrollEvent event(wxEVT_SCROLL_CHANGED, GetId(), m_scrollBar->IsEnabled() ? m_scrollBar->GetThumbPosition() : 0,
                            m_wrapped ? wxVERTICAL : wxHORIZONTAL);
        event.SetEventObject(this);
        GetEventHandler()->AddPendingEvent(event);
    }
    repaint();
}

void CDynamicRowListBox::addRow(const vesk::P<IDynamicRowListBoxRow>& row) {
    row->setListBox(this);
    m_rows.push_back(row);
    repaint();
}

// ---- freezing ----

void CDynamicRowListBox::freeze() {
    // Calls nest, and the outermost one takes a picture of the list that onPaint shows while the
    // rows are being changed. The picture is painted before the count goes up, since painting may
    // have to rebuild the lines, which a frozen list does not do. The size is at least 1 by 1
    // because an empty bitmap can't be drawn into.
    if (m_freezeCount == 0) {
        const wxSize size = GetClientSize();
        m_snapshot = std::make_unique<wxBitmap>(std::max(1, size.GetWidth()), std::max(1, size.GetHeight()), 24);
        wxMemoryDC dc(*m_snapshot);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        paintContent(dc);
        dc.SelectObject(wxNullBitmap);
    }
    ++m_freezeCount;
}

void CDynamicRowListBox::thaw() {
    // A thaw without a freeze is ignored, and inner ones just lower the count. The last one
    // recomputes the lines before the layout, since both may have been skipped while the rows
    // changed.
    if (m_freezeCount <= 0) return;
    if (--m_freezeCount > 0) return;
    m_lineCount = -1;
    computeLines(-1, -1);
    m_snapshot.reset();
    updateLayout();
    repaint();
}

// ---- scrolling ----

void CDynamicRowListBox::scrollTo(int target) {
    // Also where the view passes just now: left out, the view would go on to the target before.
    m_smoothScrolling->target.store(target);
}

int CDynamicRowListBox::lineScrollPosition(int position) {
    const int height = lineHeight();
    const int lines = countLines();
    if (!m_wrapped || height <= 0 || lines <= 0) return std::max(0, position);
    // Wrapped, the rows repeat line under line: a view that began inside a line would show its lower rows
    // above the next line's ruler. It begins at a line, at most at the one that brings the end into view.
    const int room = std::max(0, lines * height - GetClientSize().GetHeight());
    const int last = std::min(lines - 1, (room + height - 1) / height);
    return std::clamp(int(std::lround(double(position) / height)), 0, last) * height;
}

void CDynamicRowListBox::onScroll(wxScrollEvent& event) {
    scrollTo(m_wrapped ? lineScrollPosition(event.GetPosition()) : event.GetPosition());
    repaint();
}

void CDynamicRowListBox::onMouseWheel(wxMouseEvent& event) {
    if (!m_mouseInside || !m_scrollBar->IsEnabled()) return;
    // The direction alone counts: each event moves one step however far the wheel was turned.
    const int direction = event.GetWheelRotation() > 0 ? -1 : 1;
    int position;
    if (m_wrapped) {
        // A step is a line (the view begins at one).
        position = lineScrollPosition(lineScrollPosition(m_scrollBar->GetThumbPosition()) + direction * lineHeight());
    } else {
        position = std::clamp(m_scrollBar->GetThumbPosition() + direction * 50, 0, m_scrollBar->GetRange());
    }
    m_scrollBar->SetThumbPosition(position);
    // Unwrapped, the position is read back from the bar, so the view follows what the bar took
    // over.
    scrollTo(m_wrapped ? position : m_scrollBar->GetThumbPosition());
    // The view moves under the pointer: the item it named is no longer there.
    if (!m_dragging && !m_resizing) m_hover = SItemHit();
    repaint();
}

void CDynamicRowListBox::stopScrollingHere() {
    // Gives up the rest of a glide by making the present position the target, cut to whole pixels:
    // 120.7 settles at 120.
    m_smoothScrolling->target.store(int(m_smoothScrolling->current.load()));
}

// ---- painting ----

void CDynamicRowListBox::onPaint(wxPaintEvent& event) {
    wxBufferedPaintDC dc(this);
    if (isFrozen() && m_snapshot) {
        dc.DrawBitmap(*m_snapshot, 0, 0);
        event.Skip();
        return;
    }
    paintContent(dc);
    const wxSize size = GetClientSize();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
}

void CDynamicRowListBox::paintContent(wxDC& dc) {
    // The order is the stacking: rows at the bottom, the dragged items over them, the auto-scroll
    // strips on top.
    paintRows(dc);
    paintDragImages(dc);
    paintOverlay(dc);
}

void CDynamicRowListBox::paintRows(wxDC& dc) {
    if (m_rows.empty()) return;
    SRowDrawContext context;
    context.mousePosition = m_mousePosition;
    context.resizingItem = m_resizing ? m_resize.item.get() : nullptr;
    context.clipRect = getRowsRect();
    // While items are dragged, the rows are drawn without any hover or selection marks.
    if (!m_dragging) {
        context.hoveredItem = m_hover.item.get();
        for (auto& item : m_selection) context.selectedItems.push_back(item.get());
    }
    bool anyItem = false;
    for (auto& row : m_rows) anyItem = anyItem || row->getItemCount() > 0;
    const int width = GetClientSize().GetWidth();
    const int height = lineHeight();
    // Running sums of the row heights: rows 20 and 40 high give 0, 20 and 60, so above[i] is where
    // row i starts within a line.
    std::vector<int> above(m_rows.size() + 1, 0);
    for (size_t i = 0; i < m_rows.size(); ++i) above[i + 1] = above[i] + m_rows[i]->getHeight();

    auto drawShade = [&](int x, int y) {
        if (width <= 0 || height <= 0) return;
        // The dark band behind a line is one bitmap as wide as the window and as high as a line,
        // black with an alpha of 70 out of 255. It is made anew when either size changes, and the
        // renderer's own copy is dropped with it so that an outdated one isn't drawn.
        if (!m_shade || m_shade->GetWidth() != width || m_shade->GetHeight() != height) {
            wxImage image(width, height);
            image.SetRGB(wxRect(0, 0, width, height), 0, 0, 0);
            image.InitAlpha();
            memset(image.GetAlpha(), 70, size_t(width) * size_t(height));
            m_shade = std::make_unique<wxBitmap>(image, 32);
            m_shadeGraphics = wxGraphicsBitmap();
            m_shadeRenderer = nullptr;
        }
        // Cairo DCs would copy the band's pixels on every paint: they get it once in their own form.
        if (wxGraphicsContext* gc = dc.GetGraphicsContext()) {
            // A graphics bitmap can be used with the renderer that made it, so another renderer
            // gets a new copy.
            if (m_shadeRenderer != gc->GetRenderer() || m_shadeGraphics.IsNull()) {
                m_shadeGraphics = gc->CreateBitmap(*m_shade);
                m_shadeRenderer = gc->GetRenderer();
            }
            gc->DrawBitmap(m_shadeGraphics, x, y, width, height);
            return;
        }
        dc.DrawBitmap(*m_shade, x, y, false);
    };

    const auto view = viewMatrix(1);
    if (!m_wrapped) {
        if (anyItem) drawShade(0, 0);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            SRowDrawContext rowContext = context;
            rowContext.matrix = graphics::CMatrixD::product(view, graphics::CMatrixD::translation(0, above[i]));
            m_rows[i]->draw(dc, rowContext);
        }
        return;
    }
    rebuildLinesIfStale();
    const int scroll = scrollPosition();
    for (size_t line = 0; line < m_lines.size(); ++line) {
        if (anyItem) drawShade(0, line == 0 ? -scroll : int(line) * height - scroll - 1);
        const auto [from, to] = m_lines[line];
        for (size_t i = 0; i < m_rows.size(); ++i) {
            SRowDrawContext rowContext = context;
            // The line's start is moved to 0 while still in time units, then view zooms and adds
            // margin and scroll. On a line from 12 at zoom 50, time 14 lands at 2 * 50 + 5 = 105,
            // and the row is shifted down by the lines and rows above it.
            rowContext.matrix = graphics::CMatrixD::product(
                graphics::CMatrixD::translation(-from, above[i] + double(line) * height), view);
            rowContext.visibleFrom = from;
            rowContext.visibleTo = to;
            m_rows[i]->draw(dc, rowContext);
        }
    }
}

void CDynamicRowListBox::paintDragImages(wxDC& dc) {
    if (!m_dragging || m_dragItems.empty()) return;
    // However many items are dragged, at most ten are pictured. The pictures are kept for the
    // whole drag and are made when their number doesn't match, as after beginDrag has emptied the
    // list.
    const size_t count = std::min<size_t>(m_dragItems.size(), 10);
    if (m_ghostBitmaps.size() != count) {
        m_ghostBitmaps.clear();
        double longest = 0;
        // All pictures get the size of the longest dragged item, so each item fits, and the unused
        // part stays transparent.
        for (auto& item : m_dragItems) longest = std::max(longest, item->getDuration());
        const int rowHeight = m_dragItems.front()->getRow() ? m_dragItems.front()->getRow()->getHeight() : 0;
        const auto zoomOnly = viewMatrix(0);
        const auto size = graphics::CMatrixD::transformPoint(zoomOnly, graphics::CPointD{longest, double(rowHeight)});
        const int w = std::max(1, int(size.x)), h = std::max(1, int(size.y));
        for (size_t i = 0; i < count; ++i) {
            wxImage clear(w, h);
            clear.InitAlpha();
            memset(clear.GetAlpha(), 0, size_t(w) * size_t(h));
            wxBitmap bitmap(clear, 32);
            {
                wxMemoryDC memory(bitmap);
                SRowDrawContext context;
                context.matrix = zoomOnly;
                context.clipRect = wxRect(0, 0, w, h);
                m_dragItems[i]->draw(memory, context);
                memory.SelectObject(wxNullBitmap);
            }
            // Cairo ignores raster operations on alpha: the image's own alpha is capped instead.
            wxImage image = bitmap.ConvertToImage();
            if (!image.HasAlpha()) image.InitAlpha();
            unsigned char* alpha = image.GetAlpha();
            // The cap makes the pictures see-through, at most 180 of 255, and leaves the parts
            // that were clearer as they are.
            for (size_t p = 0; p < size_t(w) * size_t(h); ++p) alpha[p] = std::min<unsigned char>(alpha[p], 180);
            m_ghostBitmaps.emplace_back(image, 32);
        }
    }
    const int n = int(m_ghostBitmaps.size());
    // The offset from the hit test keeps the item under the pointer where it was gripped. The
    // pictures are fanned out: of three, the first is drawn at +4, +2, the second at +2, +1 and
    // the last, on top, at the place itself.
    const wxPoint at = m_mousePosition + m_drag.offset;
    for (int i = 0; i < n; ++i)
        dc.DrawBitmap(m_ghostBitmaps[size_t(i)], at.x + 2 * (n - 1 - i), at.y + (n - 1 - i), true);
}

void CDynamicRowListBox::paintOverlay(wxDC& dc) {
    if (!m_dragging) return;
    // Strips mark the left and right zones. The up and down zones of the wrapped list, -2 and 2,
    // scroll without one.
    const int zone = edgeZone();
    if (zone != -1 && zone != 1) return;
    const wxSize size = GetClientSize();
    dc.SetPen(*wxGREY_PEN);
    dc.SetBrush(*wxGREY_BRUSH);
    if (zone == -1)
        dc.DrawRectangle(0, 0, m_autoScrollZone, size.GetHeight() - 1);
    else
        dc.DrawRectangle(size.GetWidth() - m_autoScrollZone - 1, 0, m_autoScrollZone, size.GetHeight() - 1);
}

void CDynamicRowListBox::fillContextMenu(CDynamicRowListBoxRowItem*, wxMenu&, bool& show) { show = false; }

// ---- selection ----

void CDynamicRowListBox::addToSelection(const ItemP& item, bool notify) {
    // Null and items already selected are ignored, so the selection holds no duplicates and the
    // listener hears of an item just when it is added.
    if (!item || contains(m_selection, item.get())) return;
    m_selection.push_back(item);
    if (notify && m_itemChangeListener) m_itemChangeListener->onItemSelected(this, item.get());
}

void CDynamicRowListBox::setSelection(const std::vector<ItemP>& items) {
    // Later clicks compare their row with m_selectionRow, so it is looked up from the first item
    // given; it stays -1 when that item is in no row. The listener is not told about a selection
    // set this way.
    m_selectionRow = -1;
    if (!items.empty())
        for (size_t r = 0; r < m_rows.size() && m_selectionRow < 0; ++r)
            for (int i = 0; i < m_rows[r]->getItemCount(); ++i)
                if (m_rows[r]->getItem(i).get() == items.front().get()) {
                    m_selectionRow = int(r);
                    break;
                }
    m_selection = items;
    repaint();
}

void CDynamicRowListBox::selectAll() {
    m_selection.clear();
    for (auto& row : m_rows)
        for (int i = 0; i < row->getItemCount(); ++i) addToSelection(row->getItem(i), false);
    repaint();
}

void CDynamicRowListBox::removeItemAt(int row, int index) {
    auto& target = m_rows[size_t(row)];
    // This copy of the pointer keeps the item alive until the listener has been told, after the
    // selection and the row have let go of it.
    ItemP item = target->getItem(index);
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), item), m_selection.end());
    target->removeItemAt(index);
    if (m_itemChangeListener) m_itemChangeListener->onItemRemoved(this, item.get());
    // While frozen, the layout is left to thaw, so deleting many items does it once at the end.
    if (!isFrozen()) {
        updateLayout();
        repaint();
    }
}

void CDynamicRowListBox::removeItem(CDynamicRowListBoxRowItem* item) {
    for (size_t r = 0; r < m_rows.size(); ++r)
        for (int i = 0; i < m_rows[r]->getItemCount(); ++i)
            if (m_rows[r]->getItem(i).get() == item) {
                removeItemAt(int(r), i);
                updateLayout();
                // Returns at once, since the removal has shifted the indexes this loop runs over.
                return;
            }
}

void CDynamicRowListBox::deleteSelection() {
    freeze();
    // Works on a copy because removeItemAt takes each item out of m_selection. The freeze keeps
    // the half-emptied list off the screen.
    const std::vector<ItemP> selected = m_selection;
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) removeItem(it->get());
    m_selection.clear();
    thaw();
}

// ---- hit testing ----

CDynamicRowListBox::SItemHit CDynamicRowListBox::hitAt(int x, int y) {
    // Finds the item under a client point by asking the rows from top to bottom, each with the
    // matrix it is painted with; the first that answers wins. The hit has no item when the list is
    // frozen or without rows, or when a wrapped list has no line there, so callers test hit.item
    // before using the rest.
    SItemHit hit;
    if (isFrozen() || m_rows.empty()) return hit;
    rebuildLinesIfStale();
    SRowDrawContext context;
    context.clipRect = getRowsRect();
    double lineStart = 0;
    double lineTop = 0;
    if (m_wrapped) {
        int top = 0;
        const int line = lineAtY(y, top);
        if (line < 0 || line >= int(m_lines.size())) return hit;
        lineStart = m_lines[size_t(line)].first;
        lineTop = top;
        context.visibleFrom = m_lines[size_t(line)].first;
        context.visibleTo = m_lines[size_t(line)].second;
    } else {
        context.visibleFrom = timeAtPoint(0, y);
        context.visibleTo = context.visibleFrom + visibleDuration();
    }
    const auto view = viewMatrix(1);
    int above = 0;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        // The same mapping as in paintRows. Unwrapped, the order of the factors differs from
        // there, but heights are not zoomed, so the result is equal. A change to either place has
        // to be made in both, or clicks miss what is drawn.
        context.matrix = graphics::CMatrixD::product(graphics::CMatrixD::translation(-lineStart, above + lineTop), view);
        int offsetX = 0, offsetY = 0, index = -1;
        ItemP item = m_rows[r]->hitTest(context, x, y, offsetX, offsetY, index);
        if (item) {
            hit.item = item;
            hit.indexInRow = index;
            hit.rowIndex = int(r);
            hit.offset = wxPoint(offsetX, offsetY);
            return hit;
        }
        above += m_rows[r]->getHeight();
    }
    return hit;
}

CDynamicRowListBoxRowItem* CDynamicRowListBox::itemAtPoint(int x, int y, int& offsetX, int& offsetY, int& index) {
    SItemHit hit = hitAt(x, y);
    // Without a hit the three output values stay as the caller set them.
    if (!hit.item) return nullptr;
    offsetX = hit.offset.x;
    offsetY = hit.offset.y;
    index = hit.indexInRow;
    return hit.item.get();
}

// Builds the mapping for testing an item's edges. Its origin is the item's own start rather than
// time 0, and it leaves out the rows above, which is why hoverAt takes their height off y. The
// line comes from m_mousePosition, so that has to be updated before the call.
SRowDrawContext CDynamicRowListBox::resizeContext(const SItemHit& hit) {
    SRowDrawContext context;
    double lineStart = 0, lineTop = 0;
    if (m_wrapped) {
        int top = 0;
        const int line = lineAtY(m_mousePosition.y, top);
        if (line >= 0 && line < int(m_lines.size())) {
            lineStart = m_lines[size_t(line)].first;
            context.visibleFrom = m_lines[size_t(line)].first;
            context.visibleTo = m_lines[size_t(line)].second;
        }
        lineTop = top;
    } else {
        double from = 0, to = 0;
        getLineRange(0, visibleDuration(), from, to);
        context.visibleFrom = from;
        context.visibleTo = to;
    }
    context.matrix = graphics::CMatrixD::product(
        graphics::CMatrixD::translation(hit.item->getFrom() - lineStart, lineTop), viewMatrix(1));
    context.clipRect = getRowsRect();
    return context;
}

// ---- mouse ----

void CDynamicRowListBox::onMouseMove(wxMouseEvent& event) {
    if (isFrozen()) return;
    const wxPoint pointer = event.GetPosition();
    // A press on an empty place starts this mode, in which each move reports the time under the
    // pointer. If the button was let go without a release being seen, the mode ends here and the
    // move is handled as usual.
    if (m_scrubbing) {
        m_scrubbing = event.LeftIsDown() && m_selectTimeListener;
        if (m_scrubbing) {
            m_mousePosition = pointer;
            m_selectTimeListener->onSelectTime(this, timeAtPoint(pointer.x, pointer.y), 1);
            repaint();
            return;
        }
    }
    if (m_gestureCancelled) {
        // The button still held after Escape starts nothing until it is let go.
        m_mousePosition = pointer;
        if (event.LeftIsDown()) return;
        m_gestureCancelled = false;
    }
    // Comes before the two checks below, so the move that begins a gesture already carries it out.
    if (event.LeftIsDown()) startGesture(pointer);
    if (m_resizing) {
        m_mousePosition = pointer;
        updateResize();
        repaint();
        return;
    }
    if (m_dragging) {
        m_mousePosition = pointer;
        dragMove();
        repaint();
        return;
    }
    hoverAt(pointer);
}

void CDynamicRowListBox::hoverAt(const wxPoint& pointer) {
    m_mousePosition = pointer;
    // The hit and the armed edge found here are what beginResize later starts from. Arming changes
    // the cursor; the resize itself waits for a move or a release elsewhere with the button
    // pressed.
    m_hover = hitAt(pointer.x, pointer.y);
    m_resizeArmed = false;
    if (!m_hover.item) {
        SetCursor(wxCursor(wxCURSOR_ARROW));
    } else if (!m_hover.item->isResizable()) {
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else {
        const int row = rowAtY(pointer.y);
        const int edge = m_hover.item->hitTestResizeEdge(pointer.x, pointer.y - rowsHeightAbove(row), 10,
                                                         resizeContext(m_hover));
        if (edge != 0) {
            SetCursor(wxCursor(wxCURSOR_SIZEWE));
            m_resizeLeftEdge = edge < 0;
            m_resizeArmed = true;
        } else {
            SetCursor(wxCursor(wxCURSOR_HAND));
        }
    }
    repaint();
}

namespace {
bool takeKeysInActiveWindow(wxWindow* window);
}  // namespace

void CDynamicRowListBox::onLeftDown(wxMouseEvent& event) {
    // A click gives the list the keys as the pointer coming in does: Delete after a click deletes what
    // was clicked, also when the pointer never left the list since the keys went elsewhere.
    takeKeysInActiveWindow(this);
    m_gestureCancelled = false;
    m_mouseDownPosition = event.GetPosition();
    // The press is where the pointer is, and the edge it grips arms a resize, also when the move there
    // never came.
    if (m_mouseDownPosition != m_mousePosition) hoverAt(m_mouseDownPosition);
    SItemHit hit = hitAt(m_mouseDownPosition.x, m_mouseDownPosition.y);
    // A press beside the items clears the selection, reports the time and starts scrubbing, but
    // only scrubs if there is a listener to tell.
    if (!hit.item) {
        m_selection.clear();
        if (m_selectTimeListener)
            m_selectTimeListener->onSelectTime(this, timeAtPoint(m_mouseDownPosition.x, m_mouseDownPosition.y), 1);
        m_scrubbing = m_selectTimeListener != nullptr;
        m_pressed = SItemHit();
        repaint();
        return;
    }
    if (!m_escapeWatch) m_escapeWatch = std::make_unique<CEscapeWatch>([this] { return cancelGesture(); });
    // Runs from the press to the release, so Escape can also take back a press whose drag has not
    // begun.
    m_escapeWatch->start(this);
    const int row = rowAtY(m_mouseDownPosition.y);
    // A selection built by clicking stays within one row: a press in another row clears it, also
    // with Ctrl or Shift held.
    if (row != m_selectionRow) m_selection.clear();
    m_selectionRow = row;
    // The hover of the last move may be stale when the press comes without one.
    m_pressed = m_hover.item == hit.item ? m_hover : hit;
    if (event.ControlDown()) {
        if (contains(m_selection, hit.item.get()))
            m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), hit.item), m_selection.end());
        else
            addToSelection(hit.item, true);
    } else if (!event.ShiftDown()) {
        // A press on an item outside the selection starts a new one: dragging it moves it alone. A press
        // on a selected item keeps the selection for dragging it all; the release narrows it.
        if (!contains(m_selection, hit.item.get())) m_selection.clear();
        addToSelection(hit.item, true);
    } else if (m_selection.empty()) {
        addToSelection(hit.item, true);
    } else {
        // Shift selects from the first selected item to the clicked one. The anchor is put back
        // first, so that the next Shift click extends from the same item.
        ItemP anchor = m_selection.front();
        m_selection.clear();
        const bool anchorFirst = anchor->getFrom() <= hit.item->getFrom();
        const ItemP& later = anchorFirst ? hit.item : anchor;
        // The hundredth on both sides keeps out items that merely touch the range. From an anchor
        // at 2 to 4 to a click on 8 to 10, items starting between 2.01 and 9.99 are taken, and one
        // starting at 10 is not.
        const double lo = std::min(anchor->getFrom(), hit.item->getFrom()) + 0.01;
        const double hi = later->getTo() - 0.01;
        addToSelection(anchor, true);
        if (m_selectionRow >= 0 && m_selectionRow < int(m_rows.size())) {
            auto& rowObject = m_rows[size_t(m_selectionRow)];
            for (int i = 0; i < rowObject->getItemCount(); ++i) {
                ItemP item = rowObject->getItem(i);
                if (item == anchor || item == hit.item || !item->isSelectable()) continue;
                if (item->getFrom() >= lo && item->getFrom() <= hi) addToSelection(item, true);
            }
        }
        addToSelection(hit.item, true);
    }
    repaint();
}

void CDynamicRowListBox::onLeftUp(wxMouseEvent& event) {
    // The release's own place ends the gesture: on a busy machine the moves before it may come late, or
    // not at all, and the last one seen lies short of where the button was let go.
    const wxPoint released = event.GetPosition();
    if (m_escapeWatch) m_escapeWatch->stop();
    // The cancel has already put things back, so the release just clears the press and changes no
    // selection.
    if (m_gestureCancelled) {
        m_gestureCancelled = false;
        m_mouseDownPosition = kNoPress;
        m_pressed = SItemHit();
        return;
    }
    if (m_scrubbing && m_selectTimeListener && released != m_mousePosition)
        m_selectTimeListener->onSelectTime(this, timeAtPoint(released.x, released.y), 1);
    // Covers a press and release without a move between them: the gesture starts here and is
    // finished below. It must run before m_mouseDownPosition is reset, because startGesture
    // measures the distance from there.
    if (!m_dragging && !m_resizing && !m_scrubbing && released != m_mouseDownPosition) startGesture(released);
    m_mouseDownPosition = kNoPress;
    m_scrubbing = false;
    if (m_dragging || m_resizing) m_mousePosition = released;
    if (m_resizing) updateResize();
    if (m_dragging) {
        endDrag(false);
    } else if (!event.ShiftDown() && !event.ControlDown() && m_selection.size() > 1) {
        // The clicked item stays when it is selected, so that a click narrows to what was clicked.
        ItemP keep = m_pressed.item && contains(m_selection, m_pressed.item.get()) ? m_pressed.item : m_selection.back();
        m_selection.clear();
        addToSelection(keep, true);
        repaint();
    }
    if (m_resizing) endResize(false);
    m_pressed = SItemHit();
}

void CDynamicRowListBox::onLeftDoubleClick(wxMouseEvent& event) {
    // Set just for the time of the listener's call, so that code running within it can tell a
    // double click from a single one.
    m_inDoubleClick = true;
    m_selection.clear();
    if (m_selectTimeListener)
        m_selectTimeListener->onSelectTime(this, timeAtPoint(event.GetPosition().x, event.GetPosition().y), 1);
    m_inDoubleClick = false;
    repaint();
}

void CDynamicRowListBox::onRightDown(wxMouseEvent& event) {
    m_mouseDownPosition = event.GetPosition();
    SItemHit hit = hitAt(m_mouseDownPosition.x, m_mouseDownPosition.y);
    // A right click on a selected item keeps the whole selection for the menu; anywhere else it
    // starts over with what was clicked.
    if (!hit.item || !contains(m_selection, hit.item.get())) m_selection.clear();
    if (hit.item) {
        addToSelection(hit.item, true);
    } else {
        m_selection.clear();
        if (m_selectTimeListener)
            m_selectTimeListener->onSelectTime(this, timeAtPoint(m_mouseDownPosition.x, m_mouseDownPosition.y), 2);
        m_pressed = SItemHit();
    }
    if (m_dragging) return;
    repaint();
    // Remembered for onDeleteCommand, which gets a menu command and no position. It is empty for a
    // click beside the items, and fillContextMenu then receives null.
    m_contextItem = hit.item;
    m_contextPosition = m_mouseDownPosition;
    wxMenu menu;
    bool show = false;
    fillContextMenu(hit.item.get(), menu, show);
    if (!show) return;
    if (auto skin = vesk::getGlobal<CSkinManager>()) skin->skinMenu(this, &menu);
    PopupMenu(&menu, event.GetPosition());
}

void CDynamicRowListBox::onDeleteCommand(wxCommandEvent&) {
    // A copy that holds the item through the deletion. If it is selected, the command applies to
    // the whole selection, through m_selectionDeleter when one is set; otherwise to this item
    // alone.
    ItemP item = m_contextItem;
    if (item && contains(m_selection, item.get())) {
        if (m_selectionDeleter)
            m_selectionDeleter();
        else
            deleteSelection();
    } else if (item)
        removeItem(item.get());
    if (m_itemChangeListener && item) m_itemChangeListener->onItemRemoved(this, item.get());
    m_contextItem = nullptr;
}

namespace {

// The keys follow the pointer only within the active window: taking them raises a window that is not
// active, also over a modal dialog of its own.
bool takeKeysInActiveWindow(wxWindow* window) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(window));
    // Tells the caller that the keys were not taken, so onEnter can try again later.
    if (!top || !top->IsActive()) return false;
    window->SetFocus();
    return true;
}

}  // namespace

void CDynamicRowListBox::onEnter(wxMouseEvent&) {
    m_mouseInside = true;
    if (takeKeysInActiveWindow(this)) return;
    // Without a window manager the window turns active only after the pointer has come in.
    CallAfter([this] {
        // By the time this runs the pointer may have left again, and the keys must then stay where
        // they are.
        if (m_mouseInside) takeKeysInActiveWindow(this);
    });
}

void CDynamicRowListBox::onLeave(wxMouseEvent&) {
    m_mouseInside = false;
    // The name box beside the pointer goes with it (also when a dialog opens over the list).
    m_hover = SItemHit();
    repaint();
}

// The system has taken the mouse away, so no release will come: whatever was going on is
// cancelled. Both calls can be made without a gesture under way. wxWidgets expects a window that
// captures the mouse to handle this event.
void CDynamicRowListBox::onCaptureLost(wxMouseCaptureLostEvent&) {
    m_scrubbing = false;
    endDrag(true);
    endResize(true);
}

void CDynamicRowListBox::onCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_DELETE)
        deleteSelection();
    else if (event.GetKeyCode() != WXK_ESCAPE || !cancelGesture())
        event.Skip();
}

void CDynamicRowListBox::onKeyDown(wxKeyEvent& event) {
    if (event.ControlDown() && event.GetKeyCode() == 'A')
        selectAll();
    else
        event.Skip();
}

// ---- gestures ----

void CDynamicRowListBox::startGesture(const wxPoint& pointer) {
    // An armed edge goes before a drag, so gripping an item's edge doesn't move it. A drag needs
    // more than 5 pixels in one direction: pressed at x = 100, the pointer starts nothing at 105
    // and a drag at 106. That keeps a slightly shaky click a click.
    if (m_resizeArmed && !m_resizing && m_hover.item && m_hover.item->isResizable()) {
        m_resizeArmed = false;
        beginResize();
    } else if (!m_resizing && !m_dragging && m_pressed.item && m_pressed.item->isDraggable() &&
               m_mouseDownPosition.x >= 0 && m_mouseDownPosition.y >= 0 &&
               (std::abs(pointer.x - m_mouseDownPosition.x) > 5 || std::abs(pointer.y - m_mouseDownPosition.y) > 5)) {
        beginDrag();
    }
}

bool CDynamicRowListBox::cancelGesture() {
    // A press on an item still held counts too: the moves that begin its drag may not have come yet.
    if (!m_dragging && !m_resizing && !m_pressed.item) return false;
    // Stays set until the button is let go, so the rest of the held press neither starts a new
    // gesture nor scrubs. The return value tells the caller that the key was used.
    m_gestureCancelled = true;
    m_resizeArmed = false;
    if (m_dragging) endDrag(true);
    if (m_resizing) endResize(true);
    return true;
}

// ---- dragging ----

void CDynamicRowListBox::beginDrag() {
    if (!m_pressed.item) {
        endDrag(true);
        return;
    }
    // If the selection belongs to another row than the pressed item, that item is dragged alone.
    if (m_selectionRow != m_pressed.rowIndex) {
        m_selection.clear();
        m_selection.push_back(m_pressed.item);
        m_selectionRow = m_pressed.rowIndex;
    }
    m_dragItems.clear();
    // The selection may hold items that can't be dragged; they stay selected but are left behind.
    for (auto& item : m_selection)
        if (item->isDraggable()) m_dragItems.push_back(item);
    m_drag = m_pressed;
    m_dragging = true;
    if (m_dragListener) m_dragListener->onDragStart(this, m_drag.rowIndex, m_drag.indexInRow);
    // With the capture, moves and the release still arrive when the pointer leaves the window. The
    // timer below scrolls while the pointer rests in an edge zone and sends no moves.
    if (!HasCapture()) CaptureMouse();
    m_ghostBitmaps.clear();
    m_autoScrollTimer.Start(5, wxTIMER_CONTINUOUS);
}

void CDynamicRowListBox::dragMove() {
    if (m_dragListener) m_dragListener->onDragMove(this, m_drag.rowIndex, m_drag.indexInRow);
}

void CDynamicRowListBox::endDrag(bool cancel) {
    // A cancel goes through the clean-up even without a drag, so it can be called in any state.
    if (!m_dragging && !cancel) return;
    const bool wasDragging = m_dragging;
    // Cleared before the listener is called, so a repaint or a new gesture from there no longer
    // finds a drag. m_drag is needed for that call and is reset after it.
    m_dragging = false;
    if (HasCapture()) ReleaseMouse();
    if (!cancel && wasDragging && m_dragListener)
        m_dragListener->onDragEnd(this, m_drag.rowIndex, m_drag.indexInRow,
                                  m_mousePosition.x + int(m_smoothScrolling->current.load()) -
                                      (m_wrapped ? 0 : kLeftMargin));
    m_autoScrollTimer.Stop();
    m_smoothScrolling->fine.store(false);
    // Auto-scrolling sets its target ahead of the view; without this the list would glide on after
    // the drop.
    stopScrollingHere();
    m_ghostBitmaps.clear();
    m_dragItems.clear();
    m_drag = SItemHit();
    repaint();
}

// ---- resizing ----

void CDynamicRowListBox::beginResize() {
    m_resize = m_hover;
    m_resizing = true;
    // A resize moves more than its item (what follows it, what is anchored to it): a cancel puts every
    // row back as it was.
    m_spansBeforeResize.clear();
    // The records hold the items themselves, so one that is removed during the resize still exists
    // when a cancel puts it back. They are taken before the listener hears of the resize and can
    // change anything.
    for (auto& row : m_rows) {
        auto& spans = m_spansBeforeResize.emplace_back();
        for (int i = 0; i < row->getItemCount(); ++i) {
            ItemP item = row->getItem(i);
            spans.push_back({item, item->getFrom(), item->getTo()});
        }
    }
    if (m_resizeListener) m_resizeListener->onResizeStart(this, m_resize.rowIndex, m_resize.indexInRow);
    if (!HasCapture()) CaptureMouse();
    m_autoScrollTimer.Start(5, wxTIMER_CONTINUOUS);
}

void CDynamicRowListBox::updateResize() {
    if (!m_resizing || !m_resize.item) return;
    // -1 stands for no limit: unless the listener gives a value above 0, the checks below skip it.
    double minimum = -1, maximum = -1;
    if (m_resizeListener)
        m_resizeListener->getResizeLimits(this, m_resize.rowIndex, m_resize.indexInRow, minimum, maximum);
    double t = timeAtPoint(m_mousePosition.x, m_mousePosition.y);
    auto& item = *m_resize.item;
    // The start moves and the end stays. With an item from 10 to 20, limits of 3 and 8 and the
    // pointer at 5, the maximum raises the start to 12; with the pointer at 19 the minimum lowers
    // it to 17. Without limits one second remains, and the start doesn't go below 0.
    if (m_resizeLeftEdge) {
        t = std::min(t, item.getTo() - 1);
        t = std::max(t, 0.0);
        if (minimum > 0) t = std::min(t, item.getTo() - minimum);
        if (maximum > 0) t = std::max(t, item.getTo() - maximum);
        item.setFrom(t);
    } else {
        t = std::max(t, item.getFrom() + 1);
        // The end follows the pointer no further than the end of all rows. With a start of 10, a
        // maximum of 8 and the pointer at 25, the item ends at 18. The minimum is applied last and
        // so wins over the other limits.
        double limit = getEndTime();
        if (maximum > 0) limit = std::min(limit, item.getFrom() + maximum);
        t = std::min(t, limit);
        if (minimum > 0) t = std::max(t, item.getFrom() + minimum);
        item.setTo(t);
    }
    repaint();
}

void CDynamicRowListBox::endResize(bool cancel) {
    if (!m_resizing && !cancel) return;
    const bool wasResizing = m_resizing;
    m_resizing = false;
    if (HasCapture()) ReleaseMouse();
    // Must come before the records are cleared on the next line. The listener's onResizeEnd is not
    // called for a cancel.
    if (cancel && wasResizing) restoreSpansBeforeResize();
    m_spansBeforeResize.clear();
    if (!cancel && wasResizing && m_resizeListener)
        m_resizeListener->onResizeEnd(this, m_resize.rowIndex, m_resize.indexInRow,
                                      m_mousePosition.x + int(m_smoothScrolling->current.load()) -
                                          (m_wrapped ? 0 : kLeftMargin));
    m_autoScrollTimer.Stop();
    m_smoothScrolling->fine.store(false);
    stopScrollingHere();
    m_resize = SItemHit();
    m_resizeArmed = false;
    m_resizeLeftEdge = false;
    repaint();
}

void CDynamicRowListBox::restoreSpansBeforeResize() {
    for (size_t r = 0; r < m_rows.size() && r < m_spansBeforeResize.size(); ++r) {
        auto& row = m_rows[r];
        const auto& spans = m_spansBeforeResize[r];
        // Compares the items themselves, in order, not just their number. When they match, setting
        // the times back is enough and the row's list needn't be rebuilt.
        bool same = row->getItemCount() == int(spans.size());
        for (int i = 0; same && i < row->getItemCount(); ++i) same = row->getItem(i) == spans[size_t(i)].item;
        if (!same) {
            // An item the resize took out (a caption squeezed to nothing) comes back in its place.
            auto* items = dynamic_cast<CDynamicRowListBoxRowImpl*>(row.get());
            // A row of another type can't be refilled from here and is left as it is.
            if (!items) continue;
            items->clearItems();
            for (const auto& span : spans) items->addItem(span.item);
        }
        for (const auto& span : spans) {
            span.item->setFrom(span.from);
            span.item->setTo(span.to);
        }
    }
}

// ---- auto-scrolling ----

int CDynamicRowListBox::edgeZone() {
    // Tells where the pointer asks for auto-scrolling: -1 left, 1 right, -2 up, 2 down, 0 nowhere.
    // A zone counts only while there is content beyond that edge, and without an enabled bar there
    // is nothing to scroll. paintOverlay and onTimer both go by it, so the strip appears when the
    // list really scrolls.
    if (!m_scrollBar || !m_scrollBar->IsEnabled()) return 0;
    const int z = m_autoScrollZone;
    const wxSize size = GetClientSize();
    if (!m_wrapped) {
        if (m_mousePosition.x <= z && scrollPosition() > 0) return -1;
        // With a window 800 wide and a zone of 20, the right zone begins at x = 780 and ends its
        // effect once the content's end is in view.
        if (m_mousePosition.x >= size.GetWidth() - z && scrollPosition() + size.GetWidth() < getEndX()) return 1;
        return 0;
    }
    const int current = int(m_smoothScrolling->current.load());
    if (m_mousePosition.y <= z && current > 0) return -2;
    // Down while lines lie below the window (the end across says nothing about the height).
    if (m_mousePosition.y >= size.GetHeight() - z && current + size.GetHeight() < countLines() * lineHeight()) return 2;
    return 0;
}

void CDynamicRowListBox::onTimer(wxTimerEvent&) {
    auto& scrolling = *m_smoothScrolling;
    // Each tick moves the target 30 pixels on, while the fine mode lets the view follow by at most
    // one pixel a step. The target thus stays ahead and the speed is even; the limits keep it
    // within the content.
    switch (edgeZone()) {
        case -1:
        case -2:
            scrolling.fine.store(true);
            scrolling.target.store(std::max(scrolling.target.load() - 30, 0));
            break;
        case 1:
            scrolling.fine.store(true);
            scrolling.target.store(std::min(scrolling.target.load() + 30, m_scrollBar->GetRange()));
            break;
        case 2:
            scrolling.fine.store(true);
            scrolling.target.store(
                std::min(scrolling.target.load() + 30, countLines() * lineHeight() - GetClientSize().GetHeight()));
            break;
        default:
            // Outside the zones the target that has run ahead is dropped, so scrolling ends as
            // soon as the pointer leaves the edge.
            stopScrollingHere();
            break;
    }
    // The thumb shows where the view is now, not the target it is heading for.
    m_scrollBar->SetThumbPosition(int(scrolling.current.load()));
    m_scrollBar->Refresh();
}

}  // namespace med
