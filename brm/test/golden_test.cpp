// The golden disc menu description, written by hand: built in memory and printed it equals the file
// byte for byte; read and printed again it gives the same bytes.
#include <gtest/gtest.h>

#include "brm/discmenuxml/Menu.h"
#include "description_test_support.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace brm::discmenuxml;
namespace infilexml = moviedisc::infilexml;
using description_test::bytesOf;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

std::string golden(const char* name) { return description_test::readFile(std::string(BRM_TEST_DATA) + "/" + name); }

// The track starts at 0.0; description() gives the track and its item the same duration.
P<infilexml::CTrack> track(double duration, const P<infilexml::CTrackItem>& item) {
    P<infilexml::CTrack> t = create<infilexml::CTrack>(0, 0.0, duration);
    t->setItem(item);
    return t;
}

// A movie description with one video and, unless source is null, one audio track.
P<infilexml::CInfile> description(double duration, const String& video, const String& audio) {
    P<infilexml::CInfile> infile = create<infilexml::CInfile>();
    infile->getVideoTracklist()->setDuration(duration);
    infile->getVideoTracklist()->addTrack(track(duration, create<infilexml::CVideo>(0.0, duration, video)));
    // The audio list is there even without a track; its duration must then be 0 rather than that
    // of the video.
    infile->getAudioTracklist()->setDuration(audio.isEmpty() ? 0 : duration);
    if (!audio.isEmpty())
        infile->getAudioTracklist()->addTrack(track(duration, create<infilexml::CAudio>(0.0, duration, audio)));
    return infile;
}

// The height is the same 576 for each entry; only the width varies between calls.
P<CInfile> entry(int32_t type, int32_t subtype, const String& id, const P<infilexml::CInfile>& movie, int32_t width) {
    P<CInfile> infile = create<CInfile>();
    infile->setType(type);
    infile->setSubtype(subtype);
    infile->setId(id);
    infile->setInfile(movie);
    infile->setVideoWidth(width);
    infile->setVideoHeight(576);
    return infile;
}

P<CState> state(int32_t name, const String& source, const Rect& rect) {
    P<CState> s = create<CState>();
    s->setStateName(name);
    s->setSource(source);
    s->setRect(rect);
    return s;
}

// Play-all and back actions pass an empty target; play actions go through play(), which sets an
// infile and a chapter instead.
P<CAction> action(int32_t type, const String& target) {
    P<CAction> a = create<CAction>(type);
    a->setTarget(target);
    return a;
}

P<CAction> play(const String& infileId, int32_t chapter) {
    P<CAction> a = create<CAction>(kActionPlay);
    a->setInfileId(infileId);
    a->setChapter(chapter);
    return a;
}

// The button has no states or actions yet; the caller adds them in the order they are to be
// written.
P<CButton> button(const String& id, const Rect& rect) {
    P<CButton> b = create<CButton>();
    b->setId(id);
    b->setRect(rect);
    return b;
}

}  // namespace

// Builds in memory what the golden file says in text. Each value and the order of the add calls
// show in the printed bytes, so a change here needs the same change in full_content.xml, which the
// DVD job tests read too.
static P<CContent> fullContent() {
    P<CContent> content = create<CContent>();
    P<CDisplaySettings> display = content->getDisplaySettings();
    display->setFormat(kFormatDvd);
    display->setAspect(kAspect16To9);
    display->setDisplayFormat(kDisplayPal);
    display->setWidth(720);
    display->setHeight(576);

    // Only this description gets ids for itself and its lists; the background, hover and extra
    // ones keep their start values.
    P<infilexml::CInfile> movie = description(60, u"/home/anna/Videos/strand.mp4", u"/home/anna/Musik/meer.mp3");
    movie->setId(u"movie0");
    movie->getVideoTracklist()->setId(u"movie0");
    movie->getVideoTracklist()->setListId(u"movie0");
    movie->getAudioTracklist()->setId(u"audio0");
    movie->getAudioTracklist()->setListId(u"audio0");
    P<CInfile> main = entry(kInfileMovie, kSubtypeSlideshow, u"movie0", movie, 720);
    // The dash is not ASCII. The literal's bytes go through fromStdString, and toStdString must
    // give the same bytes back after reading.
    main->setTitle(String::fromStdString("Sommer 2026 – Strand"));
    main->setNormalizeAudio(true);
    main->addChapter(0);
    main->addChapter(3.5);
    // 3.5 and 42.125 have exact binary values, so the reading test can compare chapter times with
    // plain equality.
    main->addChapter(42.125);
    P<CInfiles> infiles = content->getInfiles();
    infiles->add(main);
    infiles->add(entry(kInfileBackground, kSubtypeBackground, u"bg0",
                       description(20, u"/tmp/work/menu_bg.mp4", u"silent"), 720));
    infiles->add(entry(kInfileHover, kSubtypeBackground, u"hover0",
                       description(20, u"/tmp/work/menu_hover.mp4", u"silent"), 720));
    // The empty audio source makes an audio list of duration 0 without a track. The other entries
    // name a source and get one.
    P<CInfile> extra = entry(kInfileDependent, kSubtypeEditedMovie, u"extra0",
                             description(30, u"/home/anna/Videos/extras.mp4", String()), 704);
    extra->setTitle(u"Extras");
    extra->addChapter(12);
    infiles->add(extra);

    P<CPage> mainPage = create<CPage>();
    mainPage->setId(u"mainpage");
    mainPage->setTitle(String::fromStdString("Hauptmenü"));
    mainPage->setFocusedId(u"btnPlay");
    mainPage->getBackground()->setInfileId(u"bg0");
    mainPage->getHover()->setInfileId(u"hover0");
    // Both colours have the top bit set and do not fit a signed 32-bit integer, so reading must
    // keep the full unsigned range.
    mainPage->getDVDPalette()->setColor(0, 0x80102030u);
    mainPage->getDVDPalette()->setColor(1, 0xFFFFFFFFu);
    P<CButton> playButton = button(u"btnPlay", {10, 20, 100.5, 40});
    // A state has its own rectangle, here at 10.7, 20.2, while the button stands at 10, 20; the
    // two are stored separately.
    playButton->addState(state(kStateNormal, u"/tmp/work/authed0000A1B2tmp.png", {10.7, 20.2, 100.5, 40}));
    playButton->addState(state(kStateHover, u"/tmp/work/authed0000A1B3tmp.png", {10, 20, 100, 40}));
    playButton->addOnSelect(play(u"movie0", 2));
    playButton->addOnLeft(action(kActionSelect, u"btnExtras"));
    playButton->addOnRight(action(kActionSelect, u"btnExtras"));
    playButton->addOnUp(action(kActionPage, u"extras"));
    playButton->addOnDown(action(kActionPlayAll, String()));
    mainPage->addButton(playButton);
    P<CButton> extrasButton = button(u"btnExtras", {300.25, 20, 100, 40});
    extrasButton->addState(state(kStateNormal, u"/tmp/work/authed0000A1B4tmp.png", {300, 20, 100, 40}));
    extrasButton->addOnSelect(action(kActionPage, u"extras"));
    mainPage->addButton(extrasButton);

    P<CPage> extrasPage = create<CPage>();
    extrasPage->setId(u"extras");
    extrasPage->getBackground()->setInfileId(u"bg0");
    P<CButton> backButton = button(u"btnBack", {10, 400, 80, 30});
    backButton->addState(state(kStateNormal, u"/tmp/work/authed0000A1B5tmp.png", {10, 400, 80, 30}));
    // Two actions on one key: play first, then back. They are kept as a list in the order they
    // were added.
    backButton->addOnSelect(play(u"extra0", 0));
    backButton->addOnSelect(action(kActionBack, String()));
    extrasPage->addButton(backButton);

    // The main page goes first because tests fetch it with get(0). Its id must be "mainpage", or
    // writing the pages fails.
    content->getMenu()->getPages()->add(mainPage);
    content->getMenu()->getPages()->add(extrasPage);
    return content;
}

