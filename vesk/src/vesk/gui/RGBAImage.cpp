/*
 * Keeps an image's pixels in one strided buffer and gives access to them as scans, fills, flips
 * and rescales them. Both constructors check the format and then call build, which works out the
 * geometry and either adopts the caller's memory or allocates its own. The pixel loops in the
 * class start at m_firstRow and step by the signed m_stride, so bottom-up images need no separate
 * code. Rescaling builds a second buffer, runs one of three free scaler functions from the old
 * pixels to the new ones, and only then releases the old buffer. The scalers work on 4-byte pixels
 * and treat the four bytes alike, whatever channels they hold.
 */
#include "vesk/gui/RGBAImage.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "vesk/Exception.h"

namespace vesk::gui {

// The 4-byte case copies a whole integer while the 2- and 3-byte cases assemble theirs lowest byte
// first; the two agree only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian integers");

namespace {

[[noreturn]] void badArgument(const char* argument, const char* method) {
    throw CInvalidArgError(String(argument), String(method), nullptr, &typeid(CRGBAImage));
}

// Pixels of up to 4 bytes read and written as little-endian integers.
inline uint32_t readPixel(const uint8_t* p, int bytes) {
    switch (bytes) {
        // Copied rather than read through a uint32_t pointer, because a caller's memory or stride
        // need not be aligned to four bytes.
        case 4: { uint32_t v; std::memcpy(&v, p, 4); return v; }
        case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
        default: return p[0];
    }
}

// Stores only the low bytes of v that fit the pixel; higher bits are dropped.
inline void writePixel(uint8_t* p, int bytes, uint32_t v) {
    switch (bytes) {
        case 4: std::memcpy(p, &v, 4); break;
        case 3: p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); break;
        case 2: p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); break;
        default: p[0] = uint8_t(v); break;
    }
}

// A 32-bit channel needs its own case because shifting a 32-bit value by 32 is undefined. For 8
// bits the result is 255.
inline uint32_t channelMask(int bits) { return bits >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bits) - 1; }

// trunc(max * opacity) with the opacity held to [0, 1], so no bit spills into another channel.
inline uint32_t alphaValue(int bits, double opacity) {
    // Written as a negated comparison so that NaN also ends up as 0. With 8 bits, an opacity of
    // 0.5 gives 127.5, which is cut to 127.
    if (!(opacity > 0.0)) return 0;
    if (opacity > 1.0) opacity = 1.0;
    return uint32_t(double(channelMask(bits)) * opacity);
}

// Has to pass before any pixel is touched: the masks and shifts in fill, setAlpha and updateOpaque
// rely on a channel lying within 32 bits.
void checkFormat(const CRGBAPixelFormat& format) {
    int bpp = format.getBitsPerPixel();
    if (bpp < 1 || bpp > 32) badArgument("bits per pixel outside 1..32", "CRGBAImage");
    for (int c = 0; c < 4; ++c) {
        int bits = format.getChannelBits(c);
        int shift = format.getChannelShift(c);
        // A channel of 10 bits at shift 22 just fits; at shift 23 it is refused. A channel of no
        // bits may carry any non-negative shift, since nothing is stored for it.
        if (bits < 0 || shift < 0 || (bits > 0 && bits + shift > 32))
            badArgument("channel outside the pixel", "CRGBAImage");
    }
}

// The tracker is given 32-bit counts. Allocation and release go through the same clamp, so a 3 GiB
// buffer counts as 2147483647 both times and the totals still balance.
inline int32_t clampToInt32(size_t n) { return n > size_t(INT32_MAX) ? INT32_MAX : int32_t(n); }

// The tracker's listener walk is not safe for concurrent use, and images are made and dropped on
// several threads at once (loaders, previews), so every report from here is serialised.
std::mutex& trackerMutex() {
    // Never deleted, so an image that is dropped during static destruction can still lock it.
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}

