/*
 * Wraps and draws text in one or several fonts, blends rows of 32-bit pixels, and cuts masks into
 * rectangles. Text goes line by line: nextLine measures ever longer candidates on the target given
 * at construction, and measureLines and drawText loop over it until it answers null. Blending
 * reduces the opacity to a 256-entry alpha table and, where one exists, a 16-bit factor, then
 * sends each row through an AVX2 kernel if possible and finishes it in the scalar one. Both
 * kernels have to round alike, or the last pixels of a row would differ from the others.
 */
#include "vesk/gui/DrawHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vesk::gui {

// ---- text tools

namespace {
// The order matters: nextLine gets the index of the character found, and 0 and 1 (CR and LF) end a
// line whatever its width, while 2 and 3 only offer a place to wrap.
const char kBreakChars[] = "\r\n \t";

// Measures of the last accepted candidate, kept by nextLine so that falling back to it needs no
// second measuring.
struct CLineMetrics {
    int32_t width = 0;
    int32_t ascent = 0;
    int32_t descentLeading = 0;
};

// Restores a target's font (and clip) however the drawing ends.
class CDrawRestorer {
public:
    // The clip is not set here: clipped says that the caller has already set one, which the
    // destructor takes off. The target is held as a plain pointer and must outlive this object.
    CDrawRestorer(IDraw* target, bool clipped) : m_target(target), m_font(target->getFont()), m_clipped(clipped) {}
    ~CDrawRestorer() {
        m_target->setFont(m_font.get());
        if (m_clipped) m_target->unclip();
    }
    CDrawRestorer(const CDrawRestorer&) = delete;
    CDrawRestorer& operator=(const CDrawRestorer&) = delete;
    const P<IFont>& font() const { return m_font; }

private:
    IDraw* m_target;
    P<IFont> m_font;
    bool m_clipped;
};
}  // namespace

CTextTools::CTextTools(const P<IDraw>& target) : m_target(target) {}

// Leaves font set on the target; measureRange puts the former one back after the last run.
CSize CTextTools::extentOf(const String& text, const P<IFont>& font) {
    m_target->setFont(font.get());
    return m_target->measureText(text);
}

CSize CTextTools::measureText(const String& text, ITextRunList* runs, int32_t* ascent, int32_t* descentLeading) {
    return measureRange(text, runs, 0, text.length(), ascent, descentLeading);
}

CSize CTextTools::measureRange(const String& text, ITextRunList* runs, int32_t start, int32_t end, int32_t* ascent,
                               int32_t* descentLeading) {
    std::vector<CTextRun> list;
    if (runs) list = runs->getRuns(start, end - start);
    // No run list and an empty answer are treated alike: the range is measured in the font the
    // target has now.
    if (list.empty()) {
        const CSize size = m_target->measureText(start == 0 && end == text.length() ? text : text.substring(start, end));
        P<IFont> font = m_target->getFont();
        // Without a font the whole height counts as ascent and the rest as 0, so ascent plus rest
        // still gives the height.
        if (ascent) *ascent = font ? font->getAscent() : size.height;
        if (descentLeading) *descentLeading = font ? font->getDescent() + font->getLeading() : 0;
        return size;
    }
    P<IFont> current = m_target->getFont();
    int32_t width = 0, maxAscent = 0, maxRest = 0;
    try {
        for (const CTextRun& run : list) {
            P<IFont> font = run.font ? run.font : current;
            width += extentOf(text.substring(run.start, run.start + run.length), font).width;
            if (font) {
                // The two maxima may come from different fonts: fonts of 10 + 3 and 8 + 5 give a
                // line of 10 + 5 = 15, taller than either.
                maxAscent = std::max(maxAscent, font->getAscent());
                maxRest = std::max(maxRest, font->getDescent() + font->getLeading());
            }
        }
    } catch (...) {
        // Without this a failure in the middle would leave a run's font on the target.
        m_target->setFont(current.get());
        throw;
    }
    m_target->setFont(current.get());
    if (ascent) *ascent = maxAscent;
    if (descentLeading) *descentLeading = maxRest;
    return CSize{width, maxAscent + maxRest};
}

