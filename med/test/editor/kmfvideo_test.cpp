// Video sources on real clips: the first picture, pictures at a time and past the end, ranges a
// listener stops, the graph kept or rebuilt, closing and reopening, and the sizes of the size classes.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ClipFuzzBody.h"
#include "av_packet_count.h"
#include "med/media/KMFVideo.h"
#include "med_test_support.h"
#include "project_world.h"
#include "quillmere/MovieDisc.h"

namespace {

std::filesystem::path g_root;

// A display system of our choosing; the engine's own are 1024 and 768 wide.
class CDisplay final : public moviedisc::IDisplayInfo {
public:
    CDisplay(int width, double aspect) : m_width(width), m_aspect(aspect) {}
    void release() override { delete this; }
    void addRef() override {}
    int32_t getWidth() override { return m_width; }
    double getFrameRate() override { return 25; }
    double getAspectRatio() override { return m_aspect; }

private:
    int m_width;
    double m_aspect;
};

vesk::P<med::CMovieDiscHandlerDisplaySystemInfo> display(int width, double aspect) {
    return vesk::create<med::CMovieDiscHandlerDisplaySystemInfo>(new CDisplay(width, aspect));
}

vesk::P<med::CMovieDiscHandlerMovieInfo> ffmpegInfo() {
    return vesk::create<med::CMovieDiscHandlerMovieInfo>(
        "<media-info><decodeinfo-video licensefree=\"1\" decoder=\"ffmpeg05.decoder\" dll=\"tvl_ffmpeg05\"/>"
        "</media-info>",
        0, 0);
}

class KMFVideo : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) return;
        s_dir = g_root / "clips";
        std::filesystem::create_directories(s_dir);
        // Ten seconds; the red level climbs with the frame number, so a picture tells its time.
        const std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                "\"color=c=black:size=320x180:rate=25:duration=10,geq=r='min(255,N*2)':g=128:b=64\" "
                                "-c:v libx264 -pix_fmt yuv420p -g 25 \"" +
                                (s_dir / "clip.mp4").string() + "\"";
        s_made = std::system(cmd.c_str()) == 0;
        const std::string mpeg2 = "ffmpeg -nostdin -loglevel error -y -f lavfi -i "
                                  "\"color=c=black:size=352x288:rate=25:duration=6,geq=r='min(255,N*2)':g=128:b=64\" "
                                  "-c:v mpeg2video -q:v 2 -f vob \"" +
                                  (s_dir / "clip.mpg").string() + "\"";
        s_made = s_made && std::system(mpeg2.c_str()) == 0;
    }
    void SetUp() override {
        if (!s_made) GTEST_SKIP() << "ffmpeg could not make the test clip";
        clip = wxFileName(wxString::FromUTF8((s_dir / "clip.mp4").string()));
    }
    static int redAt(const wxImage& image) { return image.GetRed(image.GetWidth() / 2, image.GetHeight() / 2); }
    // The red level of frame n at 25 per second.
    static int redOfTime(double t) { return std::min(255, int(t * 25 + 0.5) * 2); }

    med::CKMFVideoManager manager;
    wxFileName clip;
    static inline std::filesystem::path s_dir;
    static inline bool s_made = false;
};

TEST_F(KMFVideo, PicturesAtTimesAndPastTheEnd) {
    for (const char* name : {"clip.mp4", "clip.mpg"}) {
        SCOPED_TRACE(name);
        auto video = vesk::create<med::CKMFVideo>(&manager, wxFileName(wxString::FromUTF8((s_dir / name).string())), 2,
                                                  ffmpegInfo(), display(720, 16.0 / 9));
        EXPECT_FALSE(video->isOpen());
        // Times on, just before and just after key frames.
        for (double time : {0.0, 1.0, 4.2, 2.0, 0.96, 1.04, 3.0, 3.96, 5.0}) {
            const wxImage* image = video->getBitmap(time);
            ASSERT_TRUE(image) << time;
            EXPECT_EQ(image->GetSize(), wxSize(90, 50)) << time;
            EXPECT_NEAR(redAt(*image), redOfTime(time), 4) << time;
        }
        EXPECT_TRUE(manager.isTracked(video.get()));
    }
    auto video = vesk::create<med::CKMFVideo>(&manager, clip, 2, ffmpegInfo(), display(720, 16.0 / 9));
    // Past the end: the end-of-stream picture in the display system's size.
    const wxImage* end = video->getBitmap(30);
    ASSERT_TRUE(end);
    EXPECT_EQ(end->GetSize(), wxSize(720, 405));
    EXPECT_EQ(redAt(*end), 0);
}

