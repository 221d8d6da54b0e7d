/*
 * Draws a number on the skin's plate and keeps the finished picture, so that repeated draws with
 * the same look only copy a bitmap. Two caches build on each other: the composed picture and the
 * renderer's own bitmap made from it. Device contexts that cannot use them take the direct path
 * through drawNumberLabel.
 */
#include "med/NumberLabel.h"

#include <cstring>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "med/Helpers.h"
#include "med/RenderingHelpers.h"
#include "med/SkinManager.h"

namespace med {

// Everything that shapes the picture is compared, including resolution and skin; the position is
// not, as it only matters when drawing.
bool CNumberLabel::isCurrent(wxDC& dc, int number, const wxFont& font, const wxColour& colour) const {
    return m_picture.IsOk() && number == m_number && font == m_font && colour == m_colour && dc.GetPPI() == m_ppi &&
           vesk::getGlobal<CSkinManager>().get() == m_skin.get();
}

void CNumberLabel::draw(wxDC& dc, int number, const wxFont& font, const wxColour& colour,
                        const wxPoint& bottomRight) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    if (!gc || dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT) {
        const wxString text = wxString::Format("%i", number);
        const wxSize extent = numberLabelExtent(dc, text, font);
        drawNumberLabel(dc, text, font, colour, bottomRight - extent);
        return;
    }
    if (!isCurrent(dc, number, font, colour)) {
        // Both caches are dropped first, so a failure below cannot leave an old picture under the
        // new keys.
        m_graphics = wxGraphicsBitmap();
        m_picture = wxBitmap();
        m_number = number;
        m_text = wxString::Format("%i", number);
        m_font = font;
        m_colour = colour;
        m_ppi = dc.GetPPI();
        m_skin = vesk::getGlobal<CSkinManager>();
        m_extent = numberLabelExtent(dc, m_text, font);
        m_pad = scaleForDpi(4);
        auto plate = vesk::getGlobal<CSkinManager>()->getNumberedBitmap(m_extent);
        // Without a plate the picture stays invalid, so the next draw tries again.
        if (!plate || !plate->getBitmap().IsOk()) {
            drawNumberLabel(dc, m_text, font, colour, bottomRight - m_extent);
            return;
        }
        const wxBitmap& bitmap = plate->getBitmap();
        wxImage clear(bitmap.GetWidth(), bitmap.GetHeight());
        clear.InitAlpha();
        // Starts fully transparent, so that only the plate and the text cover what lies beneath.
        std::memset(clear.GetAlpha(), 0, size_t(clear.GetWidth()) * size_t(clear.GetHeight()));
        wxBitmap picture(clear, 32);
        {
            wxMemoryDC memory(picture);
            memory.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
            memory.DrawBitmap(bitmap, 0, 0, true);
            if (wxGraphicsContext* own = memory.GetGraphicsContext()) {
                own->SetFont(font, colour);
                own->DrawText(m_text, m_pad, 0);
            } else {
                memory.SetFont(font);
                memory.SetTextForeground(colour);
                memory.DrawText(m_text, m_pad, 0);
            }
            // The bitmap must leave the memory DC before it is used elsewhere.
            memory.SelectObject(wxNullBitmap);
        }
        m_picture = picture;
    }
    // What drawNumberLabel leaves on the DC; setting either makes the graphics context build its font again.
    if (!(dc.GetFont() == font)) dc.SetFont(font);
    if (dc.GetTextForeground() != colour) dc.SetTextForeground(colour);
    // A graphics bitmap belongs to the renderer that made it, so another renderer needs its own.
    if (m_renderer != gc->GetRenderer() || m_graphics.IsNull()) {
        m_graphics = gc->CreateBitmap(m_picture);
        m_renderer = gc->GetRenderer();
    }
    // With the corner at (100, 50), an extent of 20 × 12 and a pad of 4, the plate starts at (76,
    // 38) and its text at x = 80.
    gc->DrawBitmap(m_graphics, bottomRight.x - m_extent.x - m_pad, bottomRight.y - m_extent.y, m_picture.GetWidth(),
                   m_picture.GetHeight());
}

}  // namespace med
