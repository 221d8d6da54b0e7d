// Photos through FreeImage: sizes, dates, whole pictures and pictures cropped for a movie frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

#include "graphics/PhotoLoading.h"
#include "graphics_test_support.h"
#include "vesk/LogManager.h"

using namespace freeimage;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_photo_test"));

wxFileName photo(const char* name) { return wxFileName(GRAPHICS_PHOTO_DIR, name); }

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
    void log(int32_t, const vesk::String&, const vesk::String& text, int64_t) override { lines.push_back(text.toStdString()); }
    void debug(const vesk::String&, const vesk::String&) override {}
    void info(const vesk::String&, const vesk::String&) override {}
    void warning(const vesk::String&, const vesk::String&) override {}
    void error(const vesk::String&, const vesk::String&) override {}
    void error(const vesk::String&, const vesk::CException&) override {}
};

TEST(Photos, CroppedForTheFrame) {
    Loaded cropped(loadCroppedBitmap(photo("big.jpg"), 0, 1920, 16.0 / 9, 0, 0.125, 1, 0.75));
    ASSERT_TRUE(cropped.bitmap);
    EXPECT_EQ(cropped.bitmap->GetSize(), wxSize(1920, 1080));
    // The frame height is rounded up to even: 1919 / (16/9) is 1079, the frame 1080 high.
    Loaded whole(loadCroppedBitmap(photo("big.jpg"), 0, 1919, 16.0 / 9, 0, 0, 1, 1));
    ASSERT_TRUE(whole.bitmap);
    EXPECT_EQ(whole.bitmap->GetSize(), wxSize(1440, 1080));
    Loaded narrower(loadCroppedBitmap(photo("big.jpg"), 0, 1918, 16.0 / 9, 0, 0, 1, 1));
    EXPECT_EQ(narrower.bitmap->GetHeight(), 1078);
    // The top half alone is a crop too.
    Loaded top(loadCroppedBitmap(photo("plain.jpg"), 0, 400, 1, 0, 0, 1, 0.5));
    EXPECT_EQ(top.bitmap->GetSize(), wxSize(400, 150));
    // Fractions outside 0..1 are clamped.
    Loaded wild(loadCroppedBitmap(photo("plain.jpg"), 0, 400, 4.0 / 3, -0.5, 0.25, 7, -1));
    ASSERT_TRUE(wild.bitmap);
    EXPECT_GT(wild.bitmap->GetWidth(), 0);
    Loaded none(loadCroppedBitmap(photo("plain.jpg"), 0, 400, 0, 0, 0, 1, 1));
    EXPECT_FALSE(none.bitmap);
}

TEST(Photos, PngAndTiffAreFlattenedByName) {
    Loaded png(loadCroppedBitmap(photo("alpha.PNG"), 0, 200, 2, 0, 0, 1, 1));
    ASSERT_TRUE(png.bitmap);
    const wxImage flat = png.bitmap->ConvertToImage();
    EXPECT_EQ(flat.GetRed(150, 50), 0);
    EXPECT_TRUE(!flat.HasAlpha() || flat.GetAlpha(150, 50) == 255);
    EXPECT_GT(flat.GetRed(50, 50), 240);
    Loaded named(loadCroppedBitmap(photo("alpha_named.jpg"), 0, 200, 2, 0, 0, 1, 1));
    ASSERT_TRUE(named.bitmap);
    const wxImage kept = named.bitmap->ConvertToImage();
    ASSERT_TRUE(kept.HasAlpha());
    EXPECT_EQ(kept.GetAlpha(150, 50), 0);
    EXPECT_EQ(kept.GetAlpha(50, 50), 255);
    Loaded tiff(loadCroppedBitmap(photo("picture.tif"), 0, 320, 4.0 / 3, 0, 0, 1, 1));
    ASSERT_TRUE(tiff.bitmap);
    EXPECT_EQ(tiff.bitmap->GetSize(), wxSize(320, 240));
}

TEST(Photos, OrientationAndSizes) {
    EXPECT_EQ(getImageSize(photo("plain.jpg")), wxSize(400, 300));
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
    EXPECT_NEAR(double(fileTime.GetTicks()), double(st.st_mtime), 2.0);
    Loaded plain(loadPhoto(photo("plain.jpg"), 0));
    ASSERT_TRUE(plain.bitmap);
    EXPECT_FALSE(plain.date.IsValid());
    // Unreadable: now.
    const wxDateTime before = wxDateTime::Now();
    EXPECT_GE(getPhotoDate(photo("broken.jpg")).GetTicks(), before.GetTicks() - 1);
}

TEST(Photos, UnreadableFiles) {
    auto sink = vesk::create<CLogSink>();
    auto& log = vesk::getGlobal<vesk::ILogManager>();
    log->addLog("med", sink.get());
    EXPECT_EQ(getImageSize(photo("broken.jpg")), wxSize(0, 0));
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
    const vesk::P<IFreeImageFactory> saved = factory;
    factory = nullptr;
    const size_t logged = sink->lines.size();
    EXPECT_EQ(getImageSize(photo("plain.jpg")), wxSize(0, 0));
    EXPECT_EQ(sink->lines.size(), logged);
    factory = saved;
    log->removeLog("med", sink.get());
}

}  // namespace