TEST_F(KMFVideo, SizeClassesAndTheFullWidthPicture) {
    struct SCase {
        int sizeClass;
        wxSize size;
    } cases[] = {{0, {720, 405}}, {1, {96, 54}}, {2, {90, 50}}, {3, {50, 28}}};
    for (const auto& c : cases) {
        auto video = vesk::create<med::CKMFVideo>(&manager, clip, c.sizeClass, ffmpegInfo(), display(720, 16.0 / 9));
        const wxImage* image = video->getBitmap(0.5);
        ASSERT_TRUE(image) << c.sizeClass;
        EXPECT_EQ(image->GetSize(), c.size) << c.sizeClass;
    }
}

TEST_F(KMFVideo, AListenerStopsARangeAtItsThirdFrame) {
    struct CStopAtThird : med::IKMFVideo::IBitmapRangeListener {
        int seen = 0;
        bool onFrame(const med::CVideoBitmapEntry&, bool& stop) override {
            stop = ++seen == 3;
            return true;
        }
    } stopper;
    auto video = vesk::create<med::CKMFVideo>(&manager, clip, 3, ffmpegInfo(), display(720, 16.0 / 9));
    const auto* frames = video->getBitmapRange(2, 8, &stopper);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 3u);
    EXPECT_EQ(stopper.seen, 3);
    EXPECT_NEAR(frames->front().time, 2.0, 0.05);
    EXPECT_NEAR(redAt(frames->front().image), redOfTime(2.0), 4);

    // Without a listener every frame of the range, at 25 per second.
    const auto* all = video->getBitmapRange(1, 2, nullptr);
    ASSERT_TRUE(all);
    EXPECT_NEAR(double(all->size()), 26, 1);
    EXPECT_NEAR(all->back().time, 2.0, 0.05);

    // A listener that keeps nothing leaves no list.
    struct CKeepNone : med::IKMFVideo::IBitmapRangeListener {
        bool onFrame(const med::CVideoBitmapEntry&, bool&) override { return false; }
    } none;
    EXPECT_EQ(video->getBitmapRange(1, 1.5, &none), nullptr);
}

TEST_F(KMFVideo, OurDecoderRebuildsTheGraphForEveryRequestAndCloseReopens) {
    auto video = vesk::create<med::CKMFVideo>(&manager, clip, 2, ffmpegInfo(), display(720, 16.0 / 9));
    const wxImage* first = video->getBitmap(3);
    ASSERT_TRUE(first);
    const int red = redAt(*first);
    const int built = video->graphsBuilt();
    ASSERT_TRUE(video->getBitmap(5));
    EXPECT_GT(video->graphsBuilt(), built);

    video->close();
    EXPECT_FALSE(video->isOpen());
    const wxImage* again = video->getBitmap(3);
    ASSERT_TRUE(again);
    EXPECT_EQ(redAt(*again), red);
}

