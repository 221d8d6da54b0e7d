// What the timeline paints over its rows: markers, the drop position, edge arrows, the time cursor, the
// hint bars, the message, the label box of the hovered item and the zoom buttons.
#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/rawbmp.h>
#include <wx/datetime.h>
#include <wx/utils.h>

#include "graphics/GraphicContainer.h"
#include "graphics/GraphicElement.h"
#include "graphics/SkinManager.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "med/media/KMFVideoManager.h"
#include "med/services/Helpers.h"
#include "med/timeline/NumberLabel.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/TrackListBox.h"
#include "med/timeline/TrackListBoxButtons.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxTimelineRow.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "wxutil/DCHelper.h"

namespace med {

namespace {

// In unscaled pixels. makeBarBitmap, barY and the vertical centring of the bar texts all rely on
// this one value.
constexpr int kBarHeight = 20;

// Fractions of a second are cut off, not rounded, and with no hour field the minutes run past 59:
// 75.9 gives 01:15 and 3725 gives 62:05.
wxString timeText(double time) {
    return wxTimeSpan::Milliseconds(wxLongLong(int64_t(time * 1000))).Format("%M:%S");
}

}  // namespace

// The text takes whatever foreground colour the caller left on the dc. A label that would start
// left of the window is dropped whole: one 40 pixels wide, centred on x = 10, would start at -10
// and is not drawn.
void CTrackListBox::drawTimeLabel(int x, int y, double time, bool centred, wxDC& dc) {
    const wxFont font = m_skinManager->getFont(10);
    const wxString text = timeText(time);
    if (centred) x -= numberLabelExtent(dc, text, font).GetWidth() / 2;
    if (x >= 0) drawKeptText(dc, text, font, dc.GetTextForeground(), wxPoint(x, y));
}

// The caller owns the returned bitmap and has to delete it, as paintTimeCursor does through a
// unique_ptr.
wxBitmap* CTrackListBox::makeTimeLabelBitmap(double time) {
    return wxutil::createTextBitmap(m_skinManager->getFont(10), *wxWHITE, 255, timeText(time));
}

bool CTrackListBox::isPointerOnRuler() {
    const int row = rowAtY(m_mousePosition.y);
    return row >= 0 && m_rows[size_t(row)].get() == m_timelineRow.get();
}

// An empty result means that no box is shown; paintLabelBox relies on this for a null item and for
// other kinds of item.
wxString CTrackListBox::labelBoxText(CDynamicRowListBoxRowItem* item) {
    if (!item) return {};
    if (isPicture(item)) return shownFileName(item->getLabel());
    if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item)) {
        auto document = subtitle->getDocument();
        // Only a document with exactly one element, and that of type 3, has a label to show; the
        // count is checked first so that element 0 exists.
        if (!document || document->getCount() != 1 || document->getElement(0)->getType() != 3) return {};
        // Durations up to and including 2.5 seconds are added to the text, so a label "Title"
        // lasting 1.8 seconds reads "Title (1.8s)".
        if (item->getDuration() <= 2.5) return wxString::Format("%s (%1.1fs)", item->getLabel(), item->getDuration());
        return item->getLabel();
    }
    return {};
}

// Each step paints over the ones before it. The gradient covers the whole client area and so has
// to come first, while the label box comes last to stay readable above the message and the zoom
// buttons.
void CTrackListBox::paintContent(wxDC& dc) {
    const wxSize size = GetClientSize();
    dc.GradientFillLinear(wxRect(size), m_skinManager->getColour(0), m_skinManager->getColour(1), wxDOWN);
    CDynamicRowListBox::paintContent(dc);
    paintDropPosition(dc);
    drawMarkers(dc);
    paintTimeCursor(dc);
    paintHintBar(dc);
    paintSnapHintBar(dc);
    m_zoomButtons->draw(dc);
    paintMessage(dc);
    paintLabelBox(dc);
}

