// The editor's disc engine binding: the media-info text, licence flags, and the display system of
// the engine the program ships.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "med/services/MovieDiscHandler.h"
#include "med/effects/MusicEffects.h"
#include "med/project/ProjectParts.h"
#include "vesk/DynamicLibrary.h"
#include "med_test_support.h"
#include "project_world.h"
#include "med/services/MovieDiscError.h"

namespace {

std::filesystem::path g_root;
using med::CMovieDiscHandlerMovieInfo;

// The key dmoused stands twice, 0 and then 1, and isDmoUsed has to come out true, so a reader that
// stopped at the first would fail. The decoded height of 1088 differs from the 1080 of the video
// part to keep getSize and getDecodedSize apart.
const char* const kClip =
    "<media-info><video width=\"1920\" height=\"1080\" duration=\"12.5\"/><audio duration=\"12.25\"/>"
    "<decodeinfo-video width=\"1920\" height=\"1088\" licensefree=\"1\" seek-supported=\"1\" "
    "decoder=\"ffmpeg05.decoder\" dll=\"tvl_ffmpeg05.dll\" aspect-ratio=\"16:9\"/>"
    "<decodeinfo-audio licensefree=\"0\" decoder=\"customds.decoder\" dll=\"tvl_ds.dll\">"
    "<metadata><bool key=\"dmoused\" value=\"0\"/><bool key=\"dmoused\" value=\"1\"/></metadata>"
    "</decodeinfo-audio></media-info>";

TEST(MovieDiscHandlerMovieInfo, ReadsTheMediaInfoText) {
    // The asked 64 × 64 gives way to the size in the text.
    CMovieDiscHandlerMovieInfo info(kClip, 64, 64);
    EXPECT_EQ(info.getSize(), wxSize(1920, 1080));
    EXPECT_EQ(info.getDecodedSize(), wxSize(1920, 1088));
    EXPECT_DOUBLE_EQ(info.getDuration(), 12.5);
    EXPECT_DOUBLE_EQ(info.getAudioDuration(), 12.25);
    EXPECT_EQ(info.getVideoDecoder(), "ffmpeg05.decoder");
    EXPECT_EQ(info.getVideoDecoderDll(), "tvl_ffmpeg05.dll");
    EXPECT_EQ(info.getAudioDecoder(), "customds.decoder");
    EXPECT_EQ(info.getAspectText(), "16:9");
    EXPECT_TRUE(info.isVideoDecoderLicenseFree());
    EXPECT_FALSE(info.isAudioDecoderLicenseFree());
    EXPECT_TRUE(info.isDmoUsed());
    // The audio part has no seek flag, so it reads as none although the video says 1.
    EXPECT_FALSE(info.isSeekSupported());
    // The preview takes the video's own size, not the decoded 1088 lines.
    EXPECT_EQ(info.getPreview().GetSize(), wxSize(1920, 1080));
}

TEST(MovieDiscHandlerMovieInfo, MissingPartsKeepTheDefaultsAndTheAskedSize) {
    // Empty text, a foreign root element, a root that is never closed and an empty root must all
    // end alike. The width of 5 under the foreign root must not be picked up.
    for (const char* xml : {"", "<other><video width=\"5\"/></other>", "<media-info>", "<media-info/>"}) {
        CMovieDiscHandlerMovieInfo info(xml, 64, 48);
        EXPECT_EQ(info.getSize(), wxSize(64, 48)) << xml;
        EXPECT_EQ(info.getDuration(), 0) << xml;
        EXPECT_TRUE(info.getVideoDecoder().empty()) << xml;
        EXPECT_FALSE(info.isSeekSupported()) << xml;
        EXPECT_EQ(info.getPreview().GetSize(), wxSize(64, 48)) << xml;
        EXPECT_EQ(info.getPreview().GetRed(3, 3), 0) << xml;
    }
    // With no audio part the video's seek flag stands. An asked size of 0 × 0 leaves no picture to
    // make, so the preview is not Ok.
    CMovieDiscHandlerMovieInfo seekable("<media-info><decodeinfo-video seek-supported=\"1\"/></media-info>", 0, 0);
    EXPECT_TRUE(seekable.isSeekSupported());
    EXPECT_FALSE(seekable.getPreview().IsOk());
}

TEST(MovieDiscHandlerMovieInfo, FlagsAskForLicenceFreeDecoders) {
    auto both = vesk::create<CMovieDiscHandlerMovieInfo>(
        "<media-info><decodeinfo-video licensefree=\"1\"/><decodeinfo-audio licensefree=\"1\"/></media-info>", 0, 0);
    auto videoOnly = vesk::create<CMovieDiscHandlerMovieInfo>(kClip, 0, 0);
    // Flag 1 asks for a licence-free video decoder, 2 for a free audio decoder, 3 for both. kClip
    // is free for video only, so it passes with 0 and 1 and is refused with 2 and 3. A null info
    // is refused even when nothing is asked.
    struct SCase {
        vesk::P<CMovieDiscHandlerMovieInfo> info;
        int flags;
        bool kept;
    } cases[] = {{both, 3, true}, {videoOnly, 0, true}, {videoOnly, 1, true}, {videoOnly, 2, false},
                 {videoOnly, 3, false}, {nullptr, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(bool(med::CMovieDiscHandler::acceptable(c.info, c.flags)), c.kept) << c.flags;
    // The preview comes as B, G, R, X rows.
    const uint8_t pixels[] = {10, 20, 30, 0, 40, 50, 60, 0};
    // Two pixels in one row: the second starts at byte 4, so its red is byte 6, which is 60, and
    // the first one's blue is byte 0, which is 10.
    videoOnly->setPreview(pixels, 2, 1);
    EXPECT_EQ(videoOnly->getPreview().GetRed(1, 0), 60);
    EXPECT_EQ(videoOnly->getPreview().GetBlue(0, 0), 10);
}

TEST(MovieDiscHandler, DisplaySystemsOfTheEngine) {
    med::test::ProjectWorld world("med_moviedisc_world");
    auto handler = world.app->getMovieDiscHandler();
    struct SCase {
        int norm, aspect, width;
        double ratio;
    } cases[] = {{1, 1, 1024, 16.0 / 9}, {1, 2, 768, 4.0 / 3}, {2, 1, 854, 16.0 / 9}};
    // The handler is fetched once, before the norm and aspect change, so it has to read both again
    // at each query. The widths fit 576 lines (576 × 16/9 = 1024, 576 × 4/3 = 768) and 480 lines
    // (853.3, taken up to 854).
    for (const auto& c : cases) {
        world.app->setVideoNorm(c.norm);
        world.app->setAspectMode(c.aspect);
        auto info = handler->queryDisplayInfo();
        EXPECT_EQ(info->getWidth(), c.width);
        EXPECT_DOUBLE_EQ(info->getAspectRatio(), c.ratio);
    }
    world.app->setVideoNorm(7);
    EXPECT_THROW(handler->queryDisplayInfo(), med::CMovieDiscError);
    // Until the engine probes media it answers none; the binding then has none either.
    EXPECT_FALSE(handler->readMediaInfoEx("file:///nonexistent.mp4", 64, 64, 0, 1, nullptr));
}

// An engine that answers every file with a song of 7.5 s whose audio decoder may or may not be licence
// free, and keeps the flags it was asked with.
struct SEngineAnswer {
    bool audioFree = false;
    // The value -1 means that the engine was not asked, as a request carries 0 to 3.
    int flags = -1;
};
// Global because songInfo is called through a bare function pointer and has no object to keep its
// state in.
SEngineAnswer g_engine;

class CSongInfo final : public moviedisc::IMediaInfo {
public:
    // Nothing is counted here: addRef does nothing and the first release deletes, so an info may
    // have one owner only. The text from getXML dies with it.
    void release() override { delete this; }
    void addRef() override {}
    const uint8_t* getPreviewBitmap(int32_t*, int32_t*) override { return nullptr; }
    const char* getXML() override { return m_xml.c_str(); }

private:
    std::string m_xml = std::string("<media-info><audio duration=\"7.5\"/><decodeinfo-audio licensefree=\"") +
                        (g_engine.audioFree ? "1" : "0") + "\"/></media-info>";
};

// Stands in for the engine's exported function, so its signature must stay the one the binding
// calls. The caller owns the new info and ends it with release.
moviedisc::IMediaInfo* songInfo(const moviedisc::MediaInfoRequest* request) {
    g_engine.flags = request->flags;
    return new CSongInfo;
}

class CSongEngine : public vesk::CObject, public virtual vesk::IDynamicLibrary {
public:
    void* getSymbol(const vesk::String& name) override {
        return name == vesk::String("MovieDisc_readMediaInfoEx") ? reinterpret_cast<void*>(&songInfo) : nullptr;
    }
    bool isLoaded() override { return true; }
};

class CSongEngineLoader : public vesk::CObject, public virtual vesk::IDynamicLibraryLoader {
public:
    vesk::P<vesk::IDynamicLibrary> loadLibrary(const vesk::String&) override { return vesk::create<CSongEngine>(); }
};

// Background music and music effects are only taken with a licence-free audio decoder.
TEST(MovieDiscHandler, MusicAndMusicEffectsAskForALicenceFreeAudioDecoder) {
    // A reference to the global itself, so the assignments below change which loader the whole
    // program uses.
    auto& loader = vesk::getGlobal<vesk::IDynamicLibraryLoader>();
    const vesk::P<vesk::IDynamicLibraryLoader> saved = loader;
    loader = vesk::create<CSongEngineLoader>();
    med::test::ProjectWorld world("med_moviedisc_licence");
    // The song engine is in place only while the world is built, so the binding must load its
    // engine then. Later loads get the real loader again.
    loader = saved;
    med::CMusicItem::setDurationSource(nullptr);
    std::ofstream(world.root / "media" / "gull.xml") << "<musiceffect><file src=\"gull.wav\"/></musiceffect>";
    for (const bool free : {true, false}) {
        SCOPED_TRACE(free ? "licence-free decoder" : "decoder under licence");
        // Setting flags back to -1 makes a case fail when the engine was not asked at all.
        g_engine = {free, -1};
        auto song = vesk::create<med::CMusicItem>(world.mediaFile("song1.mp3"), 0.0, 1.0);
        EXPECT_EQ(g_engine.flags, 2);
        // A refused song reads as 0 s long, while a refused effect below keeps -1, although its
        // load still succeeds.
        EXPECT_DOUBLE_EQ(song->getDuration(), free ? 7.5 : 0.0);

        // Cleared again, or the song's request would pass for the effect's.
        g_engine.flags = -1;
        auto effect = vesk::create<med::CMusicEffect>(wxFileName::DirName(wxString::FromUTF8(world.media())));
        ASSERT_TRUE(effect->load(world.mediaFile("gull.xml")));
        EXPECT_DOUBLE_EQ(effect->getDuration(), free ? 7.5 : -1.0);
        EXPECT_EQ(g_engine.flags, 2);
    }
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_moviedischandler_test", g_root); }
