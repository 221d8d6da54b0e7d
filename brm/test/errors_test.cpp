// Every error text of the disc menu description fires with its exception class; a reader that fails
// keeps what it read before, a writer what it added before.
#include <gtest/gtest.h>

#include <functional>

#include "brm/discmenuxml/Menu.h"
#include "description_test_support.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace brm::discmenuxml;
using description_test::expectError;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

// One failing read: the text is parsed, make supplies an empty node to read it, and after the
// exception check looks at that same node for what was read before the error.
struct ReadCase {
    // A bare pointer that owns nothing. Texts put together at run time, such as movieEntry, must
    // live as long as the table.
    const char* text;
    std::function<P<IDiscMenuNode>()> make;
    const char* message;
    std::function<void(IDiscMenuNode*)> check;
};

// The table holds nodes of many classes behind one base pointer, so a check casts back. T has to
// be the class its row creates, because the checks use the result without a null test.
template <class T>
T* as(IDiscMenuNode* node) {
    return vesk::dynamicCast<T>(node);
}

// Wraps the new node in the base pointer type, so that rows for different classes fit the same
// function type.
template <class T>
std::function<P<IDiscMenuNode>()> maker() {
    return [] { return P<IDiscMenuNode>(create<T>()); };
}

// For rows that check only the error, not what the node holds after it.
const auto nothing = [](IDiscMenuNode*) {};

// One video and one audio track are enough to get past the "video or audio xml was not set" error
// and reach the chapters behind it.
const char* const kMovie =
    R"(<infile><videotracklist><track><video/></track></videotracklist><audiotracklist><track><audio/></track></audiotracklist></infile>)";

// Both arguments are pasted in unescaped, so they must already be well-formed XML.
std::string entry(const std::string& attributes, const std::string& children) {
    return "<infile " + attributes + ">" + children + "</infile>";
}

// One failing write: make returns a node that is complete up to the fault, and the element it was
// writing into is then printed and compared as a whole.
struct WriteCase {
    std::function<P<IDiscMenuNode>()> make;
    const char* message;
    // What the element holds after the failure.
    const char* written;
};

// A size that passes the button's first check, so a case can either break the size alone or get on
// to the actions.
P<CButton> sizedButton() {
    P<CButton> button = create<CButton>();
    button->setRect({1, 2, 3, 4});
    return button;
}

// The smallest page that writes without an error: an id and a background. The hover may stay unset
// and is written with an empty infile-id.
P<CPage> page(const char16_t* id) {
    P<CPage> p = create<CPage>();
    p->setId(id);
    // Without it writing stops at "no infile was set for background tag", before the page list can
    // look for its main page.
    p->getBackground()->setInfileId(u"bg");
    return p;
}

}  // namespace

