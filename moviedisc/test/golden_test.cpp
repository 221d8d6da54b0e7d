// The golden texts, written by hand: built in memory and printed, each equals its file byte for byte;
// read and printed again, each gives the same bytes.
#include <gtest/gtest.h>

#include "description_test_support.h"
#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace moviedisc::infilexml;
using description_test::readFile;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

// A file that can't be opened comes back from readFile as an empty string, so a missing golden
// text shows up as a failed comparison and not as a file error.
std::string golden(const char* name) { return readFile(std::string(MOVIEDISC_TEST_DATA) + "/" + name); }

// Takes its values in another order than the CTrack constructor: track(4, 5, 1, picture) makes a
// track with index 1, start 5 and duration 4.
P<CTrack> track(double duration, double start, int32_t index, const P<CTrackItem>& item) {
    P<CTrack> t = create<CTrack>(index, start, duration);
    t->setItem(item);
    return t;
}

P<CVideo> plainVideo(double duration, const String& source) {
    return create<CVideo>(0.0, duration, source);
}

// Builds in memory what full_movie.xml holds, so a value changed here must be changed in that file
// too. The order of the addTrack and addParameter calls matters as well, because the texts are
// compared byte for byte.
P<CInfile> fullMovie() {
    P<CInfile> root = create<CInfile>();
    root->setId(u"slideshow");
    // This is the root's own list: tracks added through it appear in the root without being set
    // back.
    P<CVideoTracklist> video = root->getVideoTracklist();
    video->setId(u"movie0");
    video->setListId(u"movie0");
    // Set by hand and not derived from the tracks, the last of which ends at 62. The fraction
    // would also reveal a decimal comma in the pass with the German locale.
    video->setDuration(3723.456);

    P<CVideo> clip = create<CVideo>(1.5, 5.0, String::fromStdString("/home/anna/Videos/Sommer ä.mp4"));
    clip->setId(u"clip1");
    clip->setRotation(90);
    clip->setMirrorVertical(true);
    clip->setForcedPixelAspectNum(4);
    clip->setForcedPixelAspectDen(3);
    clip->setClippingRect(create<CRect>(8, 0, 704, 576));
    video->addTrack(track(5, 0, 0, clip));

    P<CPicture> picture = create<CPicture>();
    picture->setId(u"pic1");
    vesk::CURI pictureUri(String(u"file:///home/anna/Bilder/strand.jpg"));
    picture->setUri(&pictureUri);
    picture->setShadow(true);
    picture->setStart({0, 0, 1});
    picture->setEnd({0.25, 0.1, 1.5});
    picture->setColor({255, 128, 0});
    P<CTrack> pictureTrack = track(4, 5, 1, picture);
    pictureTrack->setX(10);
    pictureTrack->setY(20);
    pictureTrack->setWidth(320.5);
    pictureTrack->setHeight(240);
    pictureTrack->setEnabled(false);
    video->addTrack(pictureTrack);

    P<CEffect> effect = create<CEffect>();
    effect->setId(u"fx1");
    vesk::CURI effectUri(String(u"file:///usr/share/frameloom/effects/blur.effect"));
    effect->setUri(&effectUri);
    effect->addStringParameter(create<CString>(u"mode", u"weich"));
    effect->addIntegerParameter(create<CInteger>(u"passes", 3));
    effect->addFloatParameter(create<CFloat>(u"radius", 2.5));
    // Seven digits on purpose: printing with the usual six significant digits would give
    // 1.23457e+06 and lose the value.
    effect->addFloatParameter(create<CFloat>(u"seed", 1234567.0));
    video->addTrack(track(2, 9, 2, effect));

    P<CTheme> theme = create<CTheme>(12.0, u"themes/rahmen.m3d");
    theme->setId(u"theme1");
    P<CMovie> file = create<CMovie>();
    file->setSource(u"/home/anna/Videos/a.mp4");
    P<CMovie> embedded = create<CMovie>();
    embedded->setInfileId(u"movie1");
    theme->addMovie(file);
    theme->addMovie(embedded);
    // A movie with neither source nor infile id, so that the empty form is covered next to the
    // other two.
    theme->addMovie(create<CMovie>());
    video->addTrack(track(12, 11, 3, theme));

    // Built directly, so the order is index 4, start 23, duration 6. The item is set as a loop
    // below: a clip of length 2 in a track of length 6.
    P<CTrack> loopTrack = create<CTrack>(4, 23.0, 6.0);
    loopTrack->setItemLooped(plainVideo(2, u"/home/anna/Videos/welle.mp4"), 2, 6);
    video->addTrack(loopTrack);

    // A track list can itself be the item of a track; its own tracks start again at index 0 and
    // time 0.
    P<CVideoTracklist> nested = create<CVideoTracklist>();
    nested->setId(u"sub0");
    nested->setListId(u"sub0");
    nested->setDuration(8);
    P<CVideo> embeddedVideo = plainVideo(8, String());
    // The source is empty; the video refers to the embedded infile with this id, added to the root
    // at the end.
    embeddedVideo->setInfileId(u"movie1");
    nested->addTrack(track(8, 0, 0, embeddedVideo));
    video->addTrack(track(8, 29, 5, nested));

    P<CSubtitleFilter> subtitle = create<CSubtitleFilter>(3.5);
    subtitle->setPluginData(u"<subtitle text=\"Hallo Welt\" />");
    // Starts at 0 although it follows tracks with later starts: a list keeps the order in which
    // tracks were added, not the order of time.
    video->addTrack(track(3.5, 0, 6, subtitle));

    P<CCreditsFilter> credits = create<CCreditsFilter>(10.0);
    P<CString> title = create<CString>(u"title", String::fromStdString("Abspann – Grüße"));
    title->setUsesMime(true);
    credits->addParameter(title);
    // The three pages cover an escaped ampersand, line breaks within the markup and letters
    // outside ASCII; each must come back unchanged.
    credits->addPluginData(u"<page><text>Regie: Anna &amp; Ben</text></page>");
    credits->addPluginData(u"<page>\n<text>Kamera</text>\n</page>");
    credits->addPluginData(String::fromStdString("<page><text>Danke, Tschüss!</text></page>"));
    // The index lies far outside the sequence, between 6 and 7, so it must be kept as given and
    // not renumbered by position.
    video->addTrack(track(10, 37, 9999999, credits));

    P<CAuthoringFilter> authoring = create<CAuthoringFilter>(2.0);
    authoring->setSkinPath(u"skins/menu.grskn");
    authoring->setPluginData(u"<page />");
    authoring->setNoAlpha(true);
    video->addTrack(track(2, 47, 7, authoring));
    video->addTrack(track(1, 49, 8, create<CBlackFrameFilter>(1.0)));
    video->addTrack(track(10, 50, 9, create<CMergeFilter>(10.0)));

    P<CFilter> blur = create<CFilter>(2.0, u"blurfilter/filter_blur.filter");
    blur->setId(u"f1");
    P<CBoolean> soft = create<CBoolean>(u"soft", true);
    soft->setTrueText(u"true");
    blur->addParameter(soft);
    // CBool is a class apart from CBoolean above. No value is set, so its default is what gets
    // printed.
    P<CBool> loop = create<CBool>();
    loop->setName(u"loop");
    blur->addParameter(loop);
    blur->addFloatParameter(u"amount", 0.75);
    blur->addParameter(create<CInteger>(u"steps", -4));
    blur->addStringParameter(u"label", u"Weichzeichner");
    blur->addParameter(create<CUri>(u"mask", u"file:///home/anna/Bilder/maske.png"));
    // Both characters have a meaning in XML, so this text only survives if writer and reader agree
    // on how to treat them.
    blur->addParameter(create<CPassThrough>(u"note", u"a < b & c"));
    video->addTrack(track(2, 60, 10, blur));

    P<CAudioTracklist> audio = root->getAudioTracklist();
    audio->setId(u"audio0");
    audio->setListId(u"audio0");
    audio->setNormalize(true);
    audio->setDuration(3723.456);
    P<CAudio> music = create<CAudio>(0.0, 180.0, String::fromStdString("/home/anna/Musik/Lied für dich.mp3"));
    music->setId(u"music1");
    music->setVolumeFactor(0.8);
    music->setFadeIn(0.5);
    music->setFadeOut(2);
    audio->addTrack(track(180, 0, 0, music));
    audio->addTrack(track(12, 180, 1, create<CSilentAudio>(12.0)));

    // In memory only.
    P<CInfile> hidden = create<CInfile>();
    // The theme's second movie and the nested video refer to this id. The word hidden in its
    // source is what a later test searches for in the printed text.
    hidden->setId(u"movie1");
    hidden->getVideoTracklist()->addTrack(track(1, 0, 0, plainVideo(1, u"/hidden.mp4")));
    root->addEmbeddedInfile(hidden);
    return root;
}

