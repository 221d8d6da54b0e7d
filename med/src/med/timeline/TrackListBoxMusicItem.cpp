/*
 * Shows the songs, effects and recordings of the music row as labelled strips and keeps them
 * stacked in lanes. Each item ties a CMusicItem to a time span and draws a prepared strip, which
 * is dropped when its name or colour changes. Adding or removing items makes the row run relayout,
 * which gives each item its lane and sets the row's height. Drawing, hit testing and the selection
 * frame all read that lane through laneRect, so it must be up to date before any of them runs.
 */
#include "med/timeline/TrackListBoxMusicItem.h"

#include <tinyxml.h>

#include <algorithm>
#include <vector>

#include "med/services/Helpers.h"
#include "wxutil/EditorError.h"
#include "med/services/SkinManager.h"
#include "med/timeline/TrackListBoxLanes.h"
#include "vesk/Exception.h"

namespace med {

// A null music is allowed and leaves the file name empty. Members are initialised in the order the
// class declares them, so m_file has to be declared before m_music: it reads the pointer that is
// then moved away.
CTrackListBoxMusicItem::CTrackListBoxMusicItem(ITrackListBoxHost* trackList, vesk::P<CMusicItem> music,
                                               IDynamicRowListBoxRow* row, double from, double to)
    : CTrackListBoxCommonItem(row, from, to),
      m_file(music ? music->getFileName() : wxFileName()),
      m_music(std::move(music)),
      m_trackList(trackList),
      m_initialDuration(to - from) {
    setDisplayName(shownFileName(m_file.GetName()));
    setBackgroundColour(34);
    setResizable(true);
    if (m_music) m_music->setFromPosition(from);
}

CTrackListBoxMusicItem::~CTrackListBoxMusicItem() = default;

// The name is painted into the prepared strip, so a strip made with the old name has to go.
void CTrackListBoxMusicItem::setDisplayName(const wxString& name) {
    m_displayName = name;
    setLabel(name);
    clearCachedBitmap();
}

// The old background is dropped before loading, so a failed load leaves null rather than the
// previous colour, and drawStrip tries again.
void CTrackListBoxMusicItem::setBackgroundColour(int paletteIndex) {
    m_backgroundColour = paletteIndex;
    m_background = nullptr;
    clearCachedBitmap();
    // A missing skin file is reported when the item draws, not when it is made.
    try {
        if (const auto& skin = vesk::getGlobal<CSkinManager>())
            m_background = skin->getTintedBitmapWithAlpha("subtitle.png", skin->getColour(paletteIndex));
    } catch (const CError&) {
    } catch (const vesk::CException&) {
    }
}

wxRect CTrackListBoxMusicItem::laneRect(const SRowDrawContext& context) {
    return lanes::laneRect(pixelRect(context), m_lane);
}

// The time span counts with both its ends, but the pixel borders do not: a strip at x 10 with
// width 3 is hit at 11 and 12 only.
bool CTrackListBoxMusicItem::hitTest(int x, int y, const SRowDrawContext& context) {
    if (!isSelectable() || !isVisible()) return false;
    if (!(getTo() >= context.visibleFrom && context.visibleTo >= getFrom())) return false;
    const wxRect r = laneRect(context);
    return r.x < x && x < r.x + r.width && r.y < y && y < r.y + r.height;
}

// The caller's edge width is ignored; the lanes use their own fixed zone.
int CTrackListBoxMusicItem::hitTestResizeEdge(int x, int y, int, const SRowDrawContext& context) {
    return lanes::resizeEdgeAt(laneRect(context), x, y, context);
}

// Repetitions of a song can share one CMusicItem, which is then told whichever start was set last.
void CTrackListBoxMusicItem::setFrom(double from) {
    if (m_music) m_music->setFromPosition(from);
    CTrackListBoxCommonItem::setFrom(from);
}

void CTrackListBoxMusicItem::draw(wxDC& dc, const SRowDrawContext& context) { drawStrip(dc, context); }

void CTrackListBoxMusicItem::drawStrip(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible()) return;
    // The background is loaded inside the guard, so a missing skin file is logged and the strip
    // left out instead of ending the paint. Without a skin manager nothing is drawn, and the next
    // paint tries again.
    drawGuarded([&] {
        const wxRect rect = laneRect(context);
        if (!m_background) {
            const auto& skin = vesk::getGlobal<CSkinManager>();
            if (!skin) return;
            m_background = skin->getTintedBitmapWithAlpha("subtitle.png", skin->getColour(m_backgroundColour));
        }
        drawItemStrip(dc, rect, context.clipRect, m_stripBitmap, true, [&](int width, int height) {
            return lanes::renderStrip(m_background->getBitmap(), width, height, getDuration(), m_displayName);
        });
    });
}

void CTrackListBoxMusicItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible()) return;
    const bool selected = std::find(context.selectedItems.begin(), context.selectedItems.end(), this) !=
                          context.selectedItems.end();
    if (context.hoveredItem != this && !selected) return;
    lanes::drawSelectionFrame(dc, laneRect(context));
}