// With 10 units a character and maxWidth 50, "ab cd ef" is tried as "ab" (20), "ab cd" (50, not
// above the limit) and the whole (80). The last is too wide, so "ab cd" is returned and position
// becomes 6, the start of "ef".
String CTextTools::nextLine(const String& text, ITextRunList* runs, int32_t& position, int32_t maxWidth,
                            int32_t* lineWidth, int32_t* ascent, int32_t* descentLeading) {
    if (position < 0) return String();
    const int32_t length = text.length();
    const int32_t lineStart = std::min(position, length);
    IString::NarrowSet breaks{kBreakChars, 4};
    String best;
    CLineMetrics bestMetrics;
    int32_t bestBreak = -1;
    int32_t searchFrom = lineStart;
    while (true) {
        int which = -1;
        const IString::Position found = text->indexOfAnyChar(breaks, searchFrom, &which);
        const bool atEnd = found.isEnd();
        const int32_t breakIndex = atEnd ? length : found.index;
        String candidate = text.substring(lineStart, breakIndex);
        CLineMetrics metrics;
        int32_t a = 0, d = 0;
        // Measured from the line start each time, not word by word, so the blanks between the
        // words count too.
        metrics.width = measureRange(text, runs, lineStart, breakIndex, &a, &d).width;
        metrics.ascent = a;
        metrics.descentLeading = d;
        // Without an earlier break the candidate is accepted however wide it is, so a single word
        // wider than maxWidth stays whole.
        if (metrics.width > maxWidth && bestBreak >= 0) {
            // The break character is skipped and belongs to neither line.
            position = bestBreak + 1;
            if (lineWidth) *lineWidth = bestMetrics.width;
            if (ascent) *ascent = bestMetrics.ascent;
            if (descentLeading) *descentLeading = bestMetrics.descentLeading;
            return best;
        }
        best = candidate;
        bestMetrics = metrics;
        bestBreak = breakIndex;
        if (atEnd || which == 0 || which == 1) {
            // At the end, -1 makes the next call answer null. A line break as the last character
            // instead leaves position equal to the length, which gives one more, empty line.
            position = atEnd ? -1 : breakIndex + 1;
            if (lineWidth) *lineWidth = metrics.width;
            if (ascent) *ascent = metrics.ascent;
            if (descentLeading) *descentLeading = metrics.descentLeading;
            return best;
        }
        searchFrom = breakIndex + 1;
    }
}

int32_t CTextTools::measureLines(const String& text, ITextRunList* runs, int32_t maxWidth, int32_t* widest,
                                 double lineSpacing, int32_t* totalHeight) {
    int32_t position = 0;
    int32_t width = 0, ascent = 0, rest = 0;
    String line = maxWidth > 0 ? nextLine(text, runs, position, maxWidth, &width, &ascent, &rest) : String();
    // A maxWidth of 0 or less comes here without any wrapping and counts as one line of an empty
    // text's height, with lineSpacing left out.
    if (line.isNull()) {
        const CSize empty = m_target->measureText(String(u""));
        if (widest) *widest = empty.width;
        if (totalHeight) *totalHeight = empty.height;
        return 1;
    }
    int32_t lines = 0, maxWidthSeen = 0, height = 0;
    while (!line.isNull()) {
        ++lines;
        maxWidthSeen = std::max(maxWidthSeen, width);
        // Rounded for each line and not once for the sum, just as drawText advances: a line of 15
        // at spacing 1.5 takes 22.5 + 0.5 = 23, and three of them 69 rather than 68.
        height += int32_t(double(ascent + rest) * lineSpacing + 0.5);
        line = nextLine(text, runs, position, maxWidth, &width, &ascent, &rest);
    }
    if (widest) *widest = maxWidthSeen;
    if (totalHeight) *totalHeight = height;
    return lines;
}

