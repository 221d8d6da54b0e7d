#include "freeimage/FreeImageReader.h"

#include <FreeImage.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "vesk/CodePoints.h"
#include "vesk/String.h"

namespace freeimage {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

// The bytes the system's calls take, a name's bytes that are not UTF-8 included.
std::string pathBytes(const std::u16string& path) { return vesk::codepoints::pathBytesOfWide(path); }

// JPEG files: FreeImage's own EXIF reader crashes on damaged EXIF blocks, so JPEG pictures reach it
// with their EXIF signatures hidden; the date, model and orientation come from the reader below.

constexpr size_t kMaxFileBytes = size_t(512) << 20;

struct ExifFacts {
    std::string dateOriginal;
    std::string dateTime;
    std::string model;
    int64_t orientation = -1;
};

class CTiffBlock {
public:
    CTiffBlock(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool header(uint32_t& firstIfd) {
        if (m_size < 8) return false;
        if (m_data[0] == 'I' && m_data[1] == 'I') m_little = true;
        else if (m_data[0] == 'M' && m_data[1] == 'M') m_little = false;
        else return false;
        if (u16(2) != 42) return false;
        firstIfd = u32(4);
        return true;
    }
    // Reads the tags of interest of one directory; false when it does not fit the block.
    bool directory(uint32_t offset, ExifFacts& facts, uint32_t* exifIfd) {
        if (offset < 8 || offset > m_size || m_size - offset < 2) return false;
        const uint32_t count = u16(offset);
        if (count > (m_size - offset - 2) / 12) return false;
        for (uint32_t i = 0; i < count; ++i) {
            const size_t e = offset + 2 + size_t(i) * 12;
            const uint16_t tag = u16(e), type = u16(e + 2);
            const uint32_t n = u32(e + 4);
            if (tag == 0x0112 && type == 3 && n >= 1) facts.orientation = u16(e + 8);
            else if (tag == 0x8769 && (type == 4 || type == 13) && n == 1 && exifIfd) *exifIfd = u32(e + 8);
            else if ((tag == 0x0132 || tag == 0x9003 || tag == 0x0110) && type == 2) {
                std::string text;
                if (n <= 4) text.assign(reinterpret_cast<const char*>(m_data + e + 8), n);
                else if (u32(e + 8) <= m_size && n <= m_size - u32(e + 8))
                    text.assign(reinterpret_cast<const char*>(m_data + u32(e + 8)), n);
                text = text.substr(0, text.find('\0'));
                (tag == 0x0132 ? facts.dateTime : tag == 0x0110 ? facts.model : facts.dateOriginal) = text;
            }
        }
        return true;
    }

private:
    uint16_t u16(size_t at) const {
        return m_little ? uint16_t(m_data[at] | m_data[at + 1] << 8) : uint16_t(m_data[at] << 8 | m_data[at + 1]);
    }
    uint32_t u32(size_t at) const {
        return m_little ? uint32_t(m_data[at]) | uint32_t(m_data[at + 1]) << 8 | uint32_t(m_data[at + 2]) << 16 |
                              uint32_t(m_data[at + 3]) << 24
                        : uint32_t(m_data[at]) << 24 | uint32_t(m_data[at + 1]) << 16 | uint32_t(m_data[at + 2]) << 8 |
                              uint32_t(m_data[at + 3]);
    }
    const uint8_t* m_data;
    size_t m_size;
    bool m_little = true;
};

void readExif(const uint8_t* data, size_t size, ExifFacts& facts) {
    CTiffBlock block(data, size);
    uint32_t first = 0, exif = 0;
    if (!block.header(first) || !block.directory(first, facts, &exif)) return;
    if (exif) block.directory(exif, facts, nullptr);
}

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A regular file opened for reading without waiting: the open of a FIFO would wait for a writer, and
// one that does not wait takes the writer's data, so nothing else is opened at all. O_NONBLOCK and the
// check of what was opened cover a file replaced in between.
FILE* openRegularFile(const std::string& path, uint64_t* size) {
    if (!isRegularFile(path)) return nullptr;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    FILE* f = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        f = ::fdopen(fd, "rb");
    }
    if (!f) {
        ::close(fd);
        return nullptr;
    }
    if (size) *size = uint64_t(st.st_size);
    return f;
}

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    // A path that names a folder or a device opens but is no picture.
    uint64_t size = 0;
    FILE* f = openRegularFile(path, &size);
    if (!f) return false;
    if (size > kMaxFileBytes) {
        std::fclose(f);
        return false;
    }
    out.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (out.size() + n > kMaxFileBytes) {
            std::fclose(f);
            return false;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    std::fclose(f);
    return true;
}

// Whether a JPEG ends before its end marker: its segments are walked as the decoder walks them, and the
// coded data after each scan header up to the next marker. The decoder makes grey of what is missing
// without failing, so such a picture shows in part: it is refused as a damaged one is. So is one too short
// for the pixels its frame claims: Huffman coding takes at least a bit for each 8 x 8 block of the fullest
// component (a 122-byte file claiming 3,872 x 65,280 pixels was decoded into 1.7 GB of grey).
bool jpegCutShort(const uint8_t* data, size_t size) {
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return false;
    for (size_t at = 2;;) {
        while (at < size && data[at] != 0xFF) ++at;
        while (at < size && data[at] == 0xFF) ++at;
        if (at >= size) return true;
        const uint8_t marker = data[at++];
        if (marker == 0xD9) return false;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
        if (size - at < 2) return true;
        const size_t length = size_t(data[at]) << 8 | data[at + 1];
        if (length < 2 || length > size - at) return true;
        const bool huffmanFrame = marker >= 0xC0 && marker <= 0xC7 && marker != 0xC4;
        if (huffmanFrame && length >= 7) {
            const uint64_t height = uint64_t(data[at + 3]) << 8 | data[at + 4];
            const uint64_t width = uint64_t(data[at + 5]) << 8 | data[at + 6];
            if (uint64_t(size) * 8 < (width + 7) / 8 * ((height + 7) / 8)) return true;
        }
        at += length;
        if (marker != 0xDA) continue;
        // Coded data: a 0xFF is followed by a stuffed 0, a restart marker or more 0xFF before a marker.
        for (;; ++at) {
            if (size - at < 2) return true;
            const uint8_t next = data[at + 1];
            if (data[at] == 0xFF && next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7)) break;
        }
    }
}

