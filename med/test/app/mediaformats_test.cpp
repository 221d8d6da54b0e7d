// The output format catalogue: keywords, default extensions, inherited parameters and the file the
// program ships.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "med/services/MediaFormats.h"
#include "med_test_support.h"
#include "project_world.h"
#include "vesk/Exception.h"

namespace {

namespace fs = std::filesystem;
using namespace med::profile;
// Every test reads and writes below this folder. No test assigns it: main hands it to
// runInPrivateHome, so use it inside helpers and test bodies, not in static initialisers.
fs::path g_root;

// Each call overwrites the same formats.xml. The stream is a temporary, so it is flushed and
// closed at the end of its statement, before load opens the file. With a named stream the loader
// could see an empty or half-written file.
vesk::P<IMediaFormats> loadText(const std::string& text) {
    const fs::path file = g_root / "formats.xml";
    std::ofstream(file) << text;
    return CMediaFormats::load(wxString::FromUTF8(file.string()));
}

// Adds the lower-case root that the loader accepts, so a test states just the content. Tests of a
// wrong or broken root call loadText directly.
vesk::P<IMediaFormats> loadFormats(const std::string& body) { return loadText("<mediaformats>" + body + "</mediaformats>"); }

TEST(MediaFormats, OnlyAnXmlFileWithTheExactRootLoads) {
    // The root name is compared with its case: MediaFormats yields null although the XML is well
    // formed. A document cut off in the middle of a tag and a path without a file also yield null
    // instead of an exception.
    EXPECT_FALSE(loadText("<MediaFormats><format type=\"avi\"/></MediaFormats>"));
    EXPECT_FALSE(loadText("<mediaformats><format"));
    EXPECT_FALSE(CMediaFormats::load(wxString::FromUTF8((g_root / "absent.xml").string())));
    // An empty catalogue differs from a failed load: the pointer is set and the count is 0. Asking
    // it for index 0 gives null, so callers can probe without checking the count first.
    auto empty = loadFormats("");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->getFormatCount(), 0);
    EXPECT_FALSE(empty->getFormat(0));
}

