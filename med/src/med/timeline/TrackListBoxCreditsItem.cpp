/*
 * One credits sequence appears on the timeline as two items, one on the picture row and a partner
 * on the credits row. The picture row item holds the credits result, and the partner reads it
 * through its link back. Moving an end of either item moves the same end of the other and writes
 * the new duration into the result. The link has to be cleared before the picture row item goes
 * away, and the partner copes with having none.
 */
#include "med/timeline/TrackListBoxCreditsItem.h"

#include <algorithm>

#include <tinyxml.h>

#include "graphics/ImagePainter.h"
#include "graphics/TextElement.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/controls/DynamicRowListBox.h"
#include "med/timeline/TrackListBoxHost.h"
#include "med/timeline/TrackListBoxLanes.h"
#include "vesk/Exception.h"

namespace med {

namespace {

// The first two are compared with the credits' position, the third with their background.
constexpr int kTimeStamp = 2;
constexpr int kAtTheEnd = 1;
constexpr int kTransparent = 3;

// A missing skin file is reported when the item draws, not when it is made.
vesk::P<CSkinManagerBitmap> partnerBackground(bool quiet) {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return nullptr;
    // With quiet off, an exception from the lookup reaches the caller. A missing skin manager
    // gives null in both modes.
    if (!quiet) return skin->getTintedBitmapWithAlpha("subtitle.png", skin->getColour(23));
    try {
        return skin->getTintedBitmapWithAlpha("subtitle.png", skin->getColour(23));
    } catch (const CError&) {
        return nullptr;
    } catch (const vesk::CException&) {
        return nullptr;
    }
}

}  // namespace

// ---- the partner on the credits row

CTrackListBoxSubtitleCreditsItem::CTrackListBoxSubtitleCreditsItem(ITrackListBoxHost*, IDynamicRowListBoxRow* row,
                                                                   double from, double to)
    : CTrackListBoxCommonItem(row, from, to), m_background(partnerBackground(true)) {
    setAutoResizable(false);
    setDraggable(false);
    setResizable(true);
}

CTrackListBoxSubtitleCreditsItem::~CTrackListBoxSubtitleCreditsItem() = default;

// Null while no credits are linked, so callers check the result first.
vesk::P<CCreditsWizardResult> CTrackListBoxSubtitleCreditsItem::getCreditsResult() const {
    return m_linkedCredits ? m_linkedCredits->getCreditsResult() : nullptr;
}

void CTrackListBoxSubtitleCreditsItem::setFrom(double x) {
    CTrackListBoxCommonItem::setFrom(x);
    if (!m_linkedCredits) return;
    // The base class setter is named explicitly because the linked item's own setFrom would set
    // this item again.
    m_linkedCredits->CTrackListBoxCommonItem::setFrom(x);
    if (auto credits = m_linkedCredits->getCreditsResult()) credits->setDuration(m_linkedCredits->getDuration());
    // The cached strip was drawn for the old length.
    m_linkedCredits->clearCachedBitmap();
}

void CTrackListBoxSubtitleCreditsItem::setTo(double x) {
    CTrackListBoxCommonItem::setTo(x);
    if (!m_linkedCredits) return;
    m_linkedCredits->CTrackListBoxCommonItem::setTo(x);
    if (auto credits = m_linkedCredits->getCreditsResult()) credits->setDuration(m_linkedCredits->getDuration());
    m_linkedCredits->clearCachedBitmap();
}

// The edges are decided anew on each hit test, since the link and the kind of credits can change
// after construction. An unlinked partner cannot be resized.
int CTrackListBoxSubtitleCreditsItem::hitTestResizeEdge(int x, int y, int edgeWidth, const SRowDrawContext& context) {
    if (!m_linkedCredits) {
        setResizable(false);
    } else {
        setResizable(true);
        auto credits = m_linkedCredits->getCreditsResult();
        // Closing credits shown over the movie keep their end at the movie's end.
        const bool overTheEnd =
            credits && credits->getPosition() == kAtTheEnd && credits->getBackground() == kTransparent;
        setResizeEdges(overTheEnd ? 1 : 2);
    }
    return CTrackListBoxCommonItem::hitTestResizeEdge(x, y, edgeWidth, context);
}

// The label is the first text element on the first page, flattened to one line. It is empty when
// there are no credits, no page or no text.
wxString CTrackListBoxSubtitleCreditsItem::getCreditsText() const {
    auto credits = getCreditsResult();
    if (!credits || credits->getDocumentCount() < 1) return wxString();
    auto page = credits->getDocument(0);
    if (!page) return wxString();
    for (int i = 0; i < page->getCount(); ++i) {
        auto element = page->getElement(i);
        if (!element || element->getType() != graphics::GT_TEXT) continue;
        auto* text = vesk::castTo<graphics::CGraphicText>(static_cast<vesk::IBase*>(element.get()));
        wxString line = text->getPlainText();
        // The pair must go first: "Cast\r\nCrew" becomes "Cast Crew" with one space, where
        // replacing the single characters first would leave two.
        line.Replace("\r\n", " ");
        line.Replace("\n", " ");
        line.Replace("\r", " ");
        return line;
    }
    return wxString();
}

wxRect CTrackListBoxSubtitleCreditsItem::stripRect(const SRowDrawContext& context) {
    return lanes::laneRect(pixelRect(context), 0);
}

void CTrackListBoxSubtitleCreditsItem::draw(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible()) return;
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxSubtitleCreditsItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = stripRect(context);
    if (!rect.Intersects(context.clipRect)) return;
    const wxString text = getCreditsText();
    // The constructor tolerates a failed lookup and leaves this null, so drawing tries again, this
    // time letting the error out.
    if (!m_background) m_background = partnerBackground(false);
    if (!m_background) return;
    graphics::CImagePainterDC painter(&dc, 0);
    painter.paint(graphics::CRectD(rect.x, rect.y, rect.width, rect.height), m_background->getBitmap(),
                  graphics::CScaleMargins::fromInts(8, 8, 8, 8), 1.0);
    // The label may take the strip's width less 16 pixels, 184 of 200, and is drawn 4 pixels in,
    // centred vertically. The pointer takes ownership of the rendered bitmap.
    std::unique_ptr<wxBitmap> label(renderDurationLabel(getDuration(), 0, text, rect.width - 16, false));
    if (label && label->IsOk())
        dc.DrawBitmap(*label, rect.x + 4, rect.y + (rect.height - label->GetHeight()) / 2, true);
}

void CTrackListBoxSubtitleCreditsItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible()) return;
    const wxRect rect = stripRect(context);
    if (!rect.Intersects(context.clipRect) || rect.width <= 0) return;
    if (context.clipRect.GetRight() < rect.x || rect.GetRight() < context.clipRect.x) return;
    lanes::drawSelectionFrame(dc, rect);
}

void CTrackListBoxSubtitleCreditsItem::writeXml(TiXmlElement& element) { CTrackListBoxCommonItem::writeXml(element); }

// ---- the item on the picture row

CTrackListBoxCreditsItem::CTrackListBoxCreditsItem(ITrackListBoxHost* trackList, IDynamicRowListBoxRow* row,
                                                   vesk::P<CTrackListBoxSubtitleCreditsItem> subtitleTwin,
                                                   vesk::P<CCreditsWizardResult> creditsResult, double from,
                                                   double to)
    : CTrackListBoxCommonItem(row, from, to),
      m_creditsResult(std::move(creditsResult)),
      m_subtitleTwin(std::move(subtitleTwin)),
      m_trackList(trackList) {
    // Below every other item, so that a click on what lies over the credits reaches that item.
    setLayer(-100);
    setAutoResizable(false);
    applyCreditsKind();
    setResizeEdges(2);
}

// Only credits placed at a time stamp can be dragged. Transparent ones are not resizable here, as
// they draw nothing on this row; their partner offers the resize edges. Without a result the item
// is fixed in place but resizable.
void CTrackListBoxCreditsItem::applyCreditsKind() {
    setDraggable(m_creditsResult && m_creditsResult->getPosition() == kTimeStamp);
    setResizable(!isTransparent());
}