void CTrackListBoxMusicItem::writeXml(TiXmlElement& element) {
    // The base goes first, so the type set below stands whatever the base has written.
    CTrackListBoxCommonItem::writeXml(element);
    // Every kind of the music row is stored under this one name.
    element.SetAttribute("type", "CTrackListBoxMusicEffectItem");
}

void CTrackListBoxMusicItem::clearCachedBitmap() { m_stripBitmap.reset(); }

void CTrackListBoxMusicItem::setEditing(bool on) {
    clearCachedBitmap();
    m_editing = on;
}

CTrackListBoxMusicEffectItem::CTrackListBoxMusicEffectItem(ITrackListBoxHost* trackList, vesk::P<CMusicItem> music,
                                                           IDynamicRowListBoxRow* row, double from, double to,
                                                           const wxString& textId, const wxString& defaultText)
    : CTrackListBoxMusicItem(trackList, std::move(music), row, from, to), m_textId(textId), m_defaultText(defaultText) {
    // The base constructor has already set the file's name and colour 34; both are replaced here,
    // so these calls must stay in the body.
    setDisplayName(localizeWx(fromWx(textId), fromWx(defaultText)));
    setBackgroundColour(35);
}

void CTrackListBoxMusicEffectItem::draw(wxDC& dc, const SRowDrawContext& context) { drawStrip(dc, context); }

CTrackListBoxRecordingItem::CTrackListBoxRecordingItem(ITrackListBoxHost* trackList, vesk::P<CMusicItem> music,
                                                       IDynamicRowListBoxRow* row, double from, double to)
    : CTrackListBoxMusicItem(trackList, std::move(music), row, from, to) {
    setDisplayName(shownFileName(getFile().GetName()));
    // Items start out as auto resizable, and recordings opt out. Likewise trimMusic moves a
    // recording earlier to keep its length where it would shorten a song.
    setAutoResizable(false);
    setBackgroundColour(36);
}

void CTrackListBoxRecordingItem::draw(wxDC& dc, const SRowDrawContext& context) { drawStrip(dc, context); }

// ---- the row

CTrackListBoxMusicEffectRow::CTrackListBoxMusicEffectRow() { setHeight(0); }

vesk::P<CTrackListBoxMusicItem> CTrackListBoxMusicEffectRow::getMusicItem(int index) {
    auto item = getItem(index);
    return vesk::P<CTrackListBoxMusicItem>::share(
        vesk::castTo<CTrackListBoxMusicItem>(static_cast<vesk::IBase*>(item.get())));
}

// Items and spans share their index, which is how the lanes find their way back. With crossfade,
// three songs of 10 seconds start at 0, 8.01 and 16.02 and get lanes 0, 1 and 0, so the row is two
// lanes high. Without it, the gap of 0.01 that songPlaces leaves keeps them all in lane 0, since
// touching spans would collide.
void CTrackListBoxMusicEffectRow::relayout() {
    std::vector<CTrackListBoxMusicItem*> items;
    std::vector<lanes::SSpan> spans;
    for (int i = 0; i < getItemCount(); ++i) {
        // The row may hold only CTrackListBoxMusicItem and its subclasses, as the result of the
        // cast is used directly.
        auto* music = vesk::castTo<CTrackListBoxMusicItem>(static_cast<vesk::IBase*>(getItem(i).get()));
        items.push_back(music);
        spans.push_back({music->getFrom(), music->getTo(), false, 0});
    }
    const int maxLane = lanes::assignLanes(spans);
    for (size_t i = 0; i < items.size(); ++i) items[i]->setLane(spans[i].lane);
    lanes::applyHeight(*this, maxLane);
}

void CTrackListBoxMusicEffectRow::addItem(const vesk::P<CDynamicRowListBoxRowItem>& item) {
    // The base changes the list first, because relayout reads the items as they then stand; the
    // removing methods keep the same order.
    CDynamicRowListBoxRowImpl::addItem(item);
    relayout();
}

void CTrackListBoxMusicEffectRow::removeItem(CDynamicRowListBoxRowItem* item) {
    CDynamicRowListBoxRowImpl::removeItem(item);
    relayout();
}

void CTrackListBoxMusicEffectRow::clearItems() {
    CDynamicRowListBoxRowImpl::clearItems();
    // With no items left the highest lane is 0, so the row stays one lane high.
    relayout();
}

void CTrackListBoxMusicEffectRow::removeItemAt(int index) {
    // Removing one item can move others to a lower lane, so all lanes are worked out anew and not
    // just the gap closed.
    CDynamicRowListBoxRowImpl::removeItemAt(index);
    relayout();
}

void CTrackListBoxMusicEffectRow::draw(wxDC& dc, const SRowDrawContext& context) { lanes::drawAll(*this, dc, context); }

}  // namespace med