// The checks after each failure also pin the order of reading. An infile without an id keeps an
// empty title although the text has one, and a button without a height keeps an empty id, so in
// both the required values are tested first.
TEST(DiscMenuErrors, EveryReadingErrorFiresAndKeepsWhatWasRead) {
    description_test::requireLocale();
    // The unknown child comes after valid attributes, so id and title must already be stored when
    // the error fires.
    const std::string movieEntry = entry(R"(type="movie" subtype="movie" id="m" title="T")", "<x/>");
    // Has a video track but no audio list. The movie part is read before the lack is noticed, so
    // its one video track stays in the node.
    const std::string noAudio = entry(R"(type="movie" subtype="movie" id="m")",
                                      R"(<infile><videotracklist><track><video/></track></videotracklist></infile>)");
    // The first chapter is good and the second has no time; the node keeps one chapter, 1.5.
    const std::string noTime = entry(R"(type="movie" subtype="movie" id="m")",
                                     std::string(kMovie) + R"(<chapters><chapter time="1.5"/><chapter/></chapters>)");
    // The outer entry is valid; the wrong element sits in the nested movie description, so the
    // error starts one level further down.
    const std::string badMovie = entry(R"(id="m" type="movie" subtype="movie")", "<infile><chapters/></infile>");
    // The second row has valid display settings but no menu, and the format still keeps its start
    // value -1. So the missing menu is reported before the settings are read.
    const ReadCase cases[] = {
        {"<content><menu/><infiles/></content>", maker<CContent>(), "display-settingsnode is missing",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CContent>(n)->getDisplaySettings()->getFormat(), -1); }},
        {R"(<content><infiles/><display-settings format="dvd" aspect="43" displayformat="pal"/></content>)",
         maker<CContent>(), "menunode is missing",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CContent>(n)->getDisplaySettings()->getFormat(), -1); }},
        {R"(<content><menu/><display-settings format="dvd" aspect="43" displayformat="pal"/></content>)",
         maker<CContent>(), "infilenode is missing", nothing},
        {R"(<infile type="movie" subtype="movie" title="T"/>)", maker<CInfile>(), "id was not set for infile node",
         [](IDiscMenuNode* n) { EXPECT_TRUE(as<CInfile>(n)->getTitle().isEmpty()); }},
        {movieEntry.c_str(), maker<CInfile>(), "invalid element found in infile node",
         [](IDiscMenuNode* n) {
             EXPECT_EQ(as<CInfile>(n)->getId(), String(u"m"));
             EXPECT_EQ(as<CInfile>(n)->getTitle(), String(u"T"));
         }},
        {noAudio.c_str(), maker<CInfile>(), "video or audio xml was not set in infile node",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CInfile>(n)->getInfile()->getVideoTracklist()->getTrackCount(), 1); }},
        {noTime.c_str(), maker<CInfile>(), "no time was set for chapter",
         [](IDiscMenuNode* n) {
             // ASSERT returns from this check when the count is wrong, so getChapter(0) is not
             // called on an empty list.
             ASSERT_EQ(as<CInfile>(n)->getChapterCount(), 1);
             EXPECT_EQ(as<CInfile>(n)->getChapter(0), 1.5);
         }},
        {R"(<display-settings format="vcd" aspect="43" displayformat="pal"/>)", maker<CDisplaySettings>(),
         "unknown format", nothing},
        {R"(<display-settings format="bluray" aspect="21:9" displayformat="pal"/>)", maker<CDisplaySettings>(),
         "unknown aspect ratio", [](IDiscMenuNode* n) { EXPECT_EQ(as<CDisplaySettings>(n)->getFormat(), kFormatBluray); }},
        {R"(<display-settings format="dvd" aspect="43" width="720"/>)", maker<CDisplaySettings>(),
         "unknown display format",
         [](IDiscMenuNode* n) {
             // The text carries width="720", yet the width stays 0: format, aspect and display
             // format are read first, and the missing display format ends the reading.
             EXPECT_EQ(as<CDisplaySettings>(n)->getAspect(), kAspect4To3);
             EXPECT_EQ(as<CDisplaySettings>(n)->getWidth(), 0);
         }},
        {R"(<infile id="m" type="menu" subtype="movie"/>)", maker<CInfile>(), "unknown infile type",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CInfile>(n)->getId(), String(u"m")); }},
        {R"(<infile id="m" type="hover" subtype="Movie"/>)", maker<CInfile>(), "unknown infile subtype",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CInfile>(n)->getType(), kInfileHover); }},
        {R"(<state name="pressed" src="a.png"/>)", maker<CState>(), "unknown state name", nothing},
        {R"(<action type="jump"/>)", maker<CAction>(), "unknown action type", nothing},
        {R"(<page title="T"><x/></page>)", maker<CPage>(), "no id was set for page",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CPage>(n)->getTitle(), String(u"T")); }},
        {R"(<page id="p" focused-id="b"><background infile-id="bg"/><x/></page>)", maker<CPage>(),
         "unknown childnode in page",
         [](IDiscMenuNode* n) {
             // The focused id and the background stand before the unknown child and are kept.
             EXPECT_EQ(as<CPage>(n)->getFocusedId(), String(u"b"));
             EXPECT_EQ(as<CPage>(n)->getBackground()->getInfileId(), String(u"bg"));
         }},
        {R"(<background infile-id=""/>)", maker<CBackground>(), "no infile was set for background tag", nothing},
        {R"(<button x="1" y="2" width="3" id="b"/>)", maker<CButton>(), "size constraints were not set in button element",
         [](IDiscMenuNode* n) { EXPECT_TRUE(as<CButton>(n)->getId().isEmpty()); }},
        {R"(<state src="a.png"/>)", maker<CState>(), "statename was not set", nothing},
        {R"(<state name="hover"/>)", maker<CState>(), "sourcefile not set in state node",
         [](IDiscMenuNode* n) { EXPECT_EQ(as<CState>(n)->getStateName(), kStateHover); }},
        {R"(<action target="t"/>)", maker<CAction>(), "no type is set for action", nothing},
        {R"(<button x="1" y="2" width="3" height="4" id="b"><states><state name="normal" src="a"/></states><onUp><action type="page" target="p"/><action/></onUp></button>)",
         maker<CButton>(), "no type is set for action",
         [](IDiscMenuNode* n) {
             // The error comes from the second action of onUp. The rectangle, the state and the
             // first action were read before it and stay.
             EXPECT_EQ(as<CButton>(n)->getStateCount(), 1);
             EXPECT_EQ(as<CButton>(n)->getActionCount(CButton::kOnUp), 1);
             EXPECT_EQ(as<CButton>(n)->getRect().height, 4);
         }},
        // The infile movie description's own errors pass through.
        {badMovie.c_str(), maker<CInfile>(),
         "invalid element found in infile node", nothing},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        description_test::Parsed parsed = description_test::parse(c.text);
        // The node is made outside the lambda that throws, so it outlives the exception and can be
        // inspected afterwards.
        P<IDiscMenuNode> node = c.make();
        expectError<CDiscMenuError>([&] { node->read(parsed.root()); }, c.message);
        c.check(node.get());
    }

    // The palette's colour parse is the foundation's.
    description_test::Parsed palette = description_test::parse(
        R"(<dvd-palette><entry index="1" color="7"/><entry index="0" color="12ab"/></dvd-palette>)");
    // Kept out of the table because the exception class differs: the colour text fails in the
    // integer parser, not in the description.
    P<CDVDPalette> colors = create<CDVDPalette>();
    expectError<vesk::CParseError>([&] { colors->read(palette.root()); }, "Error parsing integer.");
    // Entries are taken in text order, not by index: index 1 comes first and keeps its 7, then
    // "12ab" for index 0 fails.
    EXPECT_EQ(colors->getColor(1), 7u);
}