void CTrackListBoxCreditsItem::setCreditsResult(vesk::P<CCreditsWizardResult> creditsResult) {
    m_creditsResult = std::move(creditsResult);
    applyCreditsKind();
    // The strip is rendered from the background, so both caches must go or the old look would
    // remain.
    m_backgroundBitmap.reset();
    clearCachedBitmap();
}

CTrackListBoxCreditsItem::~CTrackListBoxCreditsItem() {
    // The partner may already be linked to other credits, and that link must survive this item.
    if (m_subtitleTwin && m_subtitleTwin->getLinkedCredits() == this) m_subtitleTwin->setLinkedCredits(nullptr);
}

bool CTrackListBoxCreditsItem::isTransparent() const {
    return m_creditsResult && m_creditsResult->getBackground() == kTransparent;
}

void CTrackListBoxCreditsItem::setFrom(double x) {
    CTrackListBoxCommonItem::setFrom(x);
    if (m_creditsResult) m_creditsResult->setDuration(getDuration());
    // Goes to the base class setter for the same reason as in the partner: its override would call
    // back into this item.
    if (m_subtitleTwin) m_subtitleTwin->CTrackListBoxCommonItem::setFrom(x);
}

void CTrackListBoxCreditsItem::setTo(double x) {
    CTrackListBoxCommonItem::setTo(x);
    if (m_creditsResult) m_creditsResult->setDuration(getDuration());
    if (m_subtitleTwin) m_subtitleTwin->CTrackListBoxCommonItem::setTo(x);
}

void CTrackListBoxCreditsItem::onRemoved() {
    if (m_removing || !m_subtitleTwin) return;
    // Unlinking comes before the removal, so that the partner no longer reaches this item while it
    // is being taken out. Nothing happens here while m_removing is set.
    m_subtitleTwin->setLinkedCredits(nullptr);
    if (m_trackList) m_trackList->getRowListBox()->removeItem(m_subtitleTwin.get());
}

void CTrackListBoxCreditsItem::writeXml(TiXmlElement& element) {
    CTrackListBoxCommonItem::writeXml(element);
    // Set after the base class has written its attributes, so this type is the one that stays.
    element.SetAttribute("type", "CTrackListBoxCreditsItem");
}

void CTrackListBoxCreditsItem::clearCachedBitmap() { m_stripBitmap.reset(); }

void CTrackListBoxCreditsItem::draw(wxDC& dc, const SRowDrawContext& context) {
    if (!isVisible() || isTransparent()) return;
    drawGuarded([&] { drawUnguarded(dc, context); });
}

void CTrackListBoxCreditsItem::drawUnguarded(wxDC& dc, const SRowDrawContext& context) {
    const wxRect rect = integerRect(context);
    if (!rectanglesTouch(rect, context.clipRect)) return;
    drawItemStrip(dc, rect, context.clipRect, m_stripBitmap, false, [&](int width, int height) {
        // The background is kept apart from the strip: clearCachedBitmap drops only the strip, and
        // a new length can reuse the background already rendered. Without a credits result the
        // strip is rendered from a null background.
        if (!m_backgroundBitmap && m_creditsResult) {
            m_backgroundBitmap.reset(renderBackgroundBitmap(m_creditsResult->getBackground(), projectAspectRatio(),
                                                            m_creditsResult->getImageUri().GetFullPath(),
                                                            m_creditsResult->getColor()));
            ++m_backgroundRenders;
        }
        return renderItemStrip(m_backgroundBitmap.get(), width, height, getDuration());
    });
}

void CTrackListBoxCreditsItem::drawSelection(wxDC& dc, const SRowDrawContext& context) {
    // Matches draw: with no strip on this row there is nothing to frame.
    if (isTransparent()) return;
    drawPictureRowSelection(dc, context);
}

}  // namespace med