// Reads the first EXIF segment of the JPEG's header, finding segments as the JPEG decoder does (bytes
// between them are skipped up to the next marker), then hides every EXIF signature of the file from
// FreeImage. The segment lengths stay, so the decoder reads the same picture.
void takeExif(std::vector<uint8_t>& jpeg, ExifFacts& facts) {
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return;
    bool found = false;
    for (size_t i = 2; i + 4 <= jpeg.size() && !found;) {
        if (jpeg[i] != 0xFF || jpeg[i + 1] == 0xFF || jpeg[i + 1] == 0x00) {
            ++i;
            continue;
        }
        const uint8_t marker = jpeg[i + 1];
        if (marker == 0xD9 || marker == 0xDA) break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            i += 2;
            continue;
        }
        const size_t length = size_t(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (length < 2 || i + 2 + length > jpeg.size()) break;
        if (marker == 0xE1 && length >= 8 && std::memcmp(&jpeg[i + 4], "Exif\0\0", 6) == 0) {
            readExif(&jpeg[i + 10], length - 8, facts);
            found = true;
        }
        i += 2 + length;
    }
    for (size_t i = 0; i + 8 <= jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xE1 && std::memcmp(&jpeg[i + 4], "Exif", 4) == 0) jpeg[i + 4] = 'X';
}


// The structure of PNG, TIFF and BMP pictures read before any decoder sees them: a PNG chunk other than
// the pixel data, a TIFF tag, or the rows of an uncompressed BMP, claiming more bytes than the file holds
// is refused, for the decoders allocate what it claims before they find the file short (a text chunk of
// 1.7 GB, a width tag of 2.4 GB, 800 MB of rows in 81 bytes).
class CClaims {
public:
    // read(offset, out, n) gives n bytes from offset, false past the end.
    using Reader = std::function<bool(uint64_t, uint8_t*, size_t)>;
    CClaims(uint64_t size, Reader read) : m_size(size), m_read(std::move(read)) {}

    bool fit(FREE_IMAGE_FORMAT format) {
        if (format == FIF_PNG) return pngFits();
        if (format == FIF_TIFF) return tiffFits();
        if (format == FIF_BMP) return bmpFits();
        if (format == FIF_PSD) return psdFits();
        if (format == FIF_TARGA) return tgaFits();
        return true;
    }

private:
    // The fewest bytes that hold rows of the given length, raw or run-length coded (a run of up to 128
    // equal bytes takes two).
    static uint64_t leastRowBytes(uint64_t rowBytes, bool runLength) {
        return runLength ? 2 * ((rowBytes + 127) / 128) : rowBytes;
    }

    // The merged picture after the header and its three sections: each must lie inside the file, and
    // its rows must fit in what is left.
    bool psdFits() {
        uint8_t head[26];
        if (m_size < sizeof head || !m_read(0, head, sizeof head)) return false;
        const auto be16 = [](const uint8_t* p) { return uint64_t(p[0]) << 8 | p[1]; };
        const auto be32 = [&](const uint8_t* p) { return be16(p) << 16 | be16(p + 2); };
        const uint64_t version = be16(head + 4), channels = be16(head + 12), height = be32(head + 14),
                       width = be32(head + 18), depth = be16(head + 22);
        if ((version != 1 && version != 2) || channels == 0 || width == 0 || height == 0 || width > 300000 ||
            height > 300000 || (depth != 1 && depth != 8 && depth != 16 && depth != 32))
            return false;
        uint64_t at = sizeof head;
        // The colour table, the resources and the layers; the layers' length has 8 bytes in a PSB.
        for (int section = 0; section < 3; ++section) {
            const size_t width8 = version == 2 && section == 2 ? 8 : 4;
            uint8_t length[8];
            if (at + width8 > m_size || !m_read(at, length, width8)) return false;
            const uint64_t bytes = width8 == 8 ? be32(length) << 32 | be32(length + 4) : be32(length);
            if (bytes > m_size - at - width8) return false;
            at += width8 + bytes;
        }
        uint8_t compression[2];
        if (at + 2 > m_size || !m_read(at, compression, 2)) return false;
        at += 2;
        const uint64_t method = be16(compression), rows = channels * height;
        const uint64_t rowBytes = (width * depth + 7) / 8;
        if (method > 1) return true;  // compressed layers only: the decoder refuses what it cannot read
        // Run-length rows start with a table of their lengths: 2 bytes each, 4 in a PSB.
        const uint64_t table = method == 1 ? rows * (version == 2 ? 4 : 2) : 0;
        const uint64_t held = m_size - at;
        if (table > held || leastRowBytes(rowBytes, method == 1) > (held - table) / rows) return false;
        return method == 0 || psdRowsFit(at, rows, rowBytes, version == 2 ? 4 : 2);
    }