void reportAllocated(IAllocationTracker& tracker, size_t bytes) {
    std::lock_guard<std::mutex> lock(trackerMutex());
    tracker.allocated(clampToInt32(bytes));
}

void reportFreed(IAllocationTracker& tracker, size_t bytes) {
    std::lock_guard<std::mutex> lock(trackerMutex());
    tracker.freed(clampToInt32(bytes));
}

// No machine maps more; refusing here also keeps a wrapped-around size from reaching malloc.
constexpr uint64_t kMaxBufferBytes = uint64_t(1) << 40;

}  // namespace

// The new buffer comes straight from malloc, so its pixels are undefined until they are filled or
// written.
CRGBAImage::CRGBAImage(CImageSize size, const IRGBAPixelFormat& format, int32_t stride)
    : m_format(format), m_bytesPerPixel(m_format.getBytesPerPixel()) {
    checkFormat(m_format);
    m_tracker = getGlobal<IAllocationTracker>();
    build(nullptr, size, stride, true);
}

// If this constructor raises, the destructor does not run and the memory stays with the caller,
// even when takeOwnership is set.
CRGBAImage::CRGBAImage(void* memory, CImageSize size, const IRGBAPixelFormat& format, int32_t stride,
                       bool takeOwnership)
    : m_format(format), m_bytesPerPixel(m_format.getBytesPerPixel()) {
    checkFormat(m_format);
    // Null memory would make build allocate a buffer of its own instead of using the caller's, so
    // it is accepted only for an image without pixels.
    if (!memory && size.width > 0 && size.height > 0) badArgument("memory", "CRGBAImage");
    m_tracker = getGlobal<IAllocationTracker>();
    build(memory, size, stride, takeOwnership);
}

CRGBAImage::~CRGBAImage() { freeBuffer(); }

// Sets up the geometry; with null memory a buffer is allocated. Nothing changes when it raises.
void CRGBAImage::build(void* memory, CImageSize size, int32_t stride, bool takeOwnership) {
    if (size.width < 0 || size.height < 0) badArgument("negative size", "CRGBAImage");
    int64_t rowBytes = int64_t(size.width) * m_bytesPerPixel;
    if (rowBytes > INT32_MAX) badArgument("row too long", "CRGBAImage");
    // A stride of 0 means tightly packed rows. A negative one means the rows are stored bottom-up,
    // and only its magnitude counts for the size: 10 pixels of 3 bytes need 30, so 32 and -32 both
    // pass and 28 does not.
    int64_t actualStride = stride != 0 ? stride : rowBytes;
    int64_t magnitude = actualStride < 0 ? -actualStride : actualStride;
    if (magnitude < rowBytes) badArgument("stride shorter than a row", "CRGBAImage");
    // At most 2^31 * 2^31 bytes: always representable in 64 bits.
    uint64_t bytes = uint64_t(magnitude) * uint64_t(size.height);
    if (size.width == 0 || size.height == 0) bytes = 0;
    if (bytes > kMaxBufferBytes) throw std::bad_alloc();

    uint8_t* buffer = static_cast<uint8_t*>(memory);
    bool owns = takeOwnership && memory;
    if (!memory && bytes > 0) {
        // Reported before the allocation and taken back if malloc fails, so the tracker's balance
        // holds on both paths.
        reportAllocated(*m_tracker, size_t(bytes));
        buffer = static_cast<uint8_t*>(std::malloc(size_t(bytes)));
        if (!buffer) {
            reportFreed(*m_tracker, size_t(bytes));
            throw std::bad_alloc();
        }
        owns = true;
    }
    // Nothing below can raise, which is what leaves the image unchanged on failure. The previous
    // buffer is overwritten without being released, so a caller that already has one must save it
    // first, as scale does.
    m_width = size.width;
    m_height = size.height;
    m_buffer = buffer;
    m_bufferSize = size_t(bytes);
    m_ownsBuffer = owns;
    // Separates memory allocated here from memory adopted from a caller; both may be owned, but
    // only the former was reported to the tracker.
    m_tracked = owns && !memory;
    m_stride = int32_t(actualStride);
    m_firstRow = buffer;
    // With a stride of -32 and 5 rows the top row starts 128 bytes into the buffer, and each
    // following row lies 32 bytes lower. m_buffer keeps the start of the block, which is the
    // address that has to be freed.
    if (actualStride < 0 && buffer && size.height > 0) m_firstRow = buffer + magnitude * (size.height - 1);
    // Nothing is known about the pixels yet; fill, setAlpha and updateOpaque set the flag later.
    m_opaque = false;
}