// Keywords match with their case. An unknown or missing type gives 0, while an unknown or missing
// subtype falls back to 1: "BURN" reads as 1 where "burn" reads as 3, and "AVI" reads as 0 where
// "avi" reads as 1.
TEST(MediaFormats, KeywordsGiveTheirNumbers) {
    struct SCase {
        const char* attributes;
        int type, subtype;
    } cases[] = {{"type=\"avi\" subtype=\"device\"", 1, 4}, {"type=\"mpeg\"", 2, 1},
                 {"type=\"mpeg2\" subtype=\"BURN\"", 3, 1}, {"type=\"dvd\" subtype=\"burn\"", 4, 3},
                 {"type=\"wmv\" subtype=\"portalupload\"", 5, 2}, {"type=\"m2ts\" subtype=\"fileexport\"", 6, 1},
                 {"type=\"webm\"", 7, 1}, {"type=\"AVI\"", 0, 1}, {"", 0, 1}};
    std::string body;
    // One format element per case, in table order, so format i belongs to cases[i]. The count
    // check below must stay an ASSERT, because the loop uses the format count to index the table.
    for (const auto& c : cases) body += std::string("<format ") + c.attributes + "/>";
    auto formats = loadFormats(body);
    ASSERT_TRUE(formats);
    ASSERT_EQ(formats->getFormatCount(), int(std::size(cases)));
    for (int i = 0; i < formats->getFormatCount(); ++i) {
        EXPECT_EQ(formats->getFormat(i)->getType(), cases[i].type) << cases[i].attributes;
        EXPECT_EQ(formats->getFormat(i)->getSubtype(), cases[i].subtype) << cases[i].attributes;
    }
    // Subtype 4 comes from the first case alone and type 7 from the webm case, so a match in one
    // format is enough. No keyword in the table gives type 8.
    EXPECT_TRUE(formats->hasFormatSubtype(4));
    EXPECT_TRUE(formats->hasFormatType(7));
    EXPECT_FALSE(formats->hasFormatType(8));

    auto profiles = loadFormats("<format><profile type=\"normal\"/><profile type=\"hd\"/><profile type=\"uhd\"/>"
                                "<profile type=\"4K\"/><profile type=\"HD\"/><profile/></format>");
    // "uhd" and "4K" share the number 3. "HD" in capitals and a profile without a type both give
    // 0.
    const int types[] = {1, 2, 3, 3, 0, 0};
    auto format = profiles->getFormat(0);
    ASSERT_EQ(format->getProfileCount(), 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(format->getProfile(i)->getType(), types[i]) << i;
    EXPECT_FALSE(format->getProfile(6));
    EXPECT_FALSE(format->getProfile(-1));
}

TEST(MediaFormats, CodecsAndTheirDefaultExtensions) {
    // The default extension depends on the codec and on the enclosing format: mpeg2 video becomes
    // "ts" inside m2ts but "m2v" inside dvd. An extension attribute replaces the default even when
    // it is empty, which is why the first two videos share codec 2 and differ in extension.
    auto formats = loadFormats(
        "<format type=\"m2ts\"><profile><video type=\"mpeg2\"/><video type=\"mpeg2\" extension=\"\"/>"
        "<video type=\"h264\" extension=\"mkv\"/><video type=\"vc1\"/><video type=\"odd\"/>"
        "<audio type=\"wmv3\"/><audio type=\"aac\"/><audio type=\"wav\"/><audio type=\"ogg\" extension=\"oga\"/>"
        "<audio type=\"MP3\"/></profile></format>"
        "<format type=\"dvd\"><profile><video type=\"mpeg2\"/></profile></format>");
    ASSERT_TRUE(formats);
    auto m2ts = formats->getFormat(0)->getProfile(0);
    struct SVideo {
        int codec;
        const char* extension;
    } videos[] = {{2, "ts"}, {2, ""}, {5, "mkv"}, {3, "wmv"}, {0, ""}};
    ASSERT_EQ(m2ts->getVideoCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m2ts->getVideo(i)->getCodec(), videos[i].codec) << i;
        EXPECT_EQ(m2ts->getVideo(i)->getExtension(), videos[i].extension) << i;
    }
    // Audio has its own numbering: 5 is wav here and h264 among the videos. An unknown codec, such
    // as "MP3" in capitals, stays in the list with codec 0 and no extension, so the positions of
    // its neighbours do not shift.
    struct SVideo audios[] = {{6, "wmaffmpeg"}, {7, "m4a"}, {5, "wav"}, {8, "oga"}, {0, ""}};
    ASSERT_EQ(m2ts->getAudioCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m2ts->getAudio(i)->getCodec(), audios[i].codec) << i;
        EXPECT_EQ(m2ts->getAudio(i)->getExtension(), audios[i].extension) << i;
    }
    EXPECT_FALSE(m2ts->getAudio(5));
    EXPECT_EQ(formats->getFormat(1)->getProfile(0)->getVideo(0)->getExtension(), "m2v");
}

// Repeated elements are resolved in opposite ways. The second 4:3 aspect replaces the first,
// giving two qualities that start at width 720 rather than one of width 1. Of two framerates lists
// the first stays, giving two rates rather than one or three.
TEST(MediaFormats, AspectsQualitiesAndFrameRates) {
    auto formats = loadFormats(
        "<format><profile><video>"
        "<aspect type=\"4:3\"><quality width=\"1\" height=\"1\"/></aspect>"
        "<aspect type=\"4:3\"><quality width=\"720px\" height=\" 576\" quality=\"0.5\"/><quality/></aspect>"
        "<aspect type=\"21:9\"><quality/></aspect>"
        "<framerates><framerate/><framerate num=\"30000\" den=\"1001\"/></framerates>"
        "<framerates><framerate num=\"1\" den=\"1\"/></framerates></video><video/>"
        "<audio><quality samplerate=\"48000\" bitrate=\"192000\" channel=\"2\" quality=\"1e0\"/></audio>"
        "</profile></format>");
    auto profile = formats->getFormat(0)->getProfile(0);
    auto video = profile->getVideo(0);
    // The 21:9 aspect is dropped, not filed under 16:9.
    EXPECT_FALSE(video->getAspect169());
    auto aspect = video->getAspect43();
    ASSERT_TRUE(aspect);
    ASSERT_EQ(aspect->getQualityCount(), 2);
    // Whole numbers are read leniently: "720px" gives 720 and " 576" gives 576. A missing width
    // gives 0. The floating-point quality attribute is strict, as the exception at the end of this
    // test shows.
    EXPECT_EQ(aspect->getQuality(0)->getWidth(), 720);
    EXPECT_EQ(aspect->getQuality(0)->getHeight(), 576);
    EXPECT_EQ(aspect->getQuality(0)->getQuality(), 0.5);
    EXPECT_EQ(aspect->getQuality(1)->getWidth(), 0);
    EXPECT_FALSE(aspect->getQuality(2));
    auto rates = video->getFrameRates();
    ASSERT_EQ(rates->getCount(), 2);
    // A framerate without attributes stands for the pair 1 and 25, with num first. The other
    // entry, 30000 and 1001, keeps the same order.
    EXPECT_EQ(rates->getFrameRate(0), std::make_pair(1, 25));
    EXPECT_EQ(rates->getFrameRate(1), std::make_pair(30000, 1001));
    // A video without children has null aspects but a frame rate list that is present and empty,
    // so getCount can be called on it without a null check.
    auto bare = profile->getVideo(1);
    EXPECT_FALSE(bare->getAspect43());
    EXPECT_FALSE(bare->getAspect169());
    EXPECT_EQ(bare->getFrameRates()->getCount(), 0);
    auto audio = profile->getAudio(0)->getQuality(0);
    EXPECT_EQ(audio->getSampleRate(), 48000);
    EXPECT_EQ(audio->getBitrate(), 192000);
    EXPECT_EQ(audio->getChannels(), 2);
    EXPECT_EQ(audio->getQuality(), 1.0);
    // A quality that is no number ends the load.
    EXPECT_THROW(loadFormats("<format><profile><video><aspect type=\"16:9\"><quality quality=\"good\"/>"
                             "</aspect></video></profile></format>"),
                 vesk::CParseError);
}