    // Every run-length row, as its table gives its length, lies inside the file and makes exactly one row:
    // FreeImage's decoder writes past its row for one that makes more (and the row table is all it checks).
    bool psdRowsFit(uint64_t at, uint64_t rows, uint64_t rowBytes, size_t width) {
        std::vector<uint8_t> lengths(size_t(rows * width)), row;
        if (!m_read(at, lengths.data(), lengths.size())) return false;
        uint64_t data = at + lengths.size();
        for (uint64_t r = 0; r < rows; ++r) {
            uint64_t length = 0;
            for (size_t k = 0; k < width; ++k) length = length << 8 | lengths[size_t(r * width + k)];
            if (length > m_size - data) return false;
            row.resize(size_t(length));
            if (length > 0 && !m_read(data, row.data(), row.size())) return false;
            data += length;
            uint64_t made = 0;
            for (size_t i = 0; i < row.size();) {
                const int n = int8_t(row[i++]);
                if (n >= 0) {
                    if (uint64_t(n) + 1 > row.size() - i) return false;
                    made += uint64_t(n) + 1;
                    i += size_t(n) + 1;
                } else if (n != -128) {
                    if (i >= row.size()) return false;
                    made += uint64_t(1 - n);
                    ++i;
                }
                if (made > rowBytes) return false;
            }
        }
        return true;
    }

    // TGA has no signature: its 18-byte header, colour map and picture must all lie inside the file.
    bool tgaFits() {
        uint8_t head[18];
        if (m_size < sizeof head || !m_read(0, head, sizeof head)) return false;
        const auto le16 = [&](int at) { return uint64_t(head[at]) | uint64_t(head[at + 1]) << 8; };
        const uint64_t idLength = head[0], mapType = head[1], type = head[2], mapLength = le16(5),
                       mapBits = head[7], width = le16(12), height = le16(14), bits = head[16];
        const bool runLength = type >= 9 && type <= 11;
        if ((type < 1 || type > 3) && !runLength) return false;
        if (width == 0 || height == 0 || bits == 0 || bits > 32) return false;
        const uint64_t map = mapType == 1 ? mapLength * ((mapBits + 7) / 8) : 0;
        const uint64_t start = sizeof head + idLength + map;
        if (start > m_size) return false;
        const uint64_t held = m_size - start, pixelBytes = (bits + 7) / 8;
        // A run-length packet covers up to 128 pixels with its count byte and one pixel.
        if (runLength) return (width * height + 127) / 128 * (1 + pixelBytes) <= held;
        return width * pixelBytes <= held / height;
    }

    bool bmpFits() {
        uint8_t head[34];
        if (m_size < sizeof head || !m_read(0, head, sizeof head)) return true;
        const auto le16 = [&](int at) { return uint32_t(head[at] | head[at + 1] << 8); };
        const auto le32 = [&](int at) { return le16(at) | le16(at + 2) << 16; };
        const uint64_t offset = le32(10), info = le32(14);
        uint64_t width = 0, rows = 0, bits = 0;
        if (info == 12) {
            width = le16(18);
            rows = le16(20);
            bits = le16(24);
        } else if (info >= 40) {
            // Run-length and embedded JPEG or PNG rows may be shorter than the picture: left to the decoder.
            const uint32_t compression = le32(30);
            if (compression != 0 && compression != 3 && compression != 6) return true;
            width = uint64_t(std::abs(int64_t(int32_t(le32(18)))));
            rows = uint64_t(std::abs(int64_t(int32_t(le32(22)))));
            bits = le16(28);
        } else {
            return true;
        }
        const uint64_t stride = (width * bits + 31) / 32 * 4, last = (width * bits + 7) / 8;
        if (rows == 0 || stride == 0) return true;
        const uint64_t held = offset < m_size ? m_size - offset : 0;
        // Some writers leave out the padding of the last row.
        return held >= last && rows - 1 <= (held - last) / stride;
    }

    bool pngFits() {
        uint64_t at = 8;
        uint8_t head[8];
        // A file cut short ends the walk: the decoder reads what is there.
        while (at + 8 <= m_size && m_read(at, head, 8)) {
            const uint64_t length = uint64_t(head[0]) << 24 | uint64_t(head[1]) << 16 | uint64_t(head[2]) << 8 | head[3];
            if (length > 0x7FFFFFFF) return false;
            if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
            if (std::memcmp(head + 4, "IDAT", 4) != 0 && length > m_size - at - 8) return false;
            at += 12 + length;
        }
        return true;
    }

    bool tiffFits() {
        uint8_t head[8];
        if (m_size < 8 || !m_read(0, head, 8)) return true;
        if (head[0] == 'I' && head[1] == 'I') m_little = true;
        else if (head[0] == 'M' && head[1] == 'M') m_little = false;
        else return true;
        // BigTIFF and others are left to the decoder.
        if (u16(head + 2) != 42) return true;
        uint64_t ifd = u32(head + 4);
        for (int directories = 0; ifd != 0 && directories < 64; ++directories) {
            uint8_t count[2];
            if (ifd + 2 > m_size || !m_read(ifd, count, 2)) return true;
            const uint64_t entries = u16(count);
            if (ifd + 2 + entries * 12 + 4 > m_size) return false;
            std::vector<uint8_t> table(size_t(entries * 12 + 4));
            if (!m_read(ifd + 2, table.data(), table.size())) return false;
            // A size tag said twice may be read once by the size check and the other time by the decoder.
            int widths = 0, heights = 0;
            for (uint64_t i = 0; i < entries; ++i) {
                const uint8_t* e = table.data() + i * 12;
                const uint64_t bytes = uint64_t(u32(e + 4)) * typeSize(u16(e + 2));
                if (bytes > 4 && (bytes > m_size || u32(e + 8) > m_size - bytes)) return false;
                widths += u16(e) == 256;
                heights += u16(e) == 257;
            }
            if (widths > 1 || heights > 1) return false;
            const uint64_t next = u32(table.data() + entries * 12);
            // A directory pointing back at itself or earlier loops for ever.
            if (next != 0 && next <= ifd) return true;
            ifd = next;
        }
        return true;
    }