namespace {

// Reads into a new content, so what is printed can come only from the text and the start values.
String readAndPrint(const std::string& text) {
    description_test::Parsed parsed = description_test::parse(text);
    P<CContent> content = create<CContent>();
    content->read(parsed.root());
    return content->toXmlText();
}

}  // namespace

TEST(ContentGolden, BuiltInMemoryPrintsTheGoldenText) {
    description_test::requireLocale();
    EXPECT_EQ(bytesOf(fullContent()->toXmlText()), golden("full_content.xml"));
}

TEST(ContentGolden, ReadAndPrintedAgainGivesTheSameBytes) {
    description_test::requireLocale();
    const std::string text = golden("full_content.xml");
    // The first pass must already give the golden bytes. The second reads that output instead of
    // the file, and it runs even if the first comparison fails.
    const String once = readAndPrint(text);
    EXPECT_EQ(bytesOf(once), text);
    EXPECT_EQ(bytesOf(readAndPrint(bytesOf(once))), text);
}

// Looks through the getters at what reading leaves in memory, including what the printed text does
// not show, such as the dropped play-all target.
TEST(ContentGolden, ReadingKeepsEveryValue) {
    description_test::requireLocale();
    description_test::Parsed parsed = description_test::parse(golden("full_content.xml"));
    P<CContent> content = create<CContent>();
    content->read(parsed.root());
    EXPECT_EQ(content->getDisplaySettings()->getAspect(), kAspect16To9);
    P<CInfile> main = content->getInfiles()->get(0);
    // A fatal check, because the third chapter is fetched next.
    ASSERT_EQ(main->getChapterCount(), 3);
    EXPECT_EQ(main->getChapter(2), 42.125);
    EXPECT_TRUE(main->isMovieOrBackground());
    // The fourth entry is the dependent one, which counts neither as movie nor as background.
    EXPECT_FALSE(content->getInfiles()->get(3)->isMovieOrBackground());
    EXPECT_EQ(main->getTitle().toStdString(), "Sommer 2026 – Strand");
    EXPECT_NE(bytesOf(main->getVideoText()).find("strand.mp4"), std::string::npos);
    // The video text and the audio text are separate cuts of one movie description; neither may
    // contain the other's track list.
    EXPECT_EQ(bytesOf(main->getVideoText()).find("audiotracklist"), std::string::npos);
    EXPECT_EQ(bytesOf(main->getAudioText()).find("videotracklist"), std::string::npos);
    P<CPage> page = content->getMenu()->getPages()->get(0);
    EXPECT_EQ(page->getDVDPalette()->getColor(0), 0x80102030u);
    EXPECT_EQ(page->getDVDPalette()->getColor(1), 0xFFFFFFFFu);
    P<CButton> playButton = page->getButton(0);
    EXPECT_EQ(playButton->getRect().width, 100.5);
    EXPECT_EQ(playButton->findState(kStateHover)->getSource(), String(u"/tmp/work/authed0000A1B3tmp.png"));
    EXPECT_EQ(playButton->getAction(CButton::kOnSelect, 0)->getChapter(), 2);
    // A playall action is written with a target but reads none.
    EXPECT_TRUE(playButton->getAction(CButton::kOnDown, 0)->getTarget().isEmpty());
    // A state that is not there gives an empty pointer; this button has only the normal state.
    EXPECT_FALSE(page->getButton(1)->findState(kStateHover));
}
