/*
 * Measures, shortens, wraps and draws text, and makes bitmaps whose alpha comes from a mask drawn
 * beside them. CDCStyle keeps a linked list of font runs: insertRun splits them as fonts are set,
 * and drawStyledText walks them from the head. ellipsizeText and wrapText measure on the helper's
 * own DC, whose font stays selected between calls, while the draw methods measure on the DC they
 * are given. The bitmap functions need no helper: they draw the mask, let its DC go and then join
 * colour and mask in withMaskAlpha. The caller owns the bitmaps they return.
 */
#include "wxutil/DCHelper.h"

#include <algorithm>
#include <vector>

#include <cairo.h>
#include <wx/dcgraph.h>
#include <wx/graphics.h>
#include <wx/settings.h>
#include <wx/tokenzr.h>

#include "vesk/gui/RGBAImage.h"

VESK_DEFINE_GLOBAL(wxutil::CDCHelper, wxutil::createDCHelper)

namespace wxutil {

namespace {

// ---- runs

vesk::P<CDCStyleItem> copyItem(const CDCStyleItem& item) {
    vesk::P<CDCStyleItem> copy = vesk::create<CDCStyleItem>(item.start, item.length);
    // The copy links to the same following nodes, which insertRun needs when it cuts one run into
    // two.
    copy->next = item.next;
    copy->font = item.font;
    copy->hasFont = item.hasFont;
    return copy;
}

void mergeInto(CDCStyleItem& target, const CDCStyleItem& source) {
    // hasFont tells a font that was set from the constructor's default; a source without one
    // leaves the target as it is.
    if (!source.hasFont) return;
    target.font = source.font;
    target.hasFont = true;
}

// Lays item over the list that starts at node and returns the new first node. The caller must
// store it, since a run with the same start can take node's place. With the single run (0, -1),
// item (5, 3) gives (0, 5), (5, 3), (8, -1). Putting (3, 4) over that gives (0, 3), (3, 2), (5,
// 2), (7, 1), (8, -1).
vesk::P<CDCStyleItem> insertRun(const vesk::P<CDCStyleItem>& node, const vesk::P<CDCStyleItem>& item) {
    // item must be a single run: its copies below carry its next along, so a chain would be
    // spliced into the list.
    if (!node || item->next) return node;
    const int b = node->start, e = node->length, c = item->start, d = item->length;
    if (c == b && d == e) {
        mergeInto(*node, *item);
        return node;
    }
    const bool open = e == -1;
    // A run covers b up to, but not including, b + e. An open run has no end, so the tests against
    // its end are left out.
    const bool inside = c >= b && (open || c <= b + e) && c + d >= b && (open || c + d <= b + e);
    if (!inside) {
        // An item that starts right where this run ends changes nothing here and concerns the next
        // run.
        if (!open && c == b + e) {
            if (node->next) node->next = insertRun(node->next, item);
            return node;
        }
        if (c >= b && (open || c <= b + e)) {
            if (node->next) {
                // The item reaches past this run. The part behind b + e goes to the following runs
                // first, so that node->next is up to date when the head part links to it. For run
                // (0, 5) and item (3, 4) the tail is (5, 2) and the head (3, 2).
                vesk::P<CDCStyleItem> tail = copyItem(*item);
                tail->start = b + e;
                tail->length = d - (b + e - c);
                node->next = insertRun(node->next, tail);
            }
            vesk::P<CDCStyleItem> head = copyItem(*item);
            head->length = b + e - c;
            return insertRun(node, head);
        }
        if (node->next) node->next = insertRun(node->next, item);
        return node;
    }
    vesk::P<CDCStyleItem> run = vesk::create<CDCStyleItem>(c, d);
    // The old font goes in first and the item's over it, so an item without a font keeps what was
    // there.
    mergeInto(*run, *node);
    mergeInto(*run, *item);
    vesk::P<CDCStyleItem> rest;
    // What remains of the old run behind the item keeps the old font. An open run leaves an open
    // rest, so the list still ends with length -1; if nothing remains, the following run comes
    // next.
    if (open || c + d < b + e) {
        rest = copyItem(*node);
        rest->start = c + d;
        rest->length = open ? -1 : b + e - (c + d);
    } else {
        rest = node->next;
    }
    run->next = rest;
    if (c == b) return run;
    node->next = run;
    node->length = c - b;
    return node;
}

// ---- bitmaps

wxFont nonAntialiased(const wxFont& font) {
    // The text DCs below draw with Cairo's antialiasing switched off; the font itself is copied.
    return font.IsOk() ? wxFont(font) : *wxNORMAL_FONT;
}

// Draws through a graphics context whose Cairo target renders text without antialiasing.
class CPlainTextDC {
public:
    explicit CPlainTextDC(wxBitmap& bitmap) : m_memory(bitmap), m_dc(m_memory) {
        if (wxGraphicsContext* gc = m_dc.GetGraphicsContext()) {
            // The native context is read as a cairo_t, which holds only where wxGraphicsContext is
            // built on Cairo. Text follows the font options and not cairo_set_antialias, hence the
            // two settings.
            if (auto* cr = static_cast<cairo_t*>(gc->GetNativeContext())) {
                cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
                cairo_font_options_t* options = cairo_font_options_create();
                cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
                cairo_set_font_options(cr, options);
                // cairo_set_font_options takes a copy, so the options can go at once.
                cairo_font_options_destroy(options);
            }
        }
    }
    wxDC& dc() { return m_dc; }

private:
    // Must stay declared before m_dc, which draws through it: it is built first and destroyed
    // last.
    wxMemoryDC m_memory;
    wxGCDC m_dc;
};

void fillBlack(wxDC& dc, int width, int height) {
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(0, 0, width, height);
}

// The colour image with alpha min(mask red, maxAlpha) per pixel.
wxImage withMaskAlpha(const wxBitmap& colour, const wxBitmap& mask, unsigned char maxAlpha) {
    // Both bitmaps must have the same size, because one pixel index serves both. Image data has
    // three bytes a pixel, so m[3 * i] is the red one: with maxAlpha 128 a white mask pixel gives
    // alpha 128 and a black one 0. Alpha that the colour image already had is overwritten.
    wxImage image = colour.ConvertToImage();
    wxImage maskImage = mask.ConvertToImage();
    if (!image.HasAlpha()) image.InitAlpha();
    const int pixels = image.GetWidth() * image.GetHeight();
    unsigned char* alpha = image.GetAlpha();
    const unsigned char* m = maskImage.GetData();
    for (int i = 0; i < pixels; ++i) alpha[i] = std::min(m[3 * i], maxAlpha);
    return image;
}

std::vector<wxString> linesOf(const wxString& text) {
    std::vector<wxString> lines;
    wxStringTokenizer tokens(text, "\n");
    while (tokens.HasMoreTokens()) lines.push_back(tokens.GetNextToken());
    return lines;
}

void measure(const wxFont& font, const wxString& text, wxCoord& width, wxCoord& height, wxCoord& lineHeight) {
    // A memory DC needs a bitmap before it can measure; one pixel will do, since nothing is drawn.
    wxBitmap one(1, 1, 32);
    wxMemoryDC dc(one);
    dc.SetFont(font);
    width = height = lineHeight = 0;
    dc.GetMultiLineTextExtent(text, &width, &height, &lineHeight);
}

wxBitmap* textBitmap(const wxFont& font, const wxString& text, unsigned char maxAlpha, bool halo,
                     const wxColour& colour) {
    wxFont plain = nonAntialiased(font);
    wxCoord w, h, lh;
    measure(plain, text, w, h, lh);
    // The halo's copies lie up to 2 pixels right of and below the origin, so width and height grow
    // by 2.
    const int border = halo ? 2 : 0;
    if (w <= 0 || h <= 0) return new wxBitmap();
    wxBitmap colourBitmap(w + border, h + border, 32), maskBitmap(w + border, h + border, 32);
    std::vector<wxString> lines = linesOf(text);
    {
        // The inner scope ends both DCs before the bitmaps are converted, so that the drawing is
        // finished and the bitmaps are no longer selected.
        CPlainTextDC colourDC(colourBitmap), maskDC(maskBitmap);
        // Only the mask needs a background: where it stays black the alpha becomes 0 and the
        // colour bitmap does not show. What exceeds the bitmap is clipped.
        fillBlack(maskDC.dc(), w + 10, h + 10);
        for (CPlainTextDC* target : {&colourDC, &maskDC}) {
            wxDC& dc = target->dc();
            dc.SetFont(plain);
            dc.SetBackgroundMode(wxTRANSPARENT);
            bool isMask = target == &maskDC;
            for (size_t i = 0; i < lines.size(); ++i) {
                const int y = int(i) * lh;
                if (halo) {
                    dc.SetTextForeground(isMask ? *wxWHITE : wxColour(200, 200, 200));
                    // Nine copies at offsets 0 to 2 make a ring one pixel wide around the text,
                    // which then goes on top at (1, 1), the middle of them. The mask draws them
                    // white too, so ring and text get the same alpha.
                    for (int dx = 0; dx <= 2; ++dx)
                        for (int dy = 0; dy <= 2; ++dy) dc.DrawText(lines[i], dx, y + dy);
                }
                dc.SetTextForeground(isMask ? *wxWHITE : (halo ? *wxBLACK : colour));
                dc.DrawText(lines[i], 1, 1 + y);
            }
        }
    }
    return new wxBitmap(withMaskAlpha(colourBitmap, maskBitmap, maxAlpha));
}

}  // namespace

// The font is usable from the start while hasFont stays false: a run without a set font is drawn
// in the GUI font but does not pass it on in mergeInto.
CDCStyleItem::CDCStyleItem(int startAt, int count)
    : start(startAt), length(count), font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) {}

