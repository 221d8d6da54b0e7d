/*
 * Holds pictures in four pixel layouts and hands out rectangles, planes and quarter-size versions
 * of them. A rectangle is first checked against the picture's size and its data block;
 * getImageRect then answers with the stored block itself when the whole picture is asked for, or
 * with a tightly packed copy. The YUV classes convert to RGB on first demand, keep the result in
 * m_rgb and let that picture serve their RGB rectangles. Methods that change the data end in
 * replaceData, which sets block and size together and then calls dataChanged.
 */
#include "kmf2/common/Picture.h"

#include <cstring>
#include <limits>

#include "kmf2/common/ColourConversion.h"
#include "vesk/Exception.h"

namespace kmf2::common {

namespace {

[[noreturn]] void raise(const char* className, const char* text) {
    throw CKMFError(vesk::String::fromStdString(std::string(className) + text));
}

// The same 2- or 4-byte pixel group of every n-th pixel of every n-th row.
void subsample(const uint8_t* source, int64_t sourceStride, uint8_t* target, int64_t targetStride,
               int32_t columns, int32_t rows, int32_t step, int32_t groupBytes, int32_t groupStep) {
    for (int32_t r = 0; r < rows; ++r) {
        // step counts source rows and groupStep counts source bytes: an RGB quarter uses 4 and 16,
        // so pixels 0, 4, 8 of rows 0, 4, 8 are taken as they are, without averaging.
        const uint8_t* in = source + int64_t(r) * step * sourceStride;
        uint8_t* out = target + int64_t(r) * targetStride;
        for (int32_t c = 0; c < columns; ++c)
            std::memcpy(out + int64_t(c) * groupBytes, in + int64_t(c) * groupStep, size_t(groupBytes));
    }
}

}  // namespace

// A negative side or an unknown type gives -1, which checkData turns into an error. A 640 by 480
// picture has 307200 pixels and needs 1228800 bytes as RGB, 614400 as YUY2 and 460800 in either
// planar layout. With 15 pixels the divisions differ: NV12 needs 22 bytes, YV12 21.
int64_t pictureLayoutSize(int32_t type, int32_t width, int32_t height) {
    if (width < 0 || height < 0) return -1;
    const int64_t pixels = int64_t(width) * height;
    switch (type) {
        case kPictureRGB: return pixels * 4;
        case kPictureYUY2: return pixels * 2;
        case kPictureNV12: return pixels + pixels / 2;
        case kPictureYV12: return pixels + 2 * (pixels / 4);
        default: return -1;
    }
}

// ---- CPictureBase

CPictureBase::CPictureBase(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                           int32_t width, int32_t height, bool bottomUp)
    : m_memory(vesk::P<vesk::IMemoryManager>::share(memory)),
      m_timestamp(timestamp),
      m_data(vesk::P<vesk::IMemoryBlock>::share(data)),
      m_width(width),
      m_height(height),
      m_bottomUp(bottomUp) {}

const char* CPictureBase::className() const {
    switch (const_cast<CPictureBase*>(this)->getType()) {
        case kPictureRGB: return "CRGBPicture";
        case kPictureYUY2: return "CYUY2Picture";
        case kPictureNV12: return "CNV12Picture";
        default: return "CYV12Picture";
    }
}

vesk::P<vesk::IMemoryBlock> CPictureBase::newBlock(int64_t size) {
    // Blocks are requested with 32-bit sizes, so the limit is tested before the casts below.
    // Without a memory manager a plain CMemoryBlock is made.
    if (size < 0 || size > std::numeric_limits<int32_t>::max()) raise(className(), " picture too large");
    if (m_memory) return m_memory->getBlock(int32_t(size));
    return vesk::create<vesk::CMemoryBlock>(int32_t(size));
}

void CPictureBase::checkData() {
    const int64_t layout = pictureLayoutSize(getType(), m_width, m_height);
    // An empty picture may have no block at all. A block larger than the layout passes, and
    // reducePlanarToQuarter makes such blocks.
    if (layout < 0 || (layout > 0 && (!m_data || m_data->getSize() < layout)))
        raise(className(), " data block smaller than the picture's layout");
}

void CPictureBase::checkRect(const char* method, int32_t x, int32_t y, int32_t w, int32_t h) {
    // The sums are 64-bit because x + w could overflow: x = 2147483647 with w = 1 must fail. Empty
    // rectangles pass. checkData follows so that callers may go on to read m_data.
    if (x < 0 || y < 0 || w < 0 || h < 0 || int64_t(x) + w > m_width || int64_t(y) + h > m_height)
        throw CKMFError(vesk::String::fromStdString(std::string(className()) + "::" + method +
                                                    " rectangle outside the picture!"));
    checkData();
}

vesk::P<vesk::IMemoryBlock> CPictureBase::copyRows(int64_t offset, int64_t stride, int64_t rowBytes, int64_t rows) {
    vesk::P<vesk::IMemoryBlock> block = newBlock(rowBytes * rows);
    if (rows == 0 || rowBytes == 0) return block;
    // The last row needs its own bytes only, not a full stride. In an RGB picture 8 wide and 8
    // high, the rectangle at 2, 1 of size 3 by 2 has offset 40, stride 32 and 12 bytes a row, so
    // it ends at 84 of 256.
    const int64_t end = offset + (rows - 1) * stride + rowBytes;
    if (offset < 0 || !m_data || end > m_data->getSize()) raise(className(), " rectangle outside the picture's data");
    const uint8_t* source = m_data->getData() + offset;
    uint8_t* target = block->getData();
    for (int64_t r = 0; r < rows; ++r) std::memcpy(target + r * rowBytes, source + r * stride, size_t(rowBytes));
    return block;
}

// Change block and size through here: dataChanged must run once all three fields agree.
void CPictureBase::replaceData(vesk::IMemoryBlock* data, int32_t width, int32_t height) {
    m_data = data;
    m_width = width;
    m_height = height;
    dataChanged();
}

void CPictureBase::serialize(vesk::IDataOutStream* out) {
    out->writeDouble(m_timestamp);
    out->writeInt32(m_width);
    out->writeInt32(m_height);
    out->writeBool(m_bottomUp);
    // deserialize reads a 32-bit length and then that many bytes, so a missing block is written as
    // length 0. A picture with an empty side can be written but is refused on reading.
    if (m_data)
        m_data->serialize(out);
    else
        out->writeInt32(0);
}

// Everything is read and tested in locals, and the members change only at the end, so a failed
// read leaves the picture as it was. The type is not in the stream; the object's own getType
// decides the layout.
bool CPictureBase::deserialize(vesk::IDataInStream* in) {
    const double timestamp = in->readDouble();
    const int32_t width = in->readInt32();
    const int32_t height = in->readInt32();
    const bool bottomUp = in->readBool();
    if (width < 1 || width > kMaxPictureSide || height < 1 || height > kMaxPictureSide)
        raise(className(), " picture size out of range in the data stream");
    const int64_t layout = pictureLayoutSize(getType(), width, height);
    const int32_t size = in->readInt32();
    // Up to twice the layout is accepted, which leaves room for the oversized blocks of
    // reducePlanarToQuarter: 64 by 64 NV12 takes 6144 to 12288 bytes.
    if (size < layout || size > 2 * layout) raise(className(), " picture data does not match its size");
    in->checkLength(size);
    vesk::P<vesk::IMemoryBlock> block = newBlock(size);
    in->readFully(block->getData(), size);
    m_timestamp = timestamp;
    m_bottomUp = bottomUp;
    replaceData(block.get(), width, height);
    return true;
}

// ---- CRGBPicture

CRGBPicture::CRGBPicture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                         int32_t width, int32_t height, bool bottomUp)
    : CPictureBase(memory, timestamp, data, width, height, bottomUp) {}

