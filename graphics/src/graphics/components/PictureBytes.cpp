#include "graphics/components/PictureBytes.h"

#include <wx/log.h>
#include <wx/mstream.h>

#include <cstdlib>
#include <cstring>

namespace graphics::components {

namespace {

uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const uint8_t* p) { return (be16(p) << 16) | be16(p + 2); }
uint32_t le16(const uint8_t* p) { return (uint32_t(p[1]) << 8) | p[0]; }
uint32_t le32(const uint8_t* p) { return (le16(p + 2) << 16) | le16(p); }

// Width and height tags of a TIFF's first directory.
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
        if (tag == 256) width = value;
        if (tag == 257) height = value;
    }
    return width < 0 || height < 0 ? -1 : width * height;
}

}  // namespace

int64_t headerPixelCount(const uint8_t* b, size_t n) {
    if (!b || n < 26) return -1;
    if (std::memcmp(b, "\x89PNG\r\n\x1a\n", 8) == 0) return int64_t(be32(b + 16)) * be32(b + 20);
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return int64_t(le16(b + 6)) * le16(b + 8);
    if (b[0] == 'B' && b[1] == 'M')
        return std::llabs(int64_t(int32_t(le32(b + 18)))) * std::llabs(int64_t(int32_t(le32(b + 22))));
    if ((b[0] == 'I' && b[1] == 'I' && b[2] == 42 && b[3] == 0) || (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && b[3] == 42))
        return tiffPixels(b, n);
    if (b[0] == 0xFF && b[1] == 0xD8) {
        size_t at = 2;
        while (at + 4 <= n && b[at] == 0xFF) {
            const int marker = b[at + 1];
            const uint32_t length = be16(b + at + 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                if (at + 9 > n) return -1;
                return int64_t(be16(b + at + 5)) * be16(b + at + 7);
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
    if (headerPixelCount(bytes, size) > kMaxAcquiredPixels) return false;
    wxLogNull quiet;
    wxMemoryInputStream stream(bytes, size);
    wxImage image;
    if (!image.LoadFile(stream, wxBITMAP_TYPE_ANY) || !image.IsOk()) return false;
    out = image;
    return true;
}

}  // namespace graphics::components
