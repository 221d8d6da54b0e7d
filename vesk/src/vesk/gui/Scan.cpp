/*
 * Reads pictures row by row through scans that can be stacked. A scan starts before its first row;
 * nextRow or skipRows moves it, and getRow then answers the current row. CRGBAImageScan points
 * straight into the image's memory, while CRGBAImageScanConverter and CScalingImageScan pull rows
 * from the scan they wrap and compute into a buffer of their own, which the next computed row
 * overwrites. Converters are found through a manager that asks its registered factories, and
 * scaling uses that manager when the source format cannot be blended byte by byte.
 */
#include "vesk/gui/Scan.h"

#include <cstring>

#include "vesk/Localize.h"
#include "vesk/gui/RGBAImage.h"

namespace vesk::gui {

namespace {

// The pixels here are interleaved in a single plane, so a scan that serves its own rows accepts
// plane 0 and raises this for another number.
[[noreturn]] void badPlane() { throw CInvalidArgError(String(), String()); }

// Answers an empty text for a missing source or format, so that building an error message cannot
// itself fail on a null source.
String sourceFormatText(const P<IImageScan>& source) {
    P<IPixelFormat> format = source ? source->getPixelFormat() : nullptr;
    return format ? format->toString() : String("");
}

}  // namespace

// Null or empty details select the sentence without the placeholder; otherwise the details replace
// %DETAILS%. The bare details stay available in m_details.
CImageConversionError::CImageConversionError(const String& details)
    : CError(details.isNull() || details.isEmpty()
                 ? localize(String("vesk.gui.CImageConversionError.Desc.NoDetails"),
                            String("Error converting image data."))
                 : localize(String("vesk.gui.CImageConversionError.Desc"),
                            String("Error converting image data (%DETAILS%)."))
                       .replaceStrings(String("%DETAILS%"), details)),
      m_details(details) {}

// ---- plain scan of an RGBA image

CRGBAImageScan::CRGBAImageScan(const P<IRGBAImage>& image, const CRect* rect, bool)
    : m_image(image) {
    if (!image) throw CInvalidArgError(String("image"), String("CRGBAImageScan"), nullptr, &typeid(*this));
    CImageSize size = image->getSize();
    m_rect = rect ? *rect : CRect{0, 0, size.width, size.height};
    // The sums are taken in 64 bits, so a large x plus a large width cannot wrap around and pass
    // the test. Empty rectangles are accepted; with height 0, nextRow answers false at once.
    if (m_rect.x < 0 || m_rect.y < 0 || m_rect.width < 0 || m_rect.height < 0 ||
        int64_t(m_rect.x) + m_rect.width > size.width || int64_t(m_rect.y) + m_rect.height > size.height)
        throw CInvalidArgError(String("rectangle outside the image"), String("CRGBAImageScan"), nullptr,
                               &typeid(*this));
    // The scan holds its own format object, made from the image's format. Stride and first row are
    // likewise taken once, so a scan made before the image is flipped or scaled keeps the earlier
    // values.
    m_format = create<CRGBAPixelFormat>(*image->getRGBAPixelFormat());
    m_bytesPerPixel = m_format->getBytesPerPixel();
    m_bytesPerRow = m_rect.width * m_bytesPerPixel;
    m_stride = image->getStride();
    m_firstRow = image->getFirstRow();
    // Moves the base to the rectangle's top left pixel, so getRow only has to add whole strides.
    // Example: y 2, x 3, stride -40 and 4 bytes per pixel give -80 + 12 = -68 bytes.
    if (m_firstRow)
        m_firstRow += ptrdiff_t(m_rect.y) * m_stride + ptrdiff_t(m_rect.x) * m_bytesPerPixel;
}

P<IPixelFormat> CRGBAImageScan::getPixelFormat() const { return m_format; }

// Answers an address inside the image itself, not a copy, so writing through it changes the
// picture.
uint8_t* CRGBAImageScan::getRow(int plane) {
    if (plane != 0) badPlane();
    // Before the first row there is nothing to read; no address outside the image is formed.
    if (m_current < 0 || !m_firstRow) return nullptr;
    return m_firstRow + ptrdiff_t(m_current) * m_stride;
}

int32_t CRGBAImageScan::getRowLength(int plane) const {
    if (plane != 0) badPlane();
    return m_bytesPerRow;
}

// At the last row it answers false and stays there, so getRow keeps answering that row.
bool CRGBAImageScan::nextRow() {
    if (m_current + 1 >= m_rect.height) return false;
    ++m_current;
    return true;
}

// Answers the number of rows really moved, stopping at the last row. Example: with height 10 and
// current row 2, a request for 20 is cut to 10 - 2 - 1 = 7 and ends on row 9. A negative request
// moves nothing.
int32_t CRGBAImageScan::skipRows(int32_t n) {
    if (n < 0) n = 0;
    if (int64_t(m_current) + n >= m_rect.height) n = m_rect.height - m_current - 1;
    if (n < 0) n = 0;
    m_current += n;
    return n;
}

P<IImageScan> createRGBAImageScan(const P<IRGBAImage>& image, const CRect* rect, bool flag) {
    return create<CRGBAImageScan>(image, rect, flag);
}

// ---- format conversion

namespace {

// Bounds the lookup tables of the converter: a 16-bit source channel needs 65536 entries. It also
// keeps the shifts that compute channel maxima well inside 32 bits.
constexpr int kMaxChannelBits = 16;

// Checks that a pixel fits into the 32-bit word the converter works with. The shift of a channel
// without bits need only be non-negative, since the converter replaces it by 0.
bool formatUsable(const IRGBAPixelFormat& format) {
    int bpp = format.getBitsPerPixel();
    if (bpp < 1 || bpp > 32) return false;
    for (int c = 0; c < 4; ++c) {
        int bits = format.getChannelBits(c);
        int shift = format.getChannelShift(c);
        if (bits < 0 || bits > kMaxChannelBits || shift < 0 || (bits > 0 && bits + shift > 32)) return false;
    }
    return true;
}

// On a little-endian machine each size puts byte 0 into the lowest bits, which is what the channel
// shifts count from. The memcpy allows 4-byte pixels at unaligned addresses.
template <int SB>
inline uint32_t loadPixel(const uint8_t* p) {
    if constexpr (SB == 4) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    } else if constexpr (SB == 3) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    } else if constexpr (SB == 2) {
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    } else {
        return p[0];
    }
}

