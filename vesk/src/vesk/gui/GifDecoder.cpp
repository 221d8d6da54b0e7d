#include "vesk/gui/GifDecoder.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "vesk/BitStream.h"
#include "vesk/DataStreamImpl.h"
#include "vesk/Exception.h"
#include "vesk/StreamManager.h"
#include "vesk/ValueList.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/gui/RGBAImage.h"

namespace vesk::gui::format::gif {

// The index stream's bits must stay countable in the bit writer's 32-bit counters.
constexpr uint64_t kMaxIndexBits = uint64_t(1) << 30;

namespace {

struct GraphicControl {
    uint8_t packed = 0;
    uint8_t transparentIndex = 0;
    bool seen = false;
};

void readPalette(IDataInStream* in, std::vector<uint32_t>& palette, int entries) {
    uint8_t rgb[256 * 3];
    in->readFully(rgb, entries * 3);
    palette.resize(size_t(entries));
    for (int i = 0; i < entries; ++i)
        palette[size_t(i)] = uint32_t(rgb[i * 3]) | uint32_t(rgb[i * 3 + 1]) << 8 | uint32_t(rgb[i * 3 + 2]) << 16;
}

P<IRGBAImage> decodeGif(const P<IInStream>& stream, const P<IURI>& uri) {
    auto in = create<CDataInStream>(stream);

    uint8_t signature[3];
    in->readFully(signature, 3);
    if (std::memcmp(signature, "GIF", 3) != 0) throw CFileCorruptedError(uri.get());
    uint8_t version[3];
    in->readFully(version, 3);

    in->readUInt16();  // logical screen width and height are not used
    in->readUInt16();
    const uint8_t screenPacked = in->readUInt8();
    const uint8_t background = in->readUInt8();
    in->readUInt8();  // pixel aspect
    int colourBits = (screenPacked & 7) + 1;
    std::vector<uint32_t> palette;
    if (screenPacked & 0x80) readPalette(in.get(), palette, 1 << colourBits);

    GraphicControl control;
    uint8_t byte = in->readUInt8();
    while (byte == 0x21) {
        const uint8_t label = in->readUInt8();
        for (;;) {
            const uint8_t size = in->readUInt8();
            if (size == 0) break;
            if (label == 0xF9) {
                // Exactly these four bytes, whatever the size byte said.
                control.packed = in->readUInt8();
                in->readUInt16();  // delay
                control.transparentIndex = in->readUInt8();
                control.seen = true;
            } else {
                in->skipFully(size);
            }
        }
        byte = in->readUInt8();
    }
    if (byte != 0x2C) throw CFileCorruptedError(uri.get());

    in->readUInt16();  // left and top are not used
    in->readUInt16();
    const int width = in->readUInt16();
    const int height = in->readUInt16();
    const uint8_t imagePacked = in->readUInt8();
    const bool localTable = (imagePacked & 0x80) != 0;
    if (localTable) {
        colourBits = (imagePacked & 7) + 1;
        readPalette(in.get(), palette, 1 << colourBits);
    }
    const int minimumCodeSize = in->readUInt8();
    if (palette.empty()) throw CFileCorruptedError(uri.get());
    // Clear and end codes must fit below the 12-bit table, and literals must fit the index width.
    if (minimumCodeSize < 1 || minimumCodeSize > 11) throw CFileCorruptedError(uri.get());

    const uint64_t pixelCount = uint64_t(width) * uint64_t(height);
    const uint64_t neededBits = pixelCount * uint64_t(colourBits);
    // The same pixel bound as the other loaders: one-bit indices must not let four times as many through.
    if (pixelCount > kMaxPixels || neededBits > kMaxIndexBits) throw CFileFormatNotSupportedError(uri.get());

    CLZWDecoder decoder;
    decoder.init(12, (1 << minimumCodeSize) - 1, -1, colourBits);
    const int64_t neededBytes = int64_t((neededBits + 7) / 8);
    auto output = create<CBitWriter>(0, int32_t(std::clamp<int64_t>(neededBytes + 16, 4096, 16 << 20)));
    decoder.setOutput(output);

    // Sub-blocks are fed through one buffer; a code cut by a block end waits for the next block's bytes.
    uint8_t buffer[260];
    int32_t carry = 0;
    int64_t bitPosition = 0;
    int64_t decodedBits = 0;
    for (;;) {
        const uint8_t n = in->readUInt8();
        if (n == 0) break;
        in->readFully(buffer + carry, n);
        const int32_t total = carry + n;
        decoder.getReader().setInput(buffer, int32_t(sizeof buffer), 0, bitPosition % 8);
        decodedBits += int64_t(decoder.decode(total)) * colourBits;
        const int32_t consumed = int32_t(decoder.getReader().getBitPosition() / 8);
        bitPosition = decoder.getReader().getBitPosition();
        carry = total - consumed;
        std::memmove(buffer, buffer + consumed, size_t(carry));
        // Nothing after the end code or the last needed index is looked at, so a bomb of repeated
        // codes cannot grow the index stream past the picture.
        if (decoder.hasEnded() || uint64_t(decodedBits) >= neededBits) break;
    }

    // Fewer indices than pixels end here, before the image is made.
    CBitReader indices(output->getData(), output->getByteCount(), 0);
    if (uint64_t(indices.getBitsLeft()) < neededBits) throw CEndOfStreamError(uri.get());

    auto image = create<CRGBAImage>(CImageSize{width, height}, formatRGBA32());

    bool transparent = false;
    int transparentIndex = -1;
    if (control.seen) {
        transparent = (control.packed & 1) != 0;
        transparentIndex = control.transparentIndex;
    } else if (localTable) {
        transparent = true;
        transparentIndex = background;
    }

    auto fillRow = [&](int y) {
        uint8_t* row = image->getFirstRow() + int64_t(y) * image->getStride();
        for (int x = 0; x < width; ++x, row += 4) {
            const int index = int(indices.readBits(colourBits));
            if (transparent && index == transparentIndex) {
                std::memset(row, 0, 4);
            } else {
                const uint32_t colour = palette[size_t(index)];
                row[0] = uint8_t(colour);
                row[1] = uint8_t(colour >> 8);
                row[2] = uint8_t(colour >> 16);
                row[3] = 0xFF;
            }
        }
    };
    if (imagePacked & 0x40) {
        static const int kStart[4] = {0, 4, 2, 1};
        static const int kStep[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStart[pass]; y < height; y += kStep[pass]) fillRow(y);
    } else {
        for (int y = 0; y < height; ++y) fillRow(y);
    }
    return image;
}

}  // namespace

P<IImage> CGIFImageLoader::tryLoad(const P<IInStream>& stream, const PFrail<IValueList>&) {
    if (!stream) return nullptr;
    P<IURI> uri = getStreamURI(stream.get());
    if (!hasLoaderExtension(*this, uri.get())) return nullptr;
    return decodeGif(stream, uri);
}

namespace {
bool accepts(IImageLoader& loader, const IURI& uri, const PFrail<IValueList>& options) {
    if (hasLoaderExtension(loader, &uri)) return true;
    return options.get() && options->getBool(String(u"vesk.gui.CGIFImageLoader.ignoreExtension"), false);
}
}  // namespace

P<IImage> CGIFImageLoader::tryLoad(const IURI& uri, const PFrail<IValueList>& options) {
    if (!accepts(*this, uri, options)) return nullptr;
    P<IInStream> stream = getGlobal<IStreamManager>()->openInStream(uri, 1);
    // The option exists for files of another name, so the stream's name is not tested again.
    return decodeGif(stream, getStreamURI(stream.get()));
}

P<IImage> CGIFImageLoader::load(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(stream, options);
    if (!image) throw CFileFormatNotSupportedError(getStreamURI(stream.get()).get());
    return image;
}

P<IImage> CGIFImageLoader::load(const IURI& uri, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(uri, options);
    if (!image) throw CFileFormatNotSupportedError(&uri);
    return image;
}

P<IConstEnum> CGIFImageLoader::getFileExtensions() { return makeExtensionEnum({u".gif"}); }

}  // namespace vesk::gui::format::gif
