/*
 * Paints the time ruler: the skin background stretched to the window, a base line, then ticks and
 * labels for the seconds in view. draw turns the window's width back into seconds through the
 * inverse of the context matrix and walks them one by one, choosing tick height and label by
 * divisibility and by scale in pixels per second. The row holds no items; what it caches is the
 * scaled background.
 */
#include "med/timeline/TrackListBoxTimelineRow.h"

#include <cmath>
#include <utility>
#include <vector>

#include <wx/graphics.h>

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/DynamicRowListBox.h"
#include "med/timeline/TrackListBoxHost.h"

namespace med {

CTrackListBoxTimelineRow::CTrackListBoxTimelineRow(ITrackListBoxHost* trackList) : m_trackList(trackList) {}

CDynamicRowListBox* CTrackListBoxTimelineRow::getListBox() {
    return m_trackList ? m_trackList->getRowListBox() : nullptr;
}

int CTrackListBoxTimelineRow::getHeight() { return scaleForDpi(24); }

void CTrackListBoxTimelineRow::draw(wxDC& dc, const SRowDrawContext& context) {
    const wxSize window = m_trackList->getRowListBox()->GetClientSize();
    const auto mapped = graphics::CMatrixD::transformRect(
        context.matrix, graphics::CRectD{0, 0, double(window.GetWidth()), double(getHeight())});
    const int rowTop = int(mapped.y);
    const int h = int(mapped.height);
    const wxRect& clip = context.clipRect;
    if (!(rowTop + h >= clip.y && clip.y + clip.height >= rowTop)) return;
    const auto& skin = vesk::getGlobal<CSkinManager>();
    // The width is the cache key: scrolling and plain repaints reuse the scaled copy, a new window
    // width replaces it.
    if (!m_background || m_background->GetWidth() != window.GetWidth()) {
        wxImage image = skin->loadBitmap("timelinerow_background.png")->getBitmap().ConvertToImage();
        image.Rescale(std::max(1, window.GetWidth()), std::max(1, h));
        m_background = std::make_unique<wxBitmap>(image);
        ++m_backgroundBuilds;
    }
    dc.DrawBitmap(*m_background, 0, rowTop);
    const wxColour colour = skin->getColour(26);
    dc.SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    const int base = rowTop + h - 1;
    dc.DrawLine(0, base, window.GetWidth(), base);

    const double s = context.matrix.getScaleX();
    const auto shown = graphics::CMatrixD::transformRect(graphics::CMatrixD::inverse(context.matrix),
                                                         graphics::CRectD{0, 0, double(window.GetWidth()), 0});
    const double w = shown.x;
    const double v = shown.width;
    dc.SetTextForeground(colour);
    // The ticks go into one path where the DC draws through a graphics context: one stroke, not hundreds;
    // the labels come after it, over their ticks as when each is drawn in turn.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    std::vector<std::pair<int, int>> labels;
    wxGraphicsPath ticks;
    if (gc) ticks = gc->CreatePath();
    auto tick = [&](int x, int n) {
        // With rowTop 0, h 24 and n 11 the tick runs from y 23 up to y 13.
        if (!gc) return dc.DrawLine(x, base, x, rowTop + h - n);
        ticks.MoveToPoint(x, base);
        ticks.AddLineToPoint(x, rowTop + h - n);
    };
    // Starts and ends about ten seconds outside the view, so that a label whose tick lies just
    // beyond the edge still shows its visible part.
    for (int t = int(w - 10); t < int(w) + v + 10; ++t) {
        const int x = int(graphics::CMatrixD::transformPoint(context.matrix, graphics::CPointD{double(t), 0}).x);
        auto label = [&] {
            if (gc)
                labels.emplace_back(x, t);
            else
                m_trackList->drawTimeLabel(x, rowTop + 4, t, true, dc);
        };
        // The coarsest unit that divides t wins: 900 is no multiple of 600 but one of 300, so its
        // tick gets 9. Finer labels wait until they have room: five-minute ones start at 0.3
        // pixels a second, 90 pixels apart, ten-second ones at 10, 100 pixels apart.
        if (t % 600 == 0) {
            tick(x, 11);
            label();
        } else if (t % 300 == 0) {
            tick(x, 9);
            if (s >= 0.3) label();
        } else if (t % 60 == 0) {
            if (s >= 0.2) tick(x, 7);
            if (s >= 1) label();
        } else if (t % 30 == 0) {
            if (s >= 0.5) tick(x, 5);
            if (s >= 5) label();
        } else if (t % 10 == 0) {
            if (s >= 1) tick(x, 4);
            if (s >= 10) label();
        }
        // Runs in addition to the chain above. At t = 600 and s = 1 it adds a tick of 4 at the
        // same x, which lies within the one of 11.
        if (t % 5 != 0) {
            if (s >= 10) tick(x, 3);
            // Zoomed in so far that fewer than five seconds may be in view, each second is named.
            if (s >= 100) label();
        } else {
            if (s >= 1) tick(x, 4);
            if (s >= 20) label();
        }
    }
    if (!gc) return;
    gc->StrokePath(ticks);
    for (auto [x, t] : labels) m_trackList->drawTimeLabel(x, rowTop + 4, t, true, dc);
}

}  // namespace med
