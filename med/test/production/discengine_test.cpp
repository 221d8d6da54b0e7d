// The editor's disc engine binding over clips the tests make, the engine's loading and its entry
// points, the preview copy, and the status frame's notices of file tests and copies.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include "../../../vesk/test/pump_support.h"
#include "med/services/SkinManager.h"
#include "med/services/MovieDiscHandler.h"
#include "med/controls/MoviediscStatusFrame.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
// Handed to runInPrivateHome by main. While it is still empty, a name joined to it is a path
// relative to the working directory, so build clip paths inside test bodies and not in static
// initialisers.
fs::path g_root;
const wxString kSkin = MED_BIN_DIR "/skins/default";

// The condition is constantly false, so it never ends the pumping early. Call this before reading
// a label: the tests check status() after pending events have had their turn.
void settle() { vesk::test::pumpEvents([] { return false; }, 30, true); }

// Returns the path of the clip, or an empty string when ffmpeg fails. The name alone is the cache
// key: an existing file is returned whatever input asks for, so clip.mp4 made with sound by one
// test also serves the later request without sound. The input goes to the shell unquoted so that
// it splits into arguments, while the path sits in single quotes and must not contain one.
std::string make(const std::string& name, const std::string& input) {
    const std::string path = (g_root / name).string();
    if (!fs::exists(path) &&
        std::system(("ffmpeg -v error -nostdin -y " + input + " '" + path + "' 2>/dev/null").c_str()) != 0)
        return std::string();
    return path;
}

// The handler is built on the first call and then shared by the tests that use it, so state set on
// it in one test is still there in the next.
med::CMovieDiscHandler& engine() {
    static vesk::P<med::CMovieDiscHandler> handler = vesk::create<med::CMovieDiscHandler>(0x7E3E8, 0x4E368);
    return *handler;
}

TEST(DiscEngineBinding, ClipsAndSongsByTable) {
    // Has to come before the table, whose rows run ffmpeg as they are initialised; without the
    // tool each path would be empty and the test would fail instead of being skipped.
    if (std::system("command -v ffmpeg >/dev/null") != 0) GTEST_SKIP() << "ffmpeg missing";
    // The pal.mpg row separates aspect from size: 720 x 576 is 5:4 in pixels, but the stream is
    // marked 16:9 and that is the text expected. The song has no picture, so its 64 x 48 is simply
    // the size passed to readMediaInfoEx below.
    const struct {
        std::string path;
        int width, height;
        double video, audio;
        const char* aspect;
    } rows[] = {
        {make("clip.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -f lavfi -i sine=f=440:d=3 -c:v libx264 -c:a aac -shortest"),
         320, 240, 3.0, 3.0, "4:3"},
        {make("pal.mpg", "-f lavfi -i testsrc2=s=720x576:r=25:d=2 -f lavfi -i sine=f=440:r=48000:d=2 -c:v mpeg2video "
                         "-aspect 16:9 -c:a mp2 -f vob"),
         720, 576, 2.0, 2.0, "16:9"},
        {make("song.wav", "-f lavfi -i sine=f=440:d=2.5"), 64, 48, 0, 2.5, ""},
    };
    for (const auto& row : rows) {
        ASSERT_FALSE(row.path.empty());
        SCOPED_TRACE(row.path);
        for (int flags : {0, 1, 2, 3}) {
            auto info = engine().readMediaInfoEx(("file://" + row.path).c_str(), 64, 48, 0, flags, nullptr);
            // The engine's own decoders need no licence; a song has no video decoder to ask for.
            const bool song = row.video == 0;
            // Bit 0 of the flags decides here: the song gives no information for flags 1 and 3,
            // but does for 0 and 2.
            if (song && (flags & 1)) {
                EXPECT_FALSE(info) << flags;
                continue;
            }
            ASSERT_TRUE(info) << flags;
            EXPECT_EQ(info->isVideoDecoderLicenseFree(), !song);
            EXPECT_EQ(info->getSize(), wxSize(row.width, row.height));
            // The tolerance of 0.04 s is one frame at the clips' 25 frames per second.
            EXPECT_NEAR(info->getVideoDuration(), row.video, 0.04);
            EXPECT_NEAR(info->getAudioDuration(), row.audio, 0.04);
            EXPECT_EQ(info->getAspectText(), row.aspect);
            EXPECT_TRUE(info->isAudioDecoderLicenseFree());
            EXPECT_TRUE(info->isSeekSupported());
            EXPECT_FALSE(info->isDmoUsed());
            EXPECT_EQ(info->getPreview().GetSize(), wxSize(row.width, row.height));
        }
    }
    // A file that does not exist gives a null result, not an exception.
    EXPECT_FALSE(engine().readMediaInfoEx(("file://" + (g_root / "none.mp4").string()).c_str(), 0, 0, 0, 0, nullptr));
}

