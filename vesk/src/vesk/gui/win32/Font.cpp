/*
 * Wraps Pango font descriptions as the toolkit's fonts and measures text with them. Sizes live in
 * two units: whole pixels inside the description, and 0.6 point units in m_size, which the
 * constructor and pixelHeightOf convert in opposite directions. The default font starts from the
 * desktop's setting, and createDerivedFont copies a font's description and changes size and style,
 * so the original stays as it was. Font metrics and text extents both come from the one context of
 * getMeasuringContext, which ties this code to the GUI thread.
 */
#include "vesk/gui/win32/Font.h"

#include <pango/pangocairo.h>
#include <wx/font.h>
#include <wx/fontutil.h>
#include <wx/settings.h>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/gui/WindowSystem.h"

namespace vesk::gui::win32 {

PangoContext* getMeasuringContext() {
    // One context for the process: fonts and text are measured on the GUI thread only.
    static PangoContext* context = [] {
        PangoContext* c = pango_font_map_create_context(pango_cairo_font_map_get_default());
        // Sizes are absolute pixels; the resolution only matters for point sizes, which we never hand over.
        pango_cairo_context_set_resolution(c, 96);
        return c;
    }();
    return context;
}

namespace {
// Pango stores sizes multiplied by PANGO_SCALE. An absolute size is already in pixels; any other
// is in points and needs the DPI: 9 points at 96 DPI give 9 * 96 / 72 = 12 pixels. Fractions are
// cut off.
int32_t pixelsOf(const PangoFontDescription* d, int64_t dpi) {
    const double size = double(pango_font_description_get_size(d)) / PANGO_SCALE;
    if (pango_font_description_get_size_is_absolute(d)) return int32_t(size);
    return int32_t(size * double(dpi) / 72.0);
}
}  // namespace

// Style bits are read back from the description: weights from bold upwards count as bold, and
// oblique counts as italic. With size -1, 12 pixels at 96 DPI become 12 * 72 / 96 = 9 points and 9
// / 0.6 = size 15.
CFont::CFont(PangoFontDescription* description, bool ownsHandle, int32_t size, int64_t dpi)
    : m_description(description), m_ownsHandle(ownsHandle) {
    if (!m_description) throw CInvalidArgError(u"no font description", u"CFont::CFont");
    const char* family = pango_font_description_get_family(m_description);
    m_name = String::fromStdString(family ? family : "");
    if (pango_font_description_get_weight(m_description) >= PANGO_WEIGHT_BOLD) m_style |= IFont::kBold;
    const PangoStyle slant = pango_font_description_get_style(m_description);
    if (slant == PANGO_STYLE_ITALIC || slant == PANGO_STYLE_OBLIQUE) m_style |= IFont::kItalic;
    const int32_t pixels = pixelsOf(m_description, dpi);
    // Points of the pixel height, integer division as the system's metrics give them, then 0.6 units.
    m_size = size >= 0 ? size : int32_t(double(int64_t(pixels) * 72 / (dpi > 0 ? dpi : 96)) / 0.6);
    PangoFontMetrics* metrics = pango_context_get_metrics(getMeasuringContext(), m_description, nullptr);
    if (metrics) {
        // Metrics come in Pango units and are rounded up to whole pixels, so a fraction of a pixel
        // is not cut off the glyphs.
        m_ascent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics));
        m_descent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(metrics));
        pango_font_metrics_unref(metrics);
    }
}

CFont::~CFont() {
    if (m_ownsHandle) pango_font_description_free(m_description);
}

P<CFont> CFont::createDefaultGuiFont() {
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const wxNativeFontInfo* info = font.IsOk() ? font.GetNativeFontInfo() : nullptr;
    // The wx font keeps its own description, so a copy is taken that the new CFont can own and
    // free. "Sans 9" steps in when the desktop gives no usable font.
    PangoFontDescription* d = info && info->description ? pango_font_description_copy(info->description)
                                                        : pango_font_description_from_string("Sans 9");
    // Like the system's stock font, it stays at its size for 96 DPI; the window system scales it.
    const int32_t pixels = pixelsOf(d, 96);
    pango_font_description_set_absolute_size(d, double(pixels > 0 ? pixels : 12) * PANGO_SCALE);
    return create<CFont>(d, true, -1, 96);
}

// The division is in integers and comes before the factor 0.6. Size 15 at 96 DPI gives 96 * 15 /
// 72 = 20, then 12 pixels; size 1 gives 1, then 0 pixels, which createDerivedFont refuses.
int32_t CFont::pixelHeightOf(int32_t size, int64_t dpi) { return int32_t(double(dpi * size / 72) * 0.6); }

P<IFont> CFont::createDerivedFont(int32_t size, int32_t style) const {
    // A negative size or style means keep this font's own.
    if (size < 0) size = m_size;
    const uint32_t bits = style < 0 ? m_style : uint32_t(style);
    const int32_t pixels = pixelHeightOf(size, getScreenDpi());
    if (pixels <= 0) {
        String text = localize("vesk.gui.win32.CFont.createDerivedFont", "Error creating a derived font from '%NAME%'.");
        throw CError(text->replaceAll(String(u"%NAME%").get(), m_name.get()));
    }
    PangoFontDescription* d = pango_font_description_copy(m_description);
    pango_font_description_set_absolute_size(d, double(pixels) * PANGO_SCALE);
    pango_font_description_set_weight(d, (bits & IFont::kBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, (bits & IFont::kItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // The requested size is handed over rather than measured again, so rounding to pixels does not
    // add up over repeated derivations.
    auto font = create<CFont>(d, true, size, getScreenDpi());
    // Underline and strike-out are drawn as text attributes, not chosen by the description.
    font->m_style = bits;
    font->m_smoothing = m_smoothing;
    return font;
}

CSize measureTextExtent(const String& text, const IFont* font) {
    P<IFont> fallback;
    if (!font) {
        // Made on the first call without a font and kept for later ones, so a changed desktop font
        // does not alter these measurements.
        static P<CFont> defaultFont = CFont::createDefaultGuiFont();
        font = defaultFont.get();
    }
    auto* win32 = castTo<IWin32Font>(const_cast<IFont*>(font));
    PangoLayout* layout = pango_layout_new(getMeasuringContext());
    pango_layout_set_font_description(layout, win32->getHFONT());
    const std::string utf8 = text.isNull() ? std::string() : text.toStdString();
    // The length is in UTF-8 bytes, not characters. Null text is measured as empty text, which
    // still has the height of a line.
    pango_layout_set_text(layout, utf8.data(), int(utf8.size()));
    PangoRectangle logical;
    pango_layout_get_pixel_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return CSize{logical.width, logical.height};
}

}  // namespace vesk::gui::win32
