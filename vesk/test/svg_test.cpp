// The SVG image loader: sizes from the document and from the options, colours at sample points, the
// extension test, documents that are no drawing, and loads from worker threads.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "imagecodec_support.h"
#include "test_support.h"
#include "vesk/Exception.h"
#include "vesk/ValueList.h"
#include "vesk/gui/SvgLoader.h"
#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/System.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace codectest;
using vesk::gui::format::svg::CSvgLoader;

namespace {

// This initialiser runs before main starts the tests, which is when googletest wants its global
// environments registered. The framework takes ownership of the object, so nothing here deletes
// it; the pointer exists to give the call a place at namespace scope.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_svg_test"));

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Red left half, green right half, a blue square in the middle of the bottom half.
const char* const kHalves =
    "<?xml version=\"1.0\"?>\n<!-- halves -->\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"50\">"
    "<rect x=\"0\" y=\"0\" width=\"50\" height=\"50\" fill=\"#ff0000\"/>"
    "<rect x=\"50\" y=\"0\" width=\"50\" height=\"50\" fill=\"#00ff00\"/>"
    "<rect x=\"40\" y=\"30\" width=\"20\" height=\"20\" fill=\"#0000ff\"/></svg>";

// The rectangle of 10000 x 10000 is larger than the sizes these documents ask for, so a pixel
// inside the picture is red and the image size follows from rootAttributes alone.
std::string redDocument(const std::string& rootAttributes) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes +
           "><rect x=\"0\" y=\"0\" width=\"10000\" height=\"10000\" fill=\"red\"/></svg>";
}

struct Sample {
    int x;
    int y;
    uint32_t rgba;  // red in the lowest byte
};

struct SizeCase {
    const char* name;
    std::string document;
    int optionWidth;  // 0: no options
    int optionHeight;
    CImageSize expected;
    std::vector<Sample> samples;
};