// Starting from one open run means that an offset from 0 up falls into some run.
CDCStyle::CDCStyle() : m_head(vesk::create<CDCStyleItem>(0, -1)) {}

void CDCStyle::setFont(int start, int length, const wxFont& font) {
    vesk::P<CDCStyleItem> item = vesk::create<CDCStyleItem>(start, length);
    item->font = font;
    item->hasFont = true;
    // A font set from offset 0 can replace the first node, so the head is taken from the result.
    m_head = insertRun(m_head, item);
}

void createDCHelper(vesk::P<CDCHelper>& out) { out = vesk::create<CDCHelper>(); }

// m_bitmap is declared before m_dc and so exists when the DC selects it. The destructor deletes
// the DC while the bitmap is still there.
CDCHelper::CDCHelper() : m_bitmap(100, 100), m_dc(new wxMemoryDC(m_bitmap)) {
    m_dc->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

CDCHelper::~CDCHelper() { delete m_dc; }

void CDCHelper::selectFont(const wxFont& font) {
    // With an invalid font, measuring goes on in the font of the call before, or at first in the
    // GUI font.
    if (font.IsOk()) m_dc->SetFont(font);
}

wxString CDCHelper::ellipsizeText(const wxString& text, int maxWidth, const wxFont& font) {
    if (text.empty()) return text;
    selectFont(font);
    wxString prefix, line = text;
    // Only the last line is shortened; the lines before it, with their newline, are kept in
    // prefix.
    int cut = text.Find('\n', true);
    if (cut != wxNOT_FOUND) {
        prefix = text.Left(size_t(cut) + 1);
        line = text.Mid(size_t(cut) + 1);
    }
    const wxString dots("...");
    const int available = maxWidth - m_dc->GetTextExtent(dots).GetWidth();
    wxArrayInt widths;
    // widths[i] is the width of the first i + 1 characters. The count must match the characters,
    // as the index found here is used to cut the string.
    if (!line.empty() && m_dc->GetPartialTextExtents(line, widths) && widths.size() == line.size()) {
        if (maxWidth <= 0) return wxString();
        if (widths.back() <= maxWidth) return prefix + line;
        // With characters 10 wide, dots 9 wide and maxWidth 60, available is 51, i stops at 5 and
        // four characters stay: 40 + 9. Dots 10 wide make available 50, which widths[4] meets
        // exactly, and i = 4 characters stay. When i is below 3 and there is no exact match, the
        // line comes back uncut.
        size_t i = 0;
        while (i < widths.size() && widths[i] < available) ++i;
        if (i < widths.size() && widths[i] == available && widths[i] < maxWidth) return prefix + line.Left(i) + dots;
        if (int(i) - 1 >= 2) return prefix + line.Left(i - 1) + dots;
        return prefix + line;
    }
    while (!line.empty() && m_dc->GetTextExtent(line + dots).GetWidth() > maxWidth) line.RemoveLast();
    // Reached when the line is empty or its partial widths could not be had. If no character fits
    // beside the dots, only prefix is left.
    if (!line.empty()) line += dots;
    return prefix + line;
}

wxString CDCHelper::wrapText(const wxString& text, int maxWidth, const wxFont& font) {
    selectFont(font);
    wxString result;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_DELIMS);
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        int width = 0;
        // Tokens keep their delimiter, so spaces and newlines reach the result and a word is
        // measured with the space behind it. At maxWidth 100, words 60 and 50 wide are parted,
        // since 110 is too much.
        wxStringTokenizer words(line, " ", wxTOKEN_RET_DELIMS);
        while (words.HasMoreTokens()) {
            wxString word = words.GetNextToken();
            const int ww = m_dc->GetTextExtent(word).GetWidth();
            if (width > 0 && width + ww > maxWidth) {
                result += "\n";
                width = 0;
            }
            if (width > 0) {
                result += word;
                width += ww;
            } else if (ww <= maxWidth) {
                result += word;
                width = ww;
            } else {
                // The word alone is wider than a line and is cut between characters. The width of
                // the last piece carries on, so the next word can follow on its line.
                wxString piece;
                for (wxUniChar c : word) {
                    if (m_dc->GetTextExtent(piece + c).GetWidth() > maxWidth) {
                        result += piece + "\n";
                        piece.clear();
                    }
                    piece += c;
                }
                result += piece;
                width = m_dc->GetTextExtent(piece).GetWidth();
            }
        }
    }
    return result;
}

