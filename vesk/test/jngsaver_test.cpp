// The JNG saver and the wx JNG image handler: round trips through the JNG loader and through wxImage,
// the written chunk layout, masks, registration and failing streams.
#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/mstream.h>

#include <cstring>
#include <string>

#include "imagecodec_support.h"
#include "test_support.h"
#include "vesk/Exception.h"
#include "vesk/gui/JngSaver.h"
#include "vesk/gui/PngLoader.h"
#include "vesk/gui/WxJngHandler.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace codectest;
using vesk::gui::format::mng::CJNGSaver;
using vesk::gui::format::mng::CMNGError;
using vesk::gui::format::mng::CMNGLoader;

namespace {

// Registered during static initialisation, before the tests run. GoogleTest owns the environment
// and deletes it; the variable exists so that the call is made.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_jngsaver_test"));

// Four bytes per pixel, with red in byte 0 and alpha in byte 3: makePicture writes pixels by that
// layout, and rgbaPixels copies rows of width * 4 bytes.
const CRGBAPixelFormat kRGBA(32, 8, 0, 8, 8, 8, 16, 8, 24);

// A brightness ramp of one hue: the chroma that JPEG subsamples stays constant, so every channel comes
// back within a step or two, and distinct channels show any mix-up of their order.
P<CRGBAImage> makePicture(int width, int height, bool withAlpha) {
    auto image = create<CRGBAImage>(CImageSize{width, height}, kRGBA);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = image->getFirstRow() + int64_t(y) * image->getStride();
        for (int x = 0; x < width; ++x) {
            // The largest picture here, 64 x 48, reaches 20 + 55 = 75, so blue peaks at 195 and
            // alpha at 30 + 63 + 94 = 187. From x + y = 232 on, blue would wrap past 255 and the
            // sharp edge would break the tolerance of 2.
            const int base = 20 + (x + y) / 2;
            row[4 * x] = uint8_t(base);
            row[4 * x + 1] = uint8_t(base + 60);
            row[4 * x + 2] = uint8_t(base + 120);
            row[4 * x + 3] = withAlpha ? uint8_t(30 + x + 2 * y) : 255;
        }
    }
    return image;
}

// The block is held while its bytes are copied, and the length is taken from the stream. A save
// that raises goes straight to the calling test.
Bytes saveToBytes(IImage& image) {
    auto stream = create<CMemoryIOStream>();
    CJNGSaver().save(image, *stream);
    const P<IMemoryBlock> block = stream->getBlock();
    return Bytes(block->getData(), block->getData() + stream->getSize());
}

P<IRGBAImage> loadJng(const Bytes& file) {
    CMNGLoader loader;
    IImageLoader& images = loader;
    P<IImage> image = images.load(memoryStream(file, "memory:///x.jng"), {});
    P<IRGBAImage> rgba;
    // Null when the loaded image is of another kind, so the caller has to check before using it.
    rgba = dynamicCast<IRGBAImage>(image.get());
    return rgba;
}

// The image's pixels in the saver's byte order.
Bytes rgbaPixels(IImage& image) {
    // Scanning in a fixed format makes images of different layouts comparable. Rows are appended
    // without padding, so equal sizes give vectors of equal length.
    P<IImageScan> scan = image.getScan(kRGBA);
    Bytes out;
    while (scan->nextRow()) {
        const uint8_t* row = scan->getRow(0);
        out.insert(out.end(), row, row + size_t(image.getSize().width) * 4);
    }
    return out;
}

// Reads four bytes, highest first, as PNG-style chunks store their numbers: 0, 0, 0, 20 gives 20.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Refuses everything after the first limit bytes.
class CFailingOutStream : public CObject, public virtual IOutStream {
public:
    explicit CFailingOutStream(int64_t limit) : m_limit(limit) {}
    int64_t getPosition() override { return m_written; }
    int64_t getSize() override { return m_written; }
    bool isClosed() override { return false; }
    void close() override {}
    P<IURI> getURI() override { return nullptr; }
    void write(const void*, int32_t count) override {
        // A write that would cross the limit is refused whole and counts nothing: with a limit of
        // 40 and 36 bytes written, a write of 8 raises although 4 would fit. A limit of 0 fails at
        // the first byte.
        if (m_written + count > m_limit) throw CStreamError(String(u"disk full"), nullptr);
        m_written += count;
    }
    int32_t writeSome(const void* buffer, int32_t count) override {
        write(buffer, count);
        return count;
    }
    void flush() override {}

private:
    int64_t m_limit;
    int64_t m_written = 0;
};

