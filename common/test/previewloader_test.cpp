// The file dialog's preview loader on real files: debouncing, the size limit, files that are no regular
// files, cancellation, previews offered by a file system and the extensions it decodes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <wx/image.h>
#include <wx/mstream.h>

#include "common/components/wx/PreviewLoaderThread.h"
#include "pump_support.h"
#include "test_support.h"
#include "tree_test_support.h"
#include "vesk/FilePreview.h"
#include "vesk/MemoryStream.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/JpegLoader.h"
#include "vesk/gui/PngLoader.h"
#include "wx_test_support.h"
#include "wxutil_test_support.h"

using namespace common::components::wx;
using vesk::P;
using vesk::String;
namespace fs = std::filesystem;

namespace {

// The function-local static creates the home on the first call and hands the same path to every
// later caller.
const std::string& testHome() {
    static const vesk::test::TestHome home("/tmp/ffpreview_home.XXXXXX", /*configHome=*/true);
    return home.path();
}
// Binding this reference calls testHome() during static initialisation, so the home is set up
// before main starts and not first in a fixture's SetUp.
const std::string& kHomeAtStart = testHome();

// What the loader told its listener, from the worker thread.
class CRecordingListener : public IPreviewLoaderThreadListener {
public:
    // A null picture is stored like any other, because it is how the loader reports a file it
    // shows no preview for. It therefore counts in count(), and the tests can wait for a refusal
    // just as they wait for a picture.
    void onPreviewLoaded(const P<CPreviewPicture>& picture) override {
        std::lock_guard<std::mutex> lock(m_lock);
        reports.push_back(picture);
    }
    // The listener offers no stream of its own, so the pictures in these tests come from the file
    // system passed with each request.
    P<vesk::IInStream> openPreviewStream(vesk::IFileObject*) override { return nullptr; }
    size_t count() {
        std::lock_guard<std::mutex> lock(m_lock);
        return reports.size();
    }
    // Null means either that nothing was reported yet or that the last report was a null preview.
    // The tests tell the two apart by waiting for the expected count first.
    P<CPreviewPicture> last() {
        std::lock_guard<std::mutex> lock(m_lock);
        return reports.empty() ? nullptr : reports.back();
    }
    std::vector<P<CPreviewPicture>> reports;

private:
    std::mutex m_lock;
};

// Records the address every decoded stream carries.
class CRecordingLoader : public CPreviewLoaderThread {
public:
    using CPreviewLoaderThread::CPreviewLoaderThread;
    // Runs in front of the real decoding and leaves its outcome alone. A missing stream and a
    // stream without an address are both noted as "none", so each delivery leaves exactly one
    // entry.
    void deliverPreview(vesk::IInStream* stream) override {
        {
            // The inner block releases the lock before the base class decodes, so the lock is held
            // only for the note and never across decoding or the report to the listener.
            std::lock_guard<std::mutex> lock(lock_);
            P<vesk::IURI> uri = stream ? stream->getURI() : nullptr;
            loadURIs.push_back(uri ? uri->toString().toStdString() : std::string("none"));
        }
        CPreviewLoaderThread::deliverPreview(stream);
    }
    std::mutex lock_;
    std::vector<std::string> loadURIs;
};

// Makes a picture of one colour, which JPEG at quality 100 brings back within a few steps per
// channel. The tests therefore compare with a small tolerance, not for equality.
std::string jpegOf(const wxColour& colour, int w, int h) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    wxMemoryOutputStream out;
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and does not
    // compile in a function that returns a string.
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// The PNG twin of jpegOf. PNG is lossless, so its colours may be compared exactly.
std::string pngOf(const wxColour& colour, int w, int h) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    wxMemoryOutputStream out;
    EXPECT_TRUE(image.SaveFile(out, wxBITMAP_TYPE_PNG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

// paddedTo is the total file size wanted, not the number of bytes to add: 600 bytes padded to 1000
// get 400 zeros. A value no larger than the content, such as the default 0, leaves the content as
// it is. The stream closes on return, so the file is complete before a preview of it is requested.
void writeFile(const std::string& path, const std::string& bytes, size_t paddedTo = 0) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    // Bytes after the end marker are ignored by JPEG decoders.
    if (paddedTo > bytes.size()) out << std::string(paddedTo - bytes.size(), '\0');
}

struct PreviewFixture : ::testing::Test {
    void SetUp() override {
        // Each test works in a folder named after itself, so files of the same name, such as the
        // a.jpg of two tests, never meet.
        root = testHome() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        fileSystem = adopt<vesk::IFileSystem>(new treetest::CRootedFileSystem({root}));
        // The 300 is the preview size: the loader passes it as both width and height when it asks
        // a file object for its preview.
        loader = adopt(new CRecordingLoader(&listener, 300));
    }
    // The order matters. Cancelling and then waiting makes sure that no worker still reads a file
    // or calls the listener when the loader is released and the folder is deleted.
    void TearDown() override {
        loader->cancel();
        loader->waitForWorker();
        loader = nullptr;
        fs::remove_all(root);
    }
    P<vesk::IURI> file(const std::string& name) { return treetest::fileURI(root + "/" + name); }
    // Until the loader has reported n times, or the time is up.
    bool waitReports(size_t n, int ms = 5000) {
        return vesk::test::pumpEvents([&] { return listener.count() >= n; }, ms, false);
    }

    std::string root;
    CRecordingListener listener;
    P<vesk::IFileSystem> fileSystem;
    // Declared last and so destroyed first: the loader holds a plain pointer to the listener,
    // which has to outlive it.
    P<CRecordingLoader> loader;
};

using PreviewLoader = PreviewFixture;

TEST_F(PreviewLoader, ThreeQuickRequestsStartOneWorkerForTheLast) {
    writeFile(root + "/a.jpg", jpegOf(*wxRED, 8, 8));
    writeFile(root + "/b.jpg", jpegOf(*wxGREEN, 8, 8));
    // The size differs from the 8 by 8 of the other two, so a picture of the wrong file shows in
    // its dimensions as well as in its address.
    writeFile(root + "/c.jpg", jpegOf(*wxBLUE, 9, 7));
    // No events are pumped between the three calls, so the timer cannot fire before the last
    // request has replaced the earlier ones.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) loader->requestPreview(file(name).get(), fileSystem.get(), false);
    ASSERT_TRUE(waitReports(1));
    // Time for a second report, had there been one.
    vesk::test::pumpEvents([] { return false; }, 300, false);
    EXPECT_EQ(loader->getWorkersStarted(), 1);
    ASSERT_EQ(listener.count(), 1u);
    P<CPreviewPicture> picture = listener.last();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 9);
    EXPECT_EQ(picture->height, 7);
    EXPECT_EQ(treetest::text(picture->uri.get()), treetest::text(file("c.jpg").get()));
}

TEST_F(PreviewLoader, TheSizeLimitAndAOneColourPicture) {
    const std::string jpeg = jpegOf(wxColour(200, 40, 90), 16, 16);
    struct Case {
        const char* name;
        size_t size;
        bool shown;
    };
    // The limit is exclusive: a file of exactly kMaxFileSize bytes is refused and one a single
    // byte smaller is shown. Both hold the same valid JPEG, so only the size can decide. The 0 of
    // the third case means no padding.
    const Case cases[] = {{"limit.jpg", size_t(CPreviewLoaderThread::kMaxFileSize), false},
                          {"below.jpg", size_t(CPreviewLoaderThread::kMaxFileSize) - 1, true},
                          {"plain.jpg", 0, true}};
    size_t reports = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(root + "/" + c.name, jpeg, c.size);
        loader->requestPreview(file(c.name).get(), fileSystem.get(), false);
        // The refused file has to report too, so the count goes up by one in every case.
        ASSERT_TRUE(waitReports(++reports));
        P<CPreviewPicture> picture = listener.last();
        ASSERT_EQ(bool(picture), c.shown);
        if (!picture) continue;
        ASSERT_EQ(picture->width, 16);
        // The pixels are packed as three bytes each, red first. Red, for example, may come back as
        // 198 to 202.
        for (size_t p = 0; p < picture->rgb.size(); p += 3) {
            EXPECT_NEAR(picture->rgb[p], 200, 2);
            EXPECT_NEAR(picture->rgb[p + 1], 40, 2);
            EXPECT_NEAR(picture->rgb[p + 2], 90, 2);
        }
        // Alpha is kept apart from the colours, one byte per pixel, and is fully opaque for a
        // JPEG.
        EXPECT_EQ(picture->alpha[0], 255);
    }
}

