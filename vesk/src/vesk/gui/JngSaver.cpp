/*
 * Each save builds the complete chunk list inside libmng and sends it to the output stream in one
 * mng_write at the end, so a failure before that leaves the stream untouched. For the alpha and
 * again for the colour, compress() reads the picture from top to bottom and lets libjpeg write
 * into memory; save() then hands each result over as a single chunk. Both libraries call back into
 * this code through C frames, so errors travel as a longjmp or a flag there and become CMNGError
 * only once the library has returned.
 */
#include "vesk/gui/JngSaver.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// The shared libmng is built with writing and chunk access; its header offers them only when told.
#define MNG_USE_SO
#include <libmng.h>

extern "C" {
#include <jpeglib.h>
}

#include "vesk/MemoryBlock.h"
#include "vesk/MemoryStream.h"

namespace vesk::gui::format::mng {

namespace {

constexpr int kOutputBlockSize = 8192;

// The number is a fixed label given by the caller to tell which libmng call failed; it does not
// follow the position of the call in the source.
CMNGError lineError(int32_t code, int line) {
    return CMNGError(code, String::fromStdString("CJNGSaver error in line " + std::to_string(line)));
}

// libjpeg's messages stay unshown; a fatal error leaves the compression through the jump, since
// libjpeg must not go on after one.
struct ErrorRecord {
    // Must stay the first member: jng_onFatal receives only the address of this part and casts it
    // back to the whole record.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

extern "C" void jng_onFatal(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<ErrorRecord*>(cinfo->err)->jump, 1); }
extern "C" void jng_onEmit(j_common_ptr, int) {}
extern "C" void jng_onOutput(j_common_ptr) {}
extern "C" void jng_onFormat(j_common_ptr, char* buffer) {
    if (buffer) buffer[0] = '\0';
}
extern "C" void jng_onReset(j_common_ptr) {}

struct Destination {
    // First for the same reason: the callbacks cast cinfo->dest back to Destination.
    jpeg_destination_mgr pub;
    CMemoryIOStream* stream;
    IMemoryBlock* block;
    bool failed;
};

// The memory stream never raises in practice; should it, the compression is abandoned.
bool collect(Destination* dest, int32_t count) noexcept {
    try {
        dest->stream->write(dest->block->getData(), count);
        return true;
    } catch (...) {
        dest->failed = true;
        return false;
    }
}

extern "C" void jng_initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    dest->pub.next_output_byte = dest->block->getData();
    dest->pub.free_in_buffer = size_t(dest->block->getSize());
}

extern "C" boolean jng_emptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // libjpeg calls this when the block is full and expects all of it to be taken, whatever
    // free_in_buffer says. The jump starts only after collect() has returned, so it never crosses
    // a live exception handler.
    if (!collect(dest, dest->block->getSize())) jng_onFatal(reinterpret_cast<j_common_ptr>(cinfo));
    dest->pub.next_output_byte = dest->block->getData();
    dest->pub.free_in_buffer = size_t(dest->block->getSize());
    return TRUE;
}

extern "C" void jng_termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
    // The last block is usually part full: with 8000 of 8192 bytes still free, 192 are written.
    const int32_t used = dest->block->getSize() - int32_t(dest->pub.free_in_buffer);
    if (used > 0 && !collect(dest, used)) jng_onFatal(reinterpret_cast<j_common_ptr>(cinfo));
}

// Everything the jump may come back to lives here, neither moved nor reassigned in between.
struct Compression {
    jpeg_compress_struct cinfo;
    ErrorRecord error;
    Destination dest;
    // True only while cinfo holds libjpeg's memory, so the destructor cleans up after a jump, an
    // early return or an exception from the scan.
    bool created = false;
    bool fetchFailed = false;

    ~Compression() {
        if (created) jpeg_destroy_compress(&cinfo);
    }
};

