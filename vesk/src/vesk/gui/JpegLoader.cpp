#include "vesk/gui/JpegLoader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"
#include "vesk/StreamManager.h"
#include "vesk/gui/RGBAImage.h"

namespace vesk::gui::format {

namespace {

// Large: the decoder takes its fast Huffman path only while a few kilobytes (512 bytes a block of the
// MCU) wait in the buffer, so a small buffer sends most of a big photo down the slow path.
constexpr int kInputBufferSize = 64 * 1024;

// libjpeg's error record with the jump that leaves the decoder after a fatal error.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

struct StreamSource {
    jpeg_source_mgr pub;
    IInStream* stream;
    // Set when the stream holds its bytes in memory: the decoder reads them where they are.
    CMemoryIOStream* memory;
    JOCTET* buffer;
    bool startOfFile;
};

// A fatal error is shown the way libjpeg shows its messages, then the load is left through the jump:
// the decoder must not go on after it, and the process must not end.
extern "C" void onFatalError(j_common_ptr cinfo) {
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

extern "C" void initSource(j_decompress_ptr cinfo) {
    reinterpret_cast<StreamSource*>(cinfo->src)->startOfFile = true;
}

// The rest of a memory stream in place, the stream moved past it; 0 at its end or on failure.
int32_t takeRestInPlace(StreamSource* src, const JOCTET*& bytes) noexcept {
    try {
        const P<IMemoryBlock> block = src->memory->getBlock();
        const int64_t position = src->memory->getPosition();
        if (!block || position < 0 || position >= block->getSize()) return 0;
        const int32_t count = block->getSize() - int32_t(position);
        bytes = block->getData() + position;
        return src->memory->skip(count) == count ? count : 0;
    } catch (...) {
        return 0;
    }
}

// Reads the stream; no exception may pass through libjpeg's frames.
int32_t readBlock(StreamSource* src) noexcept {
    try {
        return src->stream->read(src->buffer, kInputBufferSize);
    } catch (...) {
        return 0;
    }
}

extern "C" boolean fillInputBuffer(j_decompress_ptr cinfo) {
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    if (src->memory) {
        const JOCTET* bytes = nullptr;
        const int32_t count = takeRestInPlace(src, bytes);
        if (count > 0) {
            src->pub.next_input_byte = bytes;
            src->pub.bytes_in_buffer = size_t(count);
            src->startOfFile = false;
            return TRUE;
        }
    }
    const int32_t count = src->memory ? 0 : readBlock(src);
    if (count > 0) {
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = size_t(count);
    } else {
        if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // An inserted end-of-image marker lets the decoder finish what is there.
        src->buffer[0] = JOCTET(0xFF);
        src->buffer[1] = JOCTET(JPEG_EOI);
        src->pub.next_input_byte = src->buffer;
        src->pub.bytes_in_buffer = 2;
    }
    src->startOfFile = false;
    return TRUE;
}

extern "C" void skipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    auto* src = reinterpret_cast<StreamSource*>(cinfo->src);
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        (*src->pub.fill_input_buffer)(cinfo);
    }
    src->pub.next_input_byte += size_t(count);
    src->pub.bytes_in_buffer -= size_t(count);
}

extern "C" void termSource(j_decompress_ptr) {}

void installSource(j_decompress_ptr cinfo, IInStream* stream) {
    auto* src = static_cast<StreamSource*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(StreamSource)));
    src->buffer = static_cast<JOCTET*>(
        (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kInputBufferSize));
    src->stream = stream;
    src->memory = dynamicCast<CMemoryIOStream>(stream);
    src->startOfFile = true;
    src->pub.init_source = initSource;
    src->pub.fill_input_buffer = fillInputBuffer;
    src->pub.skip_input_data = skipInputData;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = termSource;
    src->pub.next_input_byte = nullptr;
    src->pub.bytes_in_buffer = 0;
    cinfo->src = &src->pub;
}

enum class Outcome { Decoded, Failed, TooLarge };

// Everything the jump may come back to lives in this record, which is never moved or reassigned
// between setjmp and the jump.
struct Decoding {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    // Decoded straight into the picture's rows.
    P<CRGBAImage> image;
    bool created = false;
    bool complete = false;

    ~Decoding() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
};

