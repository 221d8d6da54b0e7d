/*
 * Draws through wx's graphics contexts while altering colours, bitmaps and text on the way. In
 * mask mode the device context paints shapes and text in white, and in grey mode it converts
 * colours to grey; a fixed pen or brush overrides both. Text goes along a circle, gets a halo or
 * is drawn plainly, depending on settings that last from call to call. A scope object lends an
 * effect context for an ordinary one and restores the settings of a borrowed one. A second wrapper
 * works on the graphics context itself and turns alpha into brightness, and the matrix classes at
 * the end place elements in device pixels.
 */
#include "graphics/EffectDC.h"

#include <cairo.h>
#include <pango/pangocairo.h>
#include <wx/fontutil.h>
#include <wx/tokenzr.h>

#include <algorithm>

#include "graphics/Helpers.h"

namespace graphics {

namespace {

const wxColour kWhite(255, 255, 255, 255);

wxColour greyOf(const wxColour& c) { return toGrey(c, 0.299, 0.587, 0.114, 255); }

}  // namespace

// Colour and alpha both take the source alpha: alpha 128 becomes grey 128 with alpha 128. An image
// without an alpha channel comes out opaque white, even if it has a mask colour, so masked images
// need handling beforehand.
wxImage alphaAsGrey(const wxImage& image) {
    const int w = image.GetWidth(), h = image.GetHeight();
    wxImage cover(w, h, false);
    cover.InitAlpha();
    const size_t n = size_t(w) * size_t(h);
    unsigned char* rgb = cover.GetData();
    unsigned char* alpha = cover.GetAlpha();
    const unsigned char* source = image.HasAlpha() ? image.GetAlpha() : nullptr;
    for (size_t k = 0; k < n; ++k) {
        const unsigned char a = source ? source[k] : 255;
        rgb[3 * k] = rgb[3 * k + 1] = rgb[3 * k + 2] = a;
        alpha[k] = a;
    }
    return cover;
}

CEffectDCImpl::CEffectDCImpl(wxDC* owner, const wxMemoryDC& dc) : wxGCDCImpl(owner, dc) {}

CEffectDCImpl::CEffectDCImpl(wxDC* owner, const wxWindowDC& dc) : wxGCDCImpl(owner, dc) {}

// The base starts without a context because the memory DC must exist first: the context draws
// through it.
CEffectDCImpl::CEffectDCImpl(wxDC* owner, wxBitmap& bitmap) : wxGCDCImpl(owner, 0) {
    m_ownDC = std::make_unique<wxMemoryDC>(bitmap);
    SetGraphicsContext(wxGraphicsContext::Create(*m_ownDC));
}

// A wxPaintDC belongs in a paint event handler, so this constructor does too.
CEffectDCImpl::CEffectDCImpl(wxDC* owner, wxWindow* window) : wxGCDCImpl(owner, 0) {
    m_paintDC = std::make_unique<wxPaintDC>(window);
    SetGraphicsContext(wxGraphicsContext::Create(*m_paintDC));
}

// The members are destroyed before the base class, which holds the context. Dropping the context
// here keeps it from outliving the DC it draws on.
CEffectDCImpl::~CEffectDCImpl() {
    if (m_paintDC) SetGraphicsContext(nullptr);
    if (m_ownDC) {
        // The context writes its drawing into the bitmap when it goes; only then may the bitmap leave.
        SetGraphicsContext(nullptr);
        m_ownDC->SelectObject(wxNullBitmap);
    }
}

// With caching on, a font with the same native description as the last one is not set again. An
// invalid font skips the comparison and goes straight to the base.
void CEffectDCImpl::SetFont(const wxFont& font) {
    if (fontCaching && font.IsOk()) {
        const wxString description = font.GetNativeFontInfoDesc();
        if (description == fontDescription) return;
        fontDescription = description;
    }
    wxGCDCImpl::SetFont(font);
}

// The order of the tests is the priority: a fixed pen ignores requests, an invalid one passes
// through, and mask mode beats grey mode. A replacement pen takes over width and style, so a
// transparent pen stays transparent in either mode.
void CEffectDCImpl::SetPen(const wxPen& pen) {
    if (penFixed) return;
    if (!pen.IsOk()) return wxGCDCImpl::SetPen(pen);
    if (maskMode) return wxGCDCImpl::SetPen(wxPen(kWhite, pen.GetWidth(), pen.GetStyle()));
    if (greyMode) return wxGCDCImpl::SetPen(wxPen(greyOf(pen.GetColour()), pen.GetWidth(), pen.GetStyle()));
    wxGCDCImpl::SetPen(pen);
}

// Same priority as for pens. Keeping the style matters: an unfilled shape must not become a filled
// one in the mask.
void CEffectDCImpl::SetBrush(const wxBrush& brush) {
    if (brushFixed) return;
    if (!brush.IsOk()) return wxGCDCImpl::SetBrush(brush);
    if (maskMode) return wxGCDCImpl::SetBrush(wxBrush(kWhite, brush.GetStyle()));
    if (greyMode) return wxGCDCImpl::SetBrush(wxBrush(greyOf(brush.GetColour()), brush.GetStyle()));
    wxGCDCImpl::SetBrush(brush);
}

// Mask mode comes before the validity test, so even an invalid colour gives white. Otherwise valid
// text is drawn opaque, whatever its alpha.
void CEffectDCImpl::SetTextForeground(const wxColour& colour) {
    if (maskMode) return wxGCDCImpl::SetTextForeground(kWhite);
    if (!colour.IsOk()) return wxGCDCImpl::SetTextForeground(colour);
    if (greyMode) return wxGCDCImpl::SetTextForeground(greyOf(colour));
    wxGCDCImpl::SetTextForeground(wxColour(colour.Red(), colour.Green(), colour.Blue(), 255));
}

// In mask mode a bitmap contributes its shape, not its colours. A mask colour gives hard black and
// white, an alpha channel gives grey levels, and a bitmap with neither is a full rectangle.
void CEffectDCImpl::DoDrawBitmap(const wxBitmap& bitmap, wxCoord x, wxCoord y, bool useMask) {
    if (!maskMode || !bitmap.IsOk()) return wxGCDCImpl::DoDrawBitmap(bitmap, x, y, useMask);
    const wxImage image = bitmap.ConvertToImage();
    const int w = image.GetWidth(), h = image.GetHeight();
    if (image.HasMask()) {
        wxImage cover(w, h);
        unsigned char* out = cover.GetData();
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                // Masked pixels and those with alpha below 128 count as transparent: alpha 100
                // gives black, 200 gives white.
                const unsigned char v = image.IsTransparent(i, j, 128) ? 0 : 255;
                std::fill_n(out + (size_t(j) * w + i) * 3, 3, v);
            }
        wxGCDCImpl::DoDrawBitmap(wxBitmap(cover), x, y, useMask);
    } else if (!image.HasAlpha()) {
        // These stay selected after the call, except where the pen or brush is fixed.
        SetBrush(wxBrush(kWhite, wxBRUSHSTYLE_SOLID));
        SetPen(wxPen(kWhite, 1, wxPENSTYLE_SOLID));
        DoDrawRectangle(x, y, bitmap.GetWidth(), bitmap.GetHeight());
    } else {
        wxGCDCImpl::DoDrawBitmap(wxBitmap(alphaAsGrey(image), 32), x, y, useMask);
    }
}

