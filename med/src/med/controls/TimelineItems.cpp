/*
 * Places items on a row of the time line, paints them, finds the one under the pointer and answers
 * layout questions about their extent. A row receives a context whose matrix maps its own
 * coordinates to window pixels, and derives one for each item with forItem; the item's drawing and
 * hit testing expect that derived context. Rows keep their latest end and a search index for line
 * ranges until an item's span or visibility changes, which a counter shared by all items reveals.
 * Painting searches by start time, so a caller that appends or moves items has to sort them before
 * the row is drawn.
 */
#include "med/controls/TimelineItems.h"

#include <tinyxml.h>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/pen.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "vesk/Exception.h"

namespace med {

// The difference is taken without sign, so 5.0 to 5.00005 counts as empty, and so does the default
// 0 to 0.
bool SRowDrawContext::isSpanEmpty() const { return std::fabs(visibleFrom - visibleTo) < 0.0001; }

// Call this on the row's context; on one already made for an item the start would be added twice.
SRowDrawContext SRowDrawContext::forItem(const CDynamicRowListBoxRowItem& item) const {
    SRowDrawContext copy = *this;
    // The shift is in seconds and has to act before the scaling: at 100 pixels a second an item
    // from 3 begins 300 pixels along the row, not 3.
    copy.matrix = graphics::CMatrixD::product(graphics::CMatrixD::translation(item.getFrom(), 0), matrix);
    return copy;
}

// An item without a row has height 0, so its rectangle is flat and hitTest cannot succeed.
int CDynamicRowListBoxRowItem::rowHeight() const { return m_row ? m_row->getHeight() : 0; }

// The rectangle begins at x = 0, not at m_from, because the context's matrix already stands at the
// item's start.
graphics::CRectD CDynamicRowListBoxRowItem::pixelRect(const SRowDrawContext& context) {
    return graphics::CMatrixD::transformRect(context.matrix, graphics::CRectD(0, 0, getDuration(), rowHeight()));
}

// The bitmap that render returns is owned here and deleted here or with the cache. The cache is
// checked by size alone, so a caller whose picture changes at the same size must reset it.
void drawItemStrip(wxDC& dc, const wxRect& rect, const wxRect& clip, std::unique_ptr<wxBitmap>& cache,
                   bool useMask, const std::function<wxBitmap*(int width, int height)>& render) {
    // A strip outside the part being painted is neither drawn nor made: rows that draw all their items
    // (the music row's lanes) would otherwise make a picture for each item of a long show.
    if (!clip.IsEmpty() && !rect.Intersects(clip)) return;
    // The part beyond the window keeps the cut ends' rounded corners out of sight.
    const int margin = 32;
    // With a clip 1000 wide the limit is 4096. A strip 20000 wide at x = -5000, the clip starting
    // at 0, is rendered from -32 to 1032, that is 1064 pixels.
    const int limit = std::max(4096, 3 * clip.width);
    if (rect.width > limit) {
        const int left = std::max(rect.x, clip.x - margin);
        const int right = std::min(rect.x + rect.width, clip.x + clip.width + margin);
        if (right <= left) return;
        const std::unique_ptr<wxBitmap> part(render(right - left, rect.height));
        if (part && part->IsOk()) dc.DrawBitmap(*part, left, rect.y, useMask);
        return;
    }
    // The cached width is at least 1, so the comparison uses the same lower bound; otherwise a
    // strip of width 0 would be made anew at every paint.
    if (cache && (cache->GetWidth() != std::max(1, rect.width) || cache->GetHeight() != rect.height)) cache.reset();
    if (!cache) cache.reset(render(std::max(1, rect.width), rect.height));
    if (cache && cache->IsOk()) dc.DrawBitmap(*cache, rect.x, rect.y, useMask);
}

// Position and size are truncated separately: x 10.6 with width 5.6 gives 10 and 5, ending at 15
// though the exact edge is 16.2.
wxRect CDynamicRowListBoxRowItem::integerRect(const SRowDrawContext& context) {
    const graphics::CRectD r = pixelRect(context);
    return wxRect(int(r.x), int(r.y), int(r.width), int(r.height));
}

// The outline itself does not hit: with x = 10 and width 5 only 11 to 14 count. An invisible or
// unselectable item is never hit.
bool CDynamicRowListBoxRowItem::hitTest(int x, int y, const SRowDrawContext& context) {
    if (!m_selectable || !m_visible) return false;
    if (!(m_to >= context.visibleFrom && context.visibleTo >= m_from)) return false;
    const wxRect r = integerRect(context);
    return r.x < x && x < r.x + r.width && r.y < y && y < r.y + r.height;
}

// The grips lie in a band 10 pixels high near the middle of the item: with height 50 and edgeWidth
// 8 it runs from 21 to 31 below the top. Bit 1 of m_resizeEdges allows the left grip, bit 2 the
// right one.
int CDynamicRowListBoxRowItem::hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) {
    const graphics::CRectD r = pixelRect(context);
    double width = r.width;
    const double duration = getDuration();
    // Short items keep grips a user can reach.
    if (duration >= 1.0 && duration < 1.5) width = 20;
    // Two grips must fit side by side, or neither is offered.
    if (2.0 * edgeWidth > width) return 0;
    const double top = r.y + (r.height - edgeWidth) * 0.5;
    if (y < top || y > top + 10) return 0;
    if ((m_resizeEdges & 1) && x - r.x < edgeWidth) return -1;
    if ((m_resizeEdges & 2) && (r.x + width) - x < edgeWidth) return 1;
    return 0;
}