// A wx stream that cannot tell its size, like a pipe.
class CUnsizedInputStream : public wxInputStream {
public:
    explicit CUnsizedInputStream(Bytes bytes) : m_bytes(std::move(bytes)) {}
    wxFileOffset GetLength() const override { return wxInvalidOffset; }
    size_t GetSize() const override { return 0; }
    bool IsSeekable() const override { return false; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override {
        const size_t n = std::min(size, m_bytes.size() - m_pos);
        // End of file is reported once nothing is left, so the last partial read still delivers
        // its bytes without an error.
        if (n == 0) {
            m_lasterror = wxSTREAM_EOF;
            return 0;
        }
        std::memcpy(buffer, m_bytes.data() + m_pos, n);
        m_pos += n;
        return n;
    }

private:
    Bytes m_bytes;
    size_t m_pos = 0;
};

// Takes a few bytes, then reports a write error.
class CBrokenOutputStream : public wxOutputStream {
protected:
    size_t OnSysWrite(const void*, size_t size) override {
        // Once the total would pass 64 bytes the whole write is refused. wx learns of it through
        // m_lasterror and the returned 0, not through an exception.
        if (m_taken + size > 64) {
            m_lasterror = wxSTREAM_WRITE_ERROR;
            return 0;
        }
        m_taken += size;
        return size;
    }

private:
    size_t m_taken = 0;
};

struct RoundTrip {
    const char* name;
    int width;
    int height;
    bool withAlpha;
};

// 17 x 9 is no multiple of JPEG's 8 x 8 blocks, so the padding of the last blocks must not leak
// into the result; 1 x 1 is the extreme of that.
const RoundTrip kRoundTrips[] = {
    {"opaque", 64, 48, false},
    {"alpha", 64, 48, true},
    {"odd size", 17, 9, true},
    {"single pixel", 1, 1, true},
};

TEST(JngSaver, SavedPicturesLoadBackWithinJpegTolerance) {
    for (const auto& c : kRoundTrips) {
        SCOPED_TRACE(c.name);
        auto picture = makePicture(c.width, c.height, c.withAlpha);
        P<IRGBAImage> loaded = loadJng(saveToBytes(*picture));
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->getSize(), (CImageSize{c.width, c.height}));
        // The limit is 2 steps out of 255 on each channel, alpha included, since the alpha is
        // stored as JPEG as well.
        EXPECT_LE(maxDifference(rgbaPixels(*loaded), rgbaPixels(*picture)), 2);
    }
}