    static uint64_t typeSize(uint16_t type) {
        switch (type) {
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: case 16: case 17: case 18: return 8;
        default: return 1;
        }
    }
    uint16_t u16(const uint8_t* p) const { return m_little ? uint16_t(p[0] | p[1] << 8) : uint16_t(p[0] << 8 | p[1]); }
    uint32_t u32(const uint8_t* p) const {
        return m_little ? uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24
                        : uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }

    uint64_t m_size;
    Reader m_read;
    bool m_little = true;
};

bool claimsFit(FREE_IMAGE_FORMAT format, const uint8_t* data, size_t size) {
    return CClaims(size, [data, size](uint64_t at, uint8_t* out, size_t n) {
               if (at > size || n > size - at) return false;
               std::memcpy(out, data + at, n);
               return true;
           }).fit(format);
}

bool claimsFit(FREE_IMAGE_FORMAT format, const std::string& path, uint64_t size) {
    if (format != FIF_PNG && format != FIF_TIFF && format != FIF_BMP && format != FIF_PSD && format != FIF_TARGA)
        return true;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool fit = CClaims(size, [file](uint64_t at, uint8_t* out, size_t n) {
                         return ::fseeko(file, off_t(at), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
                     }).fit(format);
    std::fclose(file);
    return fit;
}

// Decodes through FreeImage, JPEG pictures without their EXIF segments (their tags come from the reader
// above). The size is read from the header first: a picture too large for memory is refused before it is
// decoded, and so are formats whose size cannot be read beforehand and icons, whose directory need not
// tell the size their images are decoded at.
// Only the formats the program takes and whose headers are checked above (or, for JPEG, read by our own
// EXIF walk and the decoder's header): FreeImage's readers of the others (PNM, Sun raster, HDR, PFM, XPM...)
// crash on, or allocate whatever, their headers claim.
bool acceptableFormat(FREE_IMAGE_FORMAT format) {
    switch (format) {
    case FIF_JPEG: case FIF_PNG: case FIF_BMP: case FIF_TIFF: case FIF_TARGA: case FIF_PSD:
        return FreeImage_FIFSupportsReading(format) && FreeImage_FIFSupportsNoPixels(format);
    default:
        return false;
    }
}

// A run-length TGA as the same picture uncompressed: FreeImage's run-length reader takes a buffer from the
// file's bytes per row and reads on past it, into the heap, when a packet holds more. The packets must
// cover every pixel inside the file and none beyond the last. False for anything else.
bool expandTgaRuns(const uint8_t* data, size_t size, std::vector<uint8_t>& raw) {
    if (size < 18) return false;
    const auto le16 = [data](size_t at) { return uint64_t(data[at]) | uint64_t(data[at + 1]) << 8; };
    const uint8_t type = data[2];
    if (type < 9 || type > 11) return false;
    const uint64_t map = data[1] == 1 ? le16(5) * ((uint64_t(data[7]) + 7) / 8) : 0;
    const uint64_t start = 18 + uint64_t(data[0]) + map;
    const uint64_t pixels = le16(12) * le16(14), pixelBytes = (uint64_t(data[16]) + 7) / 8;
    if (start > size || pixels == 0 || pixelBytes == 0 || pixelBytes > 4 ||
        pixels > uint64_t(IFreeImageReader::kMaxPixels) || pixels * pixelBytes > uint64_t(IFreeImageReader::kMaxBytes))
        return false;
    raw.assign(data, data + start);
    raw[2] = uint8_t(type - 8);
    raw.reserve(size_t(start + pixels * pixelBytes));
    uint64_t at = start;
    for (uint64_t covered = 0; covered < pixels;) {
        if (at >= size) return false;
        const uint8_t packet = data[at++];
        const uint64_t count = (packet & 0x7F) + 1;
        const uint64_t bytes = (packet & 0x80) ? pixelBytes : count * pixelBytes;
        if (count > pixels - covered || bytes > size - at) return false;
        if (packet & 0x80)
            for (uint64_t i = 0; i < count; ++i) raw.insert(raw.end(), data + at, data + at + pixelBytes);
        else
            raw.insert(raw.end(), data + at, data + at + bytes);
        at += bytes;
        covered += count;
    }
    return true;
}

class CDecoder {
public:
    ExifFacts exif;
    bool exifRead = false;

    FIBITMAP* fromFile(FREE_IMAGE_FORMAT format, const std::string& path, int flags, bool headerOnly) {
        if (!acceptable(format)) return nullptr;
        if (format == FIF_JPEG) {
            std::vector<uint8_t> bytes;
            if (!readFile(path, bytes)) return nullptr;
            return fromJpegBytes(bytes, flags, headerOnly);
        }
        if (format == FIF_TARGA) {
            std::vector<uint8_t> bytes;
            if (!readFile(path, bytes) || bytes.size() > size_t(INT_MAX)) return nullptr;
            return fromMemory(format, bytes.data(), int(bytes.size()), flags, headerOnly);
        }
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
        if (!claimsFit(format, path, uint64_t(st.st_size))) return nullptr;
        FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
        if (!checked(header) || headerOnly) return header;
        FreeImage_Unload(header);
        return FreeImage_Load(format, path.c_str(), flags);
    }

    FIBITMAP* fromMemory(FREE_IMAGE_FORMAT format, const uint8_t* data, int size, int flags, bool headerOnly) {
        if (!acceptable(format)) return nullptr;
        if (format == FIF_JPEG) {
            // The caller's block stays untouched: the EXIF signatures are hidden in a copy.
            std::vector<uint8_t> bytes(data, data + size);
            return fromJpegBytes(bytes, flags, headerOnly);
        }
        if (!claimsFit(format, data, size_t(size))) return nullptr;
        std::vector<uint8_t> raw;
        if (format == FIF_TARGA && size >= 18 && data[2] >= 9 && data[2] <= 11) {
            if (!expandTgaRuns(data, size_t(size), raw) || raw.size() > size_t(INT_MAX)) return nullptr;
            data = raw.data();
            size = int(raw.size());
        }
        FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(data), DWORD(size));
        if (!memory) return nullptr;
        FIBITMAP* dib = FreeImage_LoadFromMemory(format, memory, FIF_LOAD_NOPIXELS);
        if (checked(dib) && !headerOnly) {
            FreeImage_Unload(dib);
            FreeImage_SeekMemory(memory, 0, SEEK_SET);
            dib = FreeImage_LoadFromMemory(format, memory, flags);
        }
        FreeImage_CloseMemory(memory);
        return dib;
    }

private:
    static bool acceptable(FREE_IMAGE_FORMAT format) { return acceptableFormat(format); }

    // Unloads a header whose picture has too many pixels or bytes; false then or without one.
    static bool checked(FIBITMAP*& header) {
        if (!header) return false;
        // The sides are bounded before they are multiplied: 2 x 10^18 pixels overflow at the bytes.
        const uint64_t width = FreeImage_GetWidth(header), height = FreeImage_GetHeight(header);
        const uint64_t limit = uint64_t(IFreeImageReader::kMaxPixels);
        const bool sized = width > 0 && height > 0 && width <= limit && height <= limit / width;
        if (!sized || width * height * FreeImage_GetBPP(header) / 8 > uint64_t(IFreeImageReader::kMaxBytes)) {
            FreeImage_Unload(header);
            header = nullptr;
            return false;
        }
        return true;
    }

    FIBITMAP* fromJpegBytes(std::vector<uint8_t>& bytes, int flags, bool headerOnly) {
        exif = ExifFacts();
        takeExif(bytes, exif);
        exifRead = true;
        if (!headerOnly && jpegCutShort(bytes.data(), bytes.size())) return nullptr;
        FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
        if (!memory) return nullptr;
        FIBITMAP* dib = FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS);
        if (checked(dib) && !headerOnly) {
            FreeImage_Unload(dib);
            FreeImage_SeekMemory(memory, 0, SEEK_SET);
            dib = FreeImage_LoadFromMemory(FIF_JPEG, memory, flags);
        }
        FreeImage_CloseMemory(memory);
        return dib;
    }
};