void CDynamicRowListBoxRowItem::draw(wxDC& dc, const SRowDrawContext& context) {
    if (!m_visible) return;
    // Cairo DCs build a new pen and brush on every set: a row of items keeps the ones it has.
    if (!(dc.GetBrush() == *wxGREEN_BRUSH)) dc.SetBrush(*wxGREEN_BRUSH);
    if (!(dc.GetPen() == *wxBLACK_PEN)) dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(integerRect(context));
}

void CDynamicRowListBoxRowItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    if (!m_visible) return;
    const bool selected = std::find(context.selectedItems.begin(), context.selectedItems.end(), this) !=
                          context.selectedItems.end();
    if (context.hoveredItem != this && !selected) return;
    // One pixel less each way keeps the frame inside the item's rectangle. DrawLine leaves out its
    // end point, and the next line starts there, so the four lines close the frame.
    wxRect r = integerRect(context);
    r.width -= 1;
    r.height -= 1;
    dc.SetPen(*wxRED_PEN);
    const int right = r.x + r.width, bottom = r.y + r.height;
    dc.DrawLine(r.x, r.y, right, r.y);
    dc.DrawLine(right, r.y, right, bottom);
    dc.DrawLine(right, bottom, r.x, bottom);
    dc.DrawLine(r.x, bottom, r.x, r.y);
}

bool CDynamicRowListBoxRowItem::canAssign(CDynamicRowListBoxRowItem*) { return false; }

// Throws for any argument, matching canAssign, which refuses everything; a subclass that accepts
// items has to override both.
void CDynamicRowListBoxRowItem::assign(CDynamicRowListBoxRowItem*) {
    throw vesk::CError(vesk::String("Base class for the row items are not assignable!"),
                       vesk::String("CDynamicRowListBoxRowItem not assignable"));
}

void CDynamicRowListBoxRowItem::writeXml(TiXmlElement& element) {
    element.SetDoubleAttribute("from", m_from);
    element.SetDoubleAttribute("to", m_to);
    element.SetAttribute("layer", m_layer);
    element.SetAttribute("selectable", m_selectable ? "true" : "false");
    element.SetAttribute("visible", m_visible ? "true" : "false");
    element.SetAttribute("resizable", m_resizable ? "true" : "false");
    element.SetAttribute("draggable", m_draggable ? "true" : "false");
}

