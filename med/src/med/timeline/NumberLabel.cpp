/*
 * Draws short texts and number plates quickly by rendering each one once into a transparent bitmap
 * and reusing that. Both entry points need a graphics context and a transparent background mode on
 * the DC; without them they draw the text directly. The kept bitmap is then turned into a graphics
 * bitmap for the current renderer, which is made anew when the renderer changes. Texts share a
 * small cache per thread, while each number label keeps only its latest picture.
 */
#include "med/timeline/NumberLabel.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/timeline/RenderingHelpers.h"

namespace med {

namespace {

// A see-through picture of the plate's size (or the given size), for drawing on.
wxBitmap clearPicture(const wxSize& size) {
    // An empty text extent would give a picture without pixels, so each side is at least 1.
    wxImage clear(std::max(1, size.x), std::max(1, size.y));
    clear.InitAlpha();
    // Alpha 0 makes every pixel fully transparent, so only what is drawn later shows.
    std::memset(clear.GetAlpha(), 0, size_t(clear.GetWidth()) * size_t(clear.GetHeight()));
    return wxBitmap(clear, 32);
}

void drawText(wxMemoryDC& memory, const wxString& text, const wxFont& font, const wxColour& colour,
              const wxPoint& point) {
    memory.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    if (wxGraphicsContext* own = memory.GetGraphicsContext()) {
        own->SetFont(font, colour);
        own->DrawText(text, point.x, point.y);
        return;
    }
    memory.SetFont(font);
    memory.SetTextForeground(colour);
    memory.DrawText(text, point);
}

constexpr int kMargin = 2;

// One rendered text. The graphics bitmap is tied to the renderer that made it, hence the renderer
// is remembered beside it.
struct SKeptText {
    wxBitmap picture;
    wxGraphicsBitmap graphics;
    const wxGraphicsRenderer* renderer = nullptr;
};

// All texts drawn in one combination of font, colour and resolution; a change in any of the three
// needs new pictures.
struct SKeptTexts {
    wxFont font;
    wxColour colour;
    wxSize ppi;
    std::map<wxString, SKeptText> texts;
};

}  // namespace

void drawKeptText(wxDC& dc, const wxString& text, const wxFont& font, const wxColour& colour, const wxPoint& point) {
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    // Empty texts and those with line breaks also take the direct way, which puts the DC's
    // previous font and colour back afterwards.
    if (!gc || dc.GetBackgroundMode() != wxBRUSHSTYLE_TRANSPARENT || text.empty() || text.Contains('\n')) {
        const wxFont font0 = dc.GetFont();
        const wxColour colour0 = dc.GetTextForeground();
        dc.SetFont(font);
        dc.SetTextForeground(colour);
        dc.DrawText(text, point);
        if (font0.IsOk()) dc.SetFont(font0);
        dc.SetTextForeground(colour0);
        return;
    }
    // A few fonts and colours at a time; each keeps its texts until it has too many.
    static thread_local std::vector<SKeptTexts> kept;
    const wxSize ppi = dc.GetPPI();
    auto slot = std::find_if(kept.begin(), kept.end(), [&](const SKeptTexts& k) {
        return k.font == font && k.colour == colour && k.ppi == ppi;
    });
    if (slot == kept.end()) {
        // With four combinations kept, the one created first goes, however recently it was used.
        // Erasing and adding invalidate iterators, so the slot is taken afresh from the end.
        if (kept.size() >= 4) kept.erase(kept.begin());
        kept.push_back({font, colour, ppi, {}});
        slot = kept.end() - 1;
    }
    // Must come before the reference below is taken, because clearing the map would leave that
    // reference dangling.
    if (slot->texts.size() >= 1024) slot->texts.clear();
    SKeptText& entry = slot->texts[text];
    if (!entry.picture.IsOk()) {
        // A margin for glyphs whose ink overhangs their advance.
        wxBitmap picture = clearPicture(numberLabelExtent(dc, text, font) + wxSize(2 * kMargin, 2 * kMargin));
        {
            wxMemoryDC memory(picture);
            drawText(memory, text, font, colour, wxPoint(kMargin, kMargin));
            // The bitmap has to be released from the memory DC before it is used elsewhere.
            memory.SelectObject(wxNullBitmap);
        }
        entry.picture = picture;
    }
    if (entry.renderer != gc->GetRenderer() || entry.graphics.IsNull()) {
        entry.graphics = gc->CreateBitmap(entry.picture);
        entry.renderer = gc->GetRenderer();
    }
    // Moving back by the margin puts the text where it was asked for: for point (10, 20) the
    // picture goes to (8, 18), and the text inside it starts at (10, 20).
    gc->DrawBitmap(entry.graphics, point.x - kMargin, point.y - kMargin, entry.picture.GetWidth(), entry.picture.GetHeight());
}

// The picture holds only for the same number, font, colour, resolution and skin manager object; a
// difference in one of them makes draw render it again.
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
        // Cleared first, so that the early return for a missing plate leaves no valid picture
        // behind. The next call then tries the plate again instead of showing an old number.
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
        if (!plate || !plate->getBitmap().IsOk()) {
            drawNumberLabel(dc, m_text, font, colour, bottomRight - m_extent);
            return;
        }
        const wxBitmap& bitmap = plate->getBitmap();
        wxBitmap picture = clearPicture(bitmap.GetSize());
        {
            wxMemoryDC memory(picture);
            memory.DrawBitmap(bitmap, 0, 0, true);
            drawText(memory, m_text, font, colour, wxPoint(m_pad, 0));
            memory.SelectObject(wxNullBitmap);
        }
        m_picture = picture;
    }
    // What drawNumberLabel leaves on the DC; setting either makes the graphics context build its font again.
    if (!(dc.GetFont() == font)) dc.SetFont(font);
    if (dc.GetTextForeground() != colour) dc.SetTextForeground(colour);
    if (m_renderer != gc->GetRenderer() || m_graphics.IsNull()) {
        m_graphics = gc->CreateBitmap(m_picture);
        m_renderer = gc->GetRenderer();
    }
    // The picture sits further left by the pad, so that the text ends at the given corner: with
    // corner (100, 50), extent 20 by 12 and a pad of 4 it is drawn at (76, 38), and its text runs
    // from 80 to 100.
    gc->DrawBitmap(m_graphics, bottomRight.x - m_extent.x - m_pad, bottomRight.y - m_extent.y, m_picture.GetWidth(),
                   m_picture.GetHeight());
}

}  // namespace med