TEST_F(PreviewLoader, APhotoShowsEveryPixelAsItsDecoderGivesIt) {
    // Pixels of every colour, more rows than one read of the decoder and more bytes than its input buffer.
    wxImage source(301, 203);
    // A fixed seed gives the same picture in every run, so a failure can be repeated.
    uint32_t seed = 7;
    for (int y = 0; y < source.GetHeight(); ++y)
        for (int x = 0; x < source.GetWidth(); ++x) {
            // The unsigned product wraps modulo 2^32, which is well defined. From 7 the first step
            // gives 3429651764, so the first pixel has red 85, green 108 and blue 0.
            seed = seed * 1103515245u + 12345u;
            source.SetRGB(x, y, (seed >> 8) & 255, (seed >> 16) & 255, uint8_t(x + y));
        }
    source.SetOption(wxIMAGE_OPTION_QUALITY, 100);
    wxMemoryOutputStream out;
    ASSERT_TRUE(source.SaveFile(out, wxBITMAP_TYPE_JPEG));
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    // Noise hardly compresses. The check guards the premise of the test: a smaller file might fit
    // the decoder's input buffer and never make it refill.
    ASSERT_GT(bytes.size(), size_t(100000));
    writeFile(root + "/photo.jpg", bytes);
    wxMemoryInputStream in(bytes.data(), bytes.size());
    // The reference is decoded from the same JPEG bytes and not taken from source, because
    // encoding has already changed the pixels. What is left to compare is the decoding alone, so
    // equality can be exact.
    const wxImage expected(in, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(expected.IsOk());

    loader->requestPreview(file("photo.jpg").get(), fileSystem.get(), false);
    ASSERT_TRUE(waitReports(1));
    P<CPreviewPicture> picture = listener.last();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 301);
    ASSERT_EQ(picture->height, 203);
    const unsigned char* want = expected.GetData();
    size_t differing = 0;
    // Differences are counted and checked once, as an EXPECT per byte could print up to 183309
    // failures.
    for (size_t i = 0; i < picture->rgb.size(); ++i) differing += picture->rgb[i] != want[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_EQ(std::count(picture->alpha.begin(), picture->alpha.end(), 255), 301 * 203);
}

TEST_F(PreviewLoader, ARunOfPreviewsNeverChangesAPictureTheListenerStillHolds) {
    // Each step previews one file; the listener then keeps its picture or lets it go. A kept picture
    // keeps its pixels and address whatever follows; every picture shows its own file whole.
    struct Step {
        const char* name;
        wxColour colour;
        int w, h;
        bool png;
        bool keep;
    };
    // Both shapes have 960 pixels, 40 by 24 and 48 by 20, so the buffers stay equally large when
    // the width changes, and a stale width would not show in the size of the data. The kept
    // picture sits in the middle: pictures are let go before it, and four more follow while it is
    // held.
    const Step steps[] = {
        {"red.jpg", wxColour(220, 30, 30), 40, 24, false, false},
        {"green.jpg", wxColour(30, 200, 40), 40, 24, false, false},
        {"blue.jpg", wxColour(20, 40, 210), 40, 24, false, true},
        {"grey.jpg", wxColour(128, 128, 128), 40, 24, false, false},
        {"wide.jpg", wxColour(250, 200, 0), 48, 20, false, false},
        {"half.png", wxColour(10, 90, 160), 48, 20, true, false},
        {"last.jpg", wxColour(90, 10, 120), 48, 20, false, false},
    };
    P<CPreviewPicture> kept;
    std::vector<unsigned char> keptRgb;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(step.name);
        writeFile(root + "/" + step.name, step.png ? pngOf(step.colour, step.w, step.h)
                                                   : jpegOf(step.colour, step.w, step.h));
        loader->requestPreview(file(step.name).get(), fileSystem.get(), false);
        ASSERT_TRUE(waitReports(i + 1)) << "no preview of " << step.name;
        P<CPreviewPicture> picture = listener.last();
        ASSERT_TRUE(picture);
        EXPECT_EQ(treetest::text(picture->uri.get()), treetest::text(file(step.name).get()));
        ASSERT_EQ(picture->width, step.w);
        ASSERT_EQ(picture->height, step.h);
        ASSERT_EQ(picture->rgb.size(), size_t(step.w * step.h * 3));
        // The tolerance of 3 is there for the JPEG steps, while the PNG step passes it with no
        // difference.
        size_t wrong = 0;
        for (size_t p = 0; p < picture->rgb.size(); p += 3)
            wrong += std::abs(picture->rgb[p] - step.colour.Red()) > 3 ||
                     std::abs(picture->rgb[p + 1] - step.colour.Green()) > 3 ||
                     std::abs(picture->rgb[p + 2] - step.colour.Blue()) > 3;
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(std::count(picture->alpha.begin(), picture->alpha.end(), 255), step.w * step.h);
        // Takes effect from the step after the kept one, here grey.jpg. The new picture has to be
        // another object, and the old one has to match the bytes copied when it was kept.
        if (kept) {
            EXPECT_NE(picture.get(), kept.get());
            EXPECT_TRUE(kept->rgb == keptRgb) << "a picture the listener holds was written again";
        }
        if (step.keep) {
            kept = picture;
            // A copy of the bytes, not another reference to the picture; otherwise a later write
            // would change both sides of the comparison.
            keptRgb = picture->rgb;
        }
        // Let go, as the dialog does once it has made its bitmap.
        picture = nullptr;
        // Clearing drops the listener's reference, and resizing puts null entries in its place so
        // that the count stays right. After the first step one null entry remains, and the next
        // step waits for a count of 2.
        listener.reports.clear();
        listener.reports.resize(i + 1);
    }
    ASSERT_TRUE(kept);
    EXPECT_EQ(treetest::text(kept->uri.get()), treetest::text(file("blue.jpg").get()));
}

