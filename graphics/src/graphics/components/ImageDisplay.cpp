/*
 * Shows one picture scaled to the window or to a fixed fit size. The source bitmap is kept
 * unscaled and rebuild derives the display bitmap from it, so repeated resizing does not add up
 * scaling losses. A new picture or a size event triggers the rebuild, and painting just draws the
 * finished copy.
 */
#include "graphics/components/ImageDisplay.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace graphics::components {

CImageDisplay::CImageDisplay(wxWindow* parent) {
    // OnPaint fills the whole client area itself, so a separate erase by the system would only
    // cause flicker.
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "panel");
    m_background = GetBackgroundColour();
    Bind(wxEVT_PAINT, &CImageDisplay::OnPaint, this);
    Bind(wxEVT_SIZE, &CImageDisplay::OnSize, this);
}

void CImageDisplay::setBitmap(const wxBitmap& bitmap) {
    m_source.reset();
    m_display.reset();
    if (!bitmap.IsOk()) return;
    m_source = std::make_unique<wxBitmap>(bitmap);
    rebuild();
    Refresh(true);
}

void CImageDisplay::setBackgroundColour(const wxColour& colour) {
    m_background = colour;
    Refresh(true);
}

void CImageDisplay::fitImage(wxImage& image, const wxSize& size) {
    // A picture without an extent has no aspect ratio to keep.
    if (!image.IsOk() || image.GetWidth() <= 0 || image.GetHeight() <= 0) return;
    const double ratio = double(image.GetWidth()) / image.GetHeight();
    double w = size.x, h = size.y;
    // Picks the side that limits the scale. A 400 by 200 picture has ratio 2: in 300 by 100, 150
    // exceeds 100, so it becomes 200 by 100; in 100 by 100, 50 fits, so it becomes 100 by 50.
    if (size.x / ratio > size.y)
        w = ratio * size.y;
    else
        h = size.x / ratio;
    image.Rescale(int(w + 0.5), int(h + 0.5), wxIMAGE_QUALITY_NORMAL);
}

void CImageDisplay::rebuild() {
    if (!m_source) return;
    m_display.reset();
    const wxSize target = m_fitSize.x > 0 && m_fitSize.y > 0 ? m_fitSize : GetSize();
    // A window without an extent gives nothing to scale to, so the picture is kept at its own size
    // until a later rebuild.
    if (target.x <= 0 || target.y <= 0) {
        m_display = std::make_unique<wxBitmap>(*m_source);
        return;
    }
    wxImage image = m_source->ConvertToImage();
    fitImage(image, target);
    m_display = std::make_unique<wxBitmap>(image);
}

wxPoint CImageDisplay::getDisplayPosition() const {
    if (!m_display) return wxPoint(0, 0);
    const wxSize client = GetClientSize();
    // The offset turns negative when the picture is larger than the window: 140 wide in 100 gives
    // -20, cropping both sides equally.
    return wxPoint(m_centreHorizontally ? (client.x - m_display->GetWidth()) / 2 : 0,
                   m_centreVertically ? (client.y - m_display->GetHeight()) / 2 : 0);
}

void CImageDisplay::OnSize(wxSizeEvent& event) {
    rebuild();
    Refresh(true);
    event.Skip();
}

void CImageDisplay::OnPaint(wxPaintEvent&) {
    wxBufferedPaintDC dc(this);
    const wxSize client = GetClientSize();
    dc.SetPen(wxPen(m_background, 0, wxPENSTYLE_SOLID));
    dc.SetBrush(wxBrush(m_background, wxBRUSHSTYLE_SOLID));
    dc.DrawRectangle(0, 0, client.x, client.y);
    if (m_display) dc.DrawBitmap(*m_display, getDisplayPosition(), false);
    if (m_drawBorder) {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_INACTIVECAPTION), 1, wxPENSTYLE_SOLID));
        // Without a transparent brush the border rectangle would be filled and cover the picture.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(0, 0, client.x, client.y);
    }
}

}  // namespace graphics::components