Outcome runDecoder(Decoding& d, IInStream* stream) {
    d.cinfo.err = jpeg_std_error(&d.error.pub);
    d.error.pub.error_exit = onFatalError;
    if (setjmp(d.error.jump)) {
        if (d.created) jpeg_destroy_decompress(&d.cinfo);
        d.created = false;
        return d.complete ? Outcome::Decoded : Outcome::Failed;
    }
    // The installed libjpeg speaks its own interface version; the record size is that of its header.
    jpeg_CreateDecompress(&d.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    d.created = true;
    // Bounds what the decoder itself may take (the coefficient buffers of progressive files).
    d.cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
    installSource(&d.cinfo, stream);
    jpeg_read_header(&d.cinfo, TRUE);

    const uint64_t pixelCount = uint64_t(d.cinfo.image_width) * d.cinfo.image_height;
    if (pixelCount > kMaxPixels || d.cinfo.num_components > 4) {
        jpeg_destroy_decompress(&d.cinfo);
        d.created = false;
        return Outcome::TooLarge;
    }
    jpeg_start_decompress(&d.cinfo);
    const int components = d.cinfo.output_components;
    const CRGBAPixelFormat format(8 * components, 8, 0, 8, 8, 8, 16, 0, 0);
    d.image = create<CRGBAImage>(CImageSize{int(d.cinfo.output_width), int(d.cinfo.output_height)}, format);
    uint8_t* first = d.image->getFirstRow();
    const int64_t stride = d.image->getStride();
    // As many rows a call as the decoder makes at once.
    JSAMPROW rows[16];
    while (d.cinfo.output_scanline < d.cinfo.output_height) {
        const JDIMENSION wanted = std::min<JDIMENSION>(16, d.cinfo.output_height - d.cinfo.output_scanline);
        for (JDIMENSION i = 0; i < wanted; ++i) rows[i] = first + int64_t(d.cinfo.output_scanline + i) * stride;
        jpeg_read_scanlines(&d.cinfo, rows, wanted);
    }
    if (d.cinfo.out_color_space == JCS_CMYK) {
        for (JDIMENSION y = 0; y < d.cinfo.output_height; ++y) {
            uint8_t* p = first + int64_t(y) * stride;
            for (JDIMENSION x = 0; x < d.cinfo.output_width; ++x, p += 4) {
                const double k = double(p[3]) / 255.0;
                for (int c = 0; c < 3; ++c) p[c] = uint8_t(int((double(p[c]) / 255.0 * 255.0) * k));
                p[3] = 0xFF;
            }
        }
    }
    // A fault in what follows the last row does not take the picture away.
    d.complete = true;
    jpeg_finish_decompress(&d.cinfo);
    jpeg_destroy_decompress(&d.cinfo);
    d.created = false;
    return Outcome::Decoded;
}

}  // namespace

bool hasLoaderExtension(IImageLoader& loader, const IURI* uri) {
    if (!uri) return false;
    P<IConstEnum> extensions = loader.getFileExtensions();
    while (extensions->hasMore()) {
        String candidate(const_cast<IString*>(dynamicCast<IString>(extensions->nextConst().get())));
        if (candidate.get() && uri->isExtension(candidate)) return true;
    }
    return false;
}

P<IURI> getStreamURI(IInStream* stream) {
    try {
        return stream ? stream->getURI() : nullptr;
    } catch (const CException&) {
        return nullptr;
    }
}

P<IConstEnum> makeExtensionEnum(std::initializer_list<const char16_t*> extensions) {
    P<IArray> array = createArray(10);
    for (const char16_t* extension : extensions) array->add(String(extension).get());
    return array->getConstEnum();
}

namespace jpg {

P<IImage> CJPGLoader::tryLoad(const P<IInStream>& stream, const PFrail<IValueList>&) {
    if (!stream) return nullptr;
    if (auto* seekable = dynamicCast<ISeekableInStream>(stream.get())) {
        P<IStreamMarker> marker = seekable->createMarker();
        if (seekable->isEndOfStream()) return nullptr;
        uint8_t byte = 0;
        seekable->readFully(&byte, 1);
        if (byte != 0xFF) return nullptr;
        if (seekable->isEndOfStream()) return nullptr;
        seekable->readFully(&byte, 1);
        if (byte != 0xD8) return nullptr;
        seekable->reset(marker.get());
    }

    // Heap-held, so a deep jump out of libjpeg finds everything where setjmp left it.
    auto decoding = std::make_unique<Decoding>();
    const Outcome outcome = runDecoder(*decoding, stream.get());
    if (outcome == Outcome::TooLarge) throw CFileFormatNotSupportedError(getStreamURI(stream.get()).get());
    if (outcome == Outcome::Failed) throw CFileCorruptedError(getStreamURI(stream.get()).get());

    return decoding->image;
}

P<IImage> CJPGLoader::tryLoad(const IURI& uri, const PFrail<IValueList>& options) {
    if (!hasLoaderExtension(*this, &uri)) return nullptr;
    P<IInStream> stream = getGlobal<IStreamManager>()->openSeekableInStream(uri, 1);
    return tryLoad(stream, options);
}

P<IImage> CJPGLoader::load(const P<IInStream>& stream, const PFrail<IValueList>& options) {
    P<IImage> image = tryLoad(stream, options);
    if (!image) throw CFileFormatNotSupportedError();
    return image;
}

P<IImage> CJPGLoader::load(const IURI& uri, const PFrail<IValueList>& options) {
    if (!hasLoaderExtension(*this, &uri)) throw CFileFormatNotSupportedError(&uri);
    P<IInStream> stream = getGlobal<IStreamManager>()->openSeekableInStream(uri, 1);
    return load(stream, options);
}

P<IConstEnum> CJPGLoader::getFileExtensions() { return makeExtensionEnum({u".jpg", u".jpeg"}); }

}  // namespace jpg
}  // namespace vesk::gui::format