// The JPEG decoder's request for a reduced-scale decode no smaller than the larger target side.
int jpegHint(int targetWidth, int targetHeight) {
    const int64_t side = std::clamp<int64_t>(std::max(targetWidth, targetHeight), 0, 0xFFFF);
    return int(side << 16);
}

}  // namespace

CFreeImageReader::CFreeImageReader(const vesk::P<vesk::IMutex>& mutex, const std::u16string& path)
    : m_path(path), m_mutex(mutex) {}

CFreeImageReader::CFreeImageReader(const vesk::P<vesk::IMutex>& mutex, const uint8_t* data, int size)
    : m_memoryData(data), m_memorySize(size), m_mutex(mutex) {}

CFreeImageReader::~CFreeImageReader() { unload(); }

std::string CFreeImageReader::sourceDescription() const {
    if (!m_path.empty()) {
        std::string path = pathBytes(m_path);
        std::error_code error;
        const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
        if (!error) path = absolute.string();
        return "file://" + path;
    }
    char text[260];
    std::snprintf(text, sizeof text, "Memory block (%d bytes)", m_memorySize);
    return text;
}

// The mutex is held by the caller.
FIBITMAP* CFreeImageReader::decode(bool headerOnly) {
    CDecoder decoder;
    FIBITMAP* dib = nullptr;
    const int hint = jpegHint(std::max(m_targetWidth, m_decodeHint), m_targetHeight);
    if (m_memoryData && m_memorySize > 0) {
        FIMEMORY* memory = FreeImage_OpenMemory(const_cast<uint8_t*>(m_memoryData), DWORD(m_memorySize));
        const FREE_IMAGE_FORMAT format = memory ? FreeImage_GetFileTypeFromMemory(memory, m_memorySize) : FIF_UNKNOWN;
        if (memory) FreeImage_CloseMemory(memory);
        if (format != FIF_UNKNOWN)
            dib = decoder.fromMemory(format, m_memoryData, m_memorySize, format == FIF_JPEG ? hint : 0, headerOnly);
    } else if (!m_path.empty()) {
        const std::string path = pathBytes(m_path);
        const FREE_IMAGE_FORMAT named = FreeImage_GetFIFFromFilename(path.c_str());
        if (named != FIF_UNKNOWN) dib = decoder.fromFile(named, path, named == FIF_JPEG ? hint : 0, headerOnly);
        if (!dib) {
            // The name lied or said nothing: the format from the file's header, which is all FreeImage
            // reads to tell it.
            const FREE_IMAGE_FORMAT content = isRegularFile(path) ? FreeImage_GetFileType(path.c_str(), 0) : FIF_UNKNOWN;
            if (content != FIF_UNKNOWN && content != named)
                dib = decoder.fromFile(content, path, content == FIF_JPEG || named == FIF_JPEG ? hint : 0, headerOnly);
        }
    }
    if (decoder.exifRead) {
        const ExifFacts& facts = decoder.exif;
        if (!facts.dateTime.empty()) m_textTags["DateTime"] = facts.dateTime;
        if (!facts.dateOriginal.empty()) m_textTags["DateTimeOriginal"] = facts.dateOriginal;
        if (!facts.model.empty()) m_textTags["Model"] = facts.model;
        if (facts.orientation >= 0) m_numberTags["Orientation"] = facts.orientation;
    }
    return dib;
}