// A range right after the last one goes on decoding instead of seeking; its frames must be those a
// fresh source gives for the same range, whichever way the requests run.
TEST_F(KMFVideo, ARangeAfterTheLastGoesOnWithTheSameFramesAFreshSourceGives) {
    struct SStopAt : med::IKMFVideo::IBitmapRangeListener {
        int left;
        explicit SStopAt(int n) : left(n) {}
        bool onFrame(const med::CVideoBitmapEntry&, bool& stop) override {
            stop = --left <= 0;
            return true;
        }
    };
    auto frames = [](const std::vector<med::CVideoBitmapEntry>* list) {
        std::vector<std::pair<double, std::vector<unsigned char>>> out;
        if (list)
            for (const auto& e : *list) {
                const unsigned char* d = e.image.GetData();
                out.emplace_back(e.time, std::vector<unsigned char>(d, d + e.image.GetWidth() * e.image.GetHeight() * 3));
            }
        return out;
    };
    struct SCase {
        double from, to;
        int stopAfter;  // 0: no listener
        bool newGraph;  // whether the request may build a graph of its own
    };
    // Both clips last six seconds at least.
    const std::vector<SCase> cases = {{0.5, 1.5, 0, true},  {1.5, 2.5, 0, false}, {2.5, 3.5, 0, false},
                                      {3.5, 4.0, 5, false},  {4.0, 4.5, 0, true},  {4.5, 5.5, 0, false},
                                      {2.0, 3.0, 0, true},   {3.0, 3.0, 0, true}};
    for (const char* name : {"clip.mp4", "clip.mpg"}) {
        SCOPED_TRACE(name);
        const wxFileName file(wxString::FromUTF8((s_dir / name).string()));
        auto video = vesk::create<med::CKMFVideo>(&manager, file, 3, ffmpegInfo(), display(720, 16.0 / 9));
        for (const SCase& c : cases) {
            SCOPED_TRACE(c.from);
            SStopAt a(c.stopAfter), b(c.stopAfter);
            const int built = video->graphsBuilt();
            const auto got = frames(video->getBitmapRange(c.from, c.to, c.stopAfter ? &a : nullptr));
            if (!c.newGraph) { EXPECT_EQ(video->graphsBuilt(), built); }
            auto fresh = vesk::create<med::CKMFVideo>(&manager, file, 3, ffmpegInfo(), display(720, 16.0 / 9));
            const auto want = frames(fresh->getBitmapRange(c.from, c.to, c.stopAfter ? &b : nullptr));
            ASSERT_FALSE(want.empty());
            ASSERT_EQ(got.size(), want.size());
            for (size_t k = 0; k < got.size(); ++k) {
                EXPECT_DOUBLE_EQ(got[k].first, want[k].first) << k;
                EXPECT_TRUE(got[k].second == want[k].second) << k;
            }
        }
    }
}

// Pictures asked one after the other, as a film strip asks for them: each must be the picture a fresh
// source gives for its time, whether the source went on decoding or sought.
TEST_F(KMFVideo, PicturesAskedOneAfterTheOtherAreThoseAFreshSourceGives) {
    auto pixels = [](const wxImage* image) {
        if (!image) return std::vector<unsigned char>();
        const unsigned char* d = image->GetData();
        return std::vector<unsigned char>(d, d + image->GetWidth() * image->GetHeight() * 3);
    };
    auto spread = [](double first, double step, int count) {
        std::vector<double> times;
        for (int i = 0; i < count; ++i) times.push_back(first + step * i);
        return times;
    };
    const std::vector<std::vector<double>> cases = {
        spread(0.5, 0.5, 11),                    // closer than a second
        spread(0.3, 1.0, 6),                     // a second apart
        {0.0, 0.04, 0.08, 0.12},                 // frame after frame
        {1.0, 1.02, 1.06, 2.5, 2.6, 4.2, 3.0, 3.04, 3.04, 5.9},  // between frames, a jump, back, the same again
        {0.5, 5.5, 5.6, 30, 30.5, 2.0, 2.2},     // past the end and back
    };
    for (const char* name : {"clip.mp4", "clip.mpg"}) {
        SCOPED_TRACE(name);
        const wxFileName file(wxString::FromUTF8((s_dir / name).string()));
        for (const auto& times : cases) {
            auto video = vesk::create<med::CKMFVideo>(&manager, file, 2, ffmpegInfo(), display(720, 16.0 / 9));
            for (double time : times) {
                SCOPED_TRACE(time);
                const auto got = pixels(video->getBitmap(time));
                auto fresh = vesk::create<med::CKMFVideo>(&manager, file, 2, ffmpegInfo(), display(720, 16.0 / 9));
                const auto want = pixels(fresh->getBitmap(time));
                ASSERT_FALSE(want.empty());
                EXPECT_TRUE(got == want);
            }
        }
    }
}