// A failed write does not roll back. Attributes and children added before the fault stay in the
// element, so a caller must throw the element away after an error.
TEST(DiscMenuErrors, EveryWritingErrorFiresAndKeepsWhatWasWritten) {
    description_test::requireLocale();
    // In the first row an empty content fails on its unset format before it adds a child, so the
    // element stays bare.
    const WriteCase cases[] = {
        {maker<CContent>(), "unknown format", "<e />\n"},
        {[] {
             P<CDisplaySettings> display = create<CDisplaySettings>();
             // With only the format set, that attribute is written and the next value, the aspect,
             // fails.
             display->setFormat(kFormatDvd);
             return P<IDiscMenuNode>(display);
         },
         "unknown aspect", "<e format=\"dvd\" />\n"},
        {[] {
             P<CDisplaySettings> display = create<CDisplaySettings>();
             display->setFormat(kFormatBluray);
             display->setAspect(kAspect4To3);
             // Format and aspect are valid and appear in the element; 0 is no display format and
             // stops the writing there.
             display->setDisplayFormat(0);
             return P<IDiscMenuNode>(display);
         },
         "unknown display format", "<e format=\"bluray\" aspect=\"43\" />\n"},
        {[] {
             P<CDisplaySettings> display = create<CDisplaySettings>();
             display->setFormat(3);
             return P<IDiscMenuNode>(display);
         },
         "unknown format", "<e />\n"},
        {maker<CInfile>(), "id was not set for infile node", "<e />\n"},
        {[] {
             P<CInfile> infile = create<CInfile>();
             infile->setId(u"m");
             // The id is set, which passes the first check, but it is not in the element after the
             // failure: the type would have been written before it.
             infile->setType(7);
             return P<IDiscMenuNode>(infile);
         },
         "unknown infile type", "<e />\n"},
        {[] {
             P<CInfile> infile = create<CInfile>();
             infile->setId(u"m");
             // The type is left at its start value, which is written as "movie" before the subtype
             // fails.
             infile->setSubtype(-2);
             return P<IDiscMenuNode>(infile);
         },
         "unknown infile subtype", "<e type=\"movie\" />\n"},
        {[] {
             P<CState> state = create<CState>();
             // The source has to be set here, because a state without one reports "sourcefile not
             // set in state node" instead of the bad name.
             state->setSource(u"a.png");
             state->setStateName(2);
             return P<IDiscMenuNode>(state);
         },
         "unknown state name", "<e />\n"},
        {maker<CState>(), "sourcefile not set in state node", "<e />\n"},
        // An action whose creator forgot its type.
        {maker<CAction>(), "unknown action type", "<e />\n"},
        {[] {
             // The search for "mainpage" reports its error after the pages are written, so both
             // pages are in the element although the list is refused.
             P<CPages> pages = create<CPages>();
             pages->add(page(u"intro"));
             pages->add(page(u"extras"));
             return P<IDiscMenuNode>(pages);
         },
         "menupages does not contains no \"mainpage\" id",
         "<e>\n\t<page id=\"intro\" focused-id=\"\">\n\t\t<background infile-id=\"bg\" />\n\t\t<hover infile-id=\"\" />\n"
         "\t\t<dvd-palette />\n\t</page>\n\t<page id=\"extras\" focused-id=\"\">\n\t\t<background infile-id=\"bg\" />\n"
         "\t\t<hover infile-id=\"\" />\n\t\t<dvd-palette />\n\t</page>\n</e>\n"},
        {maker<CPage>(), "no id was set for page", "<e />\n"},
        {[] {
             P<CPage> p = create<CPage>();
             // The page's own attributes are written, then its background fails for want of an
             // infile. No half-written background child is left in the element.
             p->setId(u"mainpage");
             return P<IDiscMenuNode>(p);
         },
         "no infile was set for background tag", "<e id=\"mainpage\" focused-id=\"\" />\n"},
        {[] {
             P<CButton> button = sizedButton();
             // A width of 0 is enough for the error, even with a height of 4.
             button->setRect({1, 2, 0, 4});
             return P<IDiscMenuNode>(button);
         },
         "button has no width and height", "<e />\n"},
        {[] {
             P<CButton> button = sizedButton();
             // The rectangle, the id and an empty states element are already written when the
             // typeless action fails; no element for the left action remains.
             button->addOnLeft(create<CAction>());
             return P<IDiscMenuNode>(button);
         },
         "unknown action type",
         "<e x=\"1.0000\" y=\"2.0000\" width=\"3.0000\" height=\"4.0000\" id=\"\">\n\t<states />\n</e>\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.message);
        // A new element for each case, since a failed write leaves its part behind.
        TiXmlElement element("e");
        P<IDiscMenuNode> node = c.make();
        expectError<CDiscMenuError>([&] { node->write(&element); }, c.message);
        // The whole printed element is compared, so an attribute too many fails the case just like
        // a missing one.
        EXPECT_EQ(description_test::bytesOf(moviedisc::infilexml::xml::printElement(element)), c.written);
    }
    // Printing a complete content passes the same error on, so the caller gets an exception and no
    // partial text.
    expectError<CDiscMenuError>([] { create<CContent>()->toXmlText(); }, "unknown format");
}

// Names match exactly: capitals as in "DVD" and "Movie", a trailing space as in "play " and the
// empty text are refused. The aspect has two texts, "unknown aspect ratio" when parsing and
// "unknown aspect" when writing.
TEST(DiscMenuErrors, ValueSetsAndPaletteIndicesAreChecked) {
    description_test::requireLocale();
    const std::pair<std::function<void()>, const char*> cases[] = {
        {[] { parseFormat(u"DVD"); }, "unknown format"},
        {[] { formatToText(-1); }, "unknown format"},
        {[] { parseAspect(u""); }, "unknown aspect ratio"},
        {[] { aspectToText(2); }, "unknown aspect"},
        {[] { parseDisplayFormat(u"secam"); }, "unknown display format"},
        {[] { displayFormatToText(0); }, "unknown display format"},
        {[] { parseInfileType(u"Movie"); }, "unknown infile type"},
        {[] { infileTypeToText(4); }, "unknown infile type"},
        {[] { parseInfileSubtype(u"theme"); }, "unknown infile subtype"},
        {[] { infileSubtypeToText(5); }, "unknown infile subtype"},
        {[] { parseStateName(u"selected"); }, "unknown state name"},
        {[] { stateNameToText(-1); }, "unknown state name"},
        {[] { parseActionType(u"play "); }, "unknown action type"},
        {[] { actionTypeToText(5); }, "unknown action type"},
        {[] { create<CDVDPalette>()->getColor(3); }, "invalid index for DVDPalette"},
        {[] { create<CDVDPalette>()->setColor(-1, 1); }, "invalid index for DVDPalette"},
    };
    for (const auto& [action, message] : cases) {
        SCOPED_TRACE(message);
        expectError<CDiscMenuError>(action, message);
    }
    // "theme" alone is refused above while "theme-m3d" is accepted, so a common beginning is not
    // enough for a match.
    EXPECT_EQ(parseInfileSubtype(u"theme-m3d"), kSubtypeThemeM3d);
    EXPECT_EQ(actionTypeToText(kActionPlayAll), String(u"playall"));
    EXPECT_EQ(aspectToText(kAspect16To9), String(u"169"));
}