String readAndPrint(const std::string& text) {
    description_test::Parsed parsed = description_test::parse(text);
    P<CInfile> root = create<CInfile>();
    root->readXml(parsed.root());
    return toXmlText(root.get(), u"infile");
}

}  // namespace

TEST(InfileGolden, BuiltInMemoryPrintsTheGoldenTexts) {
    description_test::requireLocale();
    // The fresh root pins down what is printed when nothing has been set.
    const std::pair<const char*, P<CInfile>> cases[] = {{"fresh_root.xml", create<CInfile>()},
                                                        {"full_movie.xml", fullMovie()}};
    for (const auto& [name, root] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(description_test::bytesOf(toXmlText(root.get(), u"infile")), golden(name));
    }
}

TEST(InfileGolden, ReadAndPrintedAgainGivesTheSameBytes) {
    description_test::requireLocale();
    for (const char* name : {"fresh_root.xml", "full_movie.xml"}) {
        SCOPED_TRACE(name);
        const std::string text = golden(name);
        const String once = readAndPrint(text);
        EXPECT_EQ(description_test::bytesOf(once), text);
        // Feeds the printed bytes back in, so the printer's own output is read and not just the
        // text written by hand.
        EXPECT_EQ(description_test::bytesOf(readAndPrint(description_test::bytesOf(once))), text);
    }
}