// Lines are broken and measured on m_target but drawn on target, so the wrapping fits only if both
// measure text alike.
void CTextTools::drawText(IDraw* target, const CRect& rect, const String& text, ITextRunList* runs,
                          double lineSpacing, double hAlign, double vAlign, bool clip) {
    if (!target) return;
    // Done before the restorer exists, so that a clip that raises is not followed by an unclip.
    if (clip) target->clip(rect);
    CDrawRestorer restore(target, clip);
    int32_t y = rect.y;
    if (vAlign != 0) {
        int32_t total = 0;
        measureLines(text, runs, rect.width, nullptr, 1.0, &total);
        y += int32_t(double(rect.height - total) * vAlign);
    }
    int32_t position = 0;
    int32_t width = 0, ascent = 0, rest = 0;
    int32_t lineStart = 0;
    for (String line = nextLine(text, runs, position, rect.width, &width, &ascent, &rest); !line.isNull();
         line = nextLine(text, runs, position, rect.width, &width, &ascent, &rest)) {
        std::vector<CTextRun> list;
        if (runs) list = runs->getRuns(lineStart, line.length());
        if (!list.empty()) {
            // hAlign shares out what the line leaves of the width: a line of 40 in a rectangle of
            // 100 starts 30 in at 0.5 and 60 in at 1.
            int32_t x = rect.x + int32_t(double(rect.width - width) * hAlign);
            for (const CTextRun& run : list) {
                P<IFont> font = run.font ? run.font : restore.font();
                target->setFont(font.get());
                String piece = text.substring(run.start, run.start + run.length);
                target->drawText(CPoint{x, y}, piece);
                // Measured while the run's own font is still set, to place the next piece directly
                // behind it.
                x += target->measureText(piece).width;
            }
        } else {
            target->drawTextAligned(CRect{rect.x, y, rect.width, rect.height}, line, hAlign, 0, false);
        }
        y += int32_t(double(ascent + rest) * lineSpacing + 0.5);
        // Runs are asked for by text position, so the start of the coming line is noted here; the
        // next nextLine call moves position past that line.
        lineStart = position < 0 ? text.length() : position;
    }
}

// ---- opacity factors and blending

COpacityFactorTable::COpacityFactorTable() {
    // The quotient is 257 i below 255 and 65536 at 255, so F[0] = 1, F[128] = 32897 and F[255] =
    // 65537. The added 1 makes a channel of 255 at weight a come out as a: (255 * 32897) >> 16 =
    // 128, where 32896 would give 127.
    for (int i = 0; i < 256; ++i) m_factors[i] = uint32_t(i * 65536 / 255) + 1;
}

// The static is made on the first call, so initializers elsewhere can use the table in whatever
// order they run.
const COpacityFactorTable& COpacityFactorTable::global() {
    static const COpacityFactorTable table;
    return table;
}

namespace {
// Made during start-up, as the blending code expects it to be there from the first paint.
const COpacityFactorTable& g_startupTable = COpacityFactorTable::global();

// Blue and red of a pixel spread into two 32-bit lanes, so one multiplication weighs both.
inline uint64_t spreadBlueRed(uint32_t pixel) { return (pixel & 0xFFu) | (uint64_t(pixel & 0xFF0000u) << 16); }

// Expects sums still scaled by 65536: blue in bits 16 to 23, red in bits 48 to 55. Green is not
// masked, so its sum must stay below 256 * 65536.
inline uint32_t joinChannels(uint64_t blueRed, uint32_t green) {
    return uint32_t((blueRed >> 16) & 0xFF) | ((green >> 16) << 8) | (uint32_t((blueRed >> 48) & 0xFF) << 16);
}

// A channel of 200 over 100 at alpha 128 gives (200 * 32897 + 100 * 32640) >> 16 = 150. The result
// has alpha 255 whatever the top byte of the destination held.
void blendOpaque(uint32_t* d, const uint32_t* s, int32_t width, const uint8_t* alphaOf, const uint32_t* F) {
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t src = s[i];
        const uint32_t a = alphaOf[src >> 24];
        if (a == 255) {
            d[i] = src | 0xFF000000u;
            continue;
        }
        const uint32_t dst = d[i];
        if (a == 0) {
            d[i] = dst | 0xFF000000u;
            continue;
        }
        const uint32_t fa = F[a], fb = F[255 - a];
        // For alphas 1 to 254 the two weights add up to 65537, so a lane reaches at most 255 *
        // 65537. That fits 32 bits, and blue cannot spill into the red lane.
        const uint64_t blueRed = spreadBlueRed(src) * fa + spreadBlueRed(dst) * fb;
        const uint32_t green = ((src >> 8) & 0xFF) * fa + ((dst >> 8) & 0xFF) * fb;
        d[i] = joinChannels(blueRed, green) | 0xFF000000u;
    }
}

