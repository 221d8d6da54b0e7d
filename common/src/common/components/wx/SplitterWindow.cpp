/*
 * Draws the sash of a wxSplitterWindow as a flat bar with a centred grip bitmap, each with a
 * normal and a hot variant. Entering and leaving the sash switch m_isHot, and DrawSash picks
 * colour and grip by it. Scaled grips are cached per variant in getGrip and dropped when a bitmap
 * is set or the window is split again.
 */
#include "common/components/wx/SplitterWindow.h"

#include <wx/dc.h>
#include <wx/image.h>

namespace common::components::wx {

wxIMPLEMENT_DYNAMIC_CLASS(CSplitterWindow, wxSplitterWindow);

CSplitterWindow::CSplitterWindow() { init(); }

CSplitterWindow::CSplitterWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString& name)
    : wxSplitterWindow(parent, id, pos, size, style, name) {
    init();
}

CSplitterWindow::~CSplitterWindow() = default;

void CSplitterWindow::init() { SetBackgroundStyle(wxBG_STYLE_PAINT); }

void CSplitterWindow::setSashColour(bool hot, const wxColour& colour) {
    (hot ? m_hotColour : m_colour) = colour;
    Refresh();
}

// With takeOwnership the window deletes the bitmap later; otherwise it stores a copy and the
// caller keeps its own. Null removes the grip.
void CSplitterWindow::setSashBitmap(bool hot, wxBitmap* bitmap, bool takeOwnership) {
    std::unique_ptr<wxBitmap>& grip = hot ? m_hotGrip : m_grip;
    (hot ? m_scaledHotGrip : m_scaledGrip).reset();
    if (!bitmap)
        grip.reset();
    else
        grip.reset(takeOwnership ? bitmap : new wxBitmap(*bitmap));
    Refresh();
}

bool CSplitterWindow::SplitVertically(wxWindow* window1, wxWindow* window2, int sashPosition) {
    // A cached grip may be rotated for the other direction, so it cannot outlive a new split.
    m_scaledGrip.reset();
    m_scaledHotGrip.reset();
    return wxSplitterWindow::SplitVertically(window1, window2, sashPosition);
}

bool CSplitterWindow::SplitHorizontally(wxWindow* window1, wxWindow* window2, int sashPosition) {
    m_scaledGrip.reset();
    m_scaledHotGrip.reset();
    return wxSplitterWindow::SplitHorizontally(window1, window2, sashPosition);
}

// The source bitmap is drawn for a vertical sash. An 8 by 32 grip on a 4 pixel sash becomes 4 by
// 16, and for a horizontal sash is then turned to 16 by 4. The result belongs to the window.
const wxBitmap* CSplitterWindow::getGrip(bool horizontal, int thickness) {
    std::unique_ptr<wxBitmap>& cache = m_isHot ? m_scaledHotGrip : m_scaledGrip;
    // A cached grip is reused while it fits, so a thicker sash does not enlarge it.
    if (cache && thickness >= (horizontal ? cache->GetHeight() : cache->GetWidth())) return cache.get();
    const wxBitmap* source = m_isHot && m_hotGrip ? m_hotGrip.get() : m_grip.get();
    if (!source || !source->IsOk()) return nullptr;
    if (horizontal || thickness < source->GetWidth()) {
        const double aspect = double(source->GetWidth()) / source->GetHeight();
        const int height = int(thickness / aspect);
        // A very wide source can round to no height: 40 by 4 at thickness 4 gives 0, and no grip
        // is drawn.
        if (height <= 0) {
            cache.reset();
            return nullptr;
        }
        wxImage image = source->ConvertToImage().Rescale(thickness, height, wxIMAGE_QUALITY_HIGH);
        if (horizontal) image = image.Rotate90(false);
        cache = std::make_unique<wxBitmap>(image);
        return cache.get();
    }
    return source;
}

void CSplitterWindow::DrawSash(wxDC& dc) {
    const int position = GetSashPosition();
    if (position == 0 || !GetWindow2() || HasFlag(wxSP_NOSASH)) return;
    const bool horizontal = GetSplitMode() != wxSPLIT_VERTICAL;
    const int thickness = GetSashSize();
    const wxSize client = GetClientSize();
    dc.SetBrush(wxBrush(m_isHot && m_hotColour.IsOk() ? m_hotColour : m_colour));
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (horizontal)
        dc.DrawRectangle(0, position, client.x, thickness);
    else
        dc.DrawRectangle(position, 0, thickness, client.y);
    if (const wxBitmap* grip = getGrip(horizontal, thickness)) {
        if (horizontal)
            dc.DrawBitmap(*grip, (client.x - grip->GetWidth()) / 2, position, true);
        else
            dc.DrawBitmap(*grip, position, (client.y - grip->GetHeight()) / 2, true);
    }
}

void CSplitterWindow::OnEnterSash() {
    SetResizeCursor();
    // Set even when no repaint follows, so the next paint for any reason shows the hot look.
    m_isHot = true;
    if (hotSensitive()) Refresh();
}

void CSplitterWindow::OnLeaveSash() {
    SetCursor(*wxSTANDARD_CURSOR);
    m_isHot = false;
    if (hotSensitive()) Refresh();
}

}  // namespace common::components::wx