// A film strip of pictures half a second apart decodes the clip once up to its last picture, not again
// from a key frame before each picture.
TEST_F(KMFVideo, AFilmStripDecodesEachPacketOnce) {
    auto video = vesk::create<med::CKMFVideo>(&manager, clip, 2, ffmpegInfo(), display(720, 16.0 / 9));
    video->open();
    const long before = avcount::packetsSent();
    for (int i = 0; i < 19; ++i) ASSERT_TRUE(video->getBitmap(0.5 + 0.5 * i));
    const long sent = avcount::packetsSent() - before;
    // 238 frames up to 9.5 s, and what the decoder and the graph hold ahead of the last picture.
    EXPECT_GE(sent, 238);
    EXPECT_LE(sent, 238 + 25);
}

TEST_F(KMFVideo, FailuresRaiseAndLeaveTheSourceClosed) {
    // No decoder named: the graph cannot be wired.
    auto unnamed = vesk::create<med::CKMFVideo>(
        &manager, clip, 2, vesk::create<med::CMovieDiscHandlerMovieInfo>("<media-info/>", 0, 0), display(720, 16.0 / 9));
    try {
        unnamed->getBitmap(0);
        FAIL() << "no error";
    } catch (const med::CError& e) {
        EXPECT_EQ(e.getCode(), 9);
        EXPECT_STREQ(e.getString(), "CKMFVideo: could not build KMF Graph with decoder: ");
    }
    EXPECT_FALSE(unnamed->isOpen());

    auto missing = vesk::create<med::CKMFVideo>(&manager, wxFileName(wxString::FromUTF8((s_dir / "none.mp4").string())),
                                                2, ffmpegInfo(), display(720, 16.0 / 9));
    // The decoder refuses a file it cannot read when the graph is wired; every request tries again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            missing->getBitmap(0);
            ADD_FAILURE() << "no error";
        } catch (const med::CError& e) {
            EXPECT_EQ(e.getCode(), 9);
            EXPECT_STREQ(e.getString(), "CKMFVideo: could not build KMF Graph with decoder: ffmpeg05.decoder");
        }
        EXPECT_FALSE(missing->isOpen());
    }
}