void CRGBAImage::freeBuffer() {
    if (m_ownsBuffer && m_buffer) {
        // Memory handed over by a caller was never reported as allocated, so its end is not reported either.
        if (m_tracked) reportFreed(*m_tracker, m_bufferSize);
        // Adopted memory ends here too, so whoever hands over ownership must have obtained it from
        // malloc.
        std::free(m_buffer);
    }
    m_buffer = nullptr;
    m_ownsBuffer = false;
    m_tracked = false;
}

P<IPixelFormat> CRGBAImage::getPixelFormat() const { return create<CRGBAPixelFormat>(m_format); }

P<IRGBAPixelFormat> CRGBAImage::getRGBAPixelFormat() const { return create<CRGBAPixelFormat>(m_format); }

P<IImageScan> CRGBAImage::tryGetScan(const IPixelFormat& format, const CRect* rect, bool flag,
                                     const P<IImageScanConverterManager>& manager) {
    P<IImageScan> scan = createRGBAImageScan(P<IRGBAImage>::share(this), rect, flag);
    // When the image already has the requested format its own scan is returned directly. Otherwise
    // the scan is wrapped in a converter from the caller's manager, or from the global one when
    // none is given.
    if (m_format.equals(&format)) return scan;
    P<IImageScanConverterManager> converters = manager ? manager : getGlobal<IImageScanConverterManager>();
    return converters->tryCreateConverter(scan, format);
}

P<IImageScan> CRGBAImage::getScan(const IPixelFormat& format, const CRect* rect, bool flag,
                                  const P<IImageScanConverterManager>& manager) {
    P<IImageScan> scan = createRGBAImageScan(P<IRGBAImage>::share(this), rect, flag);
    if (m_format.equals(&format)) return scan;
    P<IImageScanConverterManager> converters = manager ? manager : getGlobal<IImageScanConverterManager>();
    return converters->createConverter(scan, format);
}

// Builds one pixel value and writes it everywhere. The lowest byte of color goes to channel 0, the
// next to channel 1 and the third to channel 2; the top byte is ignored, as alpha comes from
// opacity.
void CRGBAImage::fill(uint32_t color, double opacity) {
    uint64_t value = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t byte = (color >> (8 * c)) & 0xFF;
        int bits = m_format.getChannelBits(c);
        if (bits == 0) continue;
        // Narrow channels keep the byte's high bits and wide ones pad it with zeros below: 0xFF
        // becomes 31 in 5 bits and 1020 in 10 bits.
        uint64_t v = bits <= 8 ? byte >> (8 - bits) : uint64_t(byte) << (bits - 8);
        value |= v << m_format.getChannelShift(c);
    }
    int alphaBits = m_format.getAlphaBits();
    if (alphaBits > 0) value |= uint64_t(alphaValue(alphaBits, opacity)) << m_format.getAlphaShift();
    uint32_t pixel = uint32_t(value);
    const int bytes = m_bytesPerPixel;
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* row = m_firstRow + ptrdiff_t(y) * m_stride;
        if (bytes == 4) {
            for (int32_t x = 0; x < m_width; ++x) std::memcpy(row + 4 * x, &pixel, 4);
        } else {
            for (int32_t x = 0; x < m_width; ++x) writePixel(row + ptrdiff_t(x) * bytes, bytes, pixel);
        }
    }
    m_opaque = opacity == 1.0;
}