void blendWithAlpha(uint32_t* d, const uint32_t* s, int32_t width, const uint8_t* alphaOf, const uint32_t* F) {
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t src = s[i];
        const uint32_t dst = d[i];
        const uint32_t a = alphaOf[src >> 24];
        const uint32_t da = dst >> 24;
        const uint32_t fa = F[a];
        // The destination's weight is what the source leaves, times the destination's own alpha.
        // The full product could reach 65537 * 65537 and overflow 32 bits, so one factor is
        // divided by 4 and the shift is 14 instead of 16. With a = da = 128: (8160 * 32897) >> 14
        // = 16384, a quarter of full weight.
        const uint32_t w = ((F[255 - a] / 4) * F[da]) >> 14;
        const uint64_t blueRed = spreadBlueRed(dst) * w + spreadBlueRed(src) * fa;
        const uint32_t green = ((dst >> 8) & 0xFF) * w + ((src >> 8) & 0xFF) * fa;
        // With a = da = 128 this is 255 - ((127 * 127) >> 8) = 255 - 63 = 192.
        const uint32_t alpha = 255 - (((255 - a) * (255 - da)) >> 8);
        d[i] = joinChannels(blueRed, green) | (alpha << 24);
    }
}

void alphaTable(double opacity, uint8_t* out) {
    // The product is cut, not rounded: opacity 0.5 takes alpha 255 to 127.
    for (int i = 0; i < 256; ++i) out[i] = opacity == 1.0 ? uint8_t(i) : uint8_t(int(opacity * i));
}

// A 16-bit factor k with (a * k) >> 16 equal to the table for every alpha; 0 when there is none, 65536
// for the identity.
uint32_t alphaFactor(double opacity, const uint8_t* table) {
    if (opacity == 1.0) return 65536;
    const uint32_t base = uint32_t(std::floor(opacity * 65536.0));
    // The floor alone can be one too small: at opacity 0.2 the base 13107 turns alpha 5 into 0
    // where the table has 1, while 13108 gives 1 and matches the other alphas too.
    for (uint32_t k : {base, base + 1}) {
        // 65536 does not fit a 16-bit lane and already stands for the identity.
        if (k > 65535) continue;
        bool exact = true;
        for (uint32_t a = 0; a < 256 && exact; ++a) exact = ((a * k) >> 16) == table[a];
        // Opacity 0 also answers 0, as k = 0 matches its all-zero table, and so takes the scalar
        // path in the row functions.
        if (exact) return k;
    }
    return 0;
}

#if defined(__x86_64__)
// Eight pixels at a time where the processor has AVX2; the rest goes through the scalar kernels.
// (x * f + y * g) >> 16 per 16-bit lane, with f, g below 65536, exact in 32 bits.
__attribute__((target("avx2"))) inline __m256i weigh256(__m256i x, __m256i f, __m256i y, __m256i g) {
    const __m256i lo1 = _mm256_mullo_epi16(x, f), lo2 = _mm256_mullo_epi16(y, g);
    const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(x, f), _mm256_mulhi_epu16(y, g));
    // The low halves carry exactly where their saturated sum is not their sum: -1 there is 0, else -1.
    const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_add_epi16(lo1, lo2), _mm256_adds_epu16(lo1, lo2));
    // With low halves 0xC000 and 0x8000 the plain sum wraps to 0x4000 and the saturated one is
    // 0xFFFF, so noCarry is 0 and the added 1 stays as the carry.
    return _mm256_add_epi16(_mm256_add_epi16(hi, _mm256_set1_epi16(1)), noCarry);
}