// The counterpart of loadPixel with the same byte order; bits above the pixel's size are dropped.
template <int TB>
inline void storePixel(uint8_t* p, uint32_t v) {
    if constexpr (TB == 4) {
        std::memcpy(p, &v, 4);
    } else if constexpr (TB == 3) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        p[2] = uint8_t(v >> 16);
    } else if constexpr (TB == 2) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    } else {
        p[0] = uint8_t(v);
    }
}

// What the pixel loop needs for each channel: where its bits lie in the source, the mask that
// isolates them, and a table whose entries are already scaled to the target's width, ready to be
// shifted into place.
struct CChannelPlan {
    const uint32_t* table[4];
    int sourceShift[4];
    uint32_t sourceMax[4];
    int targetShift[4];
};

// Each channel value is shifted down, masked and looked up, then shifted to its target place. A
// channel absent from the source has mask 0 and so reads entry 0: zero for a colour, the full
// value for alpha. A channel absent from the target has only zero entries and adds nothing.
template <int SB, int TB>
void convertPixels(const uint8_t* source, uint8_t* target, int32_t width, const CChannelPlan& plan) {
    for (int32_t x = 0; x < width; ++x, source += SB, target += TB) {
        uint32_t v = loadPixel<SB>(source);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c)
            out |= plan.table[c][(v >> plan.sourceShift[c]) & plan.sourceMax[c]] << plan.targetShift[c];
        storePixel<TB>(target, out);
    }
}

