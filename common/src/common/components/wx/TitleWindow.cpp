/*
 * Paints a header strip by composing skin bitmaps, title and subtitle into one cached bitmap that
 * the paint handler copies to the screen. The bitmap setters and the size handler only mark the
 * cache dirty, and the next paint calls rebuildStrip() before drawing. Writing the public fields
 * directly marks nothing, so such a change shows after a call to rebuildStrip() or a resize.
 * Bitmaps made by copying or scaling live in m_owned until the window goes, so the raw pointers in
 * the public fields stay valid.
 */
#include "common/components/wx/TitleWindow.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <algorithm>

#include "wxutil/Utils.h"

namespace common::components::wx {

CTitleWindow::CTitleWindow(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name)
    : wxWindow(parent, id, pos, size, style, name), owner(parent) {
    titleFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    subtitleFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    titleColour = subtitleColour = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->AddStretchSpacer();
    SetSizer(sizer);
    // wxAutoBufferedPaintDC requires this style. It also stops wx from erasing the background, so
    // onPaint must cover the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CTitleWindow::onPaint, this);
    Bind(wxEVT_SIZE, &CTitleWindow::onSize, this);
}

CTitleWindow::~CTitleWindow() = default;

// Returns null for an invalid bitmap, which makes the setters clear their field.
const wxBitmap* CTitleWindow::scaled(const wxBitmap& bitmap, bool keepSize) {
    if (!bitmap.IsOk()) return nullptr;
    if (keepSize) {
        m_owned.push_back(std::make_unique<wxBitmap>(bitmap));
        return m_owned.back().get();
    }
    const int width = wxutil::scaleByDPI(bitmap.GetWidth());
    // No copy is made here: the result points at the caller's own bitmap, which must then outlive
    // its use by this window.
    if (width == bitmap.GetWidth()) return &bitmap;
    wxImage image = bitmap.ConvertToImage().Rescale(width, wxutil::scaleByDPI(bitmap.GetHeight()), wxIMAGE_QUALITY_HIGH);
    m_owned.push_back(std::make_unique<wxBitmap>(image));
    return m_owned.back().get();
}

void CTitleWindow::setBackgroundBitmap(const wxBitmap& bitmap, bool flag, bool keepSize) {
    m_backgroundFlag = flag;
    backgroundBitmap = scaled(bitmap, keepSize);
    // The minimum height only grows, so a lower bitmap set later does not shrink the window's
    // minimum.
    if (backgroundBitmap)
        SetMinSize(wxSize(-1, std::max(GetMinSize().y, backgroundBitmap->GetHeight())));
    m_dirty = true;
}

void CTitleWindow::setLeftBitmap(const wxBitmap& bitmap, bool keepSize) {
    leftBitmap = scaled(bitmap, keepSize);
    if (leftBitmap) {
        SetSize(wxSize(wxutil::scaleByDPI(50), leftBitmap->GetHeight()));
        SetMinSize(wxSize(GetMinSize().x, std::max(GetMinSize().y, leftBitmap->GetHeight())));
    }
    m_dirty = true;
}

void CTitleWindow::rebuildStrip() {
    if (!backgroundBitmap && !leftBitmap && !rightBitmap && !tileBitmap) return;
    const wxSize client = GetClientSize();
    int height = 0;
    // Only these three decide the strip's height; a tile or icon alone leaves it at zero and no
    // strip is made.
    for (const wxBitmap* b : {leftBitmap, rightBitmap, backgroundBitmap})
        if (b) height = std::max(height, b->GetHeight());
    if (client.x <= 0 || height <= 0) return;
    m_strip = std::make_unique<wxBitmap>(client.x, height);
    wxMemoryDC dc(*m_strip);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    if (backgroundBitmap && client.y > 0)
        dc.DrawBitmap(wxBitmap(backgroundBitmap->ConvertToImage().Rescale(client.x, client.y)), 0, 0);
    const int leftWidth = leftBitmap ? leftBitmap->GetWidth() : 0;
    if (rightBitmap) {
        if (tileBitmap && tileBitmap->GetWidth() > 0) {
            // One tile more than fits whole, so no gap is left. With a client width of 500, right
            // 100, left 50 and tile 40, 350 / 40 + 1 gives 9 tiles ending at 410; the right
            // bitmap, drawn afterwards from 400, covers the excess.
            const int tiles = (client.x - rightBitmap->GetWidth() - leftWidth) / tileBitmap->GetWidth() + 1;
            for (int i = 0; i < tiles; ++i) dc.DrawBitmap(*tileBitmap, leftWidth + i * tileBitmap->GetWidth(), 0, true);
        }
        dc.DrawBitmap(*rightBitmap, client.x - rightBitmap->GetWidth(), 0, true);
    }
    if (leftBitmap) dc.DrawBitmap(*leftBitmap, 0, 0, true);
    if (iconBitmap)
        dc.DrawBitmap(*iconBitmap, client.x - iconBitmap->GetWidth(), (client.y - iconBitmap->GetHeight()) / 2, true);
    if (!title.empty()) {
        dc.SetFont(titleFont);
        dc.SetTextForeground(titleColour);
        dc.DrawText(title, textPosition);
        // The subtitle starts 4 pixels below the title's measured height, so the extent must be
        // taken while the title font is still selected.
        const int next = textPosition.y + dc.GetTextExtent(title).y + 4;
        if (!subtitle.empty()) {
            dc.SetFont(subtitleFont);
            dc.SetTextForeground(subtitleColour);
            dc.DrawText(subtitle, textPosition.x, next);
        }
    }
}

void CTitleWindow::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    if (m_dirty) rebuildStrip();
    if (m_strip) {
        dc.DrawBitmap(*m_strip, 0, 0);
    } else {
        dc.SetBackground(wxBrush(GetBackgroundColour()));
        dc.Clear();
    }
}

void CTitleWindow::onSize(wxSizeEvent&) {
    Layout();
    // Every later paint rebuilds the strip (the flag is not cleared), as the size may change again.
    m_dirty = true;
    Refresh();
}

}  // namespace common::components::wx