// False after a fatal libjpeg error or when the scan ends early.
bool runCompression(Compression& c, IImageScan* scan, uint8_t* line, int width, int height, int components,
                    int quality) {
    // The error handlers go in before the compressor is created, because creation itself can
    // already fail through them.
    c.cinfo.err = jpeg_std_error(&c.error.pub);
    c.error.pub.error_exit = jng_onFatal;
    c.error.pub.emit_message = jng_onEmit;
    c.error.pub.output_message = jng_onOutput;
    c.error.pub.format_message = jng_onFormat;
    c.error.pub.reset_error_mgr = jng_onReset;
    if (setjmp(c.error.jump)) return false;
    // Creation clears the whole record except the error pointer, so the destination and the
    // picture's fields have to be set after it.
    jpeg_CreateCompress(&c.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_compress_struct));
    c.created = true;
    c.dest.pub.init_destination = jng_initDestination;
    c.dest.pub.empty_output_buffer = jng_emptyOutputBuffer;
    c.dest.pub.term_destination = jng_termDestination;
    c.cinfo.dest = &c.dest.pub;
    c.cinfo.image_width = JDIMENSION(width);
    c.cinfo.image_height = JDIMENSION(height);
    c.cinfo.input_components = components;
    c.cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the colour space set above and include a quality of their own, hence
    // the order: colour space, defaults, quality.
    jpeg_set_defaults(&c.cinfo);
    jpeg_set_quality(&c.cinfo, quality, TRUE);
    jpeg_start_compress(&c.cinfo, TRUE);
    while (c.cinfo.next_scanline < c.cinfo.image_height) {
        if (!scan->nextRow()) {
            c.fetchFailed = true;
            return false;
        }
        const uint8_t* row = scan->getRow(0);
        if (components == 1) {
            // Pixels are four bytes in the order R, G, B, A. For x = 2 the alpha is row[11], while
            // the colour branch copies row[8] to row[10] into line[6] to line[8].
            for (int x = 0; x < width; ++x) line[x] = row[4 * x + 3];
        } else {
            for (int x = 0; x < width; ++x) {
                line[3 * x] = row[4 * x];
                line[3 * x + 1] = row[4 * x + 1];
                line[3 * x + 2] = row[4 * x + 2];
            }
        }
        JSAMPROW rows[1] = {line};
        // The row count returned needs no check: the destination never suspends, so the one row is
        // taken and next_scanline advances.
        jpeg_write_scanlines(&c.cinfo, rows, 1);
    }
    // Flushes the last part-full block through jng_termDestination; before this the collected
    // stream is incomplete.
    jpeg_finish_compress(&c.cinfo);
    jpeg_destroy_compress(&c.cinfo);
    c.created = false;
    return true;
}

// One channel set of the picture as a JPEG stream: 1 for the alpha, 3 for the colour.
P<IMemoryBlock> compress(IImage& image, int components, int quality) {
    const CRGBAPixelFormat rgba(32, 8, 0, 8, 8, 8, 16, 8, 24);
    // A fresh scan for each call, since a scan is used up row by row and save() needs the picture
    // twice.
    P<IImageScan> scan = image.getScan(rgba, nullptr, true, nullptr);
    const CImageSize size = image.getSize();
    if (size.width <= 0 || size.height <= 0)
        throw CMNGError(0, String(u"could not compress an empty picture"));

    auto collected = create<CMemoryIOStream>();
    auto block = create<CMemoryBlock>(kOutputBlockSize);
    // One row of samples: a picture 640 pixels wide needs 640 bytes for the alpha and 1920 for the
    // colour.
    std::vector<uint8_t> line(size_t(size.width) * size_t(components));
    // Heap-held, so the jump finds everything where setjmp left it.
    auto c = std::make_unique<Compression>();
    c->dest.stream = collected.get();
    c->dest.block = block.get();
    c->dest.failed = false;
    if (!runCompression(*c, scan.get(), line.data(), size.width, size.height, components, quality)) {
        if (c->fetchFailed) throw CMNGError(0, String(u"could not fetch scanlines from veskimage"));
        // Asked before libjpeg's message number, which a failed collect() does not set.
        if (c->dest.failed) throw CMNGError(0, String(u"could not collect the compressed picture"));
        throw CMNGError(0, String::fromStdString("libjpeg could not compress the picture (message " +
                                                 std::to_string(c->error.pub.msg_code) + ")"));
    }
    return collected->getBlock();
}