// The row offset is computed in 64 bits from the stride, and the four bytes are joined by shifts,
// so the result does not depend on the byte order of the machine. Opaque red is stored as FF 00 00
// FF and comes out as 0xFF0000FF.
uint32_t pixelAt(const IRGBAImage& image, int x, int y) {
    const uint8_t* p = image.getFirstRow() + int64_t(y) * image.getStride() + 4 * x;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The options exist only when width is not zero, so a height given alone is ignored, while a
// negative width still reaches the loader. Exceptions from load pass through, which the error
// tests rely on. Callers check the result for null before they use it.
P<IRGBAImage> loadDocument(const std::string& document, int width = 0, int height = 0,
                           const char* uri = "memory:///picture.svg") {
    CSvgLoader loader;
    P<IValueList> options;
    if (width) {
        options = create<CValueList>();
        options->setInt(String(u"width"), width);
        options->setInt(String(u"height"), height);
    }
    // options is declared outside the if, so the list is still alive while load uses the pointer
    // taken from it. With no width the pointer is null.
    P<IImage> image = loader.load(memoryStream(bytesOf(document), uri), PFrail<IValueList>(options.get(), true));
    P<IRGBAImage> rgba;
    rgba = dynamicCast<IRGBAImage>(image.get());
    return rgba;
}

TEST(SvgLoader, RasterisesAtTheDocumentOrRequestedSize) {
    // Alpha sits in the top byte, so the three colours are opaque and clear is a pixel with all
    // four channels at zero.
    const uint32_t red = 0xFF0000FF, green = 0xFF00FF00, blue = 0xFFFF0000, clear = 0;
    // In the second case 100 x 50 goes into 200 x 200: the factors are 2 and 4, and 2 wins. The
    // drawing then fills the upper 200 x 100, so row 99 still belongs to the blue square (rows 60
    // to 99) while row 101 is clear. The picture keeps the full requested size and is not centred.
    const SizeCase cases[] = {
        {"document size", kHalves, 0, 0, {100, 50}, {{10, 10, red}, {90, 10, green}, {50, 40, blue}, {45, 5, red}}},
        {"scaled by the smaller factor", kHalves, 200, 200, {200, 200},
         {{20, 20, red}, {180, 20, green}, {100, 80, blue}, {100, 99, blue}, {100, 101, clear}, {10, 190, clear}}},
        {"shrunk", kHalves, 50, 25, {50, 25}, {{5, 5, red}, {45, 5, green}, {25, 20, blue}}},
        {"fraction truncated", redDocument("width=\"99.9\" height=\"10.7\""), 0, 0, {99, 10}, {{98, 9, red}}},
        {"view box only", redDocument("viewBox=\"0 0 40 20\""), 0, 0, {40, 20}, {{39, 19, red}}},
        {"inches at 96 dpi", redDocument("width=\"1in\" height=\"0.5in\""), 0, 0, {96, 48}, {{95, 47, red}}},
        {"percent falls back to the view box", redDocument("width=\"100%\" height=\"100%\" viewBox=\"0,0,30,12\""),
         0, 0, {30, 12}, {{0, 0, red}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        P<IRGBAImage> image = loadDocument(c.document, c.optionWidth, c.optionHeight);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->getSize(), c.expected);
        // pixelAt takes four bytes per pixel with red first and alpha last. Checking the format
        // first tells a wrong layout apart from a wrong colour.
        const auto format = image->getRGBAPixelFormat();
        EXPECT_EQ(format->getBitsPerPixel(), 32);
        EXPECT_EQ(format->getRedShift(), 0);
        EXPECT_EQ(format->getBlueShift(), 16);
        EXPECT_EQ(format->getAlphaShift(), 24);
        EXPECT_EQ(image->getStride(), c.expected.width * 4);
        for (const auto& s : c.samples)
            EXPECT_EQ(pixelAt(*image, s.x, s.y), s.rgba) << "at " << s.x << "," << s.y;
    }
}

// A name with another extension, or a stream without a name, makes tryLoad return null although
// the content is a good drawing. Upper case is accepted, and load draws the same bytes under a
// .png name.
TEST(SvgLoader, OnlyTheTryFormsTestTheExtension) {
    CSvgLoader loader;
    EXPECT_FALSE(loader.tryLoad(memoryStream(bytesOf(kHalves), "memory:///picture.png"), {}));
    EXPECT_FALSE(loader.tryLoad(memoryStream(bytesOf(kHalves)), {}));
    EXPECT_TRUE(loader.tryLoad(memoryStream(bytesOf(kHalves), "memory:///PICTURE.SVG"), {}));
    P<IRGBAImage> image = loadDocument(kHalves, 0, 0, "memory:///picture.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{100, 50}));
    EXPECT_FALSE(loader.tryLoad(CURI(String(u"file:///nowhere/picture.png")), {}));
    P<IConstEnum> extensions = loader.getFileExtensions();
    // This has to hold before nextConst is called, hence ASSERT and not EXPECT.
    ASSERT_TRUE(extensions->hasMore());
    EXPECT_EQ(String(const_cast<IString*>(dynamicCast<IString>(extensions->nextConst().get()))), String(u".svg"));
    EXPECT_FALSE(extensions->hasMore());
}

// Whatever is wrong with the content, load raises one and the same text, and tryLoad turns that
// error into null.
TEST(SvgLoader, DocumentsWithoutADrawingRaiseParseErrors) {
    const std::string cases[] = {
        "",
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><title>nothing</title></svg>",
        "this is plain text, no markup",
        "\x89PNG\r\n\x1a\n binary",
        "<svg width=\"10\" height=\"10\"><rect width=\"5\" height=",
        "<svg xmlns=\"http://www.w3.org/2000/svg\"><title>no size</title></svg>",
    };
    CSvgLoader loader;
    for (const auto& document : cases) {
        SCOPED_TRACE(document);
        try {
            loadDocument(document);
            // ADD_FAILURE does not leave the test, so the remaining documents are still tried.
            ADD_FAILURE() << "no error";
        } catch (const CError& error) {
            EXPECT_EQ(error.getText(), String(u"could not parse svg image"));
        }
        // The name ends in .svg, so the extension test passes and the null comes from the parse
        // error.
        EXPECT_FALSE(loader.tryLoad(memoryStream(bytesOf(document), "memory:///bad.svg"), {}));
    }
}

TEST(SvgLoader, SizesThatDescribeNoPictureAreRefused) {
    // The widths are all nonzero, since loadDocument would drop the options otherwise. The last
    // pair would need 100000 x 100000 x 4 bytes, which is 40 GB and far above what 32 bits can
    // count.
    const int sizes[][2] = {{-5, 10}, {10, 0}, {100000, 100000}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size[0]);
        EXPECT_THROW(loadDocument(kHalves, size[0], size[1]), CException);
    }
    // 16384 x 16384 would hold three copies of 1 GiB; a height of 1e30 is clamped before it becomes an int.
    for (const char* name : {"svg-16384-square.svg", "svg-height-1e30.svg"}) {
        SCOPED_TRACE(name);
        // No options are passed, so the size refused here comes from the document itself.
        EXPECT_THROW(loadDocument(vesk::test::readAll(vesk::test::dataFile(name))), CInvalidArgError);
    }
}

TEST(SvgLoader, MissingFilesRaiseStreamErrorsAndTryGivesNull) {
    CSvgLoader loader;
    const std::string missing = "file://" + scratchDir() + "/missing.svg";
    const CURI uri{String::fromStdString(missing)};
    EXPECT_THROW(loader.load(uri, {}), CException);
    EXPECT_FALSE(loader.tryLoad(uri, {}));
    // The same form of URI works for a file that exists, so the null above was caused by the
    // missing file and not by the way the URI is written.
    writeFile(scratchDir() + "/present.svg", bytesOf(kHalves));
    P<IImage> image = loader.tryLoad(CURI(String::fromStdString("file://" + scratchDir() + "/present.svg")), {});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{100, 50}));
}

TEST(SvgLoader, WorkerThreadsLoadThroughTheGuiThread) {
    // The runner is fetched on this thread first, so the worker's use of it is not the first one
    // in this test.
    getGlobal<vesk::win32::CMainThreadRunner>();
    // done is atomic because the loop below reads it while the worker is running. image and failed
    // are plain variables, since they are read after the join.
    std::atomic<bool> done{false};
    P<IRGBAImage> image;
    bool failed = false;
    std::thread worker([&] {
        // An exception that left the thread function would end the whole program, so it is turned
        // into a flag.
        try {
            image = loadDocument(kHalves, 20, 10);
        } catch (...) {
            failed = true;
        }
        // Set on the GUI thread, so the pump below is still running when this call is served.
        getGlobal<vesk::win32::CMainThreadRunner>()->run([&] { done = true; });
    });
    while (!done) vesk::win32::CSystem::pumpMessage();
    // Joining before the pump loop could block for ever, because the worker's calls are served by
    // this thread's messages. Once the join returns, the worker's writes to image and failed are
    // visible here.
    worker.join();
    ASSERT_FALSE(failed);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getSize(), (CImageSize{20, 10}));
    // 20 x 10 is a fifth of the document, so (2, 2) lies at about (10, 10) in the drawing, inside
    // the red half.
    EXPECT_EQ(pixelAt(*image, 2, 2), 0xFF0000FFu);
}

}  // namespace