TEST(DiscEngineBinding, TheEngineLoadsByNameAndNamesWhatItLacks) {
    try {
        med::CMovieDiscHandler missing(0, 0, "/nowhere/libquillmere.so");
        FAIL() << "loaded a library that does not exist";
    } catch (const med::CError& error) {
        EXPECT_EQ(error.getCode(), med::CError::kPluginLoad);
        EXPECT_STREQ(error.getString(), "Could not load /nowhere/libquillmere.so");
    }
    // A library without the engine's entry points: the mask setters are skipped, the rest are named.
    Dl_info found{};
    // Asks the loader which object holds dlopen, which gives the path of a real, loadable library
    // that is not the engine.
    ASSERT_NE(::dladdr(reinterpret_cast<void*>(&::dlopen), &found), 0);
    // Stands outside the try block because construction has to succeed: a missing entry point is
    // reported by the call that needs it, not at load time.
    med::CMovieDiscHandler foreign(0, 0, wxString::FromUTF8(found.dli_fname));
    try {
        foreign.checkGraphicsAdapter();
        FAIL() << "an entry point out of nowhere";
    } catch (const med::CError& error) {
        EXPECT_EQ(error.getCode(), med::CError::kPluginLoad);
        EXPECT_STREQ(error.getString(), "Could not find function in dll: Functionname: MovieDisc_checkGraphicsAdapter");
    }
    EXPECT_THROW(foreign.readMediaInfoEx("file:///x", 0, 0, 0, 0, nullptr), med::CError);
    // The program's engine answers them.
    engine().setGraphicsAdapter(0);
    (void)engine().checkGraphicsAdapter();
    (void)engine().getGraphicsInfo();
    (void)engine().getDecodeInfoStoreXMLDebugInfo();
}

TEST(DiscEngineBinding, ExtensionsByKind) {
    const struct {
        int kind;
        size_t count;
        const char *first, *last;
    } rows[] = {{0, 5, ".mp3", ".ogg"}, {1, 6, ".wmv", ".asf"}, {2, 12, ".bmp", ".psd"}, {3, 0, "", ""}, {-1, 0, "", ""}};
    // The array starts with one stale entry, so the counts also prove that the call clears it:
    // kind 0 must give 5 and not 6, and the unknown kinds 3 and -1 must leave it empty.
    for (const auto& row : rows) {
        wxArrayString extensions;
        extensions.Add("stale");
        med::CMovieDiscHandler::getSupportedExtensions(row.kind, extensions);
        ASSERT_EQ(extensions.size(), row.count) << row.kind;
        // front() and back() need a non-empty array, so rows with a count of 0 stop at the size
        // check.
        if (row.count) {
            EXPECT_EQ(extensions.front(), row.first);
            EXPECT_EQ(extensions.back(), row.last);
        }
    }
}

TEST(DiscEngineBinding, ThePreviewCopiesOnlyWhatTheEnginesPictureHolds) {
    // The size in the XML wins over the 2 x 2 passed beside it, as the 4 x 2 preview below shows.
    med::CMovieDiscHandlerMovieInfo info("<media-info><video width=\"4\" height=\"2\"/></media-info>", 2, 2);
    // A picture of 2 x 1 for an information of 4 x 2: the rest stays black.
    const uint8_t small[] = {10, 20, 30, 0, 40, 50, 60, 0};
    info.setPreview(small, 2, 1);
    ASSERT_EQ(info.getPreview().GetSize(), wxSize(4, 2));
    // The source has four bytes a pixel with blue first and red third: 10, 20, 30, 0 reads back as
    // red 30, and the second pixel's blue is 40.
    EXPECT_EQ(info.getPreview().GetRed(0, 0), 30);
    EXPECT_EQ(info.getPreview().GetBlue(1, 0), 40);
    EXPECT_EQ(info.getPreview().GetRed(2, 0), 0);
    EXPECT_EQ(info.getPreview().GetRed(0, 1), 0);
    // A wider picture: its rows keep their own length.
    std::vector<uint8_t> wide(8 * 2 * 4, 0);
    // Byte 34 of the buffer. Stepping by the preview's width of 4 instead of the picture's 8 would
    // start row 1 at byte 16 and miss the 77.
    wide[8 * 4 + 2] = 77;  // row 1, column 0, red
    info.setPreview(wide.data(), 8, 2);
    EXPECT_EQ(info.getPreview().GetRed(0, 1), 77);
    // Sizes the engine cannot hold give black.
    info.setPreview(wide.data(), 100000, 1);
    // This pixel held 77 after the previous call, so the 0 shows that the old picture is not kept.
    EXPECT_EQ(info.getPreview().GetRed(0, 1), 0);
    med::CMovieDiscHandlerMovieInfo huge("<media-info><video width=\"20000\" height=\"20000\"/></media-info>", 0, 0);
    huge.setPreview(small, 2, 1);
    // 20000 x 20000 is 400 million pixels, over 1 GB at three bytes each; the preview stays an
    // invalid image, so callers must check IsOk() before using it.
    EXPECT_FALSE(huge.getPreview().IsOk());
}

