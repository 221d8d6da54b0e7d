// Photos through FreeImage: sizes, dates, whole pictures and pictures cropped for a movie frame.
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <mutex>
#include <vector>

#include <wx/imagjpeg.h>

#include "graphics/PhotoLoading.h"
#include "graphics_test_support.h"
#include "vesk/LogManager.h"

using namespace freeimage;

namespace {

// Registration happens during static initialisation, before any test runs, and GoogleTest then
// owns the environment, so nothing here deletes it. The pointer exists just to give the call an
// initialiser to run in.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_photo_test"));

wxFileName photo(const char* name) { return wxFileName(GRAPHICS_PHOTO_DIR, name); }

// Takes the loader's raw bitmap pointer into a unique_ptr, so a result must be wrapped only once.
// A failed load shows as an empty bitmap, which the tests check before they use it.
struct Loaded {
    std::unique_ptr<wxBitmap> bitmap;
    wxDateTime date;
    explicit Loaded(const LoadedPhoto& p) : bitmap(p.first), date(p.second) {}
};

// Collects what is logged under "med".
class CLogSink : public vesk::CObject, public virtual vesk::ILog {
public:
    std::vector<std::string> lines;
    void setLineFormat(const vesk::String&, const vesk::String&) override {}
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    // The one override that records. Level, tag and time are dropped, and the other overrides
    // discard what they get, so the count in lines is the count of log() calls.
    void log(int32_t, const vesk::String&, const vesk::String& text, int64_t) override { lines.push_back(text.toStdString()); }
    void debug(const vesk::String&, const vesk::String&) override {}
    void info(const vesk::String&, const vesk::String&) override {}
    void warning(const vesk::String&, const vesk::String&) override {}
    void error(const vesk::String&, const vesk::String&) override {}
    void error(const vesk::String&, const vesk::CException&) override {}
};

TEST(Photos, CroppedForTheFrame) {
    // The last four arguments are the crop's left, top, width and height as fractions. Three
    // quarters of the height of a 4:3 picture is 16:9, so the crop fills the 1920 x 1080 frame
    // exactly.
    Loaded cropped(loadCroppedBitmap(photo("big.jpg"), 0, 1920, 16.0 / 9, 0, 0.125, 1, 0.75));
    ASSERT_TRUE(cropped.bitmap);
    EXPECT_EQ(cropped.bitmap->GetSize(), wxSize(1920, 1080));
    // The frame height is rounded up to even: 1919 / (16/9) is 1079, the frame 1080 high.
    Loaded whole(loadCroppedBitmap(photo("big.jpg"), 0, 1919, 16.0 / 9, 0, 0, 1, 1));
    ASSERT_TRUE(whole.bitmap);
    // The uncropped 4:3 picture is bound by the frame's height: 1080 * 4 / 3 is 1440. The bitmap
    // has the fitted size, not the frame's.
    EXPECT_EQ(whole.bitmap->GetSize(), wxSize(1440, 1080));
    Loaded narrower(loadCroppedBitmap(photo("big.jpg"), 0, 1918, 16.0 / 9, 0, 0, 1, 1));
    // 1918 / (16/9) is 1078.9, cut to 1078, which is already even and stays.
    EXPECT_EQ(narrower.bitmap->GetHeight(), 1078);
    // The top half alone is a crop too.
    Loaded top(loadCroppedBitmap(photo("plain.jpg"), 0, 400, 1, 0, 0, 1, 0.5));
    // Half of 400 x 300 is 400 x 150. It already fills the width of the 400 x 400 frame, and the
    // rest of the frame is not padded.
    EXPECT_EQ(top.bitmap->GetSize(), wxSize(400, 150));
    // Fractions outside 0..1 are clamped.
    Loaded wild(loadCroppedBitmap(photo("plain.jpg"), 0, 400, 4.0 / 3, -0.5, 0.25, 7, -1));
    ASSERT_TRUE(wild.bitmap);
    EXPECT_GT(wild.bitmap->GetWidth(), 0);
    // The frame height is the width divided by this ratio, so a ratio of 0 has no usable height
    // and must give an empty bitmap.
    Loaded none(loadCroppedBitmap(photo("plain.jpg"), 0, 400, 0, 0, 0, 1, 1));
    EXPECT_FALSE(none.bitmap);
}

// The frame reload decodes a JPEG at a reduced scale; what is shown must not be coarser than a reload
// of the whole picture: the same turned clip, compared pixel by pixel with one made at full size.
TEST(Photos, AReducedDecodeShowsTheClipAsSharpAsTheWholePicture) {
    std::string folder = (std::filesystem::temp_directory_path() / "graphics_photo_test.XXXXXX").string();
    // mkdtemp replaces the X's in place, so folder holds the real name only from here on and the
    // path must be built afterwards.
    ASSERT_TRUE(mkdtemp(folder.data()));
    const wxString path = wxString(folder) + "/fine.jpg";
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    const int W = 2400, H = 1600;
    // The pixels are left uninitialised (false) because the loop below writes every byte.
    wxImage fine(W, H, false);
    unsigned char* p = fine.GetData();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x, p += 3) {
            p[0] = (unsigned char)(x * 255 / W);
            p[1] = (unsigned char)(y * 255 / H);
            p[2] = ((x / 32 + y / 32) % 2) ? 255 : 0;
            // Where the narrow strip lies once turned: detail of single pixels.
            if (x >= 1780 && x < 1940 && y >= 140 && y < 260) p[0] = p[1] = p[2] = ((x + y) % 2) ? 255 : 0;
        }
    fine.SetOption(wxIMAGE_OPTION_QUALITY, 95);
    ASSERT_TRUE(fine.SaveFile(path, wxBITMAP_TYPE_JPEG));
    // The reference is read back from the saved file, so it carries the same JPEG losses as the
    // picture under test.
    wxImage full(path, wxBITMAP_TYPE_JPEG);
    ASSERT_TRUE(full.IsOk());
    // Turned, the picture is 1600 x 2400 and pixel (x, y) lands at (y, 2399 - x). The narrow strip
    // is 80 x 120 at (160, 480), so it comes from x 1800..1919 and y 160..239, inside the
    // single-pixel pattern with 20 pixels to spare on each side.
    const wxImage turned = full.Rotate90(false);  // a positive quarter turn is counter-clockwise