vesk::P<vesk::IMemoryBlock> CRGBPicture::getImageRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    checkRect("getImageRect", x, y, w, h);
    // The whole picture is returned as the stored block, not a copy, so writes to it change the
    // picture, and it may be longer than the layout. Rows come in stored order even when
    // m_bottomUp is set; copyRect is the one that turns them.
    if (x == 0 && y == 0 && w == m_width && h == m_height) return m_data;
    return copyRows((int64_t(y) * m_width + x) * 4, int64_t(m_width) * 4, int64_t(w) * 4, h);
}

void CRGBPicture::copyRect(uint8_t* destination, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) {
    checkRect("copyRect", x, y, w, h);
    if (!destination) return;
    const uint8_t* data = m_data ? m_data->getData() : nullptr;
    for (int32_t i = 0; i < h; ++i) {
        // y counts from the top of the image. With m_height 480 and bottom-up storage, y = 0 and i
        // = 0 read stored row 479.
        const int64_t row = m_bottomUp ? m_height - 1 - y - i : y + i;
        std::memcpy(destination + int64_t(i) * stride, data + (row * m_width + x) * 4, size_t(w) * 4);
    }
}

vesk::P<IKMFPicture> CRGBPicture::toRGBPicture() { return vesk::P<IKMFPicture>::share(this); }