wxSize CDCHelper::drawTextLines(wxDC& dc, const wxString& text, int x, int y, const wxFont& font, bool measureOnly) {
    selectFont(font);
    // The font stays selected in the caller's DC; drawStyledRun puts the old one back.
    if (font.IsOk()) dc.SetFont(font);
    int widest = 0, height = 0;
    wxStringTokenizer lines(text, "\n", wxTOKEN_RET_EMPTY);
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        wxSize extent = dc.GetTextExtent(line);
        widest = std::max(widest, extent.GetWidth());
        if (!measureOnly) dc.DrawText(line, x, y + height);
        height += extent.GetHeight();
    }
    return wxSize(widest, height);
}

wxSize CDCHelper::drawStyledRun(wxDC& dc, const wxString& text, int x, int y, const vesk::P<CDCStyleItem>& item,
                                bool measureOnly) {
    const wxFont savedFont = dc.GetFont();
    const wxColour foreground = dc.GetTextForeground(), background = dc.GetTextBackground();
    const int mode = dc.GetBackgroundMode();
    wxSize size = drawTextLines(dc, text, x, y, item->font, measureOnly);
    // A DC that had no valid font has none to give back.
    if (savedFont.IsOk()) dc.SetFont(savedFont);
    dc.SetTextForeground(foreground);
    dc.SetTextBackground(background);
    dc.SetBackgroundMode(mode);
    return wxSize(std::max(size.GetWidth(), 0), std::max(size.GetHeight(), 0));
}