// The flag is only ever set, never cleared. The lock lets one thread mark the item while another
// asks isDetached.
void CDynamicRowListBoxRowItem::markDetached() {
    wxCriticalSectionLocker lock(m_lock);
    m_detached = true;
}

bool CDynamicRowListBoxRowItem::isDetached() {
    wxCriticalSectionLocker lock(m_lock);
    return m_detached;
}

// The counter is shared, so a change in another row also drops this row's values; that costs a
// recalculation but never leaves a stale one. The false answer comes once per change, after which
// the valid flags tell what must be rebuilt.
bool CDynamicRowListBoxRowImpl::spansCurrent() {
    const uint64_t generation = CDynamicRowListBoxRowItem::spanGeneration();
    if (generation == m_spanGeneration) return true;
    m_spanGeneration = generation;
    m_endValid = false;
    m_lineIndexValid = false;
    return false;
}

void CDynamicRowListBoxRowImpl::itemsChanged() {
    m_endValid = false;
    m_lineIndexValid = false;
}

// Creating an item does not move the shared counter, so the index is dropped here by hand. The
// counter is compared first because an end may only be extended while it is current: 12 becomes 15
// when an item from 10 to 15 is added.
void CDynamicRowListBoxRowImpl::addItem(const vesk::P<CDynamicRowListBoxRowItem>& item) {
    const bool current = spansCurrent();
    m_items.push_back(item);
    m_lineIndexValid = false;
    // Appending keeps the end up to date: the new item only extends it.
    if (current && m_endValid && item && item->isVisible()) m_end = std::max(m_end, item->getTo());
}

// Unlike removeItemAt, this neither calls onRemoved nor marks the items detached.
void CDynamicRowListBoxRowImpl::clearItems() {
    m_items.clear();
    itemsChanged();
}

// The index is not checked and must be valid. onRemoved runs while the row still holds the item,
// since erasing may release it.
void CDynamicRowListBoxRowImpl::removeItemAt(int index) {
    m_items[size_t(index)]->onRemoved();
    m_items.erase(m_items.begin() + index);
    itemsChanged();
}

// Invisible items do not count, and the result is never below 0, which is also the answer for an
// empty row.
double CDynamicRowListBoxRowImpl::getEndTime() {
    spansCurrent();
    if (!m_endValid) {
        double end = 0;
        for (const auto& item : m_items)
            if (item->isVisible()) end = std::max(end, item->getTo());
        m_end = end;
        m_endValid = true;
    }
    return m_end;
}

// Items 0–10, 2–4 and 5–12 give the starts 0, 2, 5 and the latest ends 10, 10, 12. Both lists
// never descend, which the binary searches in getLineRange need even though the items' own ends do
// not rise steadily.
void CDynamicRowListBoxRowImpl::buildLineIndex() {
    m_lineStarts.clear();
    m_lineLatestEnds.clear();
    m_lineIndexOrdered = true;
    double previousFrom = -std::numeric_limits<double>::infinity();
    double latestEnd = -std::numeric_limits<double>::infinity();
    for (const auto& item : m_items) {
        const double from = item->getFrom(), to = item->getTo();
        // Written so that a NaN also leaves the items unordered.
        if (!(previousFrom <= from) || !(from <= to)) {
            m_lineIndexOrdered = false;
            break;
        }
        previousFrom = from;
        latestEnd = std::max(latestEnd, to);
        m_lineStarts.push_back(from);
        m_lineLatestEnds.push_back(latestEnd);
    }
    if (!m_lineIndexOrdered) {
        m_lineStarts.clear();
        m_lineLatestEnds.clear();
    }
    // Set for unordered items too, so that the failed attempt is not repeated for every line.
    m_lineIndexValid = true;
}

