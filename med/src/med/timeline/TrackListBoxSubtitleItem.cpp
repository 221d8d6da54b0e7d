/*
 * Draws and hit-tests subtitle strips on the timeline and gives them lanes. The row recomputes the
 * lanes when items are added or removed, and laneRect turns an item's lane into the rectangle that
 * drawing, hit tests and the selection frame share. updateText copies the text out of the graphic
 * document; it goes into a cached strip bitmap, which edits drop so that it is rendered anew.
 * Elements find their way back to the item through a token that the item empties when it ends.
 */
#include "med/timeline/TrackListBoxSubtitleItem.h"

#include <tinyxml.h>

#include <vector>

#include "graphics/TextElement.h"
#include "med/services/SkinManager.h"
#include "med/timeline/TrackListBoxLanes.h"
#include "vesk/Exception.h"
#include "wxutil/EditorError.h"

namespace med {

namespace {

vesk::P<CSkinManagerBitmap> subtitleBackground(int colour) {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return nullptr;
    return skin->getTintedBitmapWithAlpha("subtitle.png", skin->getColour(colour));
}

// A missing skin file is reported when the item draws, not when it is made.
vesk::P<CSkinManagerBitmap> tryBackground(int colour) {
    try {
        return subtitleBackground(colour);
    } catch (const CError&) {
        // Null marks the picture as not loaded. drawUnguarded tries again without a catch of its
        // own, so the error then reaches drawGuarded.
        return nullptr;
    } catch (const vesk::CException&) {
        return nullptr;
    }
}

}  // namespace

// Elements hold this counted token and not the item, so they neither keep the item alive nor close
// a reference cycle through its document. m_item is a plain pointer that the item's destructor
// clears, because the token can outlive the item.
class CTrackListBoxSubtitleItem::COwnerToken : public vesk::CObject {
public:
    explicit COwnerToken(CTrackListBoxSubtitleItem* item) : m_item(item) {}
    CTrackListBoxSubtitleItem* m_item;
};

CTrackListBoxSubtitleItem::CTrackListBoxSubtitleItem(ITrackListBoxHost*, IDynamicRowListBoxRow* row,
                                                     vesk::P<graphics::CGraphicDocument> document, double from,
                                                     double to, bool placement)
    : CTrackListBoxCommonItem(row, from, to),
      m_document(std::move(document)),
      m_normalBackground(tryBackground(21)),
      m_specialBackground(tryBackground(22)),
      m_placement(placement),
      m_ownerToken(vesk::create<COwnerToken>(this)) {
    setResizable(true);
    // Elements already in the document are claimed here; later ones get the token from addElement
    // or linkElement.
    if (m_document)
        for (int i = 0; i < m_document->getCount(); ++i)
            if (auto element = m_document->getElement(i)) element->setAttachment(m_ownerToken);
    updateText();
}

CTrackListBoxSubtitleItem::~CTrackListBoxSubtitleItem() { m_ownerToken->m_item = nullptr; }

wxRect CTrackListBoxSubtitleItem::laneRect(const SRowDrawContext& context) {
    return lanes::laneRect(pixelRect(context), m_lane);
}

bool CTrackListBoxSubtitleItem::hitTest(int x, int y, const SRowDrawContext& context) {
    if (!isSelectable() || !isVisible()) return false;
    // Both ends count: an item from 10 to 15 still passes when the view starts at 15.
    if (!(getTo() >= context.visibleFrom && context.visibleTo >= getFrom())) return false;
    const wxRect r = laneRect(context);
    // The border pixels are left out: with r.x 100 and width 50, x hits from 101 to 149.
    return r.x < x && x < r.x + r.width && r.y < y && y < r.y + r.height;
}

int CTrackListBoxSubtitleItem::hitTestResizeEdge(int x, int y, int, const SRowDrawContext& context) {
    return lanes::resizeEdgeAt(laneRect(context), x, y, context);
}

void CTrackListBoxSubtitleItem::draw(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible() || m_specialUse == kCaption) return;
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxSubtitleItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = laneRect(context);
    if (!rect.Intersects(context.clipRect)) return;
    // A reference, so that a picture loaded here stays in the member for later draws.
    auto& background = m_specialUse == 1 ? m_specialBackground : m_normalBackground;
    if (!background) background = subtitleBackground(m_specialUse == 1 ? 22 : 21);
    if (!background) return;
    drawItemStrip(dc, rect, context.clipRect, m_stripBitmap, true, [&](int width, int height) {
        return lanes::renderStrip(background->getBitmap(), width, height, getDuration(), m_text);
    });
}

void CTrackListBoxSubtitleItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible() || m_specialUse == kCaption) return;
    const bool selected = std::find(context.selectedItems.begin(), context.selectedItems.end(), this) !=
                          context.selectedItems.end();
    if (context.hoveredItem != this && !selected) return;
    lanes::drawSelectionFrame(dc, laneRect(context));
}

void CTrackListBoxSubtitleItem::writeXml(TiXmlElement& element) {
    CTrackListBoxCommonItem::writeXml(element);
    // Set after the base class has written its attributes, because SetAttribute replaces an
    // earlier value of the same name.
    element.SetAttribute("type", "CTrackListBoxSubtitleItem");
}

void CTrackListBoxSubtitleItem::clearCachedBitmap() { m_stripBitmap.reset(); }