// Picks the pixel sizes once per row, so that inside the loop they are compile-time constants and
// loading and storing need no branch.
template <int SB>
void convertFrom(int targetBytes, const uint8_t* source, uint8_t* target, int32_t width, const CChannelPlan& plan) {
    switch (targetBytes) {
        case 4: convertPixels<SB, 4>(source, target, width, plan); break;
        case 3: convertPixels<SB, 3>(source, target, width, plan); break;
        case 2: convertPixels<SB, 2>(source, target, width, plan); break;
        default: convertPixels<SB, 1>(source, target, width, plan); break;
    }
}

}  // namespace

// The factory asks this first to answer null for a layout it cannot handle; the constructor
// repeats the test and raises instead.
bool CRGBAImageScanConverter::canConvert(const IRGBAPixelFormat& source, const IRGBAPixelFormat& target) {
    return formatUsable(source) && formatUsable(target);
}

CRGBAImageScanConverter::CRGBAImageScanConverter(const P<IImageScan>& source, const IRGBAPixelFormat& target)
    : m_source(source), m_target(create<CRGBAPixelFormat>(target)) {
    if (!source) throw CInvalidArgError(String("source"), String("CRGBAImageScanConverter"), nullptr, &typeid(*this));
    m_width = source->getRect().width;
    P<IPixelFormat> sourceFormatObject = source->getPixelFormat();
    const IRGBAPixelFormat* sourceFormat = castTo<IRGBAPixelFormat>(static_cast<IBase*>(sourceFormatObject.get()));
    if (!sourceFormat) throw CCastError(sourceFormatObject.get(), typeid(IRGBAPixelFormat));
    if (!canConvert(*sourceFormat, *m_target))
        throw CInvalidArgError(String("pixel format"), String("CRGBAImageScanConverter"), nullptr, &typeid(*this));
    // Rounds up to whole bytes: a 15-bit pixel takes (15 + 7) / 8 = 2 bytes.
    m_sourceBytes = (sourceFormat->getBitsPerPixel() + 7) / 8;
    m_targetBytes = m_target->getBytesPerPixel();
    m_rowBufferSize = m_targetBytes * m_width;
    m_rowBuffer.resize(size_t(m_rowBufferSize));

    int sourceBits[4], targetBits[4];
    int tableOf[4];
    m_tables.reserve(4);
    for (int c = 0; c < 4; ++c) {
        sourceBits[c] = sourceFormat->getChannelBits(c);
        targetBits[c] = m_target->getChannelBits(c);
        m_sourceShift[c] = sourceBits[c] > 0 ? sourceFormat->getChannelShift(c) : 0;
        m_sourceMax[c] = (uint32_t(1) << sourceBits[c]) - 1;
        m_targetShift[c] = targetBits[c] > 0 ? m_target->getChannelShift(c) : 0;
        uint32_t targetMax = (uint32_t(1) << targetBits[c]) - 1;
        // A source without alpha needs a table of its own that yields full opacity. It must not
        // share the table of another channel without source bits, because that one yields 0.
        bool missingAlpha = c == kAlpha && sourceBits[c] == 0;
        tableOf[c] = -1;
        if (!missingAlpha) {
            // Channels with equal source and target widths scale alike and share one table. Going
            // from 5-6-5 bits without alpha to four 8-bit channels builds three: one for both
            // 5-bit channels, one for the 6-bit channel and one for the missing alpha.
            for (int e = c - 1; e >= 0; --e) {
                if (sourceBits[e] == sourceBits[c] && targetBits[e] == targetBits[c]) {
                    tableOf[c] = tableOf[e];
                    break;
                }
            }
        }
        if (tableOf[c] < 0) {
            std::vector<uint32_t> table(size_t(m_sourceMax[c]) + 1, 0);
            if (missingAlpha) {
                // Without source alpha every pixel is fully opaque.
                table[0] = targetMax;
            } else if (targetBits[c] > 0 && m_sourceMax[c] > 0) {
                for (uint32_t j = 0; j <= m_sourceMax[c]; ++j) {
                    // Maps 0 to 0 and the source maximum to the target maximum, rounding down
                    // between them. From 5 to 8 bits, 16 becomes 16 * 255 / 31 = 131; from 8 to 5
                    // bits, 128 becomes 128 * 31 / 255 = 15.
                    uint64_t value = uint64_t(j) * targetMax / m_sourceMax[c];
                    table[j] = uint32_t(value > targetMax ? targetMax : value);
                }
            }
            m_tables.push_back(std::move(table));
            tableOf[c] = int(m_tables.size()) - 1;
        }
    }
    // These are raw pointers into the vectors of m_tables, so the tables must not be resized or
    // replaced once this is done.
    for (int c = 0; c < 4; ++c) m_table[c] = m_tables[size_t(tableOf[c])].data();
}

