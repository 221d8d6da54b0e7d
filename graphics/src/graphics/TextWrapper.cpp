/*
 * Measures a text word by word with a memory DC and puts a line break before a word that would
 * pass the width.
 */
#include "graphics/TextWrapper.h"

namespace graphics {

CTextWrapper::CTextWrapper(const wxFont& font) : m_bitmap(200, 200) {
    m_dc.SelectObject(m_bitmap);
    if (font.IsOk()) m_dc.SetFont(font);
}

// Releases the bitmap from the DC before either is destroyed.
CTextWrapper::~CTextWrapper() { m_dc.SelectObject(wxNullBitmap); }

wxString CTextWrapper::wrap(const wxString& text, int maxWidth) {
    static const wxString delimiters = " ,:-?..";
    wxString result;
    wxString line;
    auto wrapLine = [&](const wxString& whole) {
        int running = 0;
        wxString word;
        auto flush = [&] {
            if (word.empty()) return;
            const int w = m_dc.GetTextExtent(word).GetWidth();
            // With a width of 100 and 80 used, a word of 30 goes to a new line.
            if (maxWidth < running + w) {
                result += "\n";
                running = 0;
            }
            result += word;
            running += w;
            word.clear();
        };
        for (const wxUniChar ch : whole) {
            word += ch;
            // The delimiter stays with the word before it and counts in its width.
            if (ch == '\n' || delimiters.Find(ch) != wxNOT_FOUND) flush();
        }
        flush();
    };
    for (const wxUniChar ch : text) {
        line += ch;
        if (ch == '\n') {
            wrapLine(line);
            line.clear();
        }
    }
    // Handles the rest after the last line break.
    wrapLine(line);
    return result;
}

}  // namespace graphics
