#include "freeimage/FreeImageReader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "vesk/String.h"

namespace freeimage {

namespace {

std::string utf8Path(const std::u16string& path) {
    return vesk::String::copyFromWChar(path.data(), int(path.size())).toStdString();
}

}  // namespace

CFreeImageReader::CFreeImageReader(const vesk::P<vesk::IMutex>& mutex, const std::u16string& path)
    : m_path(path), m_mutex(mutex) {}

CFreeImageReader::~CFreeImageReader() { unload(); }

namespace {

FREE_IMAGE_FORMAT formatOf(const std::string& path) {
    // The content first, then the name, for files whose extension says nothing or lies.
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN) format = FreeImage_GetFIFFromFilename(path.c_str());
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format) ? format : FIF_UNKNOWN;
}

std::string tagText(FIBITMAP* dib, FREE_IMAGE_MDMODEL model, const char* key) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(model, dib, key, &tag) || !tag) return std::string();
    if (FreeImage_GetTagType(tag) != FIDT_ASCII || !FreeImage_GetTagValue(tag)) return std::string();
    const char* text = static_cast<const char*>(FreeImage_GetTagValue(tag));
    return std::string(text, strnlen(text, FreeImage_GetTagLength(tag)));
}

std::string dateOf(FIBITMAP* dib) {
    std::string text = tagText(dib, FIMD_EXIF_EXIF, "DateTimeOriginal");
    if (text.empty()) text = tagText(dib, FIMD_EXIF_MAIN, "DateTime");
    return text;
}

int orientationOf(FIBITMAP* dib) {
    FITAG* tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_EXIF_MAIN, dib, "Orientation", &tag) || !tag) return 1;
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1) return 1;
    return *static_cast<const uint16_t*>(FreeImage_GetTagValue(tag));
}

// Takes the picture and answers its replacement.
FIBITMAP* replaced(FIBITMAP* old, FIBITMAP* fresh) {
    if (!fresh) return old;
    FreeImage_Unload(old);
    return fresh;
}

// Orientations 2 to 8 of the EXIF standard; FreeImage's rotation is counter-clockwise.
FIBITMAP* upright(FIBITMAP* dib, int orientation) {
    switch (orientation) {
    case 2: FreeImage_FlipHorizontal(dib); return dib;
    case 3: return replaced(dib, FreeImage_Rotate(dib, 180));
    case 4: FreeImage_FlipVertical(dib); return dib;
    case 5: dib = replaced(dib, FreeImage_Rotate(dib, 270)); FreeImage_FlipHorizontal(dib); return dib;
    case 6: return replaced(dib, FreeImage_Rotate(dib, 270));
    case 7: dib = replaced(dib, FreeImage_Rotate(dib, 90)); FreeImage_FlipHorizontal(dib); return dib;
    case 8: return replaced(dib, FreeImage_Rotate(dib, 90));
    default: return dib;
    }
}

// ---- JPEG files: FreeImage's own EXIF reader crashes on damaged EXIF blocks, so JPEG pictures reach
// it with their EXIF signatures hidden; the date and orientation come from the reader below.

constexpr size_t kMaxFileBytes = size_t(512) << 20;