void CFreeImageReader::collectTags(FIBITMAP* dib) {
    if (!dib) return;
    for (const FREE_IMAGE_MDMODEL model : {FIMD_EXIF_MAIN, FIMD_EXIF_EXIF, FIMD_IPTC}) {
        try {
            if (FreeImage_GetMetadataCount(model, dib) == 0) continue;
            FITAG* tag = nullptr;
            FIMETADATA* walk = FreeImage_FindFirstMetadata(model, dib, &tag);
            if (!walk) continue;
            do {
                const char* key = tag ? FreeImage_GetTagKey(tag) : nullptr;
                const void* value = tag ? FreeImage_GetTagValue(tag) : nullptr;
                if (!key || !*key || !value || FreeImage_GetTagCount(tag) < 1) continue;
                switch (FreeImage_GetTagType(tag)) {
                case FIDT_ASCII: {
                    const char* text = static_cast<const char*>(value);
                    m_textTags[key] = std::string(text, strnlen(text, FreeImage_GetTagLength(tag)));
                    break;
                }
                case FIDT_BYTE: m_numberTags[key] = *static_cast<const uint8_t*>(value); break;
                case FIDT_SHORT: m_numberTags[key] = *static_cast<const uint16_t*>(value); break;
                case FIDT_LONG: m_numberTags[key] = *static_cast<const uint32_t*>(value); break;
                case FIDT_SBYTE: m_numberTags[key] = *static_cast<const int8_t*>(value); break;
                case FIDT_SSHORT: m_numberTags[key] = *static_cast<const int16_t*>(value); break;
                case FIDT_SLONG: m_numberTags[key] = *static_cast<const int32_t*>(value); break;
                default: break;
                }
            } while (FreeImage_FindNextMetadata(walk, &tag));
            FreeImage_FindCloseMetadata(walk);
        } catch (...) {
        }
    }
}

void CFreeImageReader::load() {
    unload();
    m_mutex->lock();
    FIBITMAP* decoded = nullptr;
    try {
        decoded = decode(false);
        collectTags(decoded);
        if (decoded) {
            m_picture = FreeImage_ConvertTo32Bits(decoded);
            FreeImage_Unload(decoded);
            decoded = nullptr;
        }
        double turn = 0;
        switch (getOrientation()) {
        case 2: turn = -kHalfPi; break;
        case 3: turn = 2 * kHalfPi; break;
        case 4: turn = kHalfPi; break;
        default: break;
        }
        turn += m_rotation;
        if (m_picture && turn != 0 && std::isfinite(turn)) {
            const double degrees = std::trunc(std::fmod(turn * 90 / kHalfPi, 360.0));
            if (degrees != 0) {
                // Counter-clockwise for positive angles; margins of other angles are opaque black.
                const RGBQUAD margin{0, 0, 0, 255};
                // A turn other than a quarter's makes the box around the turned picture, far more than
                // the picture itself for a long strip: it is bounded as a decoded picture is.
                const double angle = degrees * kHalfPi / 90;
                const double w = FreeImage_GetWidth(m_picture), h = FreeImage_GetHeight(m_picture);
                const double turnedWidth = std::abs(w * std::cos(angle)) + std::abs(h * std::sin(angle)) + 2;
                const double turnedHeight = std::abs(w * std::sin(angle)) + std::abs(h * std::cos(angle)) + 2;
                if (turnedWidth * turnedHeight > double(IFreeImageReader::kMaxPixels) ||
                    turnedWidth * turnedHeight * 4 > double(IFreeImageReader::kMaxBytes)) {
                    FreeImage_Unload(m_picture);
                    m_picture = nullptr;
                } else if (FIBITMAP* rotated = FreeImage_Rotate(m_picture, degrees, &margin)) {
                    FreeImage_Unload(m_picture);
                    m_picture = rotated;
                }
            }
        }
    } catch (...) {
        if (decoded) FreeImage_Unload(decoded);
        if (m_picture) FreeImage_Unload(m_picture);
        m_picture = nullptr;
    }
    computeGeometry();
    if (!m_picture) {
        m_mutex->unlock();
        throw CError(nullptr, sourceDescription());
    }
}

void CFreeImageReader::readMetadata() {
    unload();
    m_metadataFound = false;
    m_mutex->lock();
    try {
        FIBITMAP* dib = decode(true);
        m_metadataFound = dib != nullptr;
        collectTags(dib);
        if (dib) FreeImage_Unload(dib);
    } catch (...) {
    }
    m_mutex->unlock();
}

void CFreeImageReader::computeGeometry() {
    m_cropWidth = m_cropHeight = m_cropX = m_cropY = m_pictureWidth = m_pictureHeight = 0;
    if (!m_picture) return;
    m_pictureWidth = int(FreeImage_GetWidth(m_picture));
    m_pictureHeight = int(FreeImage_GetHeight(m_picture));
    // Fractions from stored items may be anything: the crop stays inside the picture.
    const auto fraction = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
    const double fx = fraction(m_cropRect[0]), fy = fraction(m_cropRect[1]);
    m_cropX = int(m_pictureWidth * fx);
    m_cropY = int(m_pictureHeight * fy);
    m_cropWidth = std::min(int(m_pictureWidth * fraction(m_cropRect[2])), m_pictureWidth - m_cropX);
    m_cropHeight = std::min(int(m_pictureHeight * fraction(m_cropRect[3])), m_pictureHeight - m_cropY);
    if (m_targetWidth <= 0 && m_targetHeight <= 0) {
        m_targetWidth = m_cropWidth;
        m_targetHeight = m_cropHeight;
    }
    if (m_cropWidth <= 0 || m_cropHeight <= 0 || m_targetWidth <= 0 || m_targetHeight <= 0) return;
    float scale = std::min(float(m_targetWidth) / float(m_cropWidth), float(m_targetHeight) / float(m_cropHeight));
    if (!m_enlarge && scale > 1) scale = 1;
    m_placedWidth = std::min(int(std::lround(m_cropWidth * scale)), m_targetWidth);
    m_placedHeight = std::min(int(std::lround(m_cropHeight * scale)), m_targetHeight);
    m_placedX = (m_targetWidth - m_placedWidth) / 2;
    m_placedY = (m_targetHeight - m_placedHeight) / 2;
}