void CTrackListBox::drawMarkers(wxDC& dc) {
    const int height = int(rowsHeight());
    // Zero hides the play and select markers, whereas the edit marker below is also drawn at time
    // 0 and is hidden by a negative value or an empty track list.
    if (m_playMarker > 0)
        for (auto& p : timePositions(m_playMarker)) {
            // Only the colour is changed, so width and style carry over from the pen already on
            // the dc; the other two markers set a solid pen one pixel wide.
            wxPen pen = dc.GetPen();
            pen.SetColour(m_skinManager->getColour(5));
            dc.SetPen(pen);
            dc.DrawLine(int(p.x), int(p.y) + 1, int(p.x), int(p.y) + 1 + height - 2);
            dc.SetTextForeground(*wxRED);
            dc.DrawBitmap(m_playMarkerBitmap->getBitmap(), int(p.x) + 1, int(p.y) + 2, true);
        }
    if (m_editMarker >= 0 && m_hasContent)
        for (auto& p : timePositions(m_editMarker)) {
            dc.SetPen(wxPen(m_skinManager->getColour(6), 1, wxPENSTYLE_SOLID));
            dc.DrawLine(int(p.x), int(p.y) + 1, int(p.x), int(p.y) + 1 + height - 2);
            dc.SetTextForeground(*wxGREEN);
            dc.DrawBitmap(m_editMarkerBitmap->getBitmap(), int(p.x) + 1, int(p.y) + 2, true);
        }
    if (m_selectMarker > 0)
        for (auto& p : timePositions(m_selectMarker)) {
            dc.SetPen(wxPen(m_skinManager->getColour(7), 1, wxPENSTYLE_SOLID));
            dc.DrawLine(int(p.x), int(p.y), int(p.x), int(p.y) + height);
        }
}

void CTrackListBox::paintDropPosition(wxDC& dc) {
    if (!m_dragging || m_dragItems.empty() || m_drag.rowIndex < 0) return;
    IDynamicRowListBoxRow* row = m_rows[size_t(m_drag.rowIndex)].get();
    // The keys are read at the moment of painting, so pressing or releasing one shows only with
    // the next repaint.
    const bool modifier = wxGetKeyState(WXK_CONTROL) || wxGetKeyState(WXK_SHIFT) || wxGetKeyState(WXK_ALT);
    // The picture row always shows the drop position, the subtitle row only while one of the snap
    // keys is held.
    if (!(row == m_pictureRow.get() || (row == m_subtitleRow.get() && modifier))) return;
    // With several items dragged, the first one alone supplies the start and end that are handed
    // to the snapping.
    const double t = snapTime(timeAtPoint(m_mousePosition.x, m_mousePosition.y), m_dragItems.front()->getFrom(),
                              m_dragItems.front()->getTo(), false);
    const wxBitmap top = m_skinManager->loadBitmap("strip_movie_marking_top.png")->getBitmap();
    const wxBitmap bottom = m_skinManager->loadBitmap("strip_movie_marking_bottom.png")->getBitmap();
    const int height = int(rowsHeight());
    for (auto& p : timePositions(t)) {
        dc.DrawBitmap(top, int(p.x) - top.GetWidth() / 2, int(p.y) + 20, true);
        dc.DrawBitmap(bottom, int(p.x) - top.GetWidth() / 2, int(p.y) + height - 20, true);
    }
}

void CTrackListBox::paintOverlay(wxDC& dc) {
    if (!m_dragging && !m_resizing) return;
    const wxSize size = GetClientSize();
    // The zone is -1 for left, 1 for right, -2 for top and 2 for bottom; other values draw no
    // arrow. Arrows keep one pixel from the edge: in a window 800 wide, a right arrow 20 wide
    // starts at 779.
    const int zone = edgeZone();
    const char* name = zone == -1 ? "strip_arrows_left.png"
                       : zone == 1 ? "strip_arrows_right.png"
                       : zone == -2 ? "strip_arrows_top.png"
                       : zone == 2 ? "strip_arrows_bottom.png"
                                   : nullptr;
    if (!name) return;
    const wxBitmap arrow = m_skinManager->loadBitmap(name)->getBitmap();
    const int w = arrow.GetWidth(), h = arrow.GetHeight();
    const int W = size.GetWidth(), H = size.GetHeight();
    if (zone == -1) dc.DrawBitmap(arrow, 1, (H - h) / 2, true);
    if (zone == 1) dc.DrawBitmap(arrow, W - w - 1, (H - h) / 2, true);
    if (zone == -2) dc.DrawBitmap(arrow, (W - w) / 2, 1, true);
    if (zone == 2) dc.DrawBitmap(arrow, (W - w) / 2, H - h - 1, true);
}

