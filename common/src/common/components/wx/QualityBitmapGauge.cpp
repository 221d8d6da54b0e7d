/*
 * Draws a gauge from a background, a bar and an optional overlay bitmap, the bar tinted by how
 * full the gauge is. The setters store their input and ask for a repaint; the work happens in the
 * paint handler, which tries the skinned look first and otherwise draws a plain bar. The tinted
 * bar is kept between paints, so a setter that changes the bar bitmap, colours, range or value
 * must drop it.
 */
#include "common/components/wx/QualityBitmapGauge.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/settings.h>

#include <algorithm>

#include "graphics/ImagePainter.h"

namespace common::components::wx {

wxIMPLEMENT_DYNAMIC_CLASS(CQualityBitmapGauge, wxControl);

// Black stays 0, r maps to t, and values above r climb from t towards 255. With r = 128 and t =
// 100, v = 64 gives 50 and v = 192 gives 100 + 64 * 155 / 128 = 177. Neither division can be by
// zero: the first needs v < r, and 256 - r is at least 1 for a byte.
int tintChannel(int v, int r, int t) {
    if (v < r) return t * v / r;
    return t + (v - r) * (255 - t) / (256 - r);
}

// Works on an image copy, so the source bitmap keeps its colours. wxImage holds alpha apart from
// the RGB bytes, so the loop steps by three and leaves transparency alone.
wxBitmap tintBitmap(const wxBitmap& bitmap, const wxColour& reference, const wxColour& colour) {
    wxImage image = bitmap.ConvertToImage();
    unsigned char* p = image.GetData();
    const size_t count = size_t(image.GetWidth()) * image.GetHeight();
    for (size_t i = 0; i < count; ++i, p += 3) {
        p[0] = (unsigned char)tintChannel(p[0], reference.Red(), colour.Red());
        p[1] = (unsigned char)tintChannel(p[1], reference.Green(), colour.Green());
        p[2] = (unsigned char)tintChannel(p[2], reference.Blue(), colour.Blue());
    }
    return wxBitmap(image);
}

// Makes no window yet; Create must follow before the gauge is used.
CQualityBitmapGauge::CQualityBitmapGauge() = default;

CQualityBitmapGauge::CQualityBitmapGauge(wxWindow* parent, const wxColour& low, const wxColour& high, long style)
    : m_low(low), m_high(high) {
    Create(parent, wxID_ANY, 100, wxDefaultPosition, wxDefaultSize, style);
}

CQualityBitmapGauge::~CQualityBitmapGauge() = default;

bool CQualityBitmapGauge::Create(wxWindow* parent, wxWindowID id, int range, const wxPoint& pos, const wxSize& size,
                                 long style, const wxValidator& validator, const wxString& name) {
    if (!wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE, validator, name)) return false;
    m_range = range;
    // wxAutoBufferedPaintDC in onPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CQualityBitmapGauge::onPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CQualityBitmapGauge::onErase, this);
    // The whole look depends on the client size, so a resize repaints everything; Skip lets the
    // normal size handling go on.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Refresh();
        e.Skip();
    });
    SetInitialSize(size);
    return true;
}

namespace {

// Null empties the slot. With takeOwnership the slot will delete the caller's bitmap, so it must
// come from new and not be deleted elsewhere; otherwise the slot holds its own copy.
void replace(std::unique_ptr<wxBitmap>& slot, wxBitmap* bitmap, bool takeOwnership) {
    if (!bitmap)
        slot.reset();
    else
        slot.reset(takeOwnership ? bitmap : new wxBitmap(*bitmap));
}

}  // namespace

void CQualityBitmapGauge::setBackgroundBitmap(wxBitmap* bitmap, bool takeOwnership,
                                              const graphics::CScaleMargins& margins) {
    replace(m_background, bitmap, takeOwnership);
    m_backgroundMargins = margins;
    Refresh();
}

void CQualityBitmapGauge::setBarBitmap(wxBitmap* bitmap, bool takeOwnership, const graphics::CScaleMargins& margins) {
    replace(m_bar, bitmap, takeOwnership);
    m_barMargins = margins;
    m_tintedBar.reset();
    Refresh();
}