TEST(JngSaver, WritesHeaderAlphaColourAndEndInOrder) {
    auto picture = makePicture(20, 10, true);
    const Bytes file = saveToBytes(*picture);
    const uint8_t signature[8] = {0x8B, 'J', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_GT(file.size(), 8u);
    EXPECT_EQ(std::memcmp(file.data(), signature, 8), 0);
    std::vector<std::string> chunks;
    // Walks the chunks behind the 8-byte signature. Each is a 4-byte length, a 4-byte name, the
    // data and a 4-byte checksum, so 12 bytes come on top of the data.
    size_t at = 8;
    while (at + 12 <= file.size()) {
        const uint32_t length = be32(&file[at]);
        const std::string name(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunks.push_back(name);
        if (name == "JHDR") {
            // The two sizes take 8 of the 16 bytes and the comparison below covers the other 8.
            // The ASSERT stops the test before they are read if the chunk has another length.
            ASSERT_EQ(length, 16u);
            const uint8_t* d = &file[at + 8];
            EXPECT_EQ(be32(d), 20u);
            EXPECT_EQ(be32(d + 4), 10u);
            const uint8_t expected[8] = {14, 8, 8, 8, 8, 8, 0, 0};
            EXPECT_EQ(std::memcmp(d + 8, expected, 8), 0);
        }
        if (name == "JDAA" || name == "JDAT") {
            // Each holds a whole JPEG stream.
            EXPECT_EQ(file[at + 8], 0xFF);
            EXPECT_EQ(file[at + 9], 0xD8);
        }
        // JHDR at offset 8 with 16 data bytes puts the next chunk at 8 + 12 + 16 = 36.
        at += 12 + length;
    }
    // Ending exactly at the file's size rules out a cut-off last chunk and stray bytes after IEND.
    EXPECT_EQ(at, file.size());
    EXPECT_EQ(chunks, (std::vector<std::string>{"JHDR", "JDAA", "JDAT", "IEND"}));
}

TEST(JngSaver, PicturesThatCannotBeWrittenRaiseMngErrors) {
    struct Case {
        const char* name;
        int width;
        int height;
        int64_t streamLimit;
    };
    // The first two cases give the stream ample room, so the picture's size has to cause the
    // error: JPEG stores sizes in 16 bits, which 70000 exceeds. In the last case the signature and
    // JHDR take 36 bytes, so a limit of 40 runs out in the chunk after them.
    const Case cases[] = {
        {"empty picture", 0, 0, 1 << 20},
        {"wider than JPEG allows", 70000, 1, 1 << 20},
        {"stream fails at once", 8, 8, 0},
        {"stream fails midway", 8, 8, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto picture = create<CRGBAImage>(CImageSize{c.width, c.height}, kRGBA);
        picture->fill(0x112233, 1.0);
        auto stream = create<CFailingOutStream>(c.streamLimit);
        // The stream raises a CStreamError, but callers of the saver are to see a CMNGError,
        // whichever side failed.
        EXPECT_THROW(CJNGSaver().save(*picture, *stream), CMNGError);
    }
}

class WxJng : public ::testing::Test {
protected:
    // Runs before each test of the fixture; wx's handler list is global, so the handler is usually
    // there already and must not be added twice.
    void SetUp() override { wxjng::registerJngHandler(); }

    static wxImage roundTrip(const wxImage& image) {
        wxMemoryOutputStream out;
        // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns
        // void. After a failure the returned image may be invalid.
        EXPECT_TRUE(image.SaveFile(out, wxjng::toWxBitmapType(wxjng::kJngBitmapType)));
        const size_t size = out.GetLength();
        Bytes bytes(size);
        out.CopyTo(bytes.data(), size);
        // The input stream reads straight from the vector without copying it, so bytes has to
        // outlive it.
        wxMemoryInputStream in(bytes.data(), bytes.size());
        wxImage loaded;
        EXPECT_TRUE(loaded.LoadFile(in, wxjng::toWxBitmapType(wxjng::kJngBitmapType)));
        return loaded;
    }

    static wxImage gradient(int width, int height) {
        // The false leaves the pixels uninitialised, which is fine because the loops set each one.
        // For 40 x 30 the ramp adds at most 34, so red ends at 164 and nothing wraps.
        wxImage image(width, height, false);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.SetRGB(x, y, uint8_t(130 + (x + y) / 2), uint8_t(70 + (x + y) / 2), uint8_t(10 + (x + y) / 2));
        return image;
    }
};

// Counts by MIME type and not by name, so a foreign handler for the same type is included.
int countJngHandlers() {
    int count = 0;
    for (auto node = wxImage::GetHandlers().GetFirst(); node; node = node->GetNext())
        if (static_cast<wxImageHandler*>(node->GetData())->GetMimeType() == wxT("image/x-jng")) ++count;
    return count;
}

TEST_F(WxJng, RegisteringAgainKeepsOneHandler) {
    // SetUp has registered the handler already, so these are further calls and the count must stay
    // at 1.
    wxjng::registerJngHandler();
    wxjng::registerJngHandler();
    EXPECT_EQ(countJngHandlers(), 1);
    wxImageHandler* handler = wxImage::FindHandler(wxjng::toWxBitmapType(wxjng::kJngBitmapType));
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(handler->GetName(), wxT("jng ImageHandler"));
    EXPECT_EQ(handler->GetExtension(), wxT(".jng"));
    // Inside the range of wx's enumeration (0 to 63), and no type of wx's own.
    EXPECT_GT(int(handler->GetType()), int(wxBITMAP_TYPE_ANY));
    EXPECT_LT(int(handler->GetType()), 64);
    // Numbers of wx's own types pass through, while values outside the enumeration become the
    // invalid type.
    EXPECT_EQ(wxjng::toWxBitmapType(17), wxBITMAP_TYPE_JPEG);
    EXPECT_EQ(wxjng::toWxBitmapType(-1), wxBITMAP_TYPE_INVALID);
    EXPECT_EQ(wxjng::toWxBitmapType(2000), wxBITMAP_TYPE_INVALID);
}

TEST_F(WxJng, AForeignHandlerForTheTypeIsLeftAlone) {
    wxImageHandler* ours = wxImage::FindHandlerMime(wxT("image/x-jng"));
    // Removal is by name and deletes the handler, so ours must not be used after this line.
    ASSERT_TRUE(wxImage::RemoveHandler(ours->GetName()));
    // Created with new because wx's handler list takes ownership. Any handler class would do: what
    // counts is the MIME type set below.
    auto* foreign = new wxPNGHandler();
    foreign->SetName(wxT("foreign jng"));
    foreign->SetMimeType(wxT("image/x-jng"));
    wxImage::AddHandler(foreign);
    wxjng::registerJngHandler();
    // One handler, the foreign one, means that registering found the type taken and added nothing.
    EXPECT_EQ(countJngHandlers(), 1);
    EXPECT_EQ(wxImage::FindHandlerMime(wxT("image/x-jng")), foreign);
    // Deletes the foreign handler; registering again then puts the real one back into the global
    // list, which the other tests use as well.
    wxImage::RemoveHandler(wxT("foreign jng"));
    wxjng::registerJngHandler();
    EXPECT_EQ(countJngHandlers(), 1);
}

TEST_F(WxJng, ImagesKeepSizeColourAndAlpha) {
    wxImage image = gradient(40, 30);
    // Gives the image an alpha channel, which must exist before single values can be set. The
    // values run from 20 to 20 + 39 + 58 = 117.
    image.SetAlpha();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) image.SetAlpha(x, y, uint8_t(20 + x + 2 * y));
    wxImage loaded = roundTrip(image);
    ASSERT_TRUE(loaded.IsOk());
    ASSERT_EQ(loaded.GetWidth(), 40);
    ASSERT_EQ(loaded.GetHeight(), 30);
    ASSERT_TRUE(loaded.HasAlpha());
    // Collects the largest error over all pixels and channels, so a failure prints one number and
    // not thousands of lines.
    int worst = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            worst = std::max(worst, std::abs(int(loaded.GetRed(x, y)) - int(image.GetRed(x, y))));
            worst = std::max(worst, std::abs(int(loaded.GetGreen(x, y)) - int(image.GetGreen(x, y))));
            worst = std::max(worst, std::abs(int(loaded.GetBlue(x, y)) - int(image.GetBlue(x, y))));
            worst = std::max(worst, std::abs(int(loaded.GetAlpha(x, y)) - int(image.GetAlpha(x, y))));
        }
    EXPECT_LE(worst, 2);
}

TEST_F(WxJng, WithoutAlphaOrMaskEveryPixelIsOpaque) {
    wxImage loaded = roundTrip(gradient(16, 16));
    ASSERT_TRUE(loaded.HasAlpha());
    // The loaded image has an alpha channel even though the source had none. 253 instead of 255
    // allows for the loss in JPEG.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_GE(loaded.GetAlpha(x, y), 253) << x << "," << y;
}

TEST_F(WxJng, MaskColouredPixelsBecomeTransparent) {
    // Whole 8x8 blocks, so JPEG keeps the mask's edges.
    wxImage image(32, 32, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // A chequerboard of 8 x 8 squares: (0, 0) gives 0 and is masked, (8, 0) gives 1 and is
            // not, (8, 8) gives 2 and is masked again.
            const bool masked = (x / 8 + y / 8) % 2 == 0;
            image.SetRGB(x, y, masked ? 255 : 10, masked ? 0 : 200, masked ? 255 : 30);
        }
    // Must be exactly the colour written to the masked squares above, since a mask goes by colour
    // and not by position.
    image.SetMaskColour(255, 0, 255);
    wxImage loaded = roundTrip(image);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool masked = (x / 8 + y / 8) % 2 == 0;
            if (masked)
                ASSERT_LE(loaded.GetAlpha(x, y), 2) << x << "," << y;
            else
                ASSERT_GE(loaded.GetAlpha(x, y), 253) << x << "," << y;
        }
}