void CTrackListBox::paintTimeCursor(wxDC& dc) {
    // The cursor shows only while the pointer rests on the ruler without an item under it; during
    // a drag the drop position takes its place.
    if (!m_hasContent || !isPointerOnRuler() || m_hover.item || m_dragging || !m_mouseInside ||
        m_mousePosition == wxDefaultPosition)
        return;
    const double t = timeAtPoint(m_mousePosition.x, m_mousePosition.y);
    const int height = int(rowsHeight());
    const bool natural = scaleForDpi(96) == 96;
    for (auto& p : timePositions(t)) {
        const int x = int(p.x);
        const int y = int(p.y);
        dc.SetPen(wxPen(m_skinManager->getColour(7), 1, wxPENSTYLE_SOLID));
        dc.DrawLine(x, y, x, y + height - 1);
        // The line follows the raw time, but the label is held at zero so that a point before the
        // start does not show a negative time.
        std::unique_ptr<wxBitmap> label(makeTimeLabelBitmap(std::max(t, 0.0)));
        const int y2 = y + 3;
        // At 96 dpi no size of its own is asked for. At other scales the background is the label
        // plus 8 pixels each way, so a 40 by 14 label asks for 48 by 22.
        const wxSize backSize = natural ? wxSize(0, 0) : label->GetSize() + wxSize(8, 8);
        wxBitmap back = m_skinManager->loadBitmap("timeline_marking_select.png", false, false, backSize)->getBitmap();
        // The flag sits left of the line as long as 3 pixels stay free before it. With a
        // background 48 wide, x = 51 still puts it on the left, while x = 50 moves it to the
        // right.
        if (x - back.GetWidth() >= 3) {
            dc.DrawBitmap(back, x - back.GetWidth(), y2, true);
            dc.DrawBitmap(*label, x - back.GetWidth() + 4, y2 - scaleForDpi(1), true);
        } else {
            back = m_skinManager->loadBitmap("timeline_marking_select.png", false, true, backSize)->getBitmap();
            dc.DrawBitmap(back, x, y2, true);
            dc.DrawBitmap(*label, x + 2, y2 - scaleForDpi(1), true);
        }
    }
}

// A horizontal scroll bar takes its height from the bottom; in wrapped mode the bar takes width
// instead and does not count. A client height of 400 with a bar 17 high gives 400 - 20 - 17 = 363.
int CTrackListBox::barY() {
    const int bar = m_wrapped || !m_scrollBar ? 0 : m_scrollBar->GetSize().GetHeight();
    return GetClientSize().GetHeight() - kBarHeight - bar;
}

wxBitmap CTrackListBox::makeBarBitmap(const wxColour& background) {
    // The width is kept at 1 or more, since a bitmap of width zero is not valid and could not be
    // drawn into.
    wxBitmap bar(std::max(1, GetClientSize().GetWidth()), kBarHeight, 32);
    wxMemoryDC dc(bar);
    dc.SetBackground(wxBrush(background));
    dc.Clear();
    return bar;
}

namespace {

// Every pixel of the bar gets the same opacity, so the rows show through.
void applyAlpha(wxBitmap& bar, unsigned char alpha) {
    wxImage image = bar.ConvertToImage();
    // Without an alpha channel GetAlpha returns null and the fill below would write through it.
    if (!image.HasAlpha()) image.InitAlpha();
    std::fill(image.GetAlpha(), image.GetAlpha() + image.GetWidth() * image.GetHeight(), alpha);
    bar = wxBitmap(image, 32);
}

}  // namespace