wxSize CDCHelper::drawStyledText(wxDC& dc, const wxString& text, int x, int y, const vesk::P<CDCStyle>& style,
                                 bool measureOnly) {
    // cx and cy carry over from run to run, so a font change inside a line goes on where the text
    // stopped, and a newline takes cx back to x. right and bottom record the furthest point
    // reached, from which the size is taken.
    int cx = x, cy = y, right = x, bottom = y;
    for (vesk::P<CDCStyleItem> run = style->getHead(); run; run = run->next) {
        // The height of "Qq" in the run's font is the least height of a line, so that an empty
        // line still moves cy down.
        const int q = drawStyledRun(dc, "Qq", cx, cy, run, true).GetHeight();
        wxString piece = run->length < 0 ? text.Mid(size_t(std::max(run->start, 0)))
                                         : text.Mid(size_t(std::max(run->start, 0)), size_t(run->length));
        int lineHeight = 0;
        wxStringTokenizer tokens(piece, "\n", wxTOKEN_RET_DELIMS);
        while (tokens.HasMoreTokens()) {
            wxString token = tokens.GetNextToken();
            const bool newline = token.EndsWith("\n");
            if (newline) token.RemoveLast();
            wxSize size = drawStyledRun(dc, token, cx, cy, run, measureOnly);
            cx += size.GetWidth();
            right = std::max(right, cx);
            lineHeight = std::max({lineHeight, q, size.GetHeight()});
            bottom = std::max(bottom, cy + lineHeight);
            if (newline) {
                cx = x;
                cy += lineHeight;
                lineHeight = 0;
            }
        }
    }
    return wxSize(right - x, bottom - y);
}

