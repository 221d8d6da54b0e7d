#include "freeimage/FreeImageReader.h"

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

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
    // The header first: a picture too large for memory is refused before it is decoded.
    if (FreeImage_FIFSupportsNoPixels(format)) {
        FIBITMAP* header = FreeImage_Load(format, path.c_str(), FIF_LOAD_NOPIXELS);
        if (!header) fail("could not read");
        const int64_t pixels = int64_t(FreeImage_GetWidth(header)) * int64_t(FreeImage_GetHeight(header));
        FreeImage_Unload(header);
        if (pixels > kMaxPixels) fail("picture too large:");
    }
    FIBITMAP* decoded = FreeImage_Load(format, path.c_str(), 0);
    if (!decoded) fail("could not load");
    m_dateText = dateOf(decoded);
    const int orientation = orientationOf(decoded);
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
    FIBITMAP* dib = FreeImage_Load(format, path.c_str(), FreeImage_FIFSupportsNoPixels(format) ? FIF_LOAD_NOPIXELS : 0);
    if (!dib) throw CError(nullptr, "could not read " + path);
    m_dateText = dateOf(dib);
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