TEST_F(WxJng, StreamsOfUnknownSizeAreReadToTheirEnd) {
    auto picture = makePicture(24, 12, true);
    // Both size queries of this stream yield nothing usable, so the handler has to read until end
    // of file to get the whole picture.
    CUnsizedInputStream in(saveToBytes(*picture));
    wxImage loaded;
    ASSERT_TRUE(loaded.LoadFile(in, wxjng::toWxBitmapType(wxjng::kJngBitmapType)));
    EXPECT_EQ(loaded.GetWidth(), 24);
    EXPECT_EQ(loaded.GetHeight(), 12);
}

TEST_F(WxJng, BadInputAndFailingOutputAnswerFalse) {
    const char garbage[] = "not a picture at all, just some text";
    wxMemoryInputStream in(garbage, sizeof garbage);
    wxImage loaded;
    // Silences wx's log messages for the rest of the scope, as the failures here are expected.
    wxLogNull quiet;
    EXPECT_FALSE(loaded.LoadFile(in, wxjng::toWxBitmapType(wxjng::kJngBitmapType)));
    EXPECT_FALSE(loaded.IsOk());
    wxImageHandler* handler = wxImage::FindHandler(wxjng::toWxBitmapType(wxjng::kJngBitmapType));
    // A new stream, because the failed LoadFile may have moved the first one.
    wxMemoryInputStream probe(garbage, sizeof garbage);
    EXPECT_FALSE(handler->CanRead(probe));

    CBrokenOutputStream broken;
    // The stream takes at most 64 bytes, so the error comes after saving has begun and must still
    // end in false, not in an exception.
    EXPECT_FALSE(gradient(32, 32).SaveFile(broken, wxjng::toWxBitmapType(wxjng::kJngBitmapType)));
}