// A per-pixel 32-bit value (below 65536) spread over the four 16-bit channel lanes of its pixel, in the
// layout of unpacklo_epi8 (low) or unpackhi_epi8 (high) of the pixels.
__attribute__((target("avx2"))) inline __m256i spreadLow(__m256i perPixel) {
    // Bytes 0 and 1 are the low half of the first pixel's value, 4 and 5 that of the second. The
    // upper halves are dropped, so a weight of 65536 arrives as 0; the kernels have to replace
    // such pixels afterwards.
    const __m256i order = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5,  //
                                           0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    return _mm256_shuffle_epi8(perPixel, order);
}
__attribute__((target("avx2"))) inline __m256i spreadHigh(__m256i perPixel) {
    // Takes the third and fourth pixel of each 128-bit half. The shuffle stays within these
    // halves, as unpack and pack do, which keeps weights and channels in step.
    const __m256i order = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13,  //
                                           8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(perPixel, order);
}

// Onto an opaque destination; leaves the rest to the caller and answers how many pixels it did.
__attribute__((target("avx2"))) int32_t blendOpaqueAvx2(uint32_t* d, const uint32_t* s, int32_t width, uint32_t k) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i alphaBits = _mm256_set1_epi32(int32_t(0xFF000000u));
    int32_t i = 0;
    // Stops before an incomplete group of eight: a width of 21 answers 16 and leaves 5 pixels.
    for (; i + 8 <= width; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i srcAlpha = _mm256_srli_epi32(src, 24);
        const int opaque = _mm256_movemask_epi8(_mm256_cmpeq_epi32(srcAlpha, _mm256_set1_epi32(255)));
        // Full source alpha means full effective alpha only at opacity 1, hence the test of k.
        if (opaque == int(0xFFFFFFFF) && k == 65536) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(src, alphaBits));
            continue;
        }
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        // The effective alpha of each pixel, as the table gives it.
        __m256i a32 = srcAlpha;
        // Alpha and k sit in the low 16 bits of each lane with zeros above, so the 16-bit high
        // multiply gives (a * k) >> 16 and the upper half stays 0.
        if (k != 65536) a32 = _mm256_mulhi_epu16(a32, _mm256_set1_epi32(int32_t(k)));
        const int none = _mm256_movemask_epi8(_mm256_cmpeq_epi32(a32, zero));
        if (none == int(0xFFFFFFFF)) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(dst, alphaBits));
            continue;
        }
        // F[a] = 257 a + 1 and F[255 - a] = 65537 - F[a] for 1 <= a <= 254.
        const __m256i f = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(a32, 8), a32), _mm256_set1_epi32(1));
        const __m256i g = _mm256_sub_epi32(_mm256_set1_epi32(65537), f);
        const __m256i lo = _mm256_packus_epi16(
            weigh256(_mm256_unpacklo_epi8(src, zero), spreadLow(f), _mm256_unpacklo_epi8(dst, zero), spreadLow(g)),
            weigh256(_mm256_unpackhi_epi8(src, zero), spreadHigh(f), _mm256_unpackhi_epi8(dst, zero), spreadHigh(g)));
        // At a = 255 f is 65536, and at a = 0 g is; both become 0 in the spread. The blend in lo
        // is wrong for these pixels, so the source or the destination is taken in its place.
        const __m256i isFull = _mm256_cmpeq_epi32(a32, _mm256_set1_epi32(255));
        const __m256i isNone = _mm256_cmpeq_epi32(a32, zero);
        __m256i out = _mm256_andnot_si256(_mm256_or_si256(isFull, isNone), lo);
        out = _mm256_or_si256(out, _mm256_and_si256(isFull, src));
        out = _mm256_or_si256(out, _mm256_and_si256(isNone, dst));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_or_si256(out, alphaBits));
    }
    return i;
}

