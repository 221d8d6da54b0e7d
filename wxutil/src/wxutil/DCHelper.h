// Text measuring, shortening, wrapping and drawing on an off-screen DC; styled runs of one text;
// text turned into bitmaps with alpha.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/string.h>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace wxutil {

// One run of a styled text; length -1 reaches to the end.
class CDCStyleItem : public vesk::CObject {
public:
    CDCStyleItem(int start, int length);

    int start;
    int length;
    wxFont font;
    bool hasFont = false;
    vesk::P<CDCStyleItem> next;
};

// Runs ordered by start that cover the text from 0; the last keeps length -1.
class CDCStyle : public vesk::CObject {
public:
    CDCStyle();

    void setFont(int start, int length, const wxFont& font);
    const vesk::P<CDCStyleItem>& getHead() const { return m_head; }

private:
    vesk::P<CDCStyleItem> m_head;
};

class CDCHelper : public vesk::CObject {
public:
    CDCHelper();
    ~CDCHelper() override;

    wxString ellipsizeText(const wxString& text, int maxWidth, const wxFont& font);
    wxString wrapText(const wxString& text, int maxWidth, const wxFont& font);
    wxSize drawTextLines(wxDC& dc, const wxString& text, int x, int y, const wxFont& font, bool measureOnly);
    wxSize drawStyledText(wxDC& dc, const wxString& text, int x, int y, const vesk::P<CDCStyle>& style,
                          bool measureOnly);
    wxSize drawStyledRun(wxDC& dc, const wxString& text, int x, int y, const vesk::P<CDCStyleItem>& item,
                         bool measureOnly);
    void scaleImage(wxImage& image, const wxSize& size);

    wxMemoryDC& getDC() { return *m_dc; }

private:
    void selectFont(const wxFont& font);

    wxBitmap m_bitmap;
    wxMemoryDC* m_dc;
};

void createDCHelper(vesk::P<CDCHelper>& out);

// Empty texts give empty bitmaps.
wxBitmap* createTextBitmap(const wxFont& font, const wxColour& colour, unsigned char maxAlpha, const wxString& text);
wxBitmap* createHaloTextBitmap(const wxFont& font, unsigned char maxAlpha, const wxString& text);
void createGlowTextBitmaps(const wxFont& font, const wxString& text, const wxColour& textColour,
                           const wxColour& glowColour, double strength, wxBitmap*& textBitmap, wxBitmap*& glowBitmap);
wxBitmap* roundBitmapCorners(const wxBitmap& bitmap, double radius);

}  // namespace wxutil

VESK_DECLARE_GLOBAL(wxutil::CDCHelper)
