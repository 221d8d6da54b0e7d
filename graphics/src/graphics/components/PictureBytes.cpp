#include "graphics/components/PictureBytes.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <cstring>
#include <limits>

#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/URI.h"
#include "vesk/gui/GifDecoder.h"
#include "vesk/gui/RGBAImage.h"

namespace graphics::components {

namespace {

uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return (uint32_t(p[1]) << 8) | p[0]; }
uint32_t le32(const uint8_t* p) { return (le16(p + 2) << 16) | le16(p); }

// Sides of up to 32 bits multiply without overflow; the product is capped.
int64_t pixels(uint64_t w, uint64_t h) {
    if (w != 0 && h > uint64_t(std::numeric_limits<int64_t>::max()) / w) return std::numeric_limits<int64_t>::max();
    return int64_t(w * h);
}

// GIFs go through the system's own reader: wx's decoder reads past its buffers on broken files. The
// reader takes only a stream named like a GIF, and the bytes have no name of their own.
bool decodeGif(const uint8_t* bytes, size_t size, wxImage& out) {
    if (size > size_t(std::numeric_limits<int32_t>::max())) return false;
    try {
        auto block = vesk::create<vesk::CMemoryBlock>(int32_t(size), bytes);
        const auto name = vesk::create<vesk::CURI>(vesk::String(u"memory:///picture.gif"));
        auto stream = vesk::create<vesk::CMemoryIOStream>(block, name.get());
        vesk::P<vesk::gui::IImageLoader> loader = vesk::create<vesk::gui::format::gif::CGIFImageLoader>();
        vesk::P<vesk::gui::IImage> image = loader->tryLoad(vesk::P<vesk::IInStream>::share(stream.get()));
        auto* rgba = image ? dynamic_cast<vesk::gui::IRGBAImage*>(image.get()) : nullptr;
        if (!rgba) return false;
        const auto format = rgba->getRGBAPixelFormat();
        if (!format || format->getRedBits() != 8 || format->getGreenBits() != 8 || format->getBlueBits() != 8)
            return false;
        const int w = rgba->getSize().width, h = rgba->getSize().height;
        if (w <= 0 || h <= 0 || pixels(uint64_t(w), uint64_t(h)) > kMaxAcquiredPixels) return false;
        wxImage result(w, h, false);
        result.InitAlpha();
        const bool alpha = format->getAlphaBits() == 8;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = rgba->getFirstRow() + int64_t(y) * rgba->getStride();
            for (int x = 0; x < w; ++x) {
                uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                result.SetRGB(x, y, uint8_t(v >> format->getRedShift()), uint8_t(v >> format->getGreenShift()),
                              uint8_t(v >> format->getBlueShift()));
                result.SetAlpha(x, y, alpha ? uint8_t(v >> format->getAlphaShift()) : 255);
            }
        }
        out = result;
        return true;
    } catch (...) {
        return false;
    }
}

// Width and height tags of a TIFF's first directory. A tag said twice counts as too many pixels: the
// guard would read one and the decoder the other.
int64_t tiffPixels(const uint8_t* b, size_t n) {
    const bool little = b[0] == 'I';
    auto u16 = [&](size_t at) { return little ? le16(b + at) : be16(b + at); };
    auto u32 = [&](size_t at) { return little ? le32(b + at) : be32(b + at); };
    const uint32_t dir = u32(4);
    if (dir > n || n - dir < 2) return -1;
    const uint32_t count = u16(dir);
    int64_t width = -1, height = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t at = size_t(dir) + 2 + size_t(i) * 12;
        if (at + 12 > n) return -1;
        const uint32_t tag = u16(at), type = u16(at + 2);
        const int64_t value = type == 3 ? int64_t(u16(at + 8)) : int64_t(u32(at + 8));
        if ((tag == 256 && width >= 0) || (tag == 257 && height >= 0)) return std::numeric_limits<int64_t>::max();
        if (tag == 256) width = value;
        if (tag == 257) height = value;
    }
    return width < 0 || height < 0 ? -1 : pixels(uint64_t(width), uint64_t(height));
}

// Whether every chunk up to IEND lies inside the bytes: libpng trusts a chunk's length and waits for
// bytes that never come.
bool pngChunksInside(const uint8_t* b, size_t n) {
    size_t at = 8;
    while (at + 12 <= n) {
        const uint32_t length = be32(b + at);
        if (length > 0x7FFFFFFFu || n - at - 12 < length) return false;
        if (std::memcmp(b + at + 4, "IEND", 4) == 0) return true;
        at += 12 + size_t(length);
    }
    return false;
}

}  // namespace

int64_t headerPixelCount(const uint8_t* b, size_t n) {
    if (!b || n < 26) return -1;
    if (std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return pixels(be32(b + 16), be32(b + 20));
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return pixels(le16(b + 6), le16(b + 8));
    if (b[0] == 'B' && b[1] == 'M') {
        // Only the height may be negative (rows top down); wx's reader fails on a negative width.
        const int32_t width = int32_t(le32(b + 18));
        if (width <= 0) return -1;
        return pixels(uint64_t(width), uint64_t(std::llabs(int64_t(int32_t(le32(b + 22))))));
    }
    if ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) || (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42))
        return tiffPixels(b, n);
    if (b[0] == 0xFF && b[1] == 0xD8) {
        size_t at = 2;
        while (at + 4 <= n && b[at] == 0xFF) {
            const int marker = b[at + 1];
            const uint32_t length = be16(b + at + 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (at + 9 > n) return -1;
                return pixels(be16(b + at + 5), be16(b + at + 7));
            }
            if (length < 2) return -1;
            at += 2 + length;
        }
        return -1;
    }
    return -1;
}

bool decodePictureBytes(const uint8_t* bytes, size_t size, wxImage& out) {
    if (!bytes || size == 0) return false;
    // Only kinds whose header the guard reads: wx's readers of the others (TGA, PCX, PNM…) allocate
    // whatever their header names.
    const int64_t count = headerPixelCount(bytes, size);
    if (count <= 0 || count > kMaxAcquiredPixels) return false;
    if (size >= 3 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F') return decodeGif(bytes, size, out);
    if (std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0 && !pngChunksInside(bytes, size)) return false;
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes, size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
    out = image;
    return true;
}

}  // namespace graphics::components