// Holds a status frame together with the skin manager it is built under. The order matters:
// resources, then skin, then frame on the way up, and the frame goes before the skin on the way
// down.
class StatusNotices : public ::testing::Test {
protected:
    void SetUp() override {
        // Static because the XML resource object is global to the process and needs its handlers
        // and file just once.
        static bool loaded = false;
        if (!loaded) {
            wxXmlResource::Get()->InitAllHandlers();
            loaded = wxXmlResource::Get()->Load(kSkin + "/med.xrc");
        }
        ASSERT_TRUE(loaded);
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kSkin), wxFileName()));
        frame = new med::CMoviediscStatusFrame(nullptr, "fileopenanimation.anm");
    }
    void TearDown() override {
        // TearDown also runs when an assertion in SetUp has failed, and then frame is still null.
        // Destroy() on a top-level window defers the deletion, so settle() follows to let it
        // happen while the skin manager still exists.
        if (frame) frame->Destroy();
        settle();
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
    }
    wxString status() const { return frame->getSecondStatusLabel()->GetLabel(); }
    // Sends the click straight to the button's handler, which runs before this returns; the test
    // can therefore check isAborted() without pumping events.
    void abort() {
        wxCommandEvent click(wxEVT_BUTTON, frame->getAbortButton()->GetId());
        click.SetEventObject(frame->getAbortButton());
        frame->getAbortButton()->GetEventHandler()->ProcessEvent(click);
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    med::CMoviediscStatusFrame* frame = nullptr;
};

TEST_F(StatusNotices, TestsAndCopiesShowTheirTextsAndStopAfterAbort) {
    EXPECT_EQ(frame->notify(), 0);
    settle();
    EXPECT_EQ(status(), "Testing ") << "no file set yet";
    const std::string clip = make("clip.mp4", "-f lavfi -i testsrc2=s=320x240:r=25:d=3 -c:v libx264");
    frame->setTestedFile(wxFileName(wxString::FromUTF8(clip)));
    // Without a clip the engine's part is left out, while the notices for copies are still tested.
    if (!clip.empty()) {
        ASSERT_TRUE(engine().readMediaInfoEx(("file://" + clip).c_str(), 0, 0, 0, 1, frame->getDecoderProgress()));
        settle();
        EXPECT_EQ(status(), "Testing clip.mp4");
    }
    vesk::ICopyLocalProgessListener* copies = frame->getCopyListener();
    // True tells the copier to go on. The sizes are 3 and 10 times 1048576 bytes, shown as 3 MB
    // and 10 MB.
    EXPECT_TRUE(copies->localCopyProgress(vesk::String("clip.mp4"), 3 << 20, 10 << 20));
    settle();
    EXPECT_EQ(status(), "Copying file clip.mp4 (3 MB of 10 MB)");

    abort();
    EXPECT_TRUE(frame->isAborted());
    // The same call gave 0 before the abort; -1 is the answer that asks for a stop.
    EXPECT_EQ(frame->notify(), -1);
    EXPECT_FALSE(copies->localCopyProgress(vesk::String("b.mov"), 512, 2048));
    settle();
    EXPECT_EQ(status(), "Copying file b.mov (512 Bytes of 2 KB)") << "the text is still shown";
    if (!clip.empty()) {
        // The call that succeeded above with the same clip and flags now gives null, because the
        // progress object belongs to an aborted frame.
        EXPECT_FALSE(engine().readMediaInfoEx(("file://" + clip).c_str(), 0, 0, 0, 1, frame->getDecoderProgress()))
            << "the engine stops its test";
    }
}

// Units change at powers of 1024: 1023 stays in bytes and 1024 becomes 1 KB. The last row is
// 1610612736 bytes, one and a half times 2^30, and shows the two decimals used for GB.
TEST(ByteSizes, ByTable) {
    const struct {
        uint64_t bytes;
        const char* text;
    } rows[] = {{0, "0 Bytes"}, {1023, "1023 Bytes"}, {1024, "1 KB"}, {3 << 20, "3 MB"}, {uint64_t(3) << 29, "1.50 GB"}};
    for (const auto& row : rows) EXPECT_EQ(med::formatByteSize(row.bytes), row.text);
}

}  // namespace

int main(int argc, char** argv) {
    // Registers the image formats before the tests run, since the call below is what starts them.
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_discengine_test", g_root);
}