void CRGBAImage::setAlpha(double opacity) {
    int alphaBits = m_format.getAlphaBits();
    if (alphaBits > 0) {
        // Only the alpha bits are replaced. With 8 alpha bits at shift 24 and an opacity of 0.5,
        // the pixel 0x80112233 becomes 0x7F112233.
        uint32_t mask = channelMask(alphaBits) << m_format.getAlphaShift();
        uint32_t alpha = alphaValue(alphaBits, opacity) << m_format.getAlphaShift();
        const int bytes = m_bytesPerPixel;
        for (int32_t y = 0; y < m_height; ++y) {
            uint8_t* p = m_firstRow + ptrdiff_t(y) * m_stride;
            for (int32_t x = 0; x < m_width; ++x, p += bytes)
                writePixel(p, bytes, (readPixel(p, bytes) & ~mask) | alpha);
        }
    }
    m_opaque = opacity == 1.0;
}

// Scans for the first pixel whose alpha is below its maximum and stops there. An image without an
// alpha channel or without pixels counts as opaque.
bool CRGBAImage::updateOpaque() {
    m_opaque = true;
    int alphaBits = m_format.getAlphaBits();
    if (alphaBits == 0) return m_opaque;
    uint32_t mask = channelMask(alphaBits) << m_format.getAlphaShift();
    const int bytes = m_bytesPerPixel;
    for (int32_t y = 0; y < m_height && m_opaque; ++y) {
        const uint8_t* p = m_firstRow + ptrdiff_t(y) * m_stride;
        for (int32_t x = 0; x < m_width; ++x, p += bytes) {
            if ((readPixel(p, bytes) & mask) != mask) {
                m_opaque = false;
                break;
            }
        }
    }
    return m_opaque;
}

void CRGBAImage::mirrorHorizontally() {
    const int bytes = m_bytesPerPixel;
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* row = m_firstRow + ptrdiff_t(y) * m_stride;
        uint8_t* left = row;
        uint8_t* right = row + ptrdiff_t(m_width - 1) * bytes;
        // Swaps whole pixels from both ends inwards. With a width of 5 it swaps 0 with 4 and 1
        // with 3, and the middle pixel stays put. Padding after the row is not touched.
        for (int32_t x = 0; x < m_width / 2; ++x, left += bytes, right -= bytes) {
            uint8_t tmp[4];
            std::memcpy(tmp, left, bytes);
            std::memcpy(left, right, bytes);
            std::memcpy(right, tmp, bytes);
        }
    }
}

// Moves no pixels: the last row becomes the first and the stride changes sign. With 3 rows and a
// stride of 16, m_firstRow advances by 32 and the stride becomes -16; a second call restores both.
void CRGBAImage::flipVertically() {
    if (m_height > 0 && m_firstRow) m_firstRow += ptrdiff_t(m_stride) * (m_height - 1);
    m_stride = -m_stride;
}