void CDynamicRowListBoxRowImpl::getLineRange(double lineFrom, double lineTo, double& from, double& to) {
    from = lineTo;
    to = lineFrom;
    const double window = lineTo - lineFrom;
    size_t first = 0, last = m_items.size();
    spansCurrent();
    if (!m_lineIndexValid) buildLineIndex();
    // Ordered items that end before the line or start after it change nothing below; any other case
    // looks at every item.
    if (m_lineIndexOrdered && lineFrom <= lineTo && m_lineStarts.size() == m_items.size()) {
        // With latest ends 10, 10, 12 and a line from 11 to 20 the search starts at the third
        // item. An item ending exactly at lineFrom is kept, as the tests below include equal
        // bounds.
        first = size_t(std::lower_bound(m_lineLatestEnds.begin(), m_lineLatestEnds.end(), lineFrom) -
                       m_lineLatestEnds.begin());
        last = size_t(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), lineTo) - m_lineStarts.begin());
    }
    for (size_t i = first; i < last; ++i) {
        CDynamicRowListBoxRowItem* item = m_items[i].get();
        const double itemFrom = item->getFrom(), itemTo = item->getTo();
        // An item longer than a line is split across lines.
        if (item->getDuration() > window &&
            ((itemFrom <= lineTo && lineTo <= itemTo) || (lineFrom <= itemTo && itemTo <= lineTo))) {
            from = lineFrom;
            to = std::min(lineTo, itemTo);
        }
        if (itemFrom >= lineFrom && itemTo <= lineTo) {
            from = std::min(from, itemFrom);
            to = std::max(to, itemTo);
        }
    }
    // Nothing fitted, or only an item of no length: the whole line is returned, so the range is
    // not left reversed.
    if (from >= to) {
        from = lineFrom;
        to = lineTo;
    }
}

// The items must be in order of their starts, both for the search and for stopping at the first
// one beyond visibleTo.
void CDynamicRowListBoxRowImpl::draw(wxDC& dc, const SRowDrawContext& context) {
    const bool empty = context.isSpanEmpty();
    dc.SetClippingRegion(context.clipRect);
    size_t start = 0;
    if (context.visibleFrom != 0) {
        size_t lo = 0, hi = m_items.size();
        // Starts 0, 10, 20, 30, 40, 50 with visibleFrom 25 narrow to lo = 1, so painting begins
        // with the item at 10; the checks in the loop then drop what is not visible.
        while (hi - lo > 2) {
            const size_t mid = lo + (hi - lo) / 2;
            if (context.visibleFrom < m_items[mid]->getFrom())
                hi = mid;
            else
                lo = mid;
        }
        start = lo;
    }
    CDynamicRowListBoxRowItem* hovered = nullptr;
    SRowDrawContext hoveredContext;
    std::vector<std::pair<CDynamicRowListBoxRowItem*, SRowDrawContext>> selected;
    for (size_t i = start; i < m_items.size(); ++i) {
        CDynamicRowListBoxRowItem* item = m_items[i].get();
        const double from = item->getFrom(), to = item->getTo();
        if (!empty) {
            if (from > context.visibleTo) break;
            // Starts inside, ends inside or covers the span. For 10–20, an item 5–10 fails all
            // three, while 20–25 passes the first.
            const bool shown = (context.visibleFrom <= from && from <= context.visibleTo) ||
                               (context.visibleFrom < to && to <= context.visibleTo) ||
                               (from <= context.visibleFrom && to >= context.visibleTo);
            if (!shown) continue;
        }
        SRowDrawContext itemContext = context.forItem(*item);
        item->draw(dc, itemContext);
        if (item == context.hoveredItem) {
            hovered = item;
            hoveredContext = itemContext;
        }
        if (std::find(context.selectedItems.begin(), context.selectedItems.end(), item) != context.selectedItems.end())
            selected.emplace_back(item, itemContext);
    }
    // Selection frames above every item of the row.
    if (hovered) hovered->drawSelection(dc, hoveredContext);
    // Drawn after the hovered frame, so selected frames lie on top.
    for (auto& [item, itemContext] : selected) item->drawSelection(dc, itemContext);
    // This lifts all clipping from the DC, including a region set before the call.
    dc.DestroyClippingRegion();
}

