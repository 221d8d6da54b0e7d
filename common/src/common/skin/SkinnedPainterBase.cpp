/*
 * Paints skinned controls off screen, so that a half-drawn control doesn't show. A control's
 * events arrive in handleMessage; its paint branch hands the window to paintBuffered, which fills
 * the background, selects the font, lets the derived paint draw, and copies the result to the
 * target. The bitmap for this is one global object shared by the painters, so its pixels mean
 * nothing once a paint is over. Colours and fonts come from the provider held by the painter.
 */
#include "common/skin/SkinnedPainterBase.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/notebook.h>

#include <algorithm>

VESK_DEFINE_GLOBAL(common::skin::CGlobalBitmapCache, common::skin::createGlobalBitmapCache)

namespace common::skin {

CSkinnedPainterBase::CSkinnedPainterBase(vesk::gui::IBaseSkinProvider* provider) : m_provider(vesk::P<vesk::gui::IBaseSkinProvider>::share(provider)) {}

CSkinnedPainterBase::~CSkinnedPainterBase() = default;

wxFont CSkinnedPainterBase::getFont() { return makeSkinFont(*m_provider, FormDefault); }

wxColour CSkinnedPainterBase::getSkinColour(int id) { return toWxColour(m_provider->getColour(id)); }

wxColour CSkinnedPainterBase::getWindowColour(wxWindow* window, int id) {
    if (id == FormBackground && isInTabControl(window)) return getSkinColour(TabsheetBackground);
    return getSkinColour(id);
}

void CSkinnedPainterBase::fillBackground(wxWindow* window, wxDC& dc) {
    const wxSize size = window->GetSize();
    if (size.x <= 0 || size.y <= 0) return;
    const wxColour colour = getWindowColour(window, FormBackground);
    dc.SetPen(wxPen(colour, 1));
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(0, 0, size.x, size.y);
}

bool CSkinnedPainterBase::paintBuffered(wxWindow* window, wxDC& target) {
    const wxSize size = window->GetSize();
    if (size.x <= 0 || size.y <= 0) return false;
    // The bitmap can be larger than the window and still hold another control's pixels. The fill
    // therefore covers the full window area, and the copy takes size, not the bitmap's own extent.
    wxBitmap& shared = vesk::getGlobal<CGlobalBitmapCache>()->getBitmap(size);
    {
        wxMemoryDC memory(shared);
        fillBackground(window, memory);
        memory.SetFont(getFont());
        paint(window, size, memory);
        target.Blit(0, 0, size.x, size.y, &memory, 0, 0, wxCOPY);
    }
    return true;
}

long CSkinnedPainterBase::handleMessage(wxWindow* window, wxEvent& event, bool& handled) {
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SET_FOCUS || type == wxEVT_KILL_FOCUS || type == wxEVT_ENTER_WINDOW ||
        type == wxEVT_LEAVE_WINDOW) {
        // handled stays false, so wx still acts on the focus or pointer change; only a repaint
        // without erasing is added.
        window->Refresh(false);
    } else if (type == wxEVT_ERASE_BACKGROUND) {
        // Claiming the erase keeps wx from clearing the window before the buffered paint covers
        // it, which would flicker.
        handled = true;
        return 1;
    } else if (type == wxEVT_PAINT) {
        wxPaintDC dc(window);
        handled = paintBuffered(window, dc);
    }
    return 0;
}

wxBitmap* CSkinnedPainterBase::createTransparentBitmap(int width, int height) {
    wxImage image(width, height);
    image.InitAlpha();
    // Alpha 0 makes each pixel fully transparent. The cast widens the product before it can
    // overflow int.
    std::fill_n(image.GetAlpha(), size_t(width) * height, 0);
    return new wxBitmap(image, 32);
}

bool isInTabControl(const wxWindow* window) {
    for (; window; window = window->GetParent())
        if (wxDynamicCast(window, wxNotebook)) return true;
    return false;
}

bool isMouseOver(const wxWindow* window) {
    if (!window) return false;
    if (wxWindow::GetCapture() == window) return true;
    return window->GetScreenRect().Contains(wxGetMousePosition());
}

wxString removeAmpersands(const wxString& text) {
    wxString out(text);
    out.Replace("&", "");
    return out;
}

wxString getControlText(const wxWindow* window) { return window ? removeAmpersands(window->GetLabel()) : wxString(); }

wxBitmap* createFadedBitmap(const wxBitmap* bitmap, double factor) {
    if (!bitmap || !bitmap->IsOk()) return nullptr;
    factor = std::clamp(factor, 0.0, 1.0);
    wxImage image = bitmap->ConvertToImage();
    if (image.HasAlpha()) {
        unsigned char* alpha = image.GetAlpha();
        const size_t n = size_t(image.GetWidth()) * image.GetHeight();
        // Scales existing transparency and truncates: factor 0.5 turns alpha 255 into 127. The
        // caller owns the returned bitmap.
        for (size_t i = 0; i < n; ++i) alpha[i] = static_cast<unsigned char>(factor * alpha[i]);
    }
    return new wxBitmap(image, 32);
}

CGlobalBitmapCache::CGlobalBitmapCache() : m_bitmap(std::make_unique<wxBitmap>(256, 256)) {}

CGlobalBitmapCache::~CGlobalBitmapCache() = default;

wxBitmap& CGlobalBitmapCache::getBitmap(const wxSize& size) {
    if (!m_bitmap || !m_bitmap->IsOk()) m_bitmap = std::make_unique<wxBitmap>(size);
    const wxSize have = m_bitmap->GetSize();
    if (have.x >= size.x && have.y >= size.y) return *m_bitmap;
    // Each direction grows on its own: 256x256 asked for 300x100 becomes 300x256. References
    // returned earlier die here.
    m_bitmap = std::make_unique<wxBitmap>(std::max(have.x, size.x), std::max(have.y, size.y));
    return *m_bitmap;
}

void createGlobalBitmapCache(vesk::P<CGlobalBitmapCache>& out) { out = vesk::create<CGlobalBitmapCache>(); }

}  // namespace common::skin