    struct Case {
        const char* name;
        int width;
        double x, y, cw, ch;
        bool fineDetail;
    };
    const Case cases[] = {
        {"the whole picture at 800", 800, 0, 0, 1, 1, false},
        {"a quarter of it", 300, 0.25, 0.25, 0.5, 0.5, false},
        {"a narrow strip enlarged", 300, 0.1, 0.2, 0.05, 0.05, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // acos(0) is a quarter turn in radians, matching Rotate90 above. The crop fractions refer
        // to the turned picture.
        const auto [shown, date] =
            loadCroppedImage(wxFileName(path), std::acos(0.0), c.width, 16.0 / 9, c.x, c.y, c.cw, c.ch);
        ASSERT_TRUE(shown.IsOk());
        const wxRect clip(int(c.x * turned.GetWidth()), int(c.y * turned.GetHeight()),
                          std::max(1, int(c.cw * turned.GetWidth())), std::max(1, int(c.ch * turned.GetHeight())));
        // Scaled as the reload scales.
        const wxImage reference =
            turned.GetSubImage(clip).Scale(shown.GetWidth(), shown.GetHeight(), wxIMAGE_QUALITY_NORMAL);
        const size_t n = size_t(shown.GetWidth()) * size_t(shown.GetHeight()) * 3;
        if (c.fineDetail) {
            // Pixel detail enlarged: a coarser decode shows grey where the full one shows the pattern.
            const auto spread = [n](const wxImage& image) {
                double sum = 0, squares = 0;
                for (size_t i = 0; i < n; ++i) sum += image.GetData()[i], squares += double(image.GetData()[i]) * image.GetData()[i];
                const double mean = sum / double(n);
                // Standard deviation from the mean of the squares. An even mix of 0 and 255 gives
                // 127.5, flat grey gives 0. The max keeps a rounding error below zero out of the
                // square root.
                return std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
            };
            EXPECT_GT(spread(shown), 0.75 * spread(reference));
        } else {
            double difference = 0;
            // Both images have the same size, so equal indices are the same channel of the same
            // pixel. The bound of 12 is the mean error per channel, out of 255.
            for (size_t i = 0; i < n; ++i) difference += std::abs(int(shown.GetData()[i]) - int(reference.GetData()[i]));
            EXPECT_LT(difference / double(n), 12.0) << shown.GetWidth() << "x" << shown.GetHeight();
        }
    }
    // The folder can be removed only once it is empty, so the file goes first.
    wxRemoveFile(path);
    wxRmdir(folder);
}

TEST(Photos, PngAndTiffAreFlattenedByName) {
    Loaded png(loadCroppedBitmap(photo("alpha.PNG"), 0, 200, 2, 0, 0, 1, 1));
    ASSERT_TRUE(png.bitmap);
    const wxImage flat = png.bitmap->ConvertToImage();
    EXPECT_EQ(flat.GetRed(150, 50), 0);
    // A flattened picture may either have no alpha channel or be opaque throughout; both pass.
    EXPECT_TRUE(!flat.HasAlpha() || flat.GetAlpha(150, 50) == 255);
    EXPECT_GT(flat.GetRed(50, 50), 240);
    Loaded named(loadCroppedBitmap(photo("alpha_named.jpg"), 0, 200, 2, 0, 0, 1, 1));
    ASSERT_TRUE(named.bitmap);
    const wxImage kept = named.bitmap->ConvertToImage();
    // PNG content under a .jpg name keeps its transparency: flattening follows the extension, not
    // the content.
    ASSERT_TRUE(kept.HasAlpha());
    EXPECT_EQ(kept.GetAlpha(150, 50), 0);
    EXPECT_EQ(kept.GetAlpha(50, 50), 255);
    Loaded tiff(loadCroppedBitmap(photo("picture.tif"), 0, 320, 4.0 / 3, 0, 0, 1, 1));
    ASSERT_TRUE(tiff.bitmap);
    EXPECT_EQ(tiff.bitmap->GetSize(), wxSize(320, 240));
}

TEST(Photos, OrientationAndSizes) {
    EXPECT_EQ(getImageSize(photo("plain.jpg")), wxSize(400, 300));
    // The size is given as the picture is shown, after its orientation is applied, and must agree
    // with the bitmap loadPhoto returns below.
    EXPECT_EQ(getImageSize(photo("turned.jpg")), wxSize(300, 400));
    EXPECT_EQ(getImageSize(photo("picture.tif")), wxSize(320, 240));
    Loaded turned(loadPhoto(photo("turned.jpg"), 0));
    ASSERT_TRUE(turned.bitmap);
    EXPECT_EQ(turned.bitmap->GetSize(), wxSize(300, 400));
    // An extra quarter turn on top.
    Loaded quarter(loadPhoto(photo("plain.jpg"), 1.5707963267948966));
    ASSERT_TRUE(quarter.bitmap);
    EXPECT_EQ(quarter.bitmap->GetSize(), wxSize(300, 400));
}

TEST(Photos, Dates) {
    const wxDateTime original = getPhotoDate(photo("dated.jpg"));
    ASSERT_TRUE(original.IsValid());
    EXPECT_EQ(original.Format("%Y-%m-%d %H:%M:%S"), "2019-07-14 18:30:05");
    EXPECT_EQ(getPhotoDate(photo("maindate.jpg")).Format("%Y-%m-%d %H:%M:%S"), "2020-01-02 03:04:05");
    Loaded dated(loadPhoto(photo("dated.jpg"), 0));
    EXPECT_EQ(dated.date.Format("%Y-%m-%d"), "2019-07-14");
    // Without a date: the file's time, and an invalid date with the loaded photo.
    struct stat st {};
    ASSERT_EQ(stat(photo("plain.jpg").GetFullPath().utf8_string().c_str(), &st), 0);
    const wxDateTime fileTime = getPhotoDate(photo("plain.jpg"));
    ASSERT_TRUE(fileTime.IsValid());
    // Allows two seconds between the two readings of the file's time.
    EXPECT_NEAR(double(fileTime.GetTicks()), double(st.st_mtime), 2.0);
    Loaded plain(loadPhoto(photo("plain.jpg"), 0));
    ASSERT_TRUE(plain.bitmap);
    EXPECT_FALSE(plain.date.IsValid());
    // Unreadable: now.
    const wxDateTime before = wxDateTime::Now();
    // Ticks are whole seconds, hence the second of slack.
    EXPECT_GE(getPhotoDate(photo("broken.jpg")).GetTicks(), before.GetTicks() - 1);
}

TEST(Photos, UnreadableFiles) {
    auto sink = vesk::create<CLogSink>();
    auto& log = vesk::getGlobal<vesk::ILogManager>();
    log->addLog("med", sink.get());
    EXPECT_EQ(getImageSize(photo("broken.jpg")), wxSize(0, 0));
    // An ASSERT, because the next line indexes the first entry.
    ASSERT_EQ(sink->lines.size(), 1u);
    EXPECT_EQ(sink->lines[0], "FreeImageHandler catch\n");
    EXPECT_EQ(getImageSize(photo("missing.jpg")), wxSize(0, 0));
    EXPECT_EQ(sink->lines.size(), 2u);
    Loaded broken(loadCroppedBitmap(photo("broken.jpg"), 0, 100, 1, 0, 0, 1, 1));
    EXPECT_FALSE(broken.bitmap);
    EXPECT_FALSE(broken.date.IsValid());
    Loaded brokenWhole(loadPhoto(photo("broken.jpg"), 0));
    EXPECT_FALSE(brokenWhole.bitmap);
    // Pictures beyond 2^28 pixels are refused before decoding.
    EXPECT_EQ(getImageSize(photo("huge.jpg")), wxSize(0, 0));
    Loaded huge(loadCroppedBitmap(photo("huge.jpg"), 0, 100, 1, 0, 0, 1, 1));
    EXPECT_FALSE(huge.bitmap);
    // So are formats whose size cannot be read before decoding.
    EXPECT_EQ(getImageSize(photo("picture.gif")), wxSize(0, 0));
    // Without a reader nothing is logged.
    auto& factory = vesk::getGlobal<IFreeImageFactory>();
    // factory is a reference to the global itself, so clearing it affects the whole program. This
    // copy keeps the reader factory alive and must be put back before the test ends.
    const vesk::P<IFreeImageFactory> saved = factory;
    factory = nullptr;
    // Counted afresh, since the loads above may have logged too.
    const size_t logged = sink->lines.size();
    EXPECT_EQ(getImageSize(photo("plain.jpg")), wxSize(0, 0));
    EXPECT_EQ(sink->lines.size(), logged);
    factory = saved;
    // The sink lives only as long as this test, so it is taken off the global log manager before
    // it goes.
    log->removeLog("med", sink.get());
}

}  // namespace