TEST(InfileGolden, TrackListTextsCarryOneListEach) {
    description_test::requireLocale();
    P<CInfile> root = fullMovie();
    // Taken before the two text calls, so that the count afterwards shows whether they left the
    // audio list complete.
    const int32_t audioTracks = root->getAudioTracklist()->getTrackCount();
    const String videoText = root->getVideoText();
    const String audioText = root->getAudioText();
    const std::string video = description_test::bytesOf(videoText);
    EXPECT_EQ(video.find("audiotracklist"), std::string::npos);
    EXPECT_NE(video.find("<videotracklist"), std::string::npos);
    EXPECT_EQ(description_test::bytesOf(audioText).find("videotracklist"), std::string::npos);
    // The root got its lists back, with every track.
    ASSERT_TRUE(root->getAudioTracklist());
    EXPECT_EQ(root->getAudioTracklist()->getTrackCount(), audioTracks);
    // Counts only the tracks directly in the list; the one inside the nested list is not among the
    // 12.
    EXPECT_EQ(root->getVideoTracklist()->getTrackCount(), 12);
    // Embedded infiles never appear in a printed text.
    EXPECT_EQ(description_test::bytesOf(toXmlText(root.get(), u"infile")).find("hidden"), std::string::npos);
    EXPECT_EQ(root->findEmbeddedInfile(u"movie1")->getId(), String(u"movie1"));
    // Ids are compared with their case, and an unknown id gives null instead of an error.
    EXPECT_FALSE(root->findEmbeddedInfile(u"Movie1"));

    // A fresh root built from the two texts prints both lists as they were.
    P<CInfile> rebuilt = create<CInfile>();
    // The golden root has this id. Setting it here keeps the last comparison independent of
    // whether parsing a list would restore it.
    rebuilt->setId(u"slideshow");
    rebuilt->parseVideoTracklist(videoText);
    rebuilt->parseAudioTracklist(audioText);
    EXPECT_EQ(rebuilt->getVideoText(), videoText);
    EXPECT_EQ(rebuilt->getAudioText(), audioText);
    // The rebuilt root has no embedded infile and still prints the same bytes, since those are
    // left out of the text.
    EXPECT_EQ(description_test::bytesOf(toXmlText(rebuilt.get(), u"infile")), golden("full_movie.xml"));
}