struct ExifFacts {
    std::string dateOriginal;
    std::string dateTime;
    int orientation = 1;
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
            else if ((tag == 0x0132 || tag == 0x9003) && type == 2) {
                std::string text;
                if (n <= 4) text.assign(reinterpret_cast<const char*>(m_data + e + 8), n);
                else if (u32(e + 8) <= m_size && n <= m_size - u32(e + 8))
                    text.assign(reinterpret_cast<const char*>(m_data + u32(e + 8)), n);
                text = text.substr(0, text.find('\0'));
                (tag == 0x0132 ? facts.dateTime : facts.dateOriginal) = text;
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

bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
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

// The picture (or only its header), JPEG files without their EXIF segments.
FIBITMAP* loadPicture(FREE_IMAGE_FORMAT format, const std::string& path, int flags, ExifFacts* facts) {
    if (format != FIF_JPEG) return FreeImage_Load(format, path.c_str(), flags);
    std::vector<uint8_t> bytes;
    if (!readFile(path, bytes)) return nullptr;
    ExifFacts found;
    takeExif(bytes, found);
    if (facts) *facts = found;
    FIMEMORY* memory = FreeImage_OpenMemory(bytes.data(), DWORD(bytes.size()));
    if (!memory) return nullptr;
    FIBITMAP* dib = FreeImage_LoadFromMemory(format, memory, flags);
    FreeImage_CloseMemory(memory);
    return dib;
}

}  // namespace

void CFreeImageReader::load() {
    unload();
    m_dateText.clear();
    m_pictureWidth = m_pictureHeight = 0;
    m_mutex->lock();
    const std::string path = utf8Path(m_path);
    const auto fail = [&](const std::string& why) {
        m_mutex->unlock();
        throw CError(nullptr, why + " " + path);
    };
    const FREE_IMAGE_FORMAT format = formatOf(path);
    if (format == FIF_UNKNOWN) fail("unknown picture format:");
    // The header first: a picture too large for memory is refused before it is decoded. Formats whose
    // size cannot be read beforehand are refused, and icons, whose directory need not tell the size
    // their images are decoded at.
    if (!FreeImage_FIFSupportsNoPixels(format) || format == FIF_ICO) fail("unsupported picture format:");
    {
        FIBITMAP* header = loadPicture(format, path, FIF_LOAD_NOPIXELS, nullptr);
        if (!header) fail("could not read");
        const int64_t pixels = int64_t(FreeImage_GetWidth(header)) * int64_t(FreeImage_GetHeight(header));
        FreeImage_Unload(header);
        if (pixels > kMaxPixels) fail("picture too large:");
    }
    ExifFacts exif;
    FIBITMAP* decoded = loadPicture(format, path, 0, &exif);
    if (!decoded) fail("could not load");
    m_dateText = format == FIF_JPEG ? (exif.dateOriginal.empty() ? exif.dateTime : exif.dateOriginal) : dateOf(decoded);
    const int orientation = format == FIF_JPEG ? exif.orientation : orientationOf(decoded);
    FIBITMAP* picture = FreeImage_ConvertTo32Bits(decoded);
    FreeImage_Unload(decoded);
    if (!picture) fail("could not convert");
    picture = upright(picture, orientation);
    if (std::fabs(m_rotation) > 1e-9 && std::isfinite(m_rotation)) {
        const RGBQUAD margin{0, 0, 0, BYTE(std::clamp(m_marginAlpha, 0, 255))};
        picture = replaced(picture, FreeImage_Rotate(picture, -m_rotation * 57.29577951308232, &margin));
    }
    m_picture = picture;
    m_pictureWidth = int(FreeImage_GetWidth(m_picture));
    m_pictureHeight = int(FreeImage_GetHeight(m_picture));
    if (m_targetWidth <= 0 && m_targetHeight <= 0) {
        m_targetWidth = m_pictureWidth;
        m_targetHeight = m_pictureHeight;
    }
}

void CFreeImageReader::loadMetadata() {
    m_dateText.clear();
    const std::string path = utf8Path(m_path);
    std::lock_guard<vesk::IMutex> lock(*m_mutex);
    const FREE_IMAGE_FORMAT format = formatOf(path);
    if (format == FIF_UNKNOWN) throw CError(nullptr, "unknown picture format: " + path);
    if (!FreeImage_FIFSupportsNoPixels(format) || format == FIF_ICO)
        throw CError(nullptr, "unsupported picture format: " + path);
    ExifFacts exif;
    FIBITMAP* dib = loadPicture(format, path, FIF_LOAD_NOPIXELS, &exif);
    if (!dib) throw CError(nullptr, "could not read " + path);
    m_dateText = format == FIF_JPEG ? (exif.dateOriginal.empty() ? exif.dateTime : exif.dateOriginal) : dateOf(dib);
    FreeImage_Unload(dib);
}

int CFreeImageReader::getWidth() { return m_targetWidth > 0 && m_targetHeight > 0 ? m_targetWidth : m_pictureWidth; }

int CFreeImageReader::getHeight() {
    return m_targetWidth > 0 && m_targetHeight > 0 ? m_targetHeight : m_pictureHeight;
}

void CFreeImageReader::setTargetSize(int width, int height, bool enlarge) {
    m_targetWidth = width;
    m_targetHeight = height;
    m_enlarge = enlarge;
}

void CFreeImageReader::copyPixels(uint8_t* topRow, int rowStride) {
    if (!m_picture || m_targetWidth <= 0 || m_targetHeight <= 0) return;
    FIBITMAP* scaled = m_picture;
    if (m_targetWidth != m_pictureWidth || m_targetHeight != m_pictureHeight) {
        scaled = FreeImage_Rescale(m_picture, m_targetWidth, m_targetHeight, FILTER_BILINEAR);
        if (!scaled) return;
    }
    // FreeImage keeps rows bottom-up.
    for (int y = 0; y < m_targetHeight; ++y)
        std::memcpy(topRow + ptrdiff_t(y) * rowStride, FreeImage_GetScanLine(scaled, m_targetHeight - 1 - y),
                    size_t(m_targetWidth) * 4);
    if (scaled != m_picture) FreeImage_Unload(scaled);
}

void CFreeImageReader::unload() {
    if (!m_picture) return;
    FreeImage_Unload(m_picture);
    m_picture = nullptr;
    m_mutex->unlock();
}

void createFreeImageFactory(vesk::P<IFreeImageFactory>& out) { out = vesk::create<CFreeImageFactory>(); }

}  // namespace freeimage

VESK_DEFINE_GLOBAL(freeimage::IFreeImageFactory, freeimage::createFreeImageFactory)