void CRGBAImage::scale(int32_t width, int32_t height, int mode) {
    // An unchanged size returns before any other check and keeps the buffer, its stride and the
    // opaque flag.
    if (width == m_width && height == m_height) return;
    // Checked before the image is rebuilt, so a bad call leaves the picture as it was.
    if (mode != kScaleNearest && mode != kScaleBilinear && mode != kScaleSmooth)
        throw CError(String("unknown scaling mode"));
    if (m_bytesPerPixel != 4) throw CError(String("only images of 4-byte pixels can be scaled"));
    if (width < 0 || height < 0) badArgument("negative size", "scale");

    // build overwrites these members, yet the scaler still needs the old pixels, and the release
    // below needs the old ownership and size.
    uint8_t* oldBuffer = m_buffer;
    size_t oldSize = m_bufferSize;
    bool oldOwned = m_ownsBuffer;
    bool oldTracked = m_tracked;
    const uint8_t* oldFirst = m_firstRow;
    int32_t oldStride = m_stride;
    int32_t oldWidth = m_width;
    int32_t oldHeight = m_height;

    // The result is always packed and top-down, even if the old image had padding or was flipped,
    // and the opaque flag is cleared.
    build(nullptr, {width, height}, 0, true);

    if (width > 0 && height > 0) {
        if (oldWidth > 0 && oldHeight > 0) {
            auto scaler = mode == kScaleNearest ? scaleNearest : mode == kScaleBilinear ? scaleBilinear : scaleSmooth;
            scaler(oldFirst, oldWidth, oldHeight, oldStride, m_firstRow, 0, 0, width, height, m_stride);
        } else {
            // With no source pixels to scale from, the new image is zeroed rather than left with
            // undefined memory.
            std::memset(m_buffer, 0, m_bufferSize);
        }
    }
    // Freed only now because the scaler was reading from it. Borrowed memory is left to its owner,
    // and from here on the image owns a buffer of its own.
    if (oldOwned && oldBuffer) {
        if (oldTracked) reportFreed(*m_tracker, oldSize);
        std::free(oldBuffer);
    }
}

P<IRGBAImage> createRGBAImage(CImageSize size, const IRGBAPixelFormat& format) {
    return create<CRGBAImage>(size, format);
}

// ---- scalers

void scaleNearest(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                  uint8_t* destination, int32_t x2, int32_t y2, int32_t w2, int32_t h2, int32_t destinationStride) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || w2 <= 0 || h2 <= 0) return;
    // Source positions in 16.16 fixed point, rounded down so they never pass the last cell. Going
    // from 4 to 7 pixels gives a step of 32768, half a cell, and so picks the cells 0, 0, 1, 1, 2,
    // 2, 3. A single destination pixel takes cell 0.
    int64_t vstep = h2 >= 2 ? (int64_t(sourceHeight - 1) << 16) / (h2 - 1) : 0;
    int64_t hstep = w2 >= 2 ? (int64_t(sourceWidth - 1) << 16) / (w2 - 1) : 0;
    for (int32_t n = 0; n < h2; ++n) {
        const uint8_t* srow = source + ptrdiff_t((n * vstep) >> 16) * sourceStride;
        uint8_t* drow = destination + ptrdiff_t(y2 + n) * destinationStride + ptrdiff_t(x2) * 4;
        int64_t position = 0;
        for (int32_t i = 0; i < w2; ++i, position += hstep)
            std::memcpy(drow + 4 * ptrdiff_t(i), srow + 4 * ptrdiff_t(position >> 16), 4);
    }
}

