/*
 * Draws, caches and writes to XML the items of the timeline: a common base, the blank slide, and
 * the base for items that show thumbnails. A blank slide's paint goes through a guard that turns
 * exceptions into one log entry, then builds a strip from a background bitmap and puts the slide
 * number on top. Thumbnails arrive later by event, are kept by time, and cause the strip to be
 * dropped and the list repainted. Changes to an item must drop its cached strip, or the old
 * picture would go on being used.
 */
#include "med/timeline/TrackListBoxItems.h"

#include <cmath>

#include <tinyxml.h>
#include <wx/dcmemory.h>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/controls/DynamicRowListBox.h"
#include "med/timeline/TrackListBoxHost.h"
#include "med/timeline/TrackListBoxThumbnails.h"
#include "vesk/Exception.h"

namespace med {

// ---- common item

CTrackListBoxCommonItem::CTrackListBoxCommonItem(IDynamicRowListBoxRow* row, double from, double to)
    : CDynamicRowListBoxRowItem(row, from, to) {}

int CTrackListBoxCommonItem::hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) {
    return CDynamicRowListBoxRowItem::hitTestResizeEdge(x, y, edgeWidth, context);
}

void CTrackListBoxCommonItem::writeXml(TiXmlElement& element) {
    CDynamicRowListBoxRowItem::writeXml(element);
    element.SetAttribute("autoresizable", m_autoResizable ? "true" : "false");
}

void CTrackListBoxCommonItem::drawResizeHandles(wxDC& dc, const wxRect& rect, int size,
                                                const SRowDrawContext& context) {
    // Handles show on the hovered item only, and only where two fit side by side: at size 10, an
    // item 19 pixels wide gets none.
    if (context.hoveredItem != this || rect.width < 2 * size) return;
    const auto& skin = vesk::getGlobal<CSkinManager>();
    // The handle size serves as the edge width of the hit test too, and a subclass that overrides
    // the test also decides here when the handles light up.
    const bool active = context.resizingItem == this ||
                        hitTestResizeEdge(context.mousePosition.x, context.mousePosition.y, size, context) != 0;
    dc.SetPen(*wxBLACK_PEN);
    dc.SetBrush(wxBrush(skin->getColour(active ? 16 : 15)));
    const int y = rect.y + (rect.height - size) / 2;
    // Bit 1 stands for the left edge and bit 2 for the right, so an item with the value 3 gets
    // both handles.
    if (getResizeEdges() & 1) dc.DrawRectangle(rect.x, y, size, size);
    if (getResizeEdges() & 2) dc.DrawRectangle(rect.x + rect.width - size, y, size, size);
}

// Painting recurs constantly, so only the first failure of each item is logged; the flag is set
// before logging and later errors, even different ones, are dropped.
void CTrackListBoxCommonItem::reportDrawError(const wxString& text) {
    if (m_drawErrorLogged) return;
    m_drawErrorLogged = true;
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) app->logError("Timeline item not drawn: " + text);
}

// Nothing thrown while drawing gets past this point, so one broken item does not stop the painting
// of the others. What was drawn before the exception stays on the dc.
void CTrackListBoxCommonItem::drawGuarded(const std::function<void()>& drawing) {
    try {
        drawing();
    } catch (const vesk::CException& e) {
        reportDrawError(toWx(e.getText()));
    } catch (const std::exception& e) {
        reportDrawError(e.what());
    } catch (...) {
        reportDrawError("unknown error");
    }
}

void CTrackListBoxCommonItem::drawNumber(wxDC& dc, const wxRect& rect) {
    if (m_number <= 0) return;
    const auto& skin = vesk::getGlobal<CSkinManager>();
    const wxFont font = skin->getFont(12);
    dc.SetFont(font);
    dc.SetTextForeground(skin->getColour(48));
    const wxString text = wxString::Format("%i", m_number);
    const double n = double(text.length());
    const double pointSize = font.GetPointSize();
    // Estimates the text width from the point size instead of measuring it: with two digits at 12
    // points, the text starts 2 * 12 - 2 * 1.5 = 21 pixels left of the right edge.
    const double x = (rect.x + rect.width) - (n * pointSize - n * (n - 0.5));
    const double y = rect.height * 0.6 + rect.y;
    dc.DrawText(text, int(x), int(y));
}

void CTrackListBoxCommonItem::drawPictureRowSelection(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = integerRect(context);
    if (!rectanglesTouch(rect, context.clipRect)) return;
    dc.SetPen(*wxRED_PEN);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    // GetRight() is x + width - 1, so this skips an empty clip as well as an item that starts
    // beyond the clip's right end.
    if (context.clipRect.GetRight() < std::max(context.clipRect.x, rect.x) || rect.width < 1) return;
    dc.SetPen(wxPen(vesk::getGlobal<CSkinManager>()->getColour(17), 2, wxPENSTYLE_SOLID));
    dc.DrawRoundedRectangle(rect, 5);
    drawResizeHandles(dc, rect, 10, context);
}

// ---- blank item