P<IPixelFormat> CRGBAImageScanConverter::getPixelFormat() const { return m_target; }

// Converts on the first request for a row, so skipped rows cost no conversion and repeated calls
// answer the same buffer. When the source has no current row the answer is null and m_converted
// stays false, so the source is asked again next time.
uint8_t* CRGBAImageScanConverter::getRow(int plane) {
    if (plane != 0) badPlane();
    if (!m_converted) {
        const uint8_t* source = m_source->getRow(0);
        if (!source) return nullptr;
        convertRow(source);
        m_converted = true;
    }
    return m_rowBuffer.data();
}

void CRGBAImageScanConverter::convertRow(const uint8_t* source) {
    CChannelPlan plan;
    for (int c = 0; c < 4; ++c) {
        plan.table[c] = m_table[c];
        plan.sourceShift[c] = m_sourceShift[c];
        plan.sourceMax[c] = m_sourceMax[c];
        plan.targetShift[c] = m_targetShift[c];
    }
    uint8_t* target = m_rowBuffer.data();
    switch (m_sourceBytes) {
        case 4: convertFrom<4>(m_targetBytes, source, target, m_width, plan); break;
        case 3: convertFrom<3>(m_targetBytes, source, target, m_width, plan); break;
        case 2: convertFrom<2>(m_targetBytes, source, target, m_width, plan); break;
        default: convertFrom<1>(m_targetBytes, source, target, m_width, plan); break;
    }
}

int32_t CRGBAImageScanConverter::getRowLength(int plane) const {
    if (plane != 0) badPlane();
    return m_rowBufferSize;
}

bool CRGBAImageScanConverter::nextRow() {
    bool moved = m_source->nextRow();
    // When the source could not move, its last row is still current and the converted copy remains
    // valid.
    if (moved) m_converted = false;
    return moved;
}

int32_t CRGBAImageScanConverter::skipRows(int32_t n) {
    int32_t moved = m_source->skipRows(n);
    if (moved > 0) m_converted = false;
    return moved;
}

void CRGBAImageScanConverter::rewind() {
    // The source goes back before its first row, so the old buffer must be marked stale; otherwise
    // getRow would answer a row although none is current.
    m_source->rewind();
    m_converted = false;
}

// ---- scaling

namespace {

// Tells whether computeRow can blend the pixels byte by byte without knowing which channel a byte
// holds. That holds for 8-bit colours with 8 or no alpha bits, packed in 3 or 4 bytes with each
// channel on a byte boundary.
bool isEightBitRGB(const IRGBAPixelFormat& format) {
    int bpp = format.getBitsPerPixel();
    int alpha = format.getAlphaBits();
    if (format.getRedBits() != 8 || format.getGreenBits() != 8 || format.getBlueBits() != 8) return false;
    if (alpha != 8 && alpha != 0) return false;
    if (bpp != 24 && bpp != 32) return false;
    // Every channel must sit on a byte of the pixel, since all bytes are blended alike.
    for (int c = 0; c < 4; ++c) {
        int bits = format.getChannelBits(c);
        int shift = format.getChannelShift(c);
        if (bits > 0 && (shift % 8 != 0 || shift + bits > bpp)) return false;
    }
    return true;
}

}  // namespace