void scaleBilinear(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                   uint8_t* destination, int32_t x2, int32_t y2, int32_t w2, int32_t h2, int32_t destinationStride) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || w2 <= 0 || h2 <= 0) return;
    const int64_t vstep = h2 >= 2 ? (int64_t(sourceHeight - 1) << 20) / (h2 - 1) : 0;
    const int64_t hstep = w2 >= 2 ? (int64_t(sourceWidth - 1) << 20) / (w2 - 1) : 0;
    const ptrdiff_t last = 4 * ptrdiff_t(sourceWidth - 1);
    int64_t y = 0;
    for (int32_t n = 0; n < h2; ++n, y += vstep) {
        int64_t Y = y >> 20;
        // Positions have 20 fractional bits, of which the top 7 serve as the weight, so u runs
        // from 0 to 127 and v from 128 down to 1.
        uint32_t u = uint32_t(y >> 13) & 127;
        uint32_t v = 128 - u;
        const uint8_t* top = source + ptrdiff_t(Y) * sourceStride;
        // The last source row is its own lower neighbour, so nothing below the image is read.
        const uint8_t* bottom = Y + 1 < sourceHeight ? top + sourceStride : top;
        uint8_t* d = destination + ptrdiff_t(y2 + n) * destinationStride + ptrdiff_t(x2) * 4;
        // A source one pixel wide has no right neighbour and is blended with itself.
        const ptrdiff_t right = sourceWidth > 1 ? 4 : 0;
        int64_t x = 0;
        for (int32_t i = 0; i < w2 - 1; ++i, x += hstep, d += 4) {
            ptrdiff_t X = 4 * ptrdiff_t(x >> 20);
            uint32_t t = uint32_t(x >> 13) & 127;
            uint32_t o = 128 - t;
            // The four products always add up to 128 * 128 = 16384, which the shift by 14 divides
            // out. For t = 64 and u = 32 they are 6144, 6144, 2048 and 2048.
            uint32_t ov = o * v, tv = t * v, ou = o * u, tu = t * u;
            for (int b = 0; b < 4; ++b)
                d[b] = uint8_t((top[X + b] * ov + top[X + right + b] * tv + bottom[X + b] * ou +
                                bottom[X + right + b] * tu) >> 14);
        }
        // The last pixel takes the last source pixel as its right neighbour, so nothing past the row is read.
        ptrdiff_t X = 4 * ptrdiff_t(x >> 20);
        uint32_t t = uint32_t(x >> 13) & 127;
        uint32_t o = 128 - t;
        uint32_t ov = o * v, tv = t * v, ou = o * u, tu = t * u;
        for (int b = 0; b < 4; ++b)
            d[b] = uint8_t((top[X + b] * ov + top[last + b] * tv + bottom[X + b] * ou + bottom[last + b] * tu) >> 14);
    }
}

namespace {

// Converts bytes to linear light and back, so that scaleSmooth averages brightness and not encoded
// values. An even mix of 0 and 255 has the linear value 0.5, index 100000, and encodes to 186;
// averaging the bytes would give 127.
struct CGammaTables {
    float decode[256];
    uint8_t encode[250000];

