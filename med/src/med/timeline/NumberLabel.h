// Short texts the timeline paints again and again (slide numbers, ruler times), kept as pictures in the
// painting context's own form: a paint draws each at once instead of laying the text out again.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/string.h>

#include "vesk/Object.h"

namespace med {

class CSkinManager;

// The text as dc.DrawText draws it in that font and colour with a transparent background, its picture
// remembered per text, font, colour and resolution. DCs without a graphics context or with an opaque text
// background draw it directly. Leaves the DC's font and colours alone.
void drawKeptText(wxDC& dc, const wxString& text, const wxFont& font, const wxColour& colour, const wxPoint& point);

class CNumberLabel {
public:
    // The number as drawNumberLabel draws it, its text ending at bottomRight (exclusive). The picture is
    // made again when the number, font, colour, resolution, skin or the DC's renderer change; DCs without a
    // graphics context or with an opaque text background take drawNumberLabel itself.
    void draw(wxDC& dc, int number, const wxFont& font, const wxColour& colour, const wxPoint& bottomRight);

private:
    bool isCurrent(wxDC& dc, int number, const wxFont& font, const wxColour& colour) const;

    int m_number = 0;
    wxString m_text;
    wxFont m_font;
    wxColour m_colour;
    wxSize m_ppi;
    // Held, so that a later skin manager cannot take its address and pass for it.
    vesk::P<CSkinManager> m_skin;
    wxSize m_extent;
    int m_pad = 0;
    wxBitmap m_picture;
    wxGraphicsBitmap m_graphics;
    const wxGraphicsRenderer* m_renderer = nullptr;
};

}  // namespace med