TEST_F(PreviewLoader, NoRegularFileGivesTheNullPreviewWithoutBlocking) {
    // A pipe without a writer: an ordinary open for reading would block until one appears.
    ASSERT_EQ(::mkfifo((root + "/pipe.jpg").c_str(), 0600), 0);
    // The link has a picture's extension but leads to a device that never reaches an end, so
    // reading until the end would not finish.
    fs::create_symlink("/dev/zero", root + "/zero.jpg");
    writeFile(root + "/empty.jpg", "");
    size_t reports = 0;
    for (const char* name : {"pipe.jpg", "zero.jpg", "empty.jpg"}) {
        SCOPED_TRACE(name);
        loader->requestPreview(file(name).get(), fileSystem.get(), false);
        // The GUI thread keeps running meanwhile: this pump is it.
        ASSERT_TRUE(waitReports(++reports));
        EXPECT_FALSE(listener.last());
    }
    // Nobody waits on a blocked worker.
    loader->cancel();
    loader->waitForWorker();
}

TEST_F(PreviewLoader, FoldersAndCancelledRequestsReportNothing) {
    writeFile(root + "/a.jpg", jpegOf(*wxRED, 8, 8));
    // The folder is never created, and the request still has to be turned down before the timer
    // starts.
    loader->requestPreview(treetest::folderURI(root + "/sub").get(), fileSystem.get(), false);
    EXPECT_FALSE(loader->isTimerRunning());
    loader->requestPreview(file("a.jpg").get(), fileSystem.get(), false);
    EXPECT_TRUE(loader->isTimerRunning());
    loader->cancel();
    EXPECT_FALSE(loader->isTimerRunning());
    // The condition is never true, so this pumps for the full 400 ms and gives a timer that
    // survived the cancel the chance to start a worker.
    vesk::test::pumpEvents([] { return false; }, 400, false);
    EXPECT_EQ(listener.count(), 0u);
    EXPECT_EQ(loader->getWorkersStarted(), 0);
    // A running worker that is cancelled reports nothing either.
    writeFile(root + "/big.jpg", jpegOf(*wxRED, 8, 8), 9 * 1024 * 1024);
    loader->requestPreview(file("big.jpg").get(), fileSystem.get(), false);
    // The earlier requests started no worker, so a count of 1 can only mean the one for big.jpg.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return loader->getWorkersStarted() == 1; }, 3000, false));
    loader->cancel();
    loader->waitForWorker();
    vesk::test::pumpEvents([] { return false; }, 200, false);
    // The cancel races with the worker, so both outcomes are valid: no report, or one made before
    // the cancel took hold. In the second case it has to carry a picture, not a null preview.
    EXPECT_LE(listener.count(), 1u);
    if (listener.count() == 1) { EXPECT_TRUE(listener.last()); }  // it had finished before the cancel
}