vesk::P<vesk::IMemoryBlock> CRGBPicture::getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plane >= 1) return nullptr;
    return getImageRect(x, y, w, h);
}

void CRGBPicture::reduceToQuarter() {
    checkData();
    const int32_t width = m_width / 4, height = m_height / 4;
    vesk::P<vesk::IMemoryBlock> block = newBlock(int64_t(width) * height * 4);
    if (width > 0 && height > 0)
        subsample(m_data->getData(), int64_t(m_width) * 4, block->getData(), int64_t(width) * 4, width, height, 4, 4, 16);
    replaceData(block.get(), width, height);
}

// ---- CYUVPicture

vesk::P<IKMFPicture> CYUVPicture::toRGBPicture() {
    if (!m_rgb) {
        checkData();
        vesk::P<vesk::IMemoryBlock> block = newBlock(int64_t(m_width) * m_height * 4);
        if (m_width > 0 && m_height > 0) convert(block->getData());
        // The bottom-up flag goes along with the converted rows, so the RGB picture's copyRect
        // does the flipping.
        m_rgb = makeRGBPicture(m_memory.get(), m_timestamp, block.get(), m_width, m_height, m_bottomUp);
    }
    return m_rgb;
}

vesk::P<vesk::IMemoryBlock> CYUVPicture::getImageRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    return toRGBPicture()->getImageRect(x, y, w, h);
}

void CYUVPicture::copyRect(uint8_t* destination, int32_t stride, int32_t x, int32_t y, int32_t w, int32_t h) {
    toRGBPicture()->copyRect(destination, stride, x, y, w, h);
}

void CYUVPicture::checkPlaneRect(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Two pixels share a chroma sample, so an odd width has no whole number of samples. The test
    // is for even widths: 6 passes, 7 raises.
    if (w % 2 != 0) raise(className(), "::getImagePlane nWidth must be a pow of 2!");
    checkRect("getImagePlane", x, y, w, h);
}

vesk::P<vesk::IMemoryBlock> CYUVPicture::lumaPlane(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (x == 0 && y == 0 && w == m_width && h == m_height) return m_data;
    return copyRows(int64_t(y) * m_width + x, m_width, w, h);
}

void CYUVPicture::reducePlanarToQuarter(bool interleavedChroma) {
    checkData();
    // Sides are cut to multiples of 4, which keeps the halved chroma sides whole: 1920 by 1080
    // gives 480 by 268, not 270.
    const int32_t width = (m_width / 4) & ~3, height = (m_height / 4) & ~3;
    const int64_t pixels = int64_t(m_width) * m_height, reduced = int64_t(width) * height;
    // The planar layout fills three quarters of this block: for 480 by 268 that is 192960 of
    // 257280 bytes.
    vesk::P<vesk::IMemoryBlock> block = newBlock(reduced * 2);
    if (width > 0 && height > 0) {
        const uint8_t* in = m_data->getData();
        uint8_t* out = block->getData();
        subsample(in, m_width, out, width, width, height, 4, 1, 4);
        if (interleavedChroma) {
            subsample(in + pixels, m_width, out + reduced, width, width / 2, height / 2, 4, 2, 8);
        } else {
            subsample(in + pixels, m_width / 2, out + reduced, width / 2, width / 2, height / 2, 4, 1, 4);
            subsample(in + pixels * 5 / 4, m_width / 2, out + reduced * 5 / 4, width / 2, width / 2, height / 2, 4, 1, 4);
        }
    }
    replaceData(block.get(), width, height);
}

namespace {

// Black of a planar layout: pitch/2 bytes of luma black, then pitch/2 bytes of neutral chroma.
void clearPlanarRows(uint8_t* destination, int32_t pitch, int32_t rows) {
    if (!destination || pitch < 0) return;
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = destination + int64_t(r) * pitch;
        std::memset(row, 16, size_t(pitch / 2));
        std::memset(row + pitch / 2, 128, size_t(pitch / 2));
    }
}

void copyBlockRows(const vesk::P<vesk::IMemoryBlock>& block, int64_t rowBytes, int64_t rows, uint8_t* target,
                   int64_t targetStride) {
    if (!block || rowBytes <= 0) return;
    const uint8_t* source = block->getData();
    // The source advances by rowBytes, so the block must hold its rows without gaps, as copyRows
    // makes them.
    for (int64_t i = 0; i < rows; ++i) std::memcpy(target + i * targetStride, source + i * rowBytes, size_t(rowBytes));
}

}  // namespace

// ---- CYUY2Picture