    CGammaTables() {
        for (int v = 0; v < 256; ++v) decode[v] = float(std::pow(v / 255.0, 2.2));
        // Index 200000 stands for full intensity. The entries above it hold 255 and absorb sums
        // that rounding has pushed slightly over.
        for (int n = 0; n < 250000; ++n)
            encode[n] = n <= 200000 ? uint8_t(255.0 * std::pow(n / 200000.0, 0.45454545454545453)) : 255;
    }
};

// Built once, on first use; static initialisation is safe when two threads arrive together.
const CGammaTables& gammaTables() {
    static const CGammaTables* tables = new CGammaTables();
    return *tables;
}

inline uint8_t encodeIndex(const CGammaTables& tables, double index) {
    // Negative values and NaN take the first entry, and the next test stops large ones at the
    // last, so the conversion to an integer index stays in range.
    if (!(index > 0.0)) return tables.encode[0];
    if (index >= 249999.0) return tables.encode[249999];
    return tables.encode[int32_t(index)];
}

// One source cell and its share in a destination cell.
struct CTap {
    int32_t index;
    float weight;
};

// The taps of one destination column or row.
struct CTapRange {
    int32_t first;  // into the shared tap list
    int32_t count;
    float size;  // the interval's width as cut (area average only)
};

// Area-average cells of [s, e), cut at the last source cell.
void cutInterval(float s, float e, int32_t sourceSize, std::vector<CTap>& taps, CTapRange& range) {
    // For 5 cells scaled to 2 the intervals are [0, 2.5) and [2.5, 5). The first yields cells 0
    // and 1 with weight 1 and cell 2 with 0.5; the second starts with the other half of cell 2.
    float end = e < float(sourceSize) ? e : float(sourceSize);
    range.first = int32_t(taps.size());
    float p = s;
    while (p < end) {
        int32_t cell = int32_t(p);
        // A size above 2^24 may round up when it becomes a float, so the index is checked as an
        // integer too.
        if (cell >= sourceSize) break;
        float next = std::floor(p + 1.0f);
        // The overlap with the cell: an interval shorter than a cell that crosses a cell edge must not
        // give its whole width to the first cell and then the remainder again to the second.
        float weight = (next < end ? next : end) - p;
        taps.push_back({cell, weight});
        p = next;
    }
    range.count = int32_t(taps.size()) - range.first;
    range.size = end - s;
    if (range.count == 0 || !(range.size > 0.0f)) {
        // Only rounding can leave an interval empty: it then stands for the last cell.
        taps.resize(size_t(range.first));
        taps.push_back({sourceSize - 1, 1.0f});
        range.count = 1;
        range.size = 1.0f;
    }
}

void areaTaps(int32_t sourceSize, int32_t destinationSize, float factor, bool accumulate, std::vector<CTap>& taps,
              std::vector<CTapRange>& ranges) {
    ranges.resize(size_t(destinationSize));
    float start = 0.0f;
    for (int32_t i = 0; i < destinationSize; ++i) {
        float s, e;
        // Both ways make neighbouring intervals share an edge, but repeated addition gathers
        // rounding that the multiplication does not. Exchanging them can shift weights slightly
        // and so change pixels.
        if (accumulate) {
            s = start;
            e = start + factor;
            start = e;
        } else {
            s = float(i) * factor;
            e = float(i + 1) * factor;
        }
        cutInterval(s, e, sourceSize, taps, ranges[size_t(i)]);
    }
}

// Lanczos with a = 2, stretched by 1.25, normalised per destination cell.
void lanczosTaps(int32_t sourceSize, int32_t destinationSize, float factor, std::vector<CTap>& taps,
                 std::vector<CTapRange>& ranges) {
    const float pi = 3.141593f;
    ranges.resize(size_t(destinationSize));
    for (int32_t i = 0; i < destinationSize; ++i) {
        // The destination cell's centre in source coordinates; the window takes the cells touched
        // within 2 of it. For 4 cells scaled to 8, cell 3 has its centre at 1.75 and uses source
        // cells 0 to 3.
        float c = (float(i) + 0.5f) * factor;
        int32_t first = int32_t(c - 2.0f);
        if (first < 0) first = 0;
        int32_t end = int32_t(std::ceil(c + 2.0f));
        if (end > sourceSize) end = sourceSize;
        // Keeps at least one tap, so no destination cell is left without a source.
        if (end <= first) {
            first = end - 1 < 0 ? 0 : end - 1;
            end = first + 1;
        }
        CTapRange& range = ranges[size_t(i)];
        range.first = int32_t(taps.size());
        range.count = end - first;
        range.size = 1.0f;
        float offset = (float(first) + 0.5f) - c;
        float sum = 0.0f;
        for (int32_t k = 0; k < end - first; ++k) {
            float d = (float(k) + offset) / 1.25f;
            float weight;
            // The formula below would divide zero by zero at the centre, where the kernel's limit
            // is 1.
            if (d == 0.0f) {
                weight = 1.0f;
            } else {
                float x = d * pi;
                float half = x / 2.0f;
                float s1 = float(std::sin(double(x)));
                float s2 = float(std::sin(double(half)));
                // The product sinc(x) * sinc(x / 2) written as one fraction. It is negative for d
                // between 1 and 2 in magnitude.
                weight = 2.0f * s1 * s2 / (x * x);
            }
            taps.push_back({first + k, weight});
            sum += weight;
        }
        // Brings the weights to a sum of 1, so a flat area keeps its value even at the borders,
        // where the window is cut short.
        if (sum != 0.0f)
            for (int32_t k = 0; k < range.count; ++k) taps[size_t(range.first + k)].weight /= sum;
    }
}

}  // namespace