void CTrackListBox::paintHintBar(wxDC& dc) {
    if (m_hintText.empty()) return;
    wxBitmap bar = makeBarBitmap(m_hintColour);
    {
        // The inner block destroys the memory DC, which releases the bitmap before applyAlpha
        // converts it and before it is drawn.
        wxMemoryDC bdc(bar);
        bdc.SetFont(m_skinManager->getFont(0));
        bdc.SetTextForeground(*wxWHITE);
        const int h = bdc.GetTextExtent(m_hintText).GetHeight();
        bdc.DrawText(m_hintText, 4, (kBarHeight - h) / 2);
    }
    // The opacity is applied after the text, so the letters become translucent too, at 150 of 255
    // or about 59 percent.
    applyAlpha(bar, 150);
    dc.DrawBitmap(bar, 0, barY(), true);
}

void CTrackListBox::paintSnapHintBar(wxDC& dc) {
    // Covers a drag over the subtitle row as well as the resizing of an item that lies on it. This
    // bar lands on the same spot as the hint bar and is painted later, so it covers that one.
    const bool subtitleDrag = m_dragging && m_drag.rowIndex == m_subtitleRowIndex;
    const bool subtitleResize = m_resizing && m_resize.item && m_resize.item->getRow() == m_subtitleRow.get();
    if (!subtitleDrag && !subtitleResize) return;
    wxBitmap bar = makeBarBitmap(*wxRED);
    {
        wxMemoryDC bdc(bar);
        bdc.SetFont(m_skinManager->getFont(0));
        bdc.SetTextForeground(*wxWHITE);
        const auto& keys = vesk::getGlobal<graphics::CSkinManager>();
        // A missing skin manager or key picture yields a 1 by 1 bitmap, so the layout still gets a
        // valid width and the texts still appear.
        auto key = [&](const char* name) -> wxBitmap {
            wxBitmap* bitmap = keys ? keys->getBitmap(name, true) : nullptr;
            return bitmap && bitmap->IsOk() ? *bitmap : wxBitmap(1, 1);
        };
        auto text = [&](const wxString& s, int x) {
            const wxSize extent = bdc.GetTextExtent(s);
            bdc.DrawText(s, x, (kBarHeight - extent.GetHeight()) / 2);
            return extent.GetWidth();
        };
        auto picture = [&](const wxBitmap& b, int x) {
            bdc.DrawBitmap(b, x, (kBarHeight - b.GetHeight()) / 2, true);
            return b.GetWidth();
        };
        // Each helper returns the width it used, and the next position is built from those sums.
        // With k1 = 30 and t1 = 200 the second key starts at 244; with k2 = 24 its text starts at
        // 271, 3 pixels after the key.
        const int k1 = picture(key("KEY_CONTROL"), 1);
        const int t1 = text(localizeWx("med.CTrackListBox.hint.snapstartpoint", "Snap to the starttime of an item"),
                            k1 + 4);
        const wxBitmap shift = key("KEY_SHIFT");
        const int k2 = picture(shift, k1 + t1 + 14);
        const int x2 = k1 + t1 + k2 + 17;
        const int t2 =
            text(localizeWx("med.CTrackListBox.hint.snapeditmarking", "Snap to the current frame in editor"), x2);
        const int x3 = x2 + t2 + 10;
        const int k3 = picture(key("KEY_ALT"), x3);
        text(localizeWx("med.CTrackListBox.hint.snapsubtitle", "Snap to the startpoint of a subtitle"), x3 + k3 + 3);
    }
    applyAlpha(bar, 150);
    dc.DrawBitmap(bar, 0, barY(), true);
}