// Onto a destination with alpha. The weights are worked out once a pixel in 32-bit lanes; pixels of alpha
// 255, and of alpha 0 over an opaque destination, are taken whole.
// Scaled: the opacity is below 1, its factor k.
template <bool Scaled>
__attribute__((target("avx2"))) int32_t blendAlphaAvx2(uint32_t* d, const uint32_t* s, int32_t width, uint32_t k) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi32(1);
    const __m256i full = _mm256_set1_epi32(255);
    const __m256i alphaBits = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i notThree = _mm256_set1_epi32(~3);
    const __m256i times257 = _mm256_set1_epi32(257);
    const __m256i allBits = _mm256_set1_epi32(-1);
    const __m256i factor = _mm256_set1_epi32(int32_t(k));
    int32_t i = 0;
    for (; i + 8 <= width; i += 8) {
        const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
        __m256i a = _mm256_srli_epi32(src, 24);
        // Every product below fits the low 16-bit half of its 32-bit lane, whose high half stays 0.
        if constexpr (Scaled) a = _mm256_mulhi_epu16(a, factor);
        const __m256i da = _mm256_srli_epi32(dst, 24);
        // At a = 128, b is 127 and g16 = 32512 + 128 = 32640, equal to F[127]. At a = 127, b is
        // 128 and g16 = 32768 + 128 = 32896: F[128] = 32897 loses its remainder just as in the
        // scalar division by 4.
        const __m256i b = _mm256_sub_epi32(full, a);
        // F[a] = 257 a + 1; F[255 - a] / 4 = 64 b + (b + 1) / 4; F[da] = 257 da + 1, and 65537 for 255.
        const __m256i f = _mm256_add_epi32(_mm256_mullo_epi16(a, times257), one);
        // g16 = 4 F[255 - a] / 4 = 256 b + 4 ((b + 1) / 4).
        const __m256i g16 =
            _mm256_add_epi32(_mm256_slli_epi32(b, 8), _mm256_and_si256(_mm256_add_epi32(b, one), notThree));
        const __m256i isOpaqueBelow = _mm256_cmpeq_epi32(da, full);
        const __m256i isClear = _mm256_cmpeq_epi32(a, zero);
        // w = (g16 F[da]) >> 16 while g16 and F[da] stay below 65536. Over an opaque destination F[da] is
        // 65537, so w = g16; a clear pixel has g16 = 65536, so w = F[da].
        const __m256i fda = _mm256_add_epi32(_mm256_mullo_epi16(da, times257), one);
        // Where da is 255 or a is 0, one factor is 65536 and its low half 0, so the product is
        // useless there and the next two steps replace it.
        __m256i w = _mm256_mulhi_epu16(g16, fda);
        w = _mm256_blendv_epi8(w, fda, isClear);
        w = _mm256_blendv_epi8(w, g16, isOpaqueBelow);
        // The top byte of the complement of (b (255 - da)) << 16 is 255 - ((b (255 - da)) >> 8).
        const __m256i alpha = _mm256_xor_si256(
            _mm256_slli_epi32(_mm256_mullo_epi16(b, _mm256_sub_epi32(full, da)), 16), allBits);
        const __m256i colour = _mm256_packus_epi16(
            weigh256(_mm256_unpacklo_epi8(dst, zero), spreadLow(w), _mm256_unpacklo_epi8(src, zero), spreadLow(f)),
            weigh256(_mm256_unpackhi_epi8(dst, zero), spreadHigh(w), _mm256_unpackhi_epi8(src, zero), spreadHigh(f)));
        // blendv chooses by the top bit of each byte, and alphaBits has that bit only in the alpha
        // bytes, so the colours stay as they are.
        const __m256i blended = _mm256_blendv_epi8(colour, alpha, alphaBits);
        // At a = 255 the weight f has become 0 in the spread, so the blend lacks the source colour
        // and the source pixel is put in whole.
        __m256i out = _mm256_blendv_epi8(blended, _mm256_or_si256(src, alphaBits), _mm256_cmpeq_epi32(a, full));
        out = _mm256_blendv_epi8(out, dst, _mm256_and_si256(isClear, isOpaqueBelow));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), out);
    }
    return i;
}

// Asked once and kept. The kernels built for AVX2 may be called only after this answers true, as
// other processors cannot run their instructions.
bool hasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