CScalingImageScan::CScalingImageScan(const P<IImageScan>& source, CImageSize target)
    : m_source(source), m_target(target) {
    if (!source) throw CInvalidArgError(String("source"), String("CScalingImageScan"), nullptr, &typeid(*this));
    if (target.width < 0 || target.height < 0)
        throw CInvalidArgError(String("negative size"), String("CScalingImageScan"), nullptr, &typeid(*this));
    CRect rect = source->getRect();
    m_sourceSize = {rect.width, rect.height};
    // With equal sizes the scan passes its row calls on to the source, keeps the source's format
    // whatever it is, and allocates no buffers.
    m_scaling = m_sourceSize != m_target;
    m_format = source->getPixelFormat();
    if (!m_scaling) return;

    const IRGBAPixelFormat* rgba = dynamicCast<IRGBAPixelFormat>(static_cast<IBase*>(m_format.get()));
    if (!rgba || !isEightBitRGB(*rgba)) {
        // Blending needs 8-bit channels, so another layout is converted first: an RGBA format
        // without alpha to 24 bits, the rest to 32 bits. The resulting scan can therefore report a
        // different format from its source's. A source that cannot be converted raises
        // CImageConversionError here.
        const CRGBAPixelFormat& working = rgba && rgba->getAlphaBits() == 0 ? formatRGB24() : formatRGBA32();
        m_source = getGlobal<IImageScanConverterManager>()->createConverter(m_source, working);
        // Replaced only after the last use of rgba, which points into the format object held until
        // now.
        m_format = create<CRGBAPixelFormat>(working);
    }
    m_bytesPerPixel = (m_format->getBitsPerPixel() + 7) / 8;
    m_row.resize(size_t(m_target.width) * size_t(m_bytesPerPixel));
    // Holds one source row, the upper one of the two that are blended.
    m_cache.resize(size_t(m_sourceSize.width) * size_t(m_bytesPerPixel));
}

CRect CScalingImageScan::getRect() const { return {0, 0, m_target.width, m_target.height}; }

P<IPixelFormat> CScalingImageScan::getPixelFormat() const { return m_format; }

int32_t CScalingImageScan::getRowLength(int plane) const {
    if (!m_scaling) return m_source->getRowLength(plane);
    if (plane != 0) badPlane();
    return m_target.width * m_format->getBitsPerPixel() / 8;
}

int32_t CScalingImageScan::getCurrentRow() const { return m_scaling ? m_current : m_source->getCurrentRow(); }

bool CScalingImageScan::nextRow() {
    if (!m_scaling) return m_source->nextRow();
    if (m_current + 1 >= m_target.height) return false;
    ++m_current;
    m_computed = false;
    return true;
}

int32_t CScalingImageScan::skipRows(int32_t n) {
    if (!m_scaling) return m_source->skipRows(n);
    if (n < 0) n = 0;
    // Limits the move to the rows that are left. An empty target has height 0 and current row -1,
    // which gives 0 - 1 + 1 = 0.
    if (int64_t(m_current) + n > m_target.height - 1) n = m_target.height - 1 - m_current;
    if (n < 0) n = 0;
    m_current += n;
    m_computed = false;
    return n;
}

void CScalingImageScan::rewind() {
    if (!m_scaling) {
        m_source->rewind();
        return;
    }
    // The source is not touched here; sourceRow rewinds it when an earlier row is needed.
    m_current = -1;
    m_cachedRow = -1;
    m_computed = false;
}

// The row is blended on the first request after a move, so rows passed over are not computed.
uint8_t* CScalingImageScan::getRow(int plane) {
    if (!m_scaling) return m_source->getRow(plane);
    if (plane != 0) badPlane();
    if (m_current < 0) return nullptr;
    if (!m_computed) {
        computeRow();
        m_computed = true;
    }
    return m_row.data();
}

// Moves the source to the row (rewinding when it lies behind) and answers its data.
const uint8_t* CScalingImageScan::sourceRow(int32_t row) {
    // The current row is -1 before the first one, so reaching row 0 after a rewind means skipping
    // 0 - (-1) = 1 row. Asking for the row the source already stands on moves nothing.
    int32_t current = m_source->getCurrentRow();
    if (row < current) {
        m_source->rewind();
        current = -1;
    }
    if (row > current) m_source->skipRows(row - current);
    return m_source->getRow(0);
}

