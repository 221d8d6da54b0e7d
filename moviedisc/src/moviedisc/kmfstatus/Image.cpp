/*
 * Converts RGB and YUV 4:2:0 frames to and from a byte form: width, height, then the rows of each
 * plane without padding. Reading collects every plane in temporaries and replaces the old buffers
 * only once all have arrived, so a failure changes nothing. An ownership flag separates buffers
 * allocated here from those a caller lent.
 */
#include "moviedisc/kmfstatus/Image.h"

#include <memory>

#include "vesk/Exception.h"

namespace moviedisc::kmfstatus {

namespace {

// Planes of one image, made whole before the image takes them.
using Plane = std::unique_ptr<uint8_t[]>;

Plane readPlane(vesk::IDataInStream* in, int64_t bytes) {
    in->checkLength(bytes);
    Plane plane(new uint8_t[bytes > 0 ? size_t(bytes) : 1]);
    // The cast fits: the largest plane is 16384 * 16384 * 4 = 2^30 bytes.
    if (bytes > 0) in->readFully(plane.get(), int32_t(bytes));
    return plane;
}

void writeRows(vesk::IDataOutStream* out, const uint8_t* rows, int32_t stride, int32_t rowBytes, int32_t count) {
    if (rowBytes <= 0) return;
    // Rows go out one at a time because the stride may be larger than the row; the padding is not
    // written.
    for (int32_t r = 0; r < count; ++r) out->write(rows + int64_t(r) * stride, rowBytes);
}

}  // namespace

void CImage::readHeader(vesk::IDataInStream* in, int32_t& width, int32_t& height) {
    width = in->readInt32();
    height = in->readInt32();
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        throw vesk::CStreamError(vesk::String(u"Image size out of range"));
}

void CImage::writeHeader(vesk::IDataOutStream* out, int32_t width, int32_t height) {
    out->writeInt32(width);
    out->writeInt32(height);
}

CRGBImage::CRGBImage(int32_t width, int32_t height, uint8_t* pixels, int32_t stride)
    : CImage(width, height), m_pixels(pixels), m_stride(stride) {}

CRGBImage::~CRGBImage() {
    if (m_ownsPixels) delete[] m_pixels;
}

void CRGBImage::read(vesk::IDataInStream* in) {
    int32_t width = 0, height = 0;
    readHeader(in, width, height);
    // Widened before multiplying; 1920 x 1080 needs 8,294,400 bytes.
    Plane pixels = readPlane(in, int64_t(width) * height * 4);
    // Lent pixels are dropped without being freed.
    if (m_ownsPixels) delete[] m_pixels;
    m_width = width;
    m_height = height;
    m_pixels = pixels.release();
    m_stride = width * 4;
    m_ownsPixels = true;
}

void CRGBImage::write(vesk::IDataOutStream* out) {
    if (!out) return;
    writeHeader(out, m_width, m_height);
    if (m_pixels) writeRows(out, m_pixels, m_stride, m_width * 4, m_height);
}

CYUV420Image::~CYUV420Image() { freePlanes(); }

// Leaves the pointers dangling, so a caller other than the destructor must assign all three at
// once, as read does.
void CYUV420Image::freePlanes() {
    if (!m_ownsPlanes) return;
    delete[] m_y;
    delete[] m_u;
    delete[] m_v;
}

// Both directions use height / 2 rows of width / 2 chroma bytes, so odd sizes stay in step.
void CYUV420Image::read(vesk::IDataInStream* in) {
    int32_t width = 0, height = 0;
    readHeader(in, width, height);
    // Each half rounds down: a 5 x 3 image has 15 luma bytes and 2 * 1 = 2 bytes per chroma plane.
    const int64_t chroma = int64_t(width / 2) * (height / 2);
    Plane y = readPlane(in, int64_t(width) * height);
    Plane u = readPlane(in, chroma);
    Plane v = readPlane(in, chroma);
    freePlanes();
    m_width = width;
    m_height = height;
    m_y = y.release();
    m_u = u.release();
    m_v = v.release();
    m_yStride = width;
    m_uStride = width / 2;
    m_vStride = width / 2;
    m_ownsPlanes = true;
}

void CYUV420Image::write(vesk::IDataOutStream* out) {
    if (!out) return;
    writeHeader(out, m_width, m_height);
    if (m_y) writeRows(out, m_y, m_yStride, m_width, m_height);
    if (m_u) writeRows(out, m_u, m_uStride, m_width / 2, m_height / 2);
    if (m_v) writeRows(out, m_v, m_vStride, m_width / 2, m_height / 2);
}

}  // namespace moviedisc::kmfstatus
