#include "freeimage/FreeImageReader.h"

#include <FreeImage.h>

#include <cstring>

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

void CFreeImageReader::load() {
    unload();
    m_mutex->lock();
    const std::string path = utf8Path(m_path);
    FIBITMAP* decoded = nullptr;
    // The name first, then the content, for files whose extension says nothing or lies.
    FREE_IMAGE_FORMAT format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format != FIF_UNKNOWN) decoded = FreeImage_Load(format, path.c_str(), 0);
    if (!decoded) {
        format = FreeImage_GetFileType(path.c_str(), 0);
        if (format != FIF_UNKNOWN) decoded = FreeImage_Load(format, path.c_str(), 0);
    }
    if (decoded) {
        m_picture = FreeImage_ConvertTo32Bits(decoded);
        FreeImage_Unload(decoded);
    }
    m_pictureWidth = m_picture ? int(FreeImage_GetWidth(m_picture)) : 0;
    m_pictureHeight = m_picture ? int(FreeImage_GetHeight(m_picture)) : 0;
    if (!m_picture) {
        m_mutex->unlock();
        throw CError(nullptr, "could not load " + path);
    }
    if (m_targetWidth <= 0 && m_targetHeight <= 0) {
        m_targetWidth = m_pictureWidth;
        m_targetHeight = m_pictureHeight;
    }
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