// The fuzz sweep's MNG reached libmng through the handler as well.
TEST_F(WxJng, HostileFilesAnswerFalse) {
    wxLogNull quiet;
    for (const char* name : {"mng-embedded-ihdr-huge.mng", "jng-height-zero.jng", "mng-term-loop-no-delay.mng"}) {
        SCOPED_TRACE(name);
        const Bytes file = readFile(vesk::test::dataFile(name));
        // Without this check a missing test file would pass unnoticed, because loading empty data
        // fails too.
        ASSERT_FALSE(file.empty());
        wxMemoryInputStream in(file.data(), file.size());
        wxImage loaded;
        EXPECT_FALSE(loaded.LoadFile(in, wxjng::getJngBitmapType()));
        EXPECT_FALSE(loaded.IsOk());
    }
}

TEST_F(WxJng, CanReadRecognisesJng) {
    auto picture = makePicture(8, 8, false);
    const Bytes file = saveToBytes(*picture);
    wxMemoryInputStream in(file.data(), file.size());
    EXPECT_TRUE(wxImage::FindHandler(wxjng::toWxBitmapType(wxjng::kJngBitmapType))->CanRead(in));
    // Asking must leave the stream where it was, so that a LoadFile on the same stream still finds
    // the signature.
    EXPECT_EQ(in.TellI(), 0);
}

}  // namespace