void scaleSmooth(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t sourceStride,
                 uint8_t* destination, int32_t x2, int32_t y2, int32_t w2, int32_t h2, int32_t destinationStride) {
    if (sourceWidth <= 0 || sourceHeight <= 0 || w2 <= 0 || h2 <= 0) return;
    const CGammaTables& tables = gammaTables();
    const float* decode = tables.decode;
    const float sx = float(sourceWidth) / float(w2);
    const float sy = float(sourceHeight) / float(h2);

    std::vector<CTap> columnTaps, rowTaps;
    std::vector<CTapRange> columns, rows;
    // One shrinking axis is enough to use area averaging for both: 100x100 to 50x200 goes this
    // way, with row intervals half a cell long. Lanczos runs only when neither axis shrinks.
    if (sx > 1.0f || sy > 1.0f) {
        areaTaps(sourceWidth, w2, sx, true, columnTaps, columns);
        areaTaps(sourceHeight, h2, sy, false, rowTaps, rows);
        for (int32_t n = 0; n < h2; ++n) {
            const CTapRange& row = rows[size_t(n)];
            uint8_t* d = destination + ptrdiff_t(y2 + n) * destinationStride + ptrdiff_t(x2) * 4;
            for (int32_t i = 0; i < w2; ++i, d += 4) {
                const CTapRange& column = columns[size_t(i)];
                float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int32_t r = 0; r < row.count; ++r) {
                    const CTap& rt = rowTaps[size_t(row.first + r)];
                    const uint8_t* srow = source + ptrdiff_t(rt.index) * sourceStride;
                    for (int32_t k = 0; k < column.count; ++k) {
                        const CTap& ct = columnTaps[size_t(column.first + k)];
                        float weight = rt.weight * ct.weight;
                        const uint8_t* p = srow + 4 * ptrdiff_t(ct.index);
                        for (int b = 0; b < 4; ++b) sums[b] += decode[p[b]] * weight;
                    }
                }
                // Divides by the covered area and scales to the encode table in one step. Halving
                // both axes covers 4 cells, so the factor is 50000; four full cells sum to 4 and
                // reach index 200000, which is 255.
                float factor = 200000.0f / (column.size * row.size);
                for (int b = 0; b < 4; ++b) d[b] = encodeIndex(tables, double(sums[b]) * double(factor));
            }
        }
        return;
    }

    lanczosTaps(sourceWidth, w2, sx, columnTaps, columns);
    lanczosTaps(sourceHeight, h2, sy, rowTaps, rows);
    for (int32_t n = 0; n < h2; ++n) {
        const CTapRange& row = rows[size_t(n)];
        uint8_t* d = destination + ptrdiff_t(y2 + n) * destinationStride + ptrdiff_t(x2) * 4;
        for (int32_t i = 0; i < w2; ++i, d += 4) {
            const CTapRange& column = columns[size_t(i)];
            float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            for (int32_t r = 0; r < row.count; ++r) {
                const CTap& rt = rowTaps[size_t(row.first + r)];
                const uint8_t* srow = source + ptrdiff_t(rt.index) * sourceStride;
                // Each source row is first weighted across its columns, then the row sums are
                // combined with the row weights. Everything is in linear light and is encoded once
                // at the end.
                float inner[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                for (int32_t k = 0; k < column.count; ++k) {
                    const CTap& ct = columnTaps[size_t(column.first + k)];
                    const uint8_t* p = srow + 4 * ptrdiff_t(ct.index);
                    for (int b = 0; b < 4; ++b) inner[b] += ct.weight * decode[p[b]];
                }
                for (int b = 0; b < 4; ++b) sums[b] += rt.weight * inner[b];
            }
            for (int b = 0; b < 4; ++b) {
                // The kernel's negative weights can carry a sum beyond the range near sharp edges,
                // so it is clamped before encoding.
                float v = sums[b] < 0.0f ? 0.0f : sums[b] > 1.0f ? 1.0f : sums[b];
                d[b] = encodeIndex(tables, double(v) * 200000.0);
            }
        }
    }
}

}  // namespace vesk::gui