int CFreeImageReader::getWidth() { return m_targetWidth > 0 && m_targetHeight > 0 ? m_targetWidth : m_cropWidth; }

int CFreeImageReader::getHeight() { return m_targetWidth > 0 && m_targetHeight > 0 ? m_targetHeight : m_cropHeight; }

void CFreeImageReader::setTargetSize(int width, int height, bool enlarge) {
    m_targetWidth = width;
    m_targetHeight = height;
    m_enlarge = enlarge;
}

void CFreeImageReader::setCropRect(double x, double y, double width, double height) {
    m_cropRect[0] = x;
    m_cropRect[1] = y;
    m_cropRect[2] = width;
    m_cropRect[3] = height;
}

void copyNearest(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, uint8_t* dst, ptrdiff_t dstStride, int dw,
                 int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    // 64-bit: sw << 16 leaves 32 bits from 32768 pixels on.
    const int64_t xStep = dw >= 2 ? ((int64_t(sw) << 16) - 65536) / (dw - 1) : 0;
    const int64_t yStep = dh >= 2 ? ((int64_t(sh) << 16) - 65536) / (dh - 1) : 0;
    int64_t yPos = 0;
    for (int y = 0; y < dh; ++y, yPos += yStep) {
        const uint8_t* row = src + std::min<int64_t>(yPos >> 16, sh - 1) * srcStride;
        uint32_t* out = reinterpret_cast<uint32_t*>(dst + ptrdiff_t(y) * dstStride);
        int64_t xPos = 0;
        for (int x = 0; x < dw; ++x, xPos += xStep)
            std::memcpy(out + x, row + std::min<int64_t>(xPos >> 16, sw - 1) * 4, 4);
    }
}

void copyBilinear(const uint8_t* src, ptrdiff_t srcStride, int sw, int sh, uint8_t* dst, ptrdiff_t dstStride, int dw,
                  int dh) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0) return;
    const int64_t xStep = dw > 1 ? ((int64_t(sw) << 20) - (int64_t(1) << 20)) / (dw - 1) : 0;
    const int64_t yStep = dh > 1 ? ((int64_t(sh) << 20) - (int64_t(1) << 20)) / (dh - 1) : 0;
    const auto blend = [](const uint8_t* c0, const uint8_t* c1, const uint8_t* n0, const uint8_t* n1, uint32_t h,
                          uint32_t v, uint8_t* out) {
        const uint32_t w00 = (128 - h) * (128 - v), w10 = h * (128 - v), w01 = (128 - h) * v, w11 = h * v;
        for (int k = 0; k < 4; ++k) out[k] = uint8_t((c0[k] * w00 + c1[k] * w10 + n0[k] * w01 + n1[k] * w11) >> 14);
    };
    int64_t row = 0, yFraction = 0;
    for (int y = 0; y < dh; ++y) {
        const int64_t next = std::min<int64_t>(row + 1, sh - 1);
        const uint32_t v = uint32_t(yFraction >> 13) & 127;
        const uint8_t* c = src + row * srcStride;
        const uint8_t* n = src + next * srcStride;
        uint8_t* out = dst + ptrdiff_t(y) * dstStride;
        int64_t t = 0, fraction = 0;
        for (int x = 0; x < dw - 1; ++x) {
            const uint32_t h = uint32_t(fraction >> 13) & 127;
            const int64_t t1 = std::min<int64_t>(t + 1, sw - 1);
            blend(c + t * 4, c + t1 * 4, n + t * 4, n + t1 * 4, h, v, out + ptrdiff_t(x) * 4);
            fraction += xStep;
            t = std::min<int64_t>(t + (fraction >> 20), sw - 1);
            fraction &= 0xFFFFF;
        }
        const uint32_t h = uint32_t(fraction >> 13) & 127;
        const int64_t last = sw - 1;
        blend(c + t * 4, c + last * 4, n + t * 4, n + last * 4, h, v, out + ptrdiff_t(dw - 1) * 4);
        yFraction += yStep;
        row = std::min<int64_t>(row + (yFraction >> 20), sh - 1);
        yFraction &= 0xFFFFF;
    }
}