CYUY2Picture::CYUY2Picture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                           int32_t width, int32_t height, bool bottomUp)
    : CYUVPicture(memory, timestamp, data, width, height, bottomUp) {}

void CYUY2Picture::convert(uint8_t* rgb) { yuy2ToRgb(m_width, m_height, m_data->getData(), rgb); }

vesk::P<vesk::IMemoryBlock> CYUY2Picture::getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plane > 0) return nullptr;
    checkPlaneRect(x, y, w, h);
    if (x == 0 && y == 0 && w == m_width && h == m_height) return m_data;
    return copyRows((int64_t(y) * m_width + x) * 2, int64_t(m_width) * 2, int64_t(w) * 2, h);
}

void CYUY2Picture::clear(uint8_t* destination, int32_t pitch, int32_t count, int32_t rows) {
    if (!destination || count < 0) return;
    static const uint8_t black[4] = {16, 128, 16, 128};
    for (int32_t r = 0; r < rows; ++r) {
        uint8_t* row = destination + int64_t(r) * pitch;
        // count is in groups of two pixels, Y U Y V: 360 groups blacken 720 pixels.
        for (int32_t i = 0; i < count; ++i) std::memcpy(row + int64_t(i) * 4, black, 4);
    }
}

void CYUY2Picture::copyPlanes(uint8_t* destination, int32_t pitch, int32_t, int32_t, int32_t destinationX,
                              int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) {
    // Fetched before the null test, so a bad rectangle raises even without a destination.
    vesk::P<vesk::IMemoryBlock> packed = getImagePlane(0, x, y, w, h);
    if (!destination) return;
    copyBlockRows(packed, int64_t(w) * 2, h, destination + int64_t(pitch) * destinationY + 2 * int64_t(destinationX), pitch);
}

void CYUY2Picture::reduceToQuarter() {
    checkData();
    const int32_t width = (m_width / 4) & ~3, height = (m_height / 4) & ~3;
    vesk::P<vesk::IMemoryBlock> block = newBlock(int64_t(width) * height * 2);
    if (width > 0 && height > 0)
        subsample(m_data->getData(), int64_t(m_width) * 2, block->getData(), int64_t(width) * 2, width / 2, height,
                  4, 4, 16);
    replaceData(block.get(), width, height);
}

// ---- CYV12Picture

CYV12Picture::CYV12Picture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                           int32_t width, int32_t height, bool bottomUp)
    : CYUVPicture(memory, timestamp, data, width, height, bottomUp) {}

void CYV12Picture::convert(uint8_t* rgb) {
    const int64_t pixels = int64_t(m_width) * m_height;
    uint8_t* data = m_data->getData();
    // V lies first in memory and U behind it, but the call passes U before V.
    yv12ToRgb(m_width, m_height, data, data + pixels * 5 / 4, data + pixels, rgb);
}

vesk::P<vesk::IMemoryBlock> CYV12Picture::getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plane > 2 || plane < 0) return nullptr;
    checkPlaneRect(x, y, w, h);
    if (plane == 0) return lumaPlane(x, y, w, h);
    const int64_t pixels = int64_t(m_width) * m_height;
    const bool whole = x == 0 && y == 0 && w == m_width && h == m_height;
    const int64_t planeOffset = plane == 1 ? pixels : pixels * 5 / 4;
    if (whole) return makePlaneView(m_data.get(), int32_t(planeOffset), int32_t(pixels / 4));
    // Chroma has half the width and half the rows. With m_width 640, y = 2 moves 320 bytes, one
    // chroma row, and x = 4 moves 2.
    return copyRows(planeOffset + int64_t(m_width) * y / 4 + x / 2, m_width / 2, w / 2, h / 2);
}

void CYV12Picture::clear(uint8_t* destination, int32_t pitch, int32_t, int32_t rows) {
    clearPlanarRows(destination, pitch, rows);
}

void CYV12Picture::copyPlanes(uint8_t* destination, int32_t pitch, int32_t chromaOffset, int32_t chromaDistance,
                              int32_t destinationX, int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) {
    vesk::P<vesk::IMemoryBlock> luma = getImagePlane(0, x, y, w, h);
    vesk::P<vesk::IMemoryBlock> v = getImagePlane(1, x, y, w, h);
    vesk::P<vesk::IMemoryBlock> u = getImagePlane(2, x, y, w, h);
    if (!destination) return;
    copyBlockRows(luma, w, h, destination + int64_t(pitch) * destinationY + destinationX, pitch);
    // Chroma starts half as far in as luma. With pitch 1024, destinationY 4 and destinationX 8
    // that is 2052 bytes, two rows and 4 bytes, plus chromaOffset counted in units of two bytes. U
    // then follows chromaDistance / 2 rows of pitch bytes after V.
    uint8_t* first = destination + (int64_t(pitch) * destinationY + destinationX) / 2 + 2 * int64_t(chromaOffset);
    copyBlockRows(v, w / 2, h / 2, first, pitch);
    copyBlockRows(u, w / 2, h / 2, first + int64_t(chromaDistance / 2) * pitch, pitch);
}

