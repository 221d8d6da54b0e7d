#include "vesk/gui/BmpSaver.h"

#include <climits>
#include <cstring>

#include "vesk/Exception.h"
#include "vesk/StreamManager.h"

namespace vesk::gui {

namespace {

constexpr int kHeaderSize = 54;

void put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

}  // namespace

CBitmapImageSaver::CBitmapImageSaver() : m_extensions(createArray(10)), m_types(createArray(10)) {}

bool CBitmapImageSaver::canSave(const void* selector, const PFrail<IBase>&) { return selector == nullptr; }

bool CBitmapImageSaver::trySave(const P<IImage>& image, const P<IOutStream>& stream, const void*,
                                const PFrail<IBase>&) {
    if (!image) throw CInvalidArgError(String("image"), String("trySave"), this);
    if (!stream) throw CInvalidArgError(String("stream"), String("trySave"), this);
    CImageSize size = image->getSize();
    // The sizes must fit the header's 32-bit fields and one row a single write.
    uint64_t rowBytes = uint64_t(size.width < 0 ? 0 : size.width) * 4;
    uint64_t pixelBytes = rowBytes * uint64_t(size.height < 0 ? 0 : size.height);
    if (size.width < 0 || size.height < 0 || rowBytes > uint64_t(INT32_MAX) ||
        pixelBytes > uint64_t(UINT32_MAX) - kHeaderSize)
        throw CError(String("the image is too large for a BMP file"));

    uint8_t header[kHeaderSize];
    std::memset(header, 0, sizeof header);
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, uint32_t(kHeaderSize + pixelBytes));
    put32(header + 10, kHeaderSize);
    put32(header + 14, 40);
    put32(header + 18, uint32_t(size.width));
    put32(header + 22, uint32_t(size.height));
    put16(header + 26, 1);
    put16(header + 28, 32);
    put32(header + 34, uint32_t(pixelBytes));
    put32(header + 38, 2835);
    put32(header + 42, 2835);
    stream->write(header, kHeaderSize);
    if (pixelBytes == 0) return true;

    P<IImageScan> scan = image->getScan(formatBGRA32(), nullptr, true, nullptr);
    // Bottom-up, as the positive height declares: the last row first.
    for (int32_t y = size.height - 1; y >= 0; --y) {
        scan->rewind();
        scan->skipRows(y + 1);
        stream->write(scan->getRow(0), int32_t(rowBytes));
    }
    return true;
}

bool CBitmapImageSaver::trySave(const P<IImage>& image, const IURI& uri, const void* selector,
                                const PFrail<IBase>& options) {
    P<IOutStream> stream = getGlobal<IStreamManager>()->openOutStream(uri, 0, 2, false);
    bool saved = trySave(image, stream, selector, options);
    // Closed here rather than on release, so an error of the last write is not lost.
    stream->flush();
    stream->close();
    return saved;
}

void CBitmapImageSaver::save(const P<IImage>& image, const P<IOutStream>& stream, const void* selector,
                             const PFrail<IBase>& options) {
    if (!trySave(image, stream, selector, options))
        throw CFileFormatNotSupportedError(stream ? stream->getURI().get() : nullptr);
}

void CBitmapImageSaver::save(const P<IImage>& image, const IURI& uri, const void* selector,
                             const PFrail<IBase>& options) {
    if (!trySave(image, uri, selector, options)) throw CFileFormatNotSupportedError(&uri);
}

}  // namespace vesk::gui