TEST_F(KMFVideo, TheCleanupClosingDuringRequestsNeverBreaksThem) {
    auto video = vesk::create<med::CKMFVideo>(&manager, clip, 3, ffmpegInfo(), display(720, 16.0 / 9));
    std::atomic<bool> done{false};
    std::thread closer([&] {
        while (!done) {
            video->close();
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 20; ++i) {
        const double time = 0.4 * i;
        const wxImage* image = video->getBitmap(time);
        ASSERT_TRUE(image) << time;
        EXPECT_NEAR(redAt(*image), redOfTime(time), 4) << time;
    }
    done = true;
    closer.join();
}

TEST_F(KMFVideo, MutatedClipsGiveAPictureOrAnError) {
    std::ifstream in(s_dir / "clip.mp4", std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 4096u);
    const std::string path = (s_dir / "mutated.mp4").string();
    std::vector<std::vector<uint8_t>> cases = {{}, {0, 0, 0, 0x18}};
    // Cut short at the header, in the middle and just before the end.
    for (size_t length : {size_t(16), size_t(700), bytes.size() / 2, bytes.size() - 3})
        cases.emplace_back(bytes.begin(), bytes.begin() + length);
    // Bytes turned over in the box headers and the picture data.
    for (size_t offset : {size_t(3), size_t(40), size_t(300), bytes.size() / 3, bytes.size() - 100}) {
        auto mutated = bytes;
        for (size_t i = offset; i < std::min(bytes.size(), offset + 8); ++i) mutated[i] ^= 0xa5;
        cases.push_back(std::move(mutated));
    }
    for (const auto& c : cases) med::fuzz::clipOne(path, c.data(), c.size());
}

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// A damaged 4 KB clip whose second packet claims a time 13 hours on: the 25-per-second chain once copied
// its first picture for every slot of the gap (gigabytes within seconds). Each request ends with a
// picture or an error, and what the source holds stays small.
TEST_F(KMFVideo, ADamagedClipWhoseTimeJumpsHoursHoldsLittleMemory) {
    const std::filesystem::path damaged = s_dir / "damaged.mpg";
    ASSERT_EQ(std::system(("python3 '" MED_DAMAGED_CLIP_SCRIPT "' '" + damaged.string() + "'").c_str()), 0);
    ASSERT_EQ(std::filesystem::file_size(damaged), 4096u);
    const size_t before = heapInUse();
    size_t most = 0;
    auto note = [&] {
        const size_t now = heapInUse();
        if (now > before) most = std::max(most, now - before);
    };
    {
        auto video = vesk::create<med::CKMFVideo>(&manager, wxFileName(wxString::FromUTF8(damaged.string())), 2,
                                                  ffmpegInfo(), display(720, 16.0 / 9));
        int pictures = 0;
        for (double time : {0.0, 0.1, 1.5, 60.0}) {
            try {
                if (const wxImage* image = video->getBitmap(time); image && image->IsOk()) ++pictures;
            } catch (const med::CError&) {
            }
            note();
        }
        EXPECT_GT(pictures, 0) << "the decodable start gives its pictures";
        try {
            video->getBitmapRange(0, 2, nullptr);
        } catch (const med::CError&) {
        }
        note();
    }
    EXPECT_LT(most, size_t(64) << 20) << "bytes held by the source";
}

// Clips whose only key picture is gone: no picture ever comes, whether the stream ends first (two seconds)
// or the priming bound does (ten minutes). Each request raises the unreadable-file error, the graph goes,
// and later requests raise it again without building one.
TEST_F(KMFVideo, AClipThatGivesNoPictureWithinTheBoundIsUnreadable) {
    for (const char* seconds : {"2", "600"}) {
        SCOPED_TRACE(seconds);
        const std::filesystem::path file = s_dir / (std::string("pictureless") + seconds + ".mp4");
        ASSERT_EQ(std::system(("python3 '" MED_PICTURELESS_CLIP_SCRIPT "' '" + file.string() + "' " + seconds).c_str()),
                  0);
        const size_t before = heapInUse();
        auto video = vesk::create<med::CKMFVideo>(&manager, wxFileName(wxString::FromUTF8(file.string())), 2,
                                                  ffmpegInfo(), display(720, 16.0 / 9));
        for (int request = 0; request < 3; ++request) {
            SCOPED_TRACE(request);
            try {
                if (request < 2)
                    video->getBitmap(1.0 * request);
                else
                    video->getBitmapRange(0, 1, nullptr);
                ADD_FAILURE() << "a picture or range came";
            } catch (const med::CError& e) {
                EXPECT_EQ(e.getCode(), med::CError::kFileNotReadable);
                EXPECT_NE(wxString(e.getString()).Find(file.filename().string()), wxNOT_FOUND) << e.getString();
            }
            EXPECT_FALSE(video->isOpen());
            EXPECT_EQ(video->graphsBuilt(), 1);
            const size_t now = heapInUse();
            EXPECT_LT(now > before ? now - before : 0, size_t(64) << 20) << "bytes held by the source";
        }
    }
}

TEST_F(KMFVideo, TheManagerMakesSourcesFromTheApplicationsEngine) {
    med::test::ProjectWorld world("med_kmfvideo_world");
    vesk::P<med::IKMFVideo> video = world.app->getVideoManager()->getVideo(clip, 0);
    ASSERT_TRUE(video);
    auto info = video->getDisplayInfo();
    ASSERT_TRUE(info);
    const wxImage* image = video->getBitmap(1);
    ASSERT_TRUE(image);
    // Size class 0 asks the resizer for the display system's width.
    EXPECT_EQ(image->GetSize(), wxSize(info->getWidth(), int(info->getWidth() / info->getAspectRatio())));
    EXPECT_NEAR(redAt(*image), redOfTime(1), 4);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_kmfvideo_test", g_root); }