void CEffectDCImpl::DoDrawText(const wxString& text, wxCoord x, wxCoord y) {
    // Circle text continues where the previous call stopped, since the returned state is stored
    // back into the members. Once the circle is full, further text is dropped until
    // beginTextCircle clears the flag.
    if (!textCircle) return haloText ? drawHaloText(text, x, y) : drawPlainText(text, x, y);
    if (circleFull) return;
    const CCircleState s = layoutCircleText(text, int(circleCentre.x), int(circleCentre.y), circleRadius,
                                            circleAngle, circleSweep, lineHeight);
    circleRadius = s.radius;
    lineHeight = s.lineHeight;
    circleAngle = s.angle;
    circleSweep = s.sweep;
    circleFull = s.full;
}

// Light text on a light or missing background gets a darker halo of its own colour around it.
void CEffectDCImpl::drawHaloText(const wxString& text, wxCoord x, wxCoord y) {
    // Kept so that it can be restored after the halo is drawn.
    const wxColour foreground = m_textForegroundColour;
    const auto same = [&](const wxColour& c) {
        return c.IsOk() && c.Red() == haloReference.Red() && c.Green() == haloReference.Green() &&
               c.Blue() == haloReference.Blue();
    };
    // Text qualifies when its colour equals haloReference and the background has that colour too
    // or is not painted at all.
    const bool lightOnLight = same(foreground) &&
                              (same(m_brush.GetColour()) || m_brush.GetStyle() == wxBRUSHSTYLE_TRANSPARENT ||
                               m_backgroundMode == wxBRUSHSTYLE_TRANSPARENT);
    if (!lightOnLight) return drawPlainText(text, x, y);
    // White gives 255 - 127 = 128 per channel, a mid grey.
    const wxColour halo(255 - foreground.Red() / 2, 255 - foreground.Green() / 2, 255 - foreground.Blue() / 2);
    // Calls the base directly: the stored foreground has already been converted for the current
    // mode and must not be converted again.
    wxGCDCImpl::SetTextForeground(halo);
    // Nine copies, shifted by up to one pixel both ways, form the halo; the real text then covers
    // the middle.
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) drawPlainText(text, x + i, y + j);
    wxGCDCImpl::SetTextForeground(foreground);
    drawPlainText(text, x, y);
}