TEST_F(PreviewLoader, ExtensionsAreKeptOnceAndMatchedInAnyCase) {
    EXPECT_TRUE(loader->isSupportedExtension(".jpg"));
    EXPECT_TRUE(loader->isSupportedExtension(".PNG"));
    EXPECT_FALSE(loader->isSupportedExtension(".txt"));
    const int before = loader->getExtensionCount();
    loader->addExtension(".raw");
    loader->addExtension(".RAW");
    loader->addExtension(".jpg");
    // Of the three additions only .raw is new: .RAW differs from it just in case, and .jpg was
    // supported from the start.
    EXPECT_EQ(loader->getExtensionCount(), before + 1);
    EXPECT_TRUE(loader->isSupportedExtension(".Raw"));
}

TEST(PreviewLoaderUri, TheMimeTypeJoinsTheQuery) {
    struct Case {
        const char* uri;
        const char* expected;
    };
    // The type joins an existing query with "&" and otherwise starts one with "?". It goes before
    // the fragment, since anything after "#" would no longer belong to the query.
    const Case cases[] = {
        {"preview://host/p.bin?x=1", "preview://host/p.bin?x=1&mimetype=image/png"},
        {"preview://host/p.bin", "preview://host/p.bin?mimetype=image/png"},
        {"preview://host/p.bin?x=1#f", "preview://host/p.bin?x=1&mimetype=image/png#f"},
    };
    for (const Case& c : cases) {
        P<vesk::IURI> made = CPreviewLoaderThread::withMimeType(vesk::CURI(c.uri), "image/png");
        EXPECT_EQ(made->toString().toStdString(), c.expected);
    }
}