void CTrackListBox::paintMessage(wxDC& dc) {
    if (m_messageText.empty()) return;
    wxFont font = m_skinManager->getSkinFont(0);
    // This changes a local copy; the skin's own font keeps its size.
    font.SetPointSize(20);
    const wxSize size = GetClientSize();
    // Wrapped at word boundaries to the window width.
    wxString wrapped;
    {
        wxMemoryDC measure;
        measure.SetFont(font);
        wxString line;
        for (const wxString& word : wxSplit(m_messageText, ' ')) {
            const wxString candidate = line.empty() ? word : line + " " + word;
            // A line is closed only when it already holds a word, so a single word wider than the
            // window stands unbroken on its own line instead of producing an empty one.
            if (!line.empty() && measure.GetTextExtent(candidate).GetWidth() > size.GetWidth() - 8) {
                wrapped += line + "\n";
                line = word;
            } else {
                line = candidate;
            }
        }
        wrapped += line;
    }
    std::unique_ptr<wxBitmap> text(wxutil::createTextBitmap(font, *wxWHITE, 150, wrapped));
    if (!text || !text->IsOk()) return;
    dc.DrawBitmap(*text, (size.GetWidth() - text->GetWidth()) / 2, (size.GetHeight() - text->GetHeight()) / 2, true);
}

void CTrackListBox::paintLabelBox(wxDC& dc) {
    const wxString label = labelBoxText(m_hover.item.get());
    if (label.empty()) return;
    std::unique_ptr<wxBitmap> text(
        wxutil::createTextBitmap(m_skinManager->getSkinFont(0), m_skinManager->getColour(37), 255, label));
    if (!text || !text->IsOk()) return;
    const wxSize size = GetClientSize();
    // The thickness of the scroll bar is its width when it stands at the right in wrapped mode,
    // and its height when it lies along the bottom.
    const int bar = m_scrollBar ? (m_wrapped ? m_scrollBar->GetSize().GetWidth() : m_scrollBar->GetSize().GetHeight()) : 0;
    const int right = m_wrapped ? size.GetWidth() - (bar + 5) : size.GetWidth();
    const int bottom = m_wrapped ? size.GetHeight() : size.GetHeight() - (bar + 5);
    int x = m_mousePosition.x + 15;
    int y = m_mousePosition.y + 20;
    // The box is pushed back when it would cross the right or bottom limit. With right = 800, a
    // text 100 wide and the pointer at 700, x starts as 715, needs 825 and is moved to 690.
    if (x + text->GetWidth() + 10 > right) x = right - text->GetWidth() - 10;
    if (y + text->GetHeight() + 10 > bottom) y = bottom - text->GetHeight() - 10;
    dc.SetPen(wxPen(m_skinManager->getColour(38), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_skinManager->getColour(39), wxBRUSHSTYLE_SOLID));
    dc.DrawRoundedRectangle(x, y, text->GetWidth() + 10, text->GetHeight() + 8, 1);
    dc.DrawBitmap(*text, x + 4, y + 3, true);
}

void CTrackListBox::handleSize() {
    if (isFrozen()) return;
    // Set before the base class handles the size, so that its work already sees a ruler as long as
    // the pictures.
    m_timelineRow->setDuration(m_pictureRow->getEndTime());
    CDynamicRowListBox::handleSize();
    // The zoom buttons get only the area the scroll bar leaves free: 800 by 400 with a horizontal
    // bar 17 high becomes 800 by 383.
    wxSize size = GetClientSize();
    if (m_scrollBar) {
        if (m_wrapped) size.SetWidth(size.GetWidth() - m_scrollBar->GetSize().GetWidth());
        else size.SetHeight(size.GetHeight() - m_scrollBar->GetSize().GetHeight());
    }
    m_zoomButtons->layout(size);
}

void CTrackListBox::setZoom(double pixelsPerSecond) {
    if (pixelsPerSecond == getZoom()) return;
    CDynamicRowListBox::setZoom(pixelsPerSecond);
    // Strips are rendered for a given width, so those cached at the old zoom no longer fit. Video
    // clips are also marked because a different width can call for other thumbnails.
    for (int i = 0; i < m_pictureRow->getItemCount(); ++i) {
        auto item = m_pictureRow->getItem(i);
        if (auto* cached = dynamic_cast<ITrackListBoxCachedItem*>(item.get())) cached->clearCachedBitmap();
        if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(item.get())) clip->markThumbnailsDirty();
    }
    repaint();
}

}  // namespace med