// libmng relies on its memory being zeroed, so plain malloc would not do.
extern "C" mng_ptr MNG_DECL jng_allocZeroed(mng_size_t size) { return std::calloc(1, size); }
extern "C" void MNG_DECL jng_freeMemory(mng_ptr memory, mng_size_t) { std::free(memory); }
extern "C" mng_bool MNG_DECL jng_traceCall(mng_handle, mng_int32, mng_int32, mng_pchar) { return MNG_TRUE; }
// Opening and closing do nothing but report success: the stream belongs to the caller of save()
// and stays open.
extern "C" mng_bool MNG_DECL jng_openStream(mng_handle) { return MNG_TRUE; }
extern "C" mng_bool MNG_DECL jng_closeStream(mng_handle) { return MNG_TRUE; }

// No exception may pass through libmng's frames: a failing stream is noted and the write refused.
extern "C" mng_bool MNG_DECL jng_writeData(mng_handle handle, mng_ptr buffer, mng_uint32 length, mng_uint32p written) {
    auto* data = static_cast<CJNGSaver::CUserData*>(mng_get_userdata(handle));
    *written = 0;
    try {
        if (length > 0) data->getStream()->write(buffer, int32_t(length));
        *written = length;
        return MNG_TRUE;
    } catch (...) {
        data->m_failed = true;
        return MNG_FALSE;
    }
}

struct HandleGuard {
    mng_handle handle = nullptr;
    ~HandleGuard() {
        if (handle) mng_cleanup(&handle);
    }
};

void check(mng_retcode code, int line) {
    if (code != 0) throw lineError(int32_t(code), line);
}

}  // namespace

void CJNGSaver::save(IImage& image, IOutStream& stream) {
    // Declared before the guard and so destroyed after it: the user data is still there if
    // mng_cleanup calls back.
    auto userData = create<CUserData>(&stream);
    HandleGuard guard;
    guard.handle = mng_initialize(userData.get(), jng_allocZeroed, jng_freeMemory, jng_traceCall);
    if (!guard.handle) throw CMNGError(0, String(u"call to mng_initialize failed"));
    mng_handle handle = guard.handle;
    check(mng_setcb_openstream(handle, jng_openStream), 183);
    check(mng_setcb_closestream(handle, jng_closeStream), 184);
    check(mng_setcb_writedata(handle, jng_writeData), 185);
    check(mng_create(handle), 186);

    const CImageSize size = image.getSize();
    check(mng_putchunk_jhdr(handle, mng_uint32(size.width), mng_uint32(size.height), MNG_COLORTYPE_JPEGCOLORA, 8,
                            MNG_COMPRESSION_BASELINEJPEG, MNG_INTERLACE_PROGRESSIVE, 8,
                            MNG_COMPRESSION_BASELINEJPEG, 0, 0),
          200);
    // The alpha's quality is fixed at 90; only the colour follows m_quality.
    P<IMemoryBlock> alpha = compress(image, 1, 90);
    check(mng_putchunk_jdaa(handle, mng_uint32(alpha->getSize()), alpha->getData()), 171);
    P<IMemoryBlock> colour = compress(image, 3, m_quality);
    check(mng_putchunk_jdat(handle, mng_uint32(colour->getSize()), colour->getData()), 129);
    check(mng_putchunk_iend(handle), 208);
    const mng_retcode written = mng_write(handle);
    if (written != 0) {
        // The flag is looked at first, so a failing stream is reported as such and not as a libmng
        // fault.
        if (userData->m_failed) throw CMNGError(int32_t(written), String(u"could not write the picture to the stream"));
        throw lineError(int32_t(written), 209);
    }
    // The guard gives up the handle first, so an error from this cleanup can be raised without a
    // second cleanup during unwinding.
    mng_handle finished = guard.handle;
    guard.handle = nullptr;
    check(mng_cleanup(&finished), 210);
}

}  // namespace vesk::gui::format::mng
