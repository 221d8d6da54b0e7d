// Tools the toolkit draws with: wrapped, aligned, multi-font text on a drawing target; blending of scan
// rows onto 32-bit pixel memory with an opacity; and masks turned into rectangles for window regions.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Object.h"
#include "vesk/Rectangle.h"
#include "vesk/String.h"
#include "vesk/gui/Draw.h"
#include "vesk/gui/Scan.h"

namespace vesk::gui {

// One run of a text drawn in one font (none: the target's font).
struct CTextRun {
    int32_t start = 0;
    int32_t length = 0;
    P<IFont> font;
};

// The runs of a text with several fonts; an empty answer means a single font.
class ITextRunList : public virtual IBase {
public:
    // The runs that cover [start, start + length), cut to that range, in text order.
    virtual std::vector<CTextRun> getRuns(int32_t start, int32_t length) = 0;
};

// Greedy word wrap on the characters "\r\n \t". Positions are character indexes; -1 means no text left.
class CTextTools : public CObject {
public:
    explicit CTextTools(const P<IDraw>& target);

    // ascent and descentLeading (descent plus external leading) may be null.
    CSize measureText(const String& text, ITextRunList* runs, int32_t* ascent = nullptr,
                      int32_t* descentLeading = nullptr);
    // The next line from position (advanced past it); the null String when no line is left. A blank line
    // is an empty, non-null text.
    String nextLine(const String& text, ITextRunList* runs, int32_t& position, int32_t maxWidth, int32_t* lineWidth,
                    int32_t* ascent, int32_t* descentLeading);
    // The number of lines; each line advances by trunc(line height x spacing + 0.5).
    int32_t measureLines(const String& text, ITextRunList* runs, int32_t maxWidth, int32_t* widest,
                         double lineSpacing, int32_t* totalHeight);
    // Alignments 0 (left, top) to 1 (right, bottom); the target's font and clip are restored, also when
    // drawing raises.
    void drawText(IDraw* target, const CRect& rect, const String& text, ITextRunList* runs, double lineSpacing,
                  double hAlign, double vAlign, bool clip);

private:
    CSize measureRange(const String& text, ITextRunList* runs, int32_t start, int32_t end, int32_t* ascent,
                       int32_t* descentLeading);
    CSize extentOf(const String& text, const P<IFont>& font);

    P<IDraw> m_target;
};

// F[i] = floor(i * 65536 / 255) + 1: 16-bit fixed-point weights with F[a] + F[255 - a] near 65537.
class COpacityFactorTable : public CObject {
public:
    COpacityFactorTable();
    uint32_t operator[](int index) const { return m_factors[index]; }
    const uint32_t* data() const { return m_factors; }

    static const COpacityFactorTable& global();

private:
    uint32_t m_factors[256];
};

// Blends width BGRA pixels of each of height scan rows, from column sourceX, onto the destination rows.
// Copies when copyAllowed and the opacity is exactly 1; else source-over with the opacity onto an
// opaque destination (alpha 255) or one with alpha. False when the scan ran out of rows.
bool blendScanRows(uint8_t* destination, int32_t destinationStride, IImageScan* scan, int32_t sourceX,
                   int32_t width, int32_t height, double opacity, bool destinationOpaque, bool copyAllowed);
// One row of the same blend, for callers that hold source rows themselves.
void blendRow(uint32_t* destination, const uint32_t* source, int32_t width, double opacity, bool destinationOpaque,
              bool copyAllowed);

// A mask: width x height bytes row after row; nonzero is inside.
struct CMask {
    int32_t width = 0;
    int32_t height = 0;
    const uint8_t* bytes = nullptr;
};

class CMaskToRects : public CObject {
public:
    // Rectangles covering exactly the set pixels, sorted by top, then left.
    void convert(const CMask& mask);
    int32_t getRectCount() const { return int32_t(m_rects.size()); }
    CRect getRect(int32_t index) const { return m_rects.at(size_t(index)); }
    void clear() { m_rects.clear(); }

private:
    void splitColumns(const CMask& mask, const CRect& region);
    void splitRows(const CMask& mask, const CRect& region);

    std::vector<CRect> m_rects;
    std::vector<int32_t> m_scratch;
};

}  // namespace vesk::gui