void CFreeImageReader::copyPixels(uint8_t* topRow, int rowStride) {
    if (!m_picture || !topRow || m_targetWidth <= 0 || m_targetHeight <= 0) return;
    const uint8_t background[4] = {0, 0, 0, uint8_t(std::clamp(m_backgroundAlpha, 0, 255))};
    const auto fill = [&](int y0, int y1, int x0, int x1) {
        for (int y = std::max(y0, 0); y < std::min(y1, m_targetHeight); ++y) {
            uint8_t* row = topRow + ptrdiff_t(y) * rowStride;
            for (int x = std::max(x0, 0); x < std::min(x1, m_targetWidth); ++x) std::memcpy(row + ptrdiff_t(x) * 4, background, 4);
        }
    };
    const bool placed = m_placedWidth > 0 && m_placedHeight > 0;
    const int py = placed ? m_placedY : m_targetHeight, ph = placed ? m_placedHeight : 0;
    fill(0, py, 0, m_targetWidth);
    fill(py + ph, m_targetHeight, 0, m_targetWidth);
    if (!placed) return;
    fill(m_placedY, m_placedY + m_placedHeight, 0, m_placedX);
    fill(m_placedY, m_placedY + m_placedHeight, m_placedX + m_placedWidth, m_targetWidth);
    const uint8_t* bits = FreeImage_GetBits(m_picture);
    if (!bits || m_cropWidth <= 0 || m_cropHeight <= 0) return;
    // FreeImage keeps rows bottom-up; both sides are walked from their lowest row upwards.
    const ptrdiff_t pitch = FreeImage_GetPitch(m_picture);
    const uint8_t* source =
        bits + ptrdiff_t(m_pictureHeight - m_cropY - m_cropHeight) * pitch + ptrdiff_t(m_cropX) * 4;
    uint8_t* target = topRow + ptrdiff_t(m_placedY + m_placedHeight - 1) * rowStride + ptrdiff_t(m_placedX) * 4;
    if (m_placedWidth == m_cropWidth && m_placedHeight == m_cropHeight)
        copyNearest(source, pitch, m_cropWidth, m_cropHeight, target, -ptrdiff_t(rowStride), m_placedWidth, m_placedHeight);
    else
        copyBilinear(source, pitch, m_cropWidth, m_cropHeight, target, -ptrdiff_t(rowStride), m_placedWidth, m_placedHeight);
}

void CFreeImageReader::unload() {
    if (!m_picture) return;
    FreeImage_Unload(m_picture);
    m_picture = nullptr;
    m_mutex->unlock();
}

const char* CFreeImageReader::getDateTime() {
    auto found = m_textTags.find("DateTimeOriginal");
    if (found == m_textTags.end()) found = m_textTags.find("DateTime");
    m_dateText = found == m_textTags.end() ? std::string() : found->second;
    return m_dateText.c_str();
}

const char* CFreeImageReader::getModel() {
    const auto found = m_textTags.find("Model");
    m_modelText = found == m_textTags.end() ? std::string() : found->second;
    return m_modelText.c_str();
}

int CFreeImageReader::getOrientation() {
    const auto found = m_numberTags.find("Orientation");
    if (found == m_numberTags.end() || (uint64_t(found->second) >> 32) != 0) return 1;
    // The mirrored orientations stay as loaded: stored crops refer to the picture that way.
    switch (found->second) {
    case 3: return 3;
    case 6: return 2;
    case 8: return 4;
    default: return 1;
    }
}

CImageRect CFreeImageReader::getImageRect() {
    if (m_placedWidth > 0 && m_placedHeight > 0)
        return {m_placedX, m_placedY, m_placedX + m_placedWidth, m_placedY + m_placedHeight};
    return {0, 0, m_targetWidth, m_targetHeight};
}

bool isPictureFile(const std::string& path) {
    uint8_t head[4096];
    size_t got = 0;
    if (FILE* f = openRegularFile(path, nullptr)) {
        got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    }
    if (got == 0) return false;
    FIMEMORY* memory = FreeImage_OpenMemory(head, DWORD(got));
    const FREE_IMAGE_FORMAT content = memory ? FreeImage_GetFileTypeFromMemory(memory, int(got)) : FIF_UNKNOWN;
    if (memory) FreeImage_CloseMemory(memory);
    if (content != FIF_UNKNOWN) return acceptableFormat(content);
    // TGA has no signature: it is known by its name alone.
    return FreeImage_GetFIFFromFilename(path.c_str()) == FIF_TARGA;
}

bool isCutShort(const std::string& path) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    static const uint8_t end[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    uint64_t size = 0;
    FILE* f = openRegularFile(path, &size);
    if (!f) return false;
    const auto readAt = [&](uint64_t at, uint8_t* into, size_t count) {
        return ::fseeko(f, off_t(at), SEEK_SET) == 0 && std::fread(into, 1, count, f) == count;
    };
    uint8_t head[12] = {}, tail[2] = {};
    bool cut = false;
    const bool jpeg = readAt(0, head, 2) && head[0] == 0xFF && head[1] == 0xD8;
    const bool started = readAt(0, head, 8);
    if (size >= 4) readAt(size - 2, tail, 2);
    if (started && std::memcmp(head, signature, 8) == 0) {
        // Almost every whole PNG ends with its end chunk; only the others have their chunks walked.
        cut = !(size >= 20 && readAt(size - 12, head, 12) && std::memcmp(head, end, 12) == 0);
        for (uint64_t at = 8; cut;) {
            if (at + 8 > size || !readAt(at, head, 8)) break;
            if (std::memcmp(head + 4, "IEND", 4) == 0) {
                cut = false;
                break;
            }
            const uint64_t length = (uint64_t(head[0]) << 24) | (uint64_t(head[1]) << 16) | (uint64_t(head[2]) << 8) |
                                    uint64_t(head[3]);
            at += 12 + length;
        }
    }
    std::fclose(f);
    if (jpeg) {
        // Almost every whole JPEG ends with its end marker; only the others are read and walked.
        std::vector<uint8_t> bytes;
        cut = !(tail[0] == 0xFF && tail[1] == 0xD9) && readFile(path, bytes) && jpegCutShort(bytes.data(), bytes.size());
    }
    return cut;
}

void createFreeImageFactory(vesk::P<IFreeImageFactory>& out) { out = vesk::create<CFreeImageFactory>(); }

}  // namespace freeimage

VESK_DEFINE_GLOBAL(freeimage::IFreeImageFactory, freeimage::createFreeImageFactory)