// A lookup sees the parameters of its own element and of those around it, the nearest value
// winning. For maxbitrate the root says 8000000 and the first profile says 4000000, then 5000000;
// the later duplicate wins, so that profile and its descendants read 5000000. The second profile
// still reads 8000000, because an override does not reach siblings.
TEST(MediaFormats, ParametersAreInheritedAndOverriddenPerBranch) {
    auto formats = loadFormats(
        "<param name=\"maxbitrate\" value=\"8000000\"/><param name=\"gop\" value=\"12\"/>"
        "<format subtype=\"portalupload\"><param name=\"portaluploaderkey\" value=\"tube\"/>"
        "<profile><param name=\"maxbitrate\" value=\"4000000\"/><param name=\"maxbitrate\" value=\"5000000\"/>"
        "<video><aspect type=\"16:9\"><quality><param name=\"minbpp\" value=\"0.25\"/></quality></aspect></video>"
        "<audio><quality/></audio></profile>"
        "<profile><video/></profile></format>"
        "<format><param name=\"odd\" value=\"12ab\"/><param name=\"blank\" value=\"\"/></format>");
    auto tube = formats->getFormat(0);
    auto own = tube->getProfile(0);
    auto other = tube->getProfile(1);
    // The fallback 2000000 appears nowhere in the XML, so a lookup that found nothing could not
    // pass for a stored value.
    EXPECT_EQ(formats->getParameters()->getInt("maxbitrate", 2000000), 8000000);
    EXPECT_EQ(own->getParameters()->getInt("maxbitrate", 2000000), 5000000);
    auto quality = own->getVideo(0)->getAspect169()->getQuality(0)->getParameters();
    EXPECT_EQ(quality->getInt("maxbitrate", 2000000), 5000000);
    EXPECT_EQ(quality->getInt("gop", 0), 12);
    EXPECT_EQ(quality->getDouble("minbpp", -1), 0.25);
    EXPECT_STREQ(quality->getString("portaluploaderkey", ""), "tube");
    EXPECT_EQ(own->getAudio(0)->getQuality(0)->getParameters()->getInt("maxbitrate", 2000000), 5000000);
    EXPECT_EQ(other->getParameters()->getInt("maxbitrate", 2000000), 8000000);
    EXPECT_EQ(other->getVideo(0)->getParameters()->getInt("maxbitrate", 2000000), 8000000);
    // Inheritance runs downwards only: minbpp set on the quality is not visible from the aspect
    // around it, which returns the fallback -1.
    EXPECT_EQ(own->getVideo(0)->getAspect169()->getParameters()->getDouble("minbpp", -1), -1);

    auto plain = formats->getFormat(1)->getParameters();
    EXPECT_STREQ(plain->getString("portaluploaderkey", ""), "");
    // Parameter numbers must be numeric as a whole: "12ab" gives the fallback 7, not 12, unlike
    // the width "720px" above. The caller's fallback therefore also covers text that cannot be
    // read.
    EXPECT_EQ(plain->getInt("odd", 7), 7);
    EXPECT_EQ(plain->getDouble("odd", 7), 7);
    EXPECT_EQ(plain->getDouble("blank", -1), -1);
    const char* fallback = "fallback";
    // Both sides are character pointers, so this compares addresses: a missing name returns the
    // caller's own pointer, not a copy of its text.
    EXPECT_EQ(plain->getString("absent", fallback), fallback);
}