void CScalingImageScan::computeRow() {
    const int32_t W = m_target.width, H = m_target.height;
    const int32_t w = m_sourceSize.width, h = m_sourceSize.height;
    const int B = m_bytesPerPixel;
    uint8_t* out = m_row.data();
    // Needed before the code for the last pixel, which would otherwise write at index -1.
    if (W == 0) return;
    if (w == 0 || h == 0) {
        std::memset(out, 0, m_row.size());
        return;
    }
    // Lines up the first and last rows of both pictures. With 3 source rows and 5 target rows,
    // target row 3 lies at 3 / 4 * 2 = 1.5, halfway between source rows 1 and 2. A single target
    // row takes source row 0 and avoids dividing by zero. When shrinking, source rows between the
    // sampled positions do not contribute.
    double sy = H == 1 ? 0.0 : double(m_current) / double(H - 1) * double(h - 1);
    int32_t f = int32_t(sy);
    if (f > h - 1) f = h - 1;
    // The upper row is copied because fetching the lower one moves the source, which may reuse its
    // buffer. The copy also saves rewinds when enlarging: successive target rows often share f,
    // while the source already stands on f + 1.
    if (f != m_cachedRow) {
        const uint8_t* row = sourceRow(f);
        if (row) std::memcpy(m_cache.data(), row, m_cache.size());
        m_cachedRow = f;
    }
    double fy = sy - f;
    const uint8_t* top = m_cache.data();
    const uint8_t* bottom = top;
    // A fraction up to 0.001 would give the lower row a weight of at most 2 in 2048, so it is not
    // fetched. Both pointers then name the same row, and as the weights add up to 2048 its values
    // pass through the vertical blend unchanged.
    if (fy > 0.001 && f + 1 < h) {
        const uint8_t* row = sourceRow(f + 1);
        if (row) bottom = row;
    }
    const uint32_t wv = uint32_t(fy * 2048.0);
    const uint32_t wt = 2048 - wv;

    // With one source column there is no right neighbour to read, so only the vertical blend is
    // done, and its 11 fraction bits are shifted out.
    if (w == 1) {
        for (int32_t i = 0; i < W; ++i)
            for (int b = 0; b < B; ++b) out[i * B + b] = uint8_t((top[b] * wt + bottom[b] * wv) >> 11);
        return;
    }
    // The horizontal position is fixed point with 20 fraction bits. The step rounds down, so
    // before the last target pixel the position stays below w - 1 and the right neighbour is
    // inside the row. With w 3 and W 5 the step is one half: 0, 0.5, 1, 1.5, 2.
    const int64_t step = W > 1 ? (int64_t(w - 1) << 20) / (W - 1) : 0;
    int64_t position = 0;
    for (int32_t i = 0; i < W - 1; ++i, position += step) {
        const int32_t X = int32_t(position >> 20) * B;
        const uint32_t wh = uint32_t(position & 0xFFFFF) >> 9;
        for (int b = 0; b < B; ++b) {
            uint32_t left = top[X + b] * wt + bottom[X + b] * wv;
            uint32_t right = top[X + B + b] * wt + bottom[X + B + b] * wv;
            // Two weights of 11 bits each are removed by the shift of 22. The largest sum, 255 *
            // 2048 * 2048 = 1069547520, fits into 32 bits.
            out[i * B + b] = uint8_t((left * (2048 - wh) + right * wh) >> 22);
        }
    }
    // The last pixel is done apart because its position may be exactly w - 1, where X + B would
    // lie past the row; the right neighbour is fixed to the last column instead. If the step was
    // rounded, the position falls just short: with w 2 and W 4 it is 1048575, giving a right
    // weight of 2047 in 2048. With W 1 it is 0, the first column.
    const int32_t X = int32_t(position >> 20) * B;
    const uint32_t wh = uint32_t(position & 0xFFFFF) >> 9;
    const int32_t L = (w - 1) * B;
    for (int b = 0; b < B; ++b) {
        uint32_t left = top[X + b] * wt + bottom[X + b] * wv;
        uint32_t right = top[L + b] * wt + bottom[L + b] * wv;
        out[(W - 1) * B + b] = uint8_t((left * (2048 - wh) + right * wh) >> 22);
    }
}

// ---- converter manager and factory

