/*
 * Connects the toolkit's JNG loader and saver to wxImage. Two adapters present wx streams as the
 * toolkit's input and output streams, and the handler passes them to the loader or saver and
 * converts pixels between wx's separate RGB and alpha planes and packed 32-bit pixels. Toolkit
 * exceptions raised while reading or saving end in the handler, which reports them as false. The
 * handler takes effect once registerJngHandler has entered it in wx's handler list.
 */
#include "vesk/gui/WxJngHandler.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/URI.h"

namespace wxjng {

using namespace vesk;
using vesk::gui::CImageSize;
using vesk::gui::CRGBAImage;
using vesk::gui::CRGBAPixelFormat;
using vesk::gui::IImage;
using vesk::gui::IImageScan;

// ---- input

// A stream that cannot tell its position (a pipe) is placed by the bytes read through here.
int64_t CStreamConverter::getPosition() {
    const wxFileOffset position = m_stream->TellI();
    return position == wxInvalidOffset ? m_consumed : int64_t(position);
}

int64_t CStreamConverter::getSize() { return int64_t(uint32_t(m_stream->GetSize())); }

bool CStreamConverter::isClosed() { return !m_stream->CanRead(); }

// A wx stream carries no name, so every stream reports this same fixed URI; it does not lead to
// the data.
P<IURI> CStreamConverter::getURI() { return create<CURI>(String(u"file:///c:/dummy/dummy.jng")); }

// All or nothing for the caller: a short read raises CEndOfStreamError, though the bytes that did
// arrive are already taken from the stream and counted.
void CStreamConverter::readFully(void* buffer, int32_t count) {
    if (count <= 0) return;
    if (read(buffer, count) != count) throw CEndOfStreamError(nullptr);
}

// May return less than count, down to 0 at the end of the stream. Only the bytes that arrived are
// added to m_consumed, which getPosition falls back on.
int32_t CStreamConverter::read(void* buffer, int32_t count) {
    if (count <= 0) return 0;
    m_stream->Read(buffer, size_t(count));
    const int32_t got = int32_t(m_stream->LastRead());
    m_consumed += got;
    return got;
}

int32_t CStreamConverter::readSome(void* buffer, int32_t count) { return read(buffer, count); }

// Skips by reading into a scratch buffer instead of seeking, so it also works on a pipe and keeps
// m_consumed right. The buffer is as large as the skip. A stream that ends early raises an error
// here, whereas skip returns the shorter count.
void CStreamConverter::skipFully(int32_t count) {
    if (count <= 0) return;
    std::vector<uint8_t> scratch(static_cast<size_t>(count));
    readFully(scratch.data(), count);
}

int32_t CStreamConverter::skip(int32_t count) {
    if (count <= 0) return 0;
    std::vector<uint8_t> scratch(static_cast<size_t>(count));
    return read(scratch.data(), count);
}

int32_t CStreamConverter::skipSome(int32_t count) {
    if (count <= 0) return 0;
    std::vector<uint8_t> scratch(static_cast<size_t>(count));
    return readSome(scratch.data(), count);
}

// wx reports the end only after a read has run into it, so this can still be false when the last
// byte has just been taken.
bool CStreamConverter::isEndOfStream() { return m_stream->Eof(); }

// ---- output

int64_t COutStreamConverter::getPosition() { return int64_t(m_stream->TellO()); }

int64_t COutStreamConverter::getSize() { return int64_t(m_stream->GetLength()); }

bool COutStreamConverter::isClosed() { return !m_stream->IsOk(); }

void COutStreamConverter::close() { m_stream->Close(); }

void COutStreamConverter::write(const void* buffer, int32_t count) {
    if (count <= 0) return;
    m_stream->Write(buffer, size_t(count));
    // A write that does not take everything is an error, not a silently shorter file.
    if (m_stream->LastWrite() != size_t(count))
        throw CStreamError(String(u"could not write to the wx stream"), nullptr);
}

// Never writes just a part: write either takes everything or throws, so the full count is the
// right answer.
int32_t COutStreamConverter::writeSome(const void* buffer, int32_t count) {
    write(buffer, count);
    return count;
}

// ---- handler

CwxJngImageHandler::CwxJngImageHandler()
    : m_loader(create<vesk::gui::format::mng::CMNGLoader>()), m_saver(create<vesk::gui::format::mng::CJNGSaver>()) {
    SetName(wxT("jng ImageHandler"));
    SetExtension(wxT(".jng"));
    SetMimeType(wxT("image/x-jng"));
    SetType(getJngBitmapType());
}

CwxJngImageHandler::~CwxJngImageHandler() {
    m_loader = nullptr;
    m_saver = nullptr;
}

namespace {

// Reset clears the error state an earlier read may have left, such as end of file, but does not
// rewind; loading starts at the current position. Failure shows as null or as an exception, and
// both callers handle both.
P<IImage> tryRead(vesk::gui::format::mng::CMNGLoader& loader, wxInputStream& stream) {
    stream.Reset();
    auto converter = create<CStreamConverter>(&stream);
    P<IInStream> in = converter;
    return static_cast<vesk::gui::IImageLoader&>(loader).tryLoad(in, PFrail<IValueList>());
}

}  // namespace

bool CwxJngImageHandler::LoadFile(wxImage* image, wxInputStream& stream, bool, int) {
    if (!image) return false;
    // The old picture goes first, so after any later failure the caller holds no valid image
    // rather than the previous one.
    image->Destroy();
    try {
        P<IImage> loaded = tryRead(*m_loader, stream);
        if (!loaded) return false;
        // The pairs are width and shift for red, green, blue and alpha. On a little-endian machine
        // a pixel 0x80FF4020 lies in memory as 20 40 FF 80, so the loop below takes red from byte
        // 2, green from 1, blue from 0 and alpha from 3.
        const CRGBAPixelFormat bgra(32, 8, 16, 8, 8, 8, 0, 8, 24);
        P<IImageScan> scan = loaded->tryGetScan(bgra, nullptr, true, nullptr);
        if (!scan) return false;
        const CImageSize size = loaded->getSize();
        if (!image->Create(size.width, size.height, true)) return false;
        // Adds the alpha plane, which needs the image made by Create. The plane pointers are
        // fetched only after both calls, when the buffers exist.
        image->SetAlpha();
        unsigned char* rgb = image->GetData();
        unsigned char* alpha = image->GetAlpha();
        while (scan->nextRow()) {
            const int32_t y = scan->getCurrentRow();
            // The scan names the row it delivers, so rows are placed by number, not by arrival. A
            // number outside the picture is skipped, since it would point outside both planes.
            if (y < 0 || y >= size.height) continue;
            const uint8_t* row = scan->getRow(0);
            // The factors are widened before multiplying so that the offset of a large picture
            // does not overflow 32 bits.
            unsigned char* out = rgb + size_t(y) * size_t(size.width) * 3;
            unsigned char* outAlpha = alpha + size_t(y) * size_t(size.width);
            for (int32_t x = 0; x < size.width; ++x) {
                out[3 * x] = row[4 * x + 2];
                out[3 * x + 1] = row[4 * x + 1];
                out[3 * x + 2] = row[4 * x];
                outAlpha[x] = row[4 * x + 3];
            }
        }
        return true;
    } catch (const CException&) {
        // wx's callers are not ready for exceptions; what could not be read is not there.
        image->Destroy();
        return false;
    }
}

// The test is a complete load attempt whose picture is dropped, so it costs as much as loading.
// The stream is left where the loader stopped; putting it back is up to the caller.
bool CwxJngImageHandler::DoCanRead(wxInputStream& stream) {
    try {
        return bool(tryRead(*m_loader, stream));
    } catch (const CException&) {
        return false;
    }
}

bool CwxJngImageHandler::SaveFile(wxImage* image, wxOutputStream& stream, bool) {
    if (!image || !image->IsOk()) return false;
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    const unsigned char* rgb = image->GetData();
    const unsigned char* alpha = image->HasAlpha() ? image->GetAlpha() : nullptr;
    // The mask colour counts only for an image without an alpha plane; where both exist, alpha
    // decides.
    const bool masked = !alpha && image->HasMask();
    const unsigned char maskRed = masked ? image->GetMaskRed() : 0;
    const unsigned char maskGreen = masked ? image->GetMaskGreen() : 0;
    const unsigned char maskBlue = masked ? image->GetMaskBlue() : 0;

    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
        uint32_t a = 255;
        if (alpha)
            a = alpha[i];
        else if (masked && r == maskRed && g == maskGreen && b == maskBlue)
            a = 0;
        // Red goes into the lowest byte, matching the shifts 0, 8, 16 and 24 of the format below:
        // r 0x11, g 0x22, b 0x33 and a 0xFF give 0xFF332211.
        pixels[i] = r | (g << 8) | (b << 16) | (a << 24);
    }
    try {
        const CRGBAPixelFormat rgba(32, 8, 0, 8, 8, 8, 16, 8, 24);
        auto picture = create<CRGBAImage>(pixels.data(), CImageSize{width, height}, rgba, width * 4, false);
        auto out = create<COutStreamConverter>(&stream);
        // The saver writes straight to the caller's stream, so a failure part way returns false
        // but leaves the bytes already written there.
        m_saver->save(*picture, *out);
        return true;
    } catch (const CException&) {
        return false;
    }
}