void CQualityBitmapGauge::setOverlayBitmap(wxBitmap* bitmap, bool takeOwnership,
                                           const graphics::CScaleMargins& margins) {
    replace(m_overlay, bitmap, takeOwnership);
    m_overlayMargins = margins;
    Refresh();
}

void CQualityBitmapGauge::setColours(const wxColour& low, const wxColour& high) {
    m_low = low;
    m_high = high;
    m_tintedBar.reset();
    Refresh();
}

void CQualityBitmapGauge::SetRange(int range) {
    m_range = range;
    m_tintedBar.reset();
    Refresh();
}

// The bar's colour follows the fraction, so a new value makes the cached tint stale as well as the
// width.
void CQualityBitmapGauge::SetValue(int value) {
    m_value = value;
    m_tintedBar.reset();
    Refresh();
}

// Not limited to 0..1: a value of 150 in a range of 100 gives 1.5, so users of the result clamp
// where they need to.
double CQualityBitmapGauge::fraction() const { return m_range > 0 ? double(m_value) / m_range : 0.0; }

// From red (255, 0, 0) to green (0, 255, 0) at a quarter full, this gives (191, 63, 0). The clamp
// keeps a fraction outside 0..1 from wrapping round in the byte casts.
wxColour CQualityBitmapGauge::barColour() const {
    const double f = fraction();
    auto mix = [f](int a, int b) { return int((1 - f) * a + f * b); };
    return wxColour((unsigned char)std::clamp(mix(m_low.Red(), m_high.Red()), 0, 255),
                    (unsigned char)std::clamp(mix(m_low.Green(), m_high.Green()), 0, 255),
                    (unsigned char)std::clamp(mix(m_low.Blue(), m_high.Blue()), 0, 255), 255);
}

bool CQualityBitmapGauge::skinnable() const {
    return m_low.IsOk() && m_high.IsOk() && m_background && m_background->IsOk() && m_bar && m_bar->IsOk();
}

bool CQualityBitmapGauge::paintSkinned(wxDC& dc, const wxSize& size) {
    if (!skinnable()) return false;
    // The parent's colour goes down first so that it shows wherever the background bitmap is
    // transparent.
    const wxColour parent = GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    dc.SetBrush(wxBrush(parent));
    dc.SetPen(wxPen(parent, 1));
    dc.DrawRectangle(0, 0, size.x, size.y);
    graphics::CImagePainterDC painter(&dc, 0);
    painter.paint(graphics::CRectD(0, 0, size.x, size.y), *m_background, m_backgroundMargins, 1.0);
    // Tinted on the first paint after a change and reused until a setter resets it. White as the
    // reference makes white pixels take exactly the bar colour.
    if (!m_tintedBar) m_tintedBar = std::make_unique<wxBitmap>(tintBitmap(*m_bar, *wxWHITE, barColour()));
    // Never narrower than the two fixed margins: with margins of 5 and 5, a 200 pixel gauge at 2
    // percent gets a bar of 10, not 4. An empty gauge therefore still shows the bar's ends.
    const double width = std::max(size.x * fraction(), m_barMargins.left + m_barMargins.right);
    const graphics::CRectD bar(0, 0, width, size.y);
    painter.paint(bar, *m_tintedBar, m_barMargins, 1.0);
    if (m_overlay && m_overlay->IsOk()) painter.paint(bar, *m_overlay, m_overlayMargins, 1.0);
    const wxString label = GetLabel();
    if (!label.empty()) {
        dc.SetFont(GetFont());
        dc.SetTextForeground(GetForegroundColour());
        const wxSize text = dc.GetTextExtent(label);
        dc.DrawText(label, (size.x - text.x) / 2, (size.y - text.y) / 2);
    }
    return true;
}

void CQualityBitmapGauge::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (paintSkinned(dc, size)) return;
    // Not set up: a plain bar in the system's colours.
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    // The bar lies inside the one pixel border; a 102 pixel wide gauge at half gets 50 pixels.
    dc.DrawRectangle(1, 1, int((size.x - 2) * std::clamp(fraction(), 0.0, 1.0)), size.y - 2);
}

// Once skinned, the paint covers the whole area, so the default erase is held back to avoid
// flicker.
void CQualityBitmapGauge::onErase(wxEraseEvent& event) {
    if (!skinnable()) event.Skip();
}

}  // namespace common::components::wx