// Hard-edged fonts go straight to Pango with antialiasing off; everything else is wx's own text drawing.
void CEffectDCImpl::drawPlainText(const wxString& text, wxCoord x, wxCoord y) {
    wxGraphicsContext* gc = GetGraphicsContext();
    auto* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    const wxNativeFontInfo* info = m_font.IsOk() ? m_font.GetNativeFontInfo() : nullptr;
    // The Pango path needs a native cairo context and a font description. If either is missing, wx
    // draws the text, antialiased or not.
    if (!cr || !info || !info->description || !isNonAntialiasedFont(m_font)) return wxGCDCImpl::DoDrawText(text, x, y);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    // A layout does not notice changes to its context by itself; without this call it could keep
    // the old antialiasing.
    pango_layout_context_changed(layout);
    cairo_font_options_destroy(options);
    pango_layout_set_font_description(layout, info->description);
    const wxScopedCharBuffer utf8 = text.utf8_str();
    // The length is in bytes of UTF-8, not in characters.
    pango_layout_set_text(layout, utf8.data(), int(utf8.length()));
    // The save and restore keep the text colour from leaking into later drawing on the same cairo
    // context.
    cairo_save(cr);
    const wxColour& c = m_textForegroundColour;
    cairo_set_source_rgba(cr, c.Red() / 255.0, c.Green() / 255.0, c.Blue() / 255.0, c.Alpha() / 255.0);
    cairo_move_to(cr, x, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

// Switching on also replaces the colours selected earlier, which would otherwise be used until the
// next change. Switching off leaves the white ones selected.
void CEffectDCImpl::setMaskMode(bool on) {
    maskMode = on;
    if (!on) return;
    SetTextForeground(kWhite);
    SetBrush(wxBrush(kWhite, wxBRUSHSTYLE_SOLID));
    SetPen(wxPen(kWhite, 1, wxPENSTYLE_SOLID));
}

// Goes to the base because SetPen ignores requests once the flag is set. Null lifts the fixing but
// leaves the current pen selected until another is set.
void CEffectDCImpl::fixPen(const wxPen* pen) {
    penFixed = pen != nullptr;
    if (pen) wxGCDCImpl::SetPen(*pen);
}

void CEffectDCImpl::fixBrush(const wxBrush* brush) {
    brushFixed = brush != nullptr;
    if (brush) wxGCDCImpl::SetBrush(*brush);
}

// SetFont does not record descriptions while caching is off, so the current font is recorded here.
// A stale description could make SetFont skip a font that is needed.
void CEffectDCImpl::setFontCaching(bool on) {
    fontCaching = on;
    if (on) fontDescription = m_font.IsOk() ? m_font.GetNativeFontInfoDesc() : wxString();
}

// Places text glyph by glyph and returns the new state without touching the members. With y
// pointing down, growing angles run clockwise. Type 1 runs the other way and turns the glyphs by
// 180 degrees, for text read along the bottom.
CCircleState CEffectDCImpl::layoutCircleText(const wxString& text, int cx, int cy, double radius, double angle,
                                             double sweep, double height) {
    CCircleState s{radius, height, angle, sweep, false};
    // Below a radius of 15 the circle counts as full and nothing is drawn.
    if (radius < 15) {
        s.full = true;
        return s;
    }
    if (circleType == 1) {
        wxCoord qw = 0, qh = 0;
        DoGetTextExtent("Q", &qw, &qh);
        s.lineHeight = qh;
    }
    // A line as high as the radius leaves no circle to write on: nothing is drawn rather than dividing
    // by a circumference of zero.
    const double working = s.radius - s.lineHeight;
    if (working <= 0) {
        s.full = true;
        return s;
    }
    // A ring counts as full at 6.126 radians, about 351 of 360 degrees, which leaves a small gap
    // between its end and its start.
    const double twoPi = 2 * M_PI, ringTurn = 6.126105674500097;
    const double circumference = twoPi * working;
    for (const wxUniChar ch : text) {
        const wxString glyph(ch);
        wxCoord w = 0, h = 0;
        DoGetTextExtent(glyph, &w, &h);
        const double r = s.radius - s.lineHeight;
        // Turns a glyph's foot towards the centre. At the top, angle 270 degrees, the rotation is
        // 0; for type 1 at the bottom, angle 90, it is 270 - 90 + 180 = 360. Both are upright.
        double degrees = 270 - s.angle * 57.29577951308232;
        if (circleType == 1) degrees += 180;
        DoDrawRotatedText(glyph, wxCoord(std::floor(cx + std::cos(s.angle) * r)),
                          wxCoord(std::floor(cy + std::sin(s.angle) * r)), degrees);
        // The glyph's width as an angle, plus 10% spacing: width 10 on a working radius of 110
        // gives 1.1 * 10 / 110 = 0.1 radians.
        double step = 1.1 * w * twoPi / circumference;
        if (circleType == 1) step = -step;
        s.sweep += step;
        s.angle += step;
        if (s.angle > twoPi) s.angle -= twoPi;
        if (s.angle < 0) s.angle += twoPi;
        // The text moves inward by the height of the glyph just drawn. The sweep loses a full turn
        // instead of going to zero, so 6.2 becomes about -0.08 and the next ring stays in step
        // with the angle.
        if (s.sweep > ringTurn || s.sweep < -ringTurn) {
            if (s.radius - h <= 0) {
                s.full = true;
                break;
            }
            s.radius -= h;
            s.sweep += s.sweep > 0 ? -twoPi : twoPi;
        }
    }
    return s;
}

// Starts a new run of circle text. Centre, radius, angle and sweep are not reset here, so they
// need values of their own before text is drawn.
void CEffectDC::beginTextCircle(bool on, int circleType) {
    impl().textCircle = on;
    impl().circleType = circleType;
    impl().lineHeight = 0;
    impl().circleFull = false;
}

// Nine shifted copies in the outline colour go first and the text covers them. The text colour
// stays selected afterwards.
void CEffectDC::drawOutlinedText(const wxString& text, int x, int y, const wxColour& textColour,
                                 const wxColour& outlineColour) {
    auto drawLines = [this, &text](int px, int py) {
        // With a whitespace delimiter the tokenizer skips empty tokens, so blank lines take no
        // height: in "a\n\nb" the b sits directly below the a.
        wxStringTokenizer lines(text, "\n");
        while (lines.HasMoreTokens()) {
            const wxString line = lines.GetNextToken();
            DrawText(line, px, py);
            py += GetTextExtent(line).GetHeight();
        }
    };
    SetTextForeground(outlineColour);
    for (int i = -1; i <= 1; ++i)
        for (int j = -1; j <= 1; ++j) drawLines(x + i, y + j);
    SetTextForeground(textColour);
    drawLines(x, y);
}

// A source without effects changes nothing. The fixed pen and brush come after mask mode, so they
// replace the white ones it selects. Grey mode and font caching are not taken over.
void CEffectDC::inheritFrom(const wxDC& source) {
    const auto* effect = dynamic_cast<const IEffectDC*>(&source);
    if (!effect) return;
    setMaskMode(effect->isMaskMode());
    if (effect->isPenFixed()) fixPen(&effect->getPen());
    if (effect->isBrushFixed()) fixBrush(&effect->getBrush());
}

// An effect DC is used as it is, while a memory or window DC gets a temporary wrapper. For other
// kinds, and for null, m_dc stays null.
CEffectScope::CEffectScope(wxDC* target) {
    if (auto* effect = dynamic_cast<CEffectDC*>(target)) {
        m_dc = effect;
    } else if (auto* memory = dynamic_cast<wxMemoryDC*>(target)) {
        m_owned = std::make_unique<TEffectDC<wxGCDC, wxMemoryDC&>>(*memory);
        m_dc = m_owned.get();
    } else if (auto* window = dynamic_cast<wxWindowDC*>(target)) {
        m_owned = std::make_unique<TEffectDC<wxGCDC, wxWindowDC&>>(*window);
        m_dc = m_owned.get();
    }
    if (!m_dc) return;
    m_transform = m_dc->GetTransformMatrix();
    m_fontCaching = m_dc->isFontCaching();
    m_greyMode = m_dc->isGreyMode();
}

CEffectScope::~CEffectScope() {
    // A wrapper made here disappears with its settings; a borrowed DC goes back with the
    // transform, font caching and grey mode it came with.
    if (!m_dc || m_owned) return;
    m_dc->SetTransformMatrix(m_transform);
    m_dc->setFontCaching(m_fontCaching);
    m_dc->setGreyMode(m_greyMode);
}

void TEffectGraphicsContext::SetPen(const wxPen& pen) {
    // wx asserts on a pen without colour (one read from a damaged file): nothing is drawn with it.
    if (pen.IsOk() && !pen.GetColour().IsOk()) return m_context->SetPen(*wxTRANSPARENT_PEN);
    // Unlike the DC's plain white, the mask here keeps partial coverage: a pen with alpha 128
    // paints opaque grey 128.
    if (!m_mask || !pen.IsOk()) return m_context->SetPen(pen);
    const unsigned char a = pen.GetColour().Alpha();
    m_context->SetPen(wxPen(wxColour(a, a, a, 255), pen.GetWidth(), pen.GetStyle()));
}

void TEffectGraphicsContext::SetBrush(const wxBrush& brush) {
    if (brush.IsOk() && !brush.GetColour().IsOk()) return m_context->SetBrush(*wxTRANSPARENT_BRUSH);
    if (!m_mask || !brush.IsOk()) return m_context->SetBrush(brush);
    const unsigned char a = brush.GetColour().Alpha();
    m_context->SetBrush(wxBrush(wxColour(a, a, a, 255), brush.GetStyle()));
}

// In mask mode a bitmap with neither alpha nor mask colour becomes a white rectangle. Others are
// drawn as a white copy that carries their transparency, and alpha takes precedence over a mask
// colour.
void TEffectGraphicsContext::DrawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h) {
    if (!bitmap.IsOk()) return;
    if (!m_mask) return m_context->DrawBitmap(bitmap, x, y, w, h);
    const wxImage image = bitmap.ConvertToImage();
    const int iw = image.GetWidth(), ih = image.GetHeight();
    if (!image.HasAlpha() && !image.HasMask()) {
        m_context->SetBrush(wxBrush(kWhite, wxBRUSHSTYLE_SOLID));
        m_context->SetPen(wxPen(kWhite, 1, wxPENSTYLE_SOLID));
        m_context->DrawRectangle(x - 1, y - 1, w, h);
        return;
    }
    wxImage cover(iw, ih);
    cover.SetRGB(wxRect(0, 0, iw, ih), 255, 255, 255);
    cover.InitAlpha();
    unsigned char* alpha = cover.GetAlpha();
    for (int j = 0; j < ih; ++j)
        for (int i = 0; i < iw; ++i) {
            const size_t k = size_t(j) * iw + i;
            if (image.HasAlpha()) {
                alpha[k] = image.GetAlpha(i, j);
            } else if (image.IsTransparent(i, j, 128)) {
                cover.SetRGB(i, j, 0, 0, 0);
                alpha[k] = 0;
            } else {
                alpha[k] = 255;
            }
        }
    m_context->DrawBitmap(wxBitmap(cover, 32), x, y, w, h);
}

// In mask mode the ramp of alpha becomes a ramp of brightness: a gradient from opaque to clear
// runs from white to black, whatever its colours.
wxGraphicsBrush TEffectGraphicsContext::CreateLinearGradientBrush(double x1, double y1, double x2, double y2,
                                                                  const wxColour& c1, const wxColour& c2) const {
    // A colour missing from a damaged file is transparent.
    const auto valid = [](const wxColour& c) { return c.IsOk() ? c : wxColour(0, 0, 0, 0); };
    if (!m_mask) return m_context->CreateLinearGradientBrush(x1, y1, x2, y2, valid(c1), valid(c2));
    const auto grey = [&](const wxColour& c) {
        const unsigned char a = valid(c).Alpha();
        return wxColour(a, a, a, 255);
    };
    return m_context->CreateLinearGradientBrush(x1, y1, x2, y2, grey(c1), grey(c2));
}

// Modes other than 1 and 4 get wx's default quality.
void TEffectGraphicsContext::setInterpolation(int mode) {
    m_context->SetInterpolationQuality(mode == 1 ? wxINTERPOLATION_FAST
                                       : mode == 4 ? wxINTERPOLATION_BEST
                                                   : wxINTERPOLATION_DEFAULT);
}

// Outside mask mode the colour's alpha is dropped and the text is opaque. An invalid font is
// replaced by the normal one.
void TEffectGraphicsContext::setFont(const wxFont& font, const wxColour& colour) {
    const wxColour c = m_mask ? wxColour(colour.Alpha(), colour.Alpha(), colour.Alpha(), 255)
                              : wxColour(colour.Red(), colour.Green(), colour.Blue(), 255);
    m_context->SetFont(font.IsOk() ? font : *wxNORMAL_FONT, c);
}

vesk::P<TEffectGraphicsContext> createEffectGraphicsContext(CEffectDC& dc) {
    return vesk::create<TEffectGraphicsContext>(dc.GetGraphicsContext(), dc.isMaskMode());
}

void CPaintMatrixDC::drawLine(double x1, double y1, double x2, double y2) {
    // Rounds down instead of towards zero, so points on both sides of the origin shift the same
    // way: -0.5 becomes -1, where a plain cast would give 0.
    const CPointD a = CMatrixD::transformPoint(m_matrix, {x1, y1}).floor();
    const CPointD b = CMatrixD::transformPoint(m_matrix, {x2, y2}).floor();
    m_dc->DrawLine(int(a.x), int(a.y), int(b.x), int(b.y));
}

// The matrix pushed last acts first: a point is taken relative to the centre of from, mirrored,
// rotated, moved to the centre of to and then put through outer. With centres (50,50) and
// (200,100) and no rotation, (60,50) goes to (210,100), or to (190,100) with flag 1 set. Only the
// centres count; differing sizes cause no scaling.
CPaintToDC::CPaintToDC(wxDC* dc, const CMatrixD& outer, const CGraphicBase& element, const CRectD& to,
                       const CRectD& from)
    : CPaintMatrixDC(dc, CMatrixD::identity()) {
    const double a = element.getRotation() * CGraphicBase::kDegToRad;
    const double sx = element.getFlag(1) ? -1 : 1, sy = element.getFlag(0) ? -1 : 1;
    CMatrixStack stack;
    stack.push(outer);
    stack.push(CMatrixD::translationFromPoint(to.getCenter()));
    stack.push(CMatrixD::rotation(a));
    stack.push(CMatrixD::scaling(sx, sy));
    stack.push(CMatrixD::translationFromPoint(from.getCenter().negate()));
    m_matrix = stack.current;
}

}  // namespace graphics