// A file system whose files offer a ready-made PNG preview through a stream factory of its own.
class CPreviewStreams : public vesk::CStreamFactoryBase {
public:
    // The bytes served for every address. The test has to fill this in before it requests a
    // preview.
    std::string png;
    std::vector<std::string> asked;
    // Every call builds a fresh stream that carries the requested address, and records that
    // address so the test can see what was asked for and how often.
    P<vesk::IInStream> tryOpenInStream(const vesk::IURI& uri, int32_t) override {
        asked.push_back(uri.toString().toStdString());
        P<vesk::CMemoryIOStream> stream(vesk::adopt(new vesk::CMemoryIOStream(nullptr, &uri)));
        stream->write(png.data(), int32_t(png.size()));
        // Writing leaves the position behind the last byte; without the rewind the decoder would
        // find nothing to read.
        stream->seek(0);
        return stream;
    }
    P<vesk::IResetableInStream> tryOpenResetableInStream(const vesk::IURI&, int32_t) override { return nullptr; }
    P<vesk::ISeekableInStream> tryOpenSeekableInStream(const vesk::IURI&, int32_t) override { return nullptr; }
    P<vesk::IOutStream> tryOpenOutStream(const vesk::IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<vesk::IResetableOutStream> tryOpenResetableOutStream(const vesk::IURI&, int32_t, int32_t, bool) override {
        return nullptr;
    }
    P<vesk::ISeekableOutStream> tryOpenSeekableOutStream(const vesk::IURI&, int32_t, int32_t, bool) override {
        return nullptr;
    }
    P<vesk::IIOStream> tryOpenIOStream(const vesk::IURI&, int32_t, int32_t, bool) override { return nullptr; }
    P<vesk::IResetableIOStream> tryOpenResetableIOStream(const vesk::IURI&, int32_t, int32_t, bool) override {
        return nullptr;
    }
    P<vesk::ISeekableIOStream> tryOpenSeekableIOStream(const vesk::IURI&, int32_t, int32_t, bool) override {
        return nullptr;
    }
};

// Wraps an ordinary file object and adds a preview to it. Name, size and address come from the
// wrapped object; the other properties are fixed values.
class CPreviewFile : public vesk::CObject, public virtual vesk::IFileObject, public virtual vesk::IFilePreviewObject {
public:
    class CPreview : public vesk::CObject, public virtual vesk::IFilePreview {
    public:
        // The address already has a query, so the MIME type has to be appended with "&". No such
        // host is contacted, because CPreviewStreams answers for it.
        P<vesk::IURI> getURI() override { return adopt<vesk::IURI>(new vesk::CURI("preview://host/p.bin?x=1")); }
        String getMimeType() override { return "image/png"; }
    };
    explicit CPreviewFile(P<vesk::IFileObject> inner) : m_inner(std::move(inner)) {}
    P<vesk::IFilePreview> getPreview(int32_t w, int32_t h) override {
        // Packs both sides into one number, so 300 by 300 becomes 3000300. The sides stay
        // distinguishable as long as the height is below 10000.
        askedSize = w * 10000 + h;
        return adopt<vesk::IFilePreview>(new CPreview());
    }
    bool isContainer() override { return false; }
    bool isFile() override { return true; }
    bool isFolder() override { return false; }
    bool isBrowsable() override { return false; }
    bool isExpandable() override { return false; }
    String getName() override { return m_inner->getName(); }
    int64_t getSize() override { return m_inner->getSize(); }
    int64_t getAccessTime() override { return 0; }
    int64_t getModificationTime() override { return 0; }
    int64_t getCreationTime() override { return 0; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override {}
    P<vesk::IURI> getURI() override { return m_inner->getURI(); }
    P<vesk::IURI> getIconURI(bool) override { return nullptr; }
    String getTypeDescription() override { return "Raw"; }
    // Static because the file objects are made inside getFileObject and the test never gets hold
    // of one.
    static inline int askedSize = 0;

private:
    P<vesk::IFileObject> m_inner;
};

class CPreviewFileSystem : public treetest::CRootedFileSystem, public virtual vesk::IFileSystemStreamSource {
public:
    using CRootedFileSystem::CRootedFileSystem;
    // Created with the file system and public, so that the test can supply the PNG and read the
    // recorded addresses.
    P<CPreviewStreams> streams{adopt(new CPreviewStreams())};
    P<vesk::IFileObject> getFileObject(const vesk::IURI& uri) override {
        P<vesk::IFileObject> inner = CRootedFileSystem::getFileObject(uri);
        // A file the base class does not find stays null and is not wrapped, as the wrapper calls
        // its inner object without checking.
        return inner ? adopt<vesk::IFileObject>(new CPreviewFile(inner)) : nullptr;
    }
    // Every address gets the same factory, the preview address included.
    P<vesk::IStreamFactory> getStreamFactory(const vesk::IURI&) override { return streams; }
};

TEST_F(PreviewLoader, APreviewObjectIsLoadedWithItsMimeType) {
    P<CPreviewFileSystem> previews(adopt(new CPreviewFileSystem(std::vector<std::string>{root})));
    previews->streams->png = pngOf(wxColour(10, 200, 30), 5, 4);
    // The content is no picture and .raw is no extension the loader knows by default, so a 5 by 4
    // picture can only come from the offered preview.
    writeFile(root + "/photo.raw", "not a picture");
    loader->requestPreview(file("photo.raw").get(), previews.get(), false);
    ASSERT_TRUE(waitReports(1));
    EXPECT_EQ(CPreviewFile::askedSize, 300 * 10000 + 300);
    // The factory is asked once, with the address as the preview gave it. The MIME type is added
    // only to the address that the decoder sees, as the next check shows.
    ASSERT_EQ(previews->streams->asked, std::vector<std::string>{"preview://host/p.bin?x=1"});
    ASSERT_EQ(loader->loadURIs, std::vector<std::string>{"preview://host/p.bin?x=1&mimetype=image/png"});
    P<CPreviewPicture> picture = listener.last();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 5);
    EXPECT_EQ(picture->height, 4);
    // The green byte of the first pixel, compared exactly because PNG loses nothing.
    EXPECT_EQ(picture->rgb[1], 200);
}

// The images the program registers at start.
class ImageLoaders : public ::testing::Environment {
public:
    // Runs once before the first test, as the image manager is global and shared by all of them.
    void SetUp() override {
        auto& images = vesk::getGlobal<vesk::gui::IImageManager>();
        images->addLoader(vesk::create<vesk::gui::format::mng::CMNGLoader>());
        images->addLoader(vesk::create<vesk::gui::format::jpg::CJPGLoader>());
    }
};

}  // namespace

// Google Test takes ownership of the environments and sets them up in the order they are added, so
// wxWidgets and its image handlers come before the loaders.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("previewloader_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    ::testing::AddGlobalTestEnvironment(new ImageLoaders());
    // The result is kept so that buffered output can be flushed and the test homes removed before
    // the process ends with it.
    const int result = RUN_ALL_TESTS();
    std::fflush(nullptr);
    vesk::test::exitRemovingTestHomes(result);
}