CTrackListBoxBlankItem::CTrackListBoxBlankItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                                               vesk::P<CEmptyItemData> data, double from, double to)
    : CTrackListBoxCommonItem(row, from, to), m_itemData(std::move(data)) {
    setAutoResizable(true);
    setDraggable(true);
    setResizable(true);
    // Only the right edge can be dragged; the start follows from the slides before it.
    setResizeEdges(2);
}

CTrackListBoxBlankItem::~CTrackListBoxBlankItem() = default;

// The strip is made from the background, so new data has to drop both; clearing the strip alone
// would bring back the old colour.
void CTrackListBoxBlankItem::setItemData(vesk::P<CEmptyItemData> data) {
    clearCachedBitmap();
    m_backgroundBitmap.reset();
    m_itemData = std::move(data);
}

// The background is kept, as it does not depend on the item's length: a resize, which calls this
// at every step, only has the strip made again.
void CTrackListBoxBlankItem::clearCachedBitmap() { m_stripBitmap.reset(); }

void CTrackListBoxBlankItem::writeXml(TiXmlElement& element) {
    CTrackListBoxCommonItem::writeXml(element);
    element.SetAttribute("type", "CTrackListBoxBlankItem");
}

void CTrackListBoxBlankItem::draw(wxDC& dc, const SRowDrawContext& context) {
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxBlankItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = integerRect(context);
    if (!rectanglesTouch(rect, context.clipRect)) return;
    drawItemStrip(dc, rect, context.clipRect, m_stripBitmap, false, [&](int width, int height) {
        // No caller makes a blank slide without data; a white one stands in.
        const wxColour colour = m_itemData ? m_itemData->getColour() : *wxWHITE;
        const int type = m_itemData ? m_itemData->getType() : 0;
        if (!m_backgroundBitmap) {
            // Type 1 asks for background kind 2; every other type, and missing data, for kind 1.
            m_backgroundBitmap.reset(renderBackgroundBitmap(type == 1 ? 2 : 1, projectAspectRatio(), wxString(), colour));
            ++m_backgroundRenders;
        }
        return renderItemStrip(m_backgroundBitmap.get(), width, height, getDuration());
    });
    // Drawn outside the cached strip, so a new number shows without clearing the cache.
    drawNumber(dc, rect);
}

void CTrackListBoxBlankItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    drawPictureRowSelection(dc, context);
}

// ---- video item base

CTrackListBoxVideoItem::CTrackListBoxVideoItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                                               const wxFileName& file, double from, double to)
    : CTrackListBoxCommonItem(row, from, to), m_fileName(file), m_trackList(trackList) {
    // The track list may be null; the item then has no resolver, and the later uses of both check
    // for that.
    if (trackList) m_resolver = trackList->getThumbnailRequests();
}

CTrackListBoxVideoItem::~CTrackListBoxVideoItem() {
    // The resolver's queue holds a reference while a request is pending, so none is left here.
    m_thumbnails.clear();
    m_resolver = nullptr;
}

// Returns the first thumbnail less than 0.1 from the time, so one held at 2.0 serves 2.05 but not
// 2.2. The item keeps ownership: the pointer is valid only until the thumbnails are cleared.
wxBitmap* CTrackListBoxVideoItem::findThumbnail(double time) {
    for (auto& [at, bitmap] : m_thumbnails)
        if (std::fabs(at - time) < 0.1) return bitmap.get();
    return nullptr;
}

void CTrackListBoxVideoItem::clearCachedBitmap() { m_stripBitmap.reset(); }

void CTrackListBoxVideoItem::clearThumbnails() {
    m_thumbnails.clear();
    if (m_resolver) m_resolver->remove(this);
}

// Adds to the thumbnails already held; where two lie close together, findThumbnail returns the
// earlier arrival.
void CTrackListBoxVideoItem::setThumbnails(CTrackListBoxItemResolverCommandEvent& event) {
    for (int i = 0; i < event.getCount(); ++i)
        m_thumbnails.emplace_back(event.getTime(i), std::make_unique<wxBitmap>(event.getImage(i)));
    clearCachedBitmap();
    if (m_trackList) m_trackList->getRowListBox()->Refresh(true, nullptr);
}

void CTrackListBoxVideoItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    // Hovering is enough to get the outline, without being selected.
    bool selected = context.hoveredItem == this;
    for (auto* item : context.selectedItems) selected = selected || item == this;
    if (!selected) return;
    const wxRect r = integerRect(context);
    dc.SetPen(*wxRED_PEN);
    dc.DrawLine(r.x, r.y, r.x + r.width, r.y);
    dc.DrawLine(r.x + r.width, r.y, r.x + r.width, r.y + r.height);
    dc.DrawLine(r.x + r.width, r.y + r.height, r.x, r.y + r.height);
    dc.DrawLine(r.x, r.y + r.height, r.x, r.y);
}

void CTrackListBoxVideoItem::writeXml(TiXmlElement& element) {
    CTrackListBoxCommonItem::writeXml(element);
    element.SetAttribute("filename", m_fileName.GetFullPath().utf8_str().data());
    element.SetDoubleAttribute("rotation", getRotation());
}

}  // namespace med
