/*
 * Draws a transition on the timeline from a cached bitmap that holds the faded icon of its effect
 * and its duration. The first draw after a reset builds the bitmap under m_lock and later draws
 * only copy it. Changing the effect or calling clearCachedBitmap drops it. Pasting goes through
 * canAssign and assign, which accept other transitions only.
 */
#include "med/timeline/TrackListBoxVideoTransitionItem.h"

#include <tinyxml.h>
#include <wx/dcmemory.h>

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/RenderingHelpers.h"
#include "vesk/Exception.h"

namespace med {

CTrackListBoxVideoTransitionItem::CTrackListBoxVideoTransitionItem(ITrackListBoxHost*, IDynamicRowListBoxRow* row,
                                                                   double from, double to)
    : CTrackListBoxCommonItem(row, from, to) {
    setVisible(true);
    setSelectable(true);
    setResizable(true);
    setResizeEdges(2);
    setDraggable(false);
    setLayer(-10);
}

CTrackListBoxVideoTransitionItem::~CTrackListBoxVideoTransitionItem() = default;

void CTrackListBoxVideoTransitionItem::setPlugin(vesk::P<CPluginItem> plugin) {
    m_plugin = std::move(plugin);
    // The cached bitmap still shows the old effect's icon, so the next draw has to build a new
    // one.
    m_previewBitmap.reset();
}

void CTrackListBoxVideoTransitionItem::clearCachedBitmap() {
    // Keeps the bitmap from being deleted while drawUnguarded is using it.
    std::lock_guard lock(m_lock);
    m_previewBitmap.reset();
}

bool CTrackListBoxVideoTransitionItem::canAssign(CDynamicRowListBoxRowItem* other) {
    return dynamic_cast<CTrackListBoxVideoTransitionItem*>(other) != nullptr;
}

void CTrackListBoxVideoTransitionItem::assign(CDynamicRowListBoxRowItem* other) {
    auto* transition = dynamic_cast<CTrackListBoxVideoTransitionItem*>(other);
    if (!transition) return;
    setPlugin(transition->getPlugin());
    setAutoResizable(transition->isAutoResizable());
    m_manual = transition->isManual();
    // The start stays and only the length is taken over: a transition at 10 that is given one of
    // length 2 ends at 12.
    setTo(getFrom() + transition->getDuration());
}

void CTrackListBoxVideoTransitionItem::writeXml(TiXmlElement& element) {
    CTrackListBoxCommonItem::writeXml(element);
    element.SetAttribute("type", "CTrackListBoxVideoTransitionItem");
}

void CTrackListBoxVideoTransitionItem::draw(wxDC& dc, const SRowDrawContext& context) {
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxVideoTransitionItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = integerRect(context);
    if (!rectanglesTouch(rect, context.clipRect)) return;
    std::lock_guard lock(m_lock);
    // The size of the cached bitmap is not compared with the rectangle, so a new width or duration
    // shows only after the cache has been cleared.
    if (!m_previewBitmap) {
        // At least one pixel each way, because an image of zero size is invalid.
        wxImage empty(std::max(1, rect.width), std::max(1, rect.height), true);
        empty.InitAlpha();
        std::fill_n(empty.GetAlpha(), size_t(empty.GetWidth()) * size_t(empty.GetHeight()), (unsigned char)0);
        auto preview = std::make_unique<wxBitmap>(empty);
        if (m_plugin) {
            // Lives only in this block, so the bitmap is deselected before it is moved and drawn.
            // Without an effect the bitmap stays fully transparent.
            wxMemoryDC pdc(*preview);
            if (const wxBitmap* icon = m_plugin->getFadedIcon(); icon && icon->IsOk() && icon->GetWidth() < rect.width)
                pdc.DrawBitmap(*icon, (preview->GetWidth() - icon->GetWidth()) / 2,
                               (preview->GetHeight() - icon->GetHeight()) / 2, true);
            std::unique_ptr<wxBitmap> label(renderDurationLabel(getDuration(), 0, wxString(), 0, true));
            // Leaves 4 pixels on either side: a label 40 wide needs an item at least 48 wide.
            if (label && rect.width >= label->GetWidth() + 8) pdc.DrawBitmap(*label, 4, 4, true);
        }
        m_previewBitmap = std::move(preview);
    }
    dc.DrawBitmap(*m_previewBitmap, rect.x, rect.y, false);
}

void CTrackListBoxVideoTransitionItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    wxRect rect = integerRect(context);
    dc.SetPen(wxPen(vesk::getGlobal<CSkinManager>()->getColour(17), 2, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(rect, 5);
    const double duration = getDuration();
    // Affects the handles only, as the outline is already drawn: at 1.2 they are placed as for an
    // item 20 wide, at 1.5 by the real width.
    if (duration >= 1.0 && duration < 1.5) rect.width = 20;
    drawResizeHandles(dc, rect, 10, context);
}

}  // namespace med