TEST(MediaFormats, TheShippedCatalogue) {
    const fs::path shipped = fs::path(MED_BIN_DIR) / "profile" / "mediaformats.xml";
    if (!fs::exists(shipped)) GTEST_SKIP() << "the program's profile folder is not built";
    auto formats = CMediaFormats::load(wxString::FromUTF8(shipped.string()));
    ASSERT_TRUE(formats);
    // Subtypes 1 to 4 are the numbers the keyword test ties to fileexport, portalupload, burn and
    // device. The shipped file needs at least one format of each.
    for (int subtype = 1; subtype <= 4; ++subtype) EXPECT_TRUE(formats->hasFormatSubtype(subtype)) << subtype;
    EXPECT_TRUE(formats->hasFormatType(4));
    EXPECT_TRUE(formats->hasFormatType(6));
    bool portalKey = false, hd720 = false;
    for (int f = 0; f < formats->getFormatCount(); ++f) {
        auto format = formats->getFormat(f);
        EXPECT_FALSE(format->getTextId().empty());
        EXPECT_FALSE(format->getText().empty());
        EXPECT_GT(format->getProfileCount(), 0) << format->getText();
        for (int p = 0; p < format->getProfileCount(); ++p) {
            auto profile = format->getProfile(p);
            // Since 0 is the number of an unknown keyword, the checks for values above 0 on types
            // and codecs catch a misspelt keyword in the shipped file.
            EXPECT_GT(profile->getType(), 0) << format->getText();
            // The two counts are ASSERTs because index 0 of both lists is dereferenced below, and
            // an empty list would give null there.
            ASSERT_GT(profile->getVideoCount(), 0) << format->getText();
            ASSERT_GT(profile->getAudioCount(), 0) << format->getText();
            auto video = profile->getVideo(0);
            EXPECT_GT(video->getCodec(), 0);
            EXPECT_GT(profile->getAudio(0)->getCodec(), 0);
            EXPECT_GT(video->getFrameRates()->getCount(), 0);
            // Both aspects are required in the first video of each profile, even if a format is
            // meant for one of them. A null one ends the test before it is dereferenced.
            for (auto aspect : {video->getAspect43(), video->getAspect169()}) {
                ASSERT_TRUE(aspect) << format->getText();
                ASSERT_GT(aspect->getQualityCount(), 0);
                for (int q = 0; q < aspect->getQualityCount(); ++q) {
                    EXPECT_GT(aspect->getQuality(q)->getWidth(), 0);
                    EXPECT_GT(aspect->getQuality(q)->getHeight(), 0);
                }
            }
            if (format->getSubtype() == 2)
                portalKey = portalKey || std::strlen(profile->getParameters()->getString("portaluploaderkey", "")) > 0;
            // One profile with "720p" anywhere in the catalogue satisfies this, as one filled key
            // among the subtype 2 formats satisfies portalKey. Neither is demanded of each
            // profile.
            hd720 = hd720 || std::string(profile->getParameters()->getString("resolution", "")) == "720p";
        }
    }
    EXPECT_TRUE(portalKey);
    EXPECT_TRUE(hd720);
}

TEST(MediaFormats, TheApplicationLoadsTheFirstFileOfItsProfileFolder) {
    med::test::ProjectWorld world("med_mediaformats_world");
    // An empty profile folder is no error for the application; it just leaves no catalogue.
    world.app->loadEncodingProfiles();
    EXPECT_FALSE(world.app->getMediaFormats());
    std::ofstream(world.root / "program" / "profile" / "formats.xml")
        << "<mediaformats><format type=\"dvd\"/></mediaformats>";
    world.app->loadEncodingProfiles();
    ASSERT_TRUE(world.app->getMediaFormats());
    EXPECT_TRUE(world.app->getMediaFormats()->hasFormatType(4));
    // A file that is not a catalogue replaces it with none.
    std::ofstream(world.root / "program" / "profile" / "formats.xml", std::ios::trunc) << "<other/>";
    world.app->loadEncodingProfiles();
    EXPECT_FALSE(world.app->getMediaFormats());
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_mediaformats_test", g_root); }