void CYV12Picture::reduceToQuarter() { reducePlanarToQuarter(false); }

// ---- CNV12Picture

CNV12Picture::CNV12Picture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                           int32_t width, int32_t height, bool bottomUp)
    : CYUVPicture(memory, timestamp, data, width, height, bottomUp) {}

void CNV12Picture::convert(uint8_t* rgb) {
    uint8_t* data = m_data->getData();
    nv12ToRgb(m_width, m_height, data, data + int64_t(m_width) * m_height, rgb);
}

vesk::P<vesk::IMemoryBlock> CNV12Picture::getImagePlane(int32_t plane, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plane > 1) return nullptr;
    checkPlaneRect(x, y, w, h);
    if (plane <= 0) return lumaPlane(x, y, w, h);
    const int64_t pixels = int64_t(m_width) * m_height;
    const bool whole = x == 0 && y == 0 && w == m_width && h == m_height;
    if (whole) return makePlaneView(m_data.get(), int32_t(pixels), int32_t(pixels / 2));
    // A U V pair takes two bytes for two pixels, so x and w count bytes unchanged and only the
    // rows are halved.
    return copyRows(pixels + int64_t(m_width) * y / 2 + x, m_width, w, h / 2);
}

void CNV12Picture::clear(uint8_t* destination, int32_t pitch, int32_t, int32_t rows) {
    clearPlanarRows(destination, pitch, rows);
}

void CNV12Picture::copyPlanes(uint8_t* destination, int32_t pitch, int32_t chromaOffset, int32_t,
                              int32_t destinationX, int32_t destinationY, int32_t x, int32_t y, int32_t w, int32_t h) {
    vesk::P<vesk::IMemoryBlock> luma = getImagePlane(0, x, y, w, h);
    vesk::P<vesk::IMemoryBlock> chroma = getImagePlane(1, x, y, w, h);
    if (!destination) return;
    copyBlockRows(luma, w, h, destination + int64_t(pitch) * destinationY + destinationX, pitch);
    copyBlockRows(chroma, w, h / 2,
                  destination + int64_t(pitch) * destinationY / 2 + 2 * int64_t(chromaOffset) + destinationX, pitch);
}

void CNV12Picture::reduceToQuarter() { reducePlanarToQuarter(true); }

// ---- makers

vesk::P<CRGBPicture> makeRGBPicture(vesk::IMemoryManager* memory, double timestamp, vesk::IMemoryBlock* data,
                                    int32_t width, int32_t height, bool bottomUp) {
    return vesk::create<CRGBPicture>(memory, timestamp, data, width, height, bottomUp);
}

vesk::P<vesk::IMemoryBlock> makePlaneView(vesk::IMemoryBlock* block, int32_t offset, int32_t size) {
    // The sum is 64-bit so that a large offset cannot wrap past the test. Plane 1 of a 640 by 480
    // YV12 picture starts at 307200, takes 76800 and ends at 384000 of 460800.
    if (!block || offset < 0 || size < 0 || int64_t(offset) + size > block->getSize())
        throw CKMFError(vesk::String(u"makePlaneView: the view lies outside the block"));
    return vesk::create<vesk::CMemoryBlock>(size, block->getData() + offset, block);
}

// Gives a picture of 0 by 0 with no block, which deserialize can fill. The type must match the
// written picture, since the stream does not name it; an unknown type gives null.
vesk::P<IKMFPictureInt> makeEmptyPicture(int32_t type, vesk::IMemoryManager* memory) {
    switch (type) {
        case kPictureRGB: return vesk::create<CRGBPicture>(memory, 0.0, nullptr, 0, 0, false);
        case kPictureYUY2: return vesk::create<CYUY2Picture>(memory, 0.0, nullptr, 0, 0, false);
        case kPictureNV12: return vesk::create<CNV12Picture>(memory, 0.0, nullptr, 0, 0, false);
        case kPictureYV12: return vesk::create<CYV12Picture>(memory, 0.0, nullptr, 0, 0, false);
        default: return nullptr;
    }
}

}  // namespace kmf2::common