CImageScanConverterManager::CImageScanConverterManager() : m_factories(createArray(10)) {}

// Asks the factories from the last added to the first, so a later one takes precedence over
// earlier ones for the formats it accepts. The first scan made wins; null means that none could
// convert.
P<IImageScan> CImageScanConverterManager::tryCreateConverter(const P<IImageScan>& source, const IPixelFormat& target) {
    for (int32_t i = m_factories->getCount() - 1; i >= 0; --i) {
        auto* factory = dynamicCast<IImageScanConverterFactory>(m_factories->get(i));
        if (!factory) continue;
        P<IImageScan> scan = factory->tryCreateConverter(source, target);
        if (scan) return scan;
    }
    return nullptr;
}

P<IImageScan> CImageScanConverterManager::createConverter(const P<IImageScan>& source, const IPixelFormat& target) {
    P<IImageScan> scan = tryCreateConverter(source, target);
    if (scan) return scan;
    P<IPixelFormat> sourceFormat = source ? source->getPixelFormat() : nullptr;
    throw CImageConversionError(
        localize(String("vesk.gui.CImageScanConverterManager.CreateConverterFailed"),
                 String("No suitable converter could be created from '%SOURCE%' to '%DEST%'."))
            .replaceStrings(String("%SOURCE%"), sourceFormatText(source))
            .replaceStrings(String("%DEST%"), target.toString()));
}

void CImageScanConverterManager::addFactory(const P<IImageScanConverterFactory>& factory) {
    if (factory) m_factories->add(factory.get());
}

void CImageScanConverterManager::removeFactory(const P<IImageScanConverterFactory>& factory) {
    if (factory) m_factories->remove(factory.get());
}

// Tests beforehand what the converter's constructor would raise on, so that an unsuitable pair of
// formats answers null and the manager can go on to the next factory.
P<IImageScan> CRGBAImageScanConverterFactory::tryCreateConverter(const P<IImageScan>& source,
                                                                 const IPixelFormat& target) {
    if (!source) return nullptr;
    const IRGBAPixelFormat* targetFormat = dynamicCast<IRGBAPixelFormat>(static_cast<const IBase*>(&target));
    if (!targetFormat) return nullptr;
    P<IPixelFormat> sourceFormat = source->getPixelFormat();
    const IRGBAPixelFormat* sourceRGBA = dynamicCast<IRGBAPixelFormat>(static_cast<IBase*>(sourceFormat.get()));
    if (!sourceRGBA) return nullptr;
    // Layouts this converter cannot read or write (deeper than 16 bits a channel, wider than 32 bits a
    // pixel) find no converter instead of a table too large to build.
    if (!CRGBAImageScanConverter::canConvert(*sourceRGBA, *targetFormat)) return nullptr;
    return create<CRGBAImageScanConverter>(source, *targetFormat);
}

// Asks this factory alone, unlike the manager's createConverter, and turns its null into an error
// naming both formats.
P<IImageScan> CRGBAImageScanConverterFactory::createConverter(const P<IImageScan>& source,
                                                              const IPixelFormat& target) {
    P<IImageScan> scan = tryCreateConverter(source, target);
    if (scan) return scan;
    throw CImageConversionError(
        localize(String("vesk.gui.CRGBAImageScanConverter.CannotConvert"),
                 String("Cannot convert from '%SOURCE%' to '%DEST%'."))
            .replaceStrings(String("%SOURCE%"), sourceFormatText(source))
            .replaceStrings(String("%DEST%"), target.toString()));
}

// The RGBA factory is registered before the manager is handed out, so a manager obtained from here
// can convert between RGBA formats from the start.
void createImageScanConverterManager(P<IImageScanConverterManager>& out) {
    P<CImageScanConverterManager> manager = create<CImageScanConverterManager>();
    manager->addFactory(create<CRGBAImageScanConverterFactory>());
    out = manager;
}

}  // namespace vesk::gui

// Connects the interface with the function that builds its manager; CScalingImageScan asks for
// this object through getGlobal.
VESK_DEFINE_GLOBAL(vesk::gui::IImageScanConverterManager, vesk::gui::createImageScanConverterManager)