// Replaces image by a scaled copy; an invalid image or a size without area leaves it unchanged.
// wxImage keeps colour and alpha in separate arrays, so they are woven into four bytes a pixel for
// the scaler and parted again afterwards.
void CDCHelper::scaleImage(wxImage& image, const wxSize& size) {
    if (!image.IsOk() || size.GetWidth() <= 0 || size.GetHeight() <= 0) return;
    if (!image.HasAlpha()) image.InitAlpha();
    const int sw = image.GetWidth(), sh = image.GetHeight();
    std::vector<uint8_t> source(size_t(sw) * sh * 4), target(size_t(size.GetWidth()) * size.GetHeight() * 4, 0);
    const unsigned char* rgb = image.GetData();
    const unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < sw * sh; ++i) {
        source[4 * i] = rgb[3 * i];
        source[4 * i + 1] = rgb[3 * i + 1];
        source[4 * i + 2] = rgb[3 * i + 2];
        source[4 * i + 3] = alpha[i];
    }
    vesk::gui::scaleBilinear(source.data(), sw, sh, sw * 4, target.data(), 0, 0, size.GetWidth(), size.GetHeight(),
                             size.GetWidth() * 4);
    wxImage scaled(size);
    scaled.InitAlpha();
    unsigned char* outRgb = scaled.GetData();
    unsigned char* outAlpha = scaled.GetAlpha();
    for (int i = 0; i < size.GetWidth() * size.GetHeight(); ++i) {
        outRgb[3 * i] = target[4 * i];
        outRgb[3 * i + 1] = target[4 * i + 1];
        outRgb[3 * i + 2] = target[4 * i + 2];
        outAlpha[i] = target[4 * i + 3];
    }
    image = scaled;
}

wxBitmap* createTextBitmap(const wxFont& font, const wxColour& colour, unsigned char maxAlpha, const wxString& text) {
    return textBitmap(font, text, maxAlpha, false, colour);
}

wxBitmap* createHaloTextBitmap(const wxFont& font, unsigned char maxAlpha, const wxString& text) {
    // The colour passed here has no effect, since the halo style picks its own.
    return textBitmap(font, text, maxAlpha, true, *wxBLACK);
}

void createGlowTextBitmaps(const wxFont& font, const wxString& text, const wxColour& textColour,
                           const wxColour& glowColour, double strength, wxBitmap*& textBitmapOut,
                           wxBitmap*& glowBitmapOut) {
    wxCoord w = 0, h = 0;
    {
        wxBitmap one(1, 1, 32);
        wxMemoryDC dc(one);
        dc.SetFont(font);
        dc.GetTextExtent(text, &w, &h);
    }
    // Five pixels on each side of the text leave room for the blur to spread.
    wxBitmap first(w + 10, h + 10, 32), second(w + 10, h + 10, 32);
    {
        wxMemoryDC a(first), b(second);
        fillBlack(b, w + 10, h + 10);
        for (wxMemoryDC* dc : {&a, &b}) {
            dc->SetFont(font);
            dc->SetTextForeground(textColour);
            dc->SetBackgroundMode(wxTRANSPARENT);
            dc->DrawText(text, 5, 5);
        }
    }
    wxImage image = withMaskAlpha(first, second, 255);
    textBitmapOut = new wxBitmap(image);
    // Blur returns a new image, so the text bitmap made above stays sharp.
    wxImage glow = image.Blur(2);
    if (!glow.HasAlpha()) glow.InitAlpha();
    unsigned char* rgb = glow.GetData();
    unsigned char* alpha = glow.GetAlpha();
    for (int i = 0; i < glow.GetWidth() * glow.GetHeight(); ++i) {
        if (alpha[i] == 0) continue;
        rgb[3 * i] = glowColour.Red();
        rgb[3 * i + 1] = glowColour.Green();
        rgb[3 * i + 2] = glowColour.Blue();
        // strength scales the alpha up to its limit: at 1.5, alpha 100 becomes 150 and 200 becomes
        // 255.
        alpha[i] = (unsigned char)std::min(255.0, double(int(alpha[i] * strength)));
    }
    glowBitmapOut = new wxBitmap(glow);
}

wxBitmap* roundBitmapCorners(const wxBitmap& bitmap, double radius) {
    const int w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (w <= 0 || h <= 0) return new wxBitmap();
    wxBitmap mask(w, h, 32);
    {
        wxMemoryDC dc(mask);
        fillBlack(dc, w, h);
        // Only the mask's red counts, so magenta with its 255 makes the inside opaque, and the
        // corners left black become transparent.
        dc.SetBrush(wxBrush(wxColour(255, 0, 255), wxBRUSHSTYLE_SOLID));
        dc.SetPen(wxPen(wxColour(255, 0, 255), 1, wxPENSTYLE_SOLID));
        dc.DrawRoundedRectangle(0, 0, w, h, radius);
    }
    return new wxBitmap(withMaskAlpha(bitmap, mask, 255));
}

}  // namespace wxutil