// Every item is tested, so order does not matter here. On a miss the three output values stay
// untouched.
vesk::P<CDynamicRowListBoxRowItem> CDynamicRowListBoxRowImpl::hitTest(const SRowDrawContext& context, int x, int y,
                                                                      int& offsetX, int& offsetY, int& index) {
    int winner = -1;
    SRowDrawContext winnerContext;
    for (size_t i = 0; i < m_items.size(); ++i) {
        SRowDrawContext itemContext = context.forItem(*m_items[i]);
        if (!m_items[i]->hitTest(x, y, itemContext)) continue;
        // At equal layers the later item wins, which is also the one draw paints on top.
        if (winner < 0 || m_items[i]->getLayer() >= m_items[size_t(winner)]->getLayer()) {
            winner = int(i);
            winnerContext = itemContext;
        }
    }
    if (winner < 0) return nullptr;
    const graphics::CPointD origin = graphics::CMatrixD::transformPoint(winnerContext.matrix, graphics::CPointD{0, 0});
    // Origin minus pointer, so normally negative: a corner at 100 and a pointer at 130 give -30.
    offsetX = int(origin.x) - x;
    offsetY = int(origin.y) - y;
    index = winner;
    return m_items[size_t(winner)];
}

// The items stay in the row; only their flag changes.
void CDynamicRowListBoxRowImpl::detachItems() {
    for (const auto& item : m_items) item->markDetached();
}

void CDynamicRowListBoxRowImpl::removeItem(CDynamicRowListBoxRowItem* item) {
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (found != m_items.end()) m_items.erase(found);
    itemsChanged();
}

// The new item takes the old one's place whatever its start, so the caller may need to sort
// afterwards. Neither onRemoved nor markDetached is called.
void CDynamicRowListBoxRowImpl::replaceItem(CDynamicRowListBoxRowItem* old,
                                            const vesk::P<CDynamicRowListBoxRowItem>& item) {
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == old; });
    if (found != m_items.end()) *found = item;
    itemsChanged();
}

// The end does not depend on order, so it stays valid. Items with equal starts may change places,
// since std::sort does not keep their order.
void CDynamicRowListBoxRowImpl::sortItems() {
    std::sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) { return a->getFrom() < b->getFrom(); });
    m_lineIndexValid = false;
}

int CDynamicRowListBoxRowImpl::indexOfItem(CDynamicRowListBoxRowItem* item) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].get() == item) return int(i);
    return 0;
}

// The others keep their order: A B C D with C moved becomes C A B D. The front is painted first,
// thus beneath the rest, and the move can break the order by start that draw needs.
void CDynamicRowListBoxRowImpl::moveItemToFront(CDynamicRowListBoxRowItem* item) {
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (found != m_items.end()) std::rotate(m_items.begin(), found, found + 1);
    m_lineIndexValid = false;
}

// The last item is painted over the others and wins hitTest among equal layers; order by start can
// be lost here too.
void CDynamicRowListBoxRowImpl::moveItemToBack(CDynamicRowListBoxRowItem* item) {
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const auto& p) { return p.get() == item; });
    if (found != m_items.end()) std::rotate(found, found + 1, m_items.end());
    m_lineIndexValid = false;
}

CEmptyItemData::CEmptyItemData() : m_colour(*wxWHITE) {}

// The comparison is exact and case-sensitive, and unknown text falls back to 0 without an error.
int CEmptyItemData::typeFromString(const wxString& text) { return text == "bt_gradient" ? 1 : 0; }

// Reverses typeFromString for 0 and 1; setType accepts other numbers, which have no name here.
wxString CEmptyItemData::typeToString(int type) {
    if (type == 0) return "bt_singlecolor";
    if (type == 1) return "bt_gradient";
    return wxString();
}

}  // namespace med