// The opaque blend through the vector path where the opacity allows it.
void blendOpaqueRow(uint32_t* d, const uint32_t* s, int32_t width, const uint8_t* alphaOf, uint32_t k,
                    const uint32_t* F) {
    int32_t done = 0;
#if defined(__x86_64__)
    if (k != 0 && hasAvx2()) done = blendOpaqueAvx2(d, s, width, k);
#endif
    // Does the last 0 to 7 pixels after the vector path, or the whole row when that path did not
    // run.
    blendOpaque(d + done, s + done, width - done, alphaOf, F);
}

void blendAlphaRow(uint32_t* d, const uint32_t* s, int32_t width, const uint8_t* alphaOf, uint32_t k,
                   const uint32_t* F) {
    int32_t done = 0;
#if defined(__x86_64__)
    // A k of 65536 needs the unscaled kernel, since it would be 0 in the 16-bit multiply of the
    // scaled one.
    if (k != 0 && hasAvx2())
        done = k == 65536 ? blendAlphaAvx2<false>(d, s, width, k) : blendAlphaAvx2<true>(d, s, width, k);
#endif
    blendWithAlpha(d + done, s + done, width - done, alphaOf, F);
}

// A row of pixels. glibc copies a few kilobytes with rep movsb, which some processors run at a
// fraction of their bandwidth; plain vector moves do not have that slow path.
void copyPixels(uint32_t* d, const uint32_t* s, int32_t width) {
    int32_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= width; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 12));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), e);
    }
#endif
    // A width of 35 leaves 3 pixels, 12 bytes, for this; without SSE2 the whole row is copied
    // here.
    if (i < width) std::memcpy(d + i, s + i, size_t(width - i) * 4);
}
}  // namespace

void blendRow(uint32_t* destination, const uint32_t* source, int32_t width, double opacity, bool destinationOpaque,
              bool copyAllowed) {
    if (width <= 0) return;
    opacity = std::clamp(opacity, 0.0, 1.0);
    // A copy carries the source's alpha over unchanged instead of laying the source over what is
    // there, so opacity 1 alone is not enough: the caller has to allow it.
    if (copyAllowed && opacity == 1.0) {
        copyPixels(destination, source, width);
        return;
    }
    uint8_t alphaOf[256];
    alphaTable(opacity, alphaOf);
    const uint32_t* F = g_startupTable.data();
    if (destinationOpaque)
        blendOpaqueRow(destination, source, width, alphaOf, alphaFactor(opacity, alphaOf), F);
    else
        blendAlphaRow(destination, source, width, alphaOf, alphaFactor(opacity, alphaOf), F);
}

bool blendScanRows(uint8_t* destination, int32_t destinationStride, IImageScan* scan, int32_t sourceX,
                   int32_t width, int32_t height, double opacity, bool destinationOpaque, bool copyAllowed) {
    // With a scan but no width there is nothing to do, which counts as success and reads no row. A
    // missing scan is a failure only if rows were asked for.
    if (!scan || width <= 0) return height <= 0 || scan != nullptr;
    opacity = std::clamp(opacity, 0.0, 1.0);
    const bool copy = copyAllowed && opacity == 1.0;
    uint8_t alphaOf[256];
    alphaTable(opacity, alphaOf);
    // Table and factor depend on the opacity alone, so they are worked out once for all rows;
    // blendRow has to do it on each call.
    const uint32_t k = alphaFactor(opacity, alphaOf);
    const uint32_t* F = g_startupTable.data();
    for (int32_t row = 0; row < height; ++row) {
        // Called before each getRow. When the scan ends early, the rows blended so far stay on the
        // destination.
        if (!scan->nextRow()) return false;
        const auto* source = reinterpret_cast<const uint32_t*>(scan->getRow(0) + size_t(sourceX) * 4);
        // Signed arithmetic, so a negative stride walks backwards through memory from the first
        // row.
        auto* target = reinterpret_cast<uint32_t*>(destination + intptr_t(row) * destinationStride);
        if (copy)
            copyPixels(target, source, width);
        else if (destinationOpaque)
            blendOpaqueRow(target, source, width, alphaOf, k, F);
        else
            blendAlphaRow(target, source, width, alphaOf, k, F);
    }
    return true;
}