// One above the highest type wx defines, so it does not collide with a built-in format.
wxBitmapType getJngBitmapType() { return static_cast<wxBitmapType>(int(wxBITMAP_TYPE_ANY) + 1); }

wxBitmapType toWxBitmapType(int type) {
    // Tested before the range check, so the program's own JNG number is mapped whatever its value.
    // Other numbers pass unchanged from 0 up to wxBITMAP_TYPE_ANY, and the rest, such as -1,
    // become invalid.
    if (type == kJngBitmapType) return getJngBitmapType();
    if (type >= 0 && type <= int(wxBITMAP_TYPE_ANY)) return static_cast<wxBitmapType>(type);
    return wxBITMAP_TYPE_INVALID;
}

// Can be called repeatedly: a handler with this MIME type, which the constructor sets, ends the
// search without adding a second one.
void registerJngHandler() {
    for (wxList::compatibility_iterator node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext()) {
        auto* handler = static_cast<wxImageHandler*>(node->GetData());
        if (handler && handler->GetMimeType() == wxT("image/x-jng")) return;
    }
    // wx takes ownership of the handler and deletes it when it cleans up its list, so it must come
    // from new and must not be deleted here.
    wxImage::AddHandler(new CwxJngImageHandler());
}

}  // namespace wxjng
