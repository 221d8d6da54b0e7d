// Fonts of the toolkit: a Pango font description with an absolute pixel size, the metrics that the
// generic font interface reports, and text measured through Pango.
#pragma once

#include <cstdint>

#include "vesk/String.h"
#include "vesk/gui/Draw.h"

typedef struct _PangoFontDescription PangoFontDescription;
typedef struct _PangoContext PangoContext;

namespace vesk::gui::win32 {

class IWin32Font : public virtual IFont {
public:
    // The font's "handle": its description, owned by the font.
    virtual const PangoFontDescription* getHFONT() const = 0;
};

class CFont : public CObject, public virtual IWin32Font {
public:
    // Takes over the description (freed with the font when ownsHandle). size -1 measures it from the
    // description at dpi, as a stock font; another size is the size the font was asked for.
    CFont(PangoFontDescription* description, bool ownsHandle, int32_t size = -1, int64_t dpi = 96);
    ~CFont() override;
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // The toolkit's default GUI font: the desktop's font, measured as at 96 DPI like a stock object.
    static P<CFont> createDefaultGuiFont();

    String getName() const override { return m_name; }
    uint32_t getStyle() const override { return m_style; }
    int32_t getSmoothing() const override { return m_smoothing; }
    int32_t getSize() const override { return m_size; }
    int32_t getAscent() const override { return m_ascent; }
    int32_t getDescent() const override { return m_descent; }
    int32_t getLeading() const override { return m_leading; }
    // Raises CError "Error creating a derived font from '%NAME%'." when no font results.
    P<IFont> createDerivedFont(int32_t size, int32_t style) const override;
    const PangoFontDescription* getHFONT() const override { return m_description; }

    // The pixel height of a font size (0.6 point units) at a DPI, as the derived fonts compute it.
    static int32_t pixelHeightOf(int32_t size, int64_t dpi);

private:
    PangoFontDescription* m_description;
    bool m_ownsHandle;
    String m_name;
    uint32_t m_style = 0;
    int32_t m_smoothing = -1;
    int32_t m_size = 0;
    int32_t m_ascent = 0;
    int32_t m_descent = 0;
    int32_t m_leading = 0;
};

// The Pango context that measures text (GUI thread).
PangoContext* getMeasuringContext();
// Width and height of the text's logical extent in a font (null: the default GUI font).
CSize measureTextExtent(const String& text, const IFont* font);

}  // namespace vesk::gui::win32