// ---- mask to rectangles

namespace {
inline bool inside(const CMask& mask, int32_t x, int32_t y) {
    return mask.bytes[size_t(y) * size_t(mask.width) + size_t(x)] != 0;
}
}  // namespace

// For the rows 110 and 111, columns 0 and 1 are equal and full and give a 2 x 2 rectangle at (0,
// 0). Column 2 is mixed and goes to splitRows, which drops its empty upper row and adds a 1 x 1
// rectangle at (2, 1). A null or empty mask leaves no rectangles.
void CMaskToRects::convert(const CMask& mask) {
    m_rects.clear();
    if (!mask.bytes || mask.width <= 0 || mask.height <= 0) return;
    // Large enough for a column of any region, so splitColumns can index it by row without a
    // check.
    m_scratch.assign(size_t(std::max(mask.width, mask.height)), 0);
    splitColumns(mask, CRect{0, 0, mask.width, mask.height});
    m_scratch.clear();
    m_scratch.shrink_to_fit();
    // The pieces come out by column run, not from top to bottom. They do not overlap, so no two
    // share a corner and the order is definite.
    std::stable_sort(m_rects.begin(), m_rects.end(),
                     [](const CRect& a, const CRect& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
}

// Groups equal neighbouring columns. A run that is set from top to bottom becomes one rectangle,
// an empty run is dropped, and a mixed one is handed to splitRows.
void CMaskToRects::splitColumns(const CMask& mask, const CRect& region) {
    const int32_t end = region.x + region.width;
    int32_t x = region.x;
    auto readColumn = [&](int32_t column, int32_t* out) {
        int32_t count = 0;
        for (int32_t i = 0; i < region.height; ++i) {
            out[i] = inside(mask, column, region.y + i) ? 1 : 0;
            count += out[i];
        }
        return count;
    };
    auto sameColumn = [&](int32_t column) {
        for (int32_t i = 0; i < region.height; ++i)
            if ((inside(mask, column, region.y + i) ? 1 : 0) != m_scratch[size_t(i)]) return false;
        return true;
    };
    while (x < end) {
        // m_scratch keeps the first column of the run for sameColumn. It is done with once runEnd
        // is known, and is read afresh for the next run.
        const int32_t count = readColumn(x, m_scratch.data());
        int32_t runEnd = x + 1;
        while (runEnd < end && sameColumn(runEnd)) ++runEnd;
        if (count == region.height) {
            m_rects.push_back(CRect{x, region.y, runEnd - x, region.height});
        } else if (count > 0) {
            // Uniform along the rows now: splitting across gives uniform rows.
            splitRows(mask, CRect{x, region.y, runEnd - x, region.height});
        }
        x = runEnd;
    }
}

void CMaskToRects::splitRows(const CMask& mask, const CRect& region) {
    const int32_t end = region.y + region.height;
    int32_t y = region.y;
    // Local to the call, so it does not disturb the column pattern in m_scratch.
    std::vector<int32_t> pattern(size_t(region.width), 0);
    auto readRow = [&](int32_t row) {
        int32_t count = 0;
        for (int32_t i = 0; i < region.width; ++i) {
            pattern[size_t(i)] = inside(mask, region.x + i, row) ? 1 : 0;
            count += pattern[size_t(i)];
        }
        return count;
    };
    auto sameRow = [&](int32_t row) {
        for (int32_t i = 0; i < region.width; ++i)
            if ((inside(mask, region.x + i, row) ? 1 : 0) != pattern[size_t(i)]) return false;
        return true;
    };
    while (y < end) {
        const int32_t count = readRow(y);
        int32_t runEnd = y + 1;
        while (runEnd < end && sameRow(runEnd)) ++runEnd;
        // In a region of equal columns a row is either full or empty, so the full row runs are the
        // finished rectangles.
        if (count == region.width) {
            m_rects.push_back(CRect{region.x, y, region.width, runEnd - y});
        } else if (count > 0) {
            splitColumns(mask, CRect{region.x, y, region.width, runEnd - y});
        }
        y = runEnd;
    }
}

}  // namespace vesk::gui