// Puts the element into the document and marks this item as its owner. m_text stays as it was
// until updateText runs.
void CTrackListBoxSubtitleItem::addElement(const vesk::P<graphics::CGraphicElement>& element) {
    clearCachedBitmap();
    m_document->addElement(element);
    if (element) element->setAttachment(m_ownerToken);
}

bool CTrackListBoxSubtitleItem::removeElement(const vesk::P<graphics::CGraphicElement>& element) {
    clearCachedBitmap();
    // Takes off this item's own token only: an element that another item has claimed in the
    // meantime keeps that owner.
    if (element && element->getAttachment().get() == static_cast<vesk::IBase*>(m_ownerToken.get()))
        element->setAttachment(nullptr);
    return m_document->removeElement(element);
}

// An element the document already holds is only marked, so linking it twice does not add it twice.
// Without an element or a document nothing happens.
void CTrackListBoxSubtitleItem::linkElement(const vesk::P<graphics::CGraphicElement>& element) {
    if (!element || !m_document) return;
    for (int i = 0; i < m_document->getCount(); ++i)
        if (m_document->getElement(i) == element) {
            element->setAttachment(m_ownerToken);
            return;
        }
    addElement(element);
}

void CTrackListBoxSubtitleItem::unlinkElement(const vesk::P<graphics::CGraphicElement>& element) {
    if (element && m_document) removeElement(element);
}

vesk::P<CTrackListBoxSubtitleItem> CTrackListBoxSubtitleItem::ownerOf(const graphics::CGraphicElement* element) {
    if (!element) return nullptr;
    // A missing attachment or one of another class ends up as null here.
    auto* token = dynamic_cast<COwnerToken*>(element->getAttachment().get());
    if (!token || !token->m_item) return nullptr;
    return vesk::P<CTrackListBoxSubtitleItem>::share(token->m_item);
}

int CTrackListBoxSubtitleItem::getElementCount() const { return m_document ? m_document->getCount() : 0; }

void CTrackListBoxSubtitleItem::updateText() {
    clearCachedBitmap();
    // Cleared first, so a document without a text element leaves text and label empty. The loop
    // returns after the first text element; later ones are not read.
    m_text.clear();
    setLabel(wxString());
    if (!m_document) return;
    for (int i = 0; i < m_document->getCount(); ++i) {
        auto element = m_document->getElement(i);
        if (!element || element->getType() != graphics::GT_TEXT) continue;
        auto* text = vesk::castTo<graphics::CGraphicText>(static_cast<vesk::IBase*>(element.get()));
        wxString line = text->getPlainText();
        // The pair goes first, so that a Windows line break becomes one space and not two.
        line.Replace("\r\n", " ");
        line.Replace("\n", " ");
        line.Replace("\r", " ");
        m_text = line;
        setLabel(line);
        return;
    }
}

void CTrackListBoxSubtitleItem::setEditing(bool on) {
    clearCachedBitmap();
    m_editing = on;
}

// ---- the row

CTrackListBoxSubtitleRow::CTrackListBoxSubtitleRow() { setHeight(0); }

vesk::P<CTrackListBoxSubtitleItem> CTrackListBoxSubtitleRow::getSubtitle(int index) {
    auto item = getItem(index);
    return vesk::P<CTrackListBoxSubtitleItem>::share(
        vesk::castTo<CTrackListBoxSubtitleItem>(static_cast<vesk::IBase*>(item.get())));
}

// Works in two passes: the casts, which can throw, are all done before the first lane is set.
// items and spans run in parallel, so spans[i].lane belongs to items[i].
void CTrackListBoxSubtitleRow::relayout() {
    std::vector<CTrackListBoxSubtitleItem*> items;
    std::vector<lanes::SSpan> spans;
    for (int i = 0; i < getItemCount(); ++i) {
        auto* subtitle = vesk::castTo<CTrackListBoxSubtitleItem>(static_cast<vesk::IBase*>(getItem(i).get()));
        items.push_back(subtitle);
        spans.push_back({subtitle->getFrom(), subtitle->getTo(),
                         subtitle->getSpecialUse() == CTrackListBoxSubtitleItem::kCaption, 0});
    }
    const int maxLane = lanes::assignLanes(spans);
    for (size_t i = 0; i < items.size(); ++i) items[i]->setLane(spans[i].lane);
    lanes::applyHeight(*this, maxLane);
}

// The base class changes the list first, because relayout reads the items back from the row. The
// other overrides that change the list keep the same order.
void CTrackListBoxSubtitleRow::addItem(const vesk::P<CDynamicRowListBoxRowItem>& item) {
    CDynamicRowListBoxRowImpl::addItem(item);
    relayout();
}

void CTrackListBoxSubtitleRow::removeItem(CDynamicRowListBoxRowItem* item) {
    CDynamicRowListBoxRowImpl::removeItem(item);
    relayout();
}

void CTrackListBoxSubtitleRow::clearItems() {
    CDynamicRowListBoxRowImpl::clearItems();
    relayout();
}

void CTrackListBoxSubtitleRow::removeItemAt(int index) {
    CDynamicRowListBoxRowImpl::removeItemAt(index);
    relayout();
}

void CTrackListBoxSubtitleRow::draw(wxDC& dc, const SRowDrawContext& context) { lanes::drawAll(*this, dc, context); }

}  // namespace med
