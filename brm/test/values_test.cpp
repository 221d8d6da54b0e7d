// The telling values of the disc menu description: what each node writes, and what it reads back.
#include <gtest/gtest.h>

#include <functional>

#include "brm/discmenuxml/Menu.h"
#include "description_test_support.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace brm::discmenuxml;
using description_test::bytesOf;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

std::string written(IDiscMenuNode* node) {
    TiXmlElement element("e");
    node->write(&element);
    return bytesOf(moviedisc::infilexml::xml::printElement(element));
}

template <class T>
P<T> read(const std::string& text) {
    description_test::Parsed parsed = description_test::parse(text);
    P<T> node = create<T>();
    node->read(parsed.root());
    return node;
}

template <class T>
std::string reprinted(const std::string& text) {
    return written(read<T>(text).get());
}

const char* const kMovie =
    R"(<infile><videotracklist><track><video/></track></videotracklist><audiotracklist><track><audio/></track></audiotracklist></infile>)";
const char* const kVideoOnly = R"(<infile><videotracklist><track><video/></track></videotracklist></infile>)";

P<CAction> play(int32_t chapter) {
    P<CAction> action = create<CAction>(kActionPlay);
    action->setInfileId(u"m");
    action->setChapter(chapter);
    action->setTarget(u"ignored");
    return action;
}

}  // namespace

TEST(DiscMenuValues, WritersPrintTheDesignedAttributes) {
    description_test::requireLocale();
    P<CDVDPalette> palette = create<CDVDPalette>();
    palette->setColor(1, (128u << 24) | (16u << 16) | (32u << 8) | 48u);
    P<CButton> plain = create<CButton>();
    plain->setRect({10, 20, 100.5, 40});
    P<CButton> down = create<CButton>();
    down->setRect({0, 0, 1, 1});
    down->addOnDown(create<CAction>(kActionBack));
    P<CState> state = create<CState>();
    state->setSource(u"s.png");
    state->setRect({10.7, 20.2, -3.9, 1e300});
    P<CPage> page = create<CPage>();
    page->setId(u"p");
    page->getBackground()->setInfileId(u"bg");
    P<CAction> playAll = create<CAction>(kActionPlayAll);
    playAll->setTarget(u"t");
    const std::pair<P<IDiscMenuNode>, std::string> cases[] = {
        {palette, "<e>\n\t<entry color=\"2148540464\" index=\"0\" alpha=\"128\" red=\"16\" green=\"32\" blue=\"48\" />\n</e>\n"},
        {plain, "<e x=\"10.0000\" y=\"20.0000\" width=\"100.5000\" height=\"40.0000\" id=\"\">\n\t<states />\n</e>\n"},
        {down,
         "<e x=\"0.0000\" y=\"0.0000\" width=\"1.0000\" height=\"1.0000\" id=\"\">\n\t<states />\n\t<onDown>\n"
         "\t\t<action type=\"back\" target=\"\" />\n\t</onDown>\n</e>\n"},
        {state, "<e name=\"normal\" src=\"s.png\" rect_x=\"10\" rect_y=\"20\" rect_width=\"-3\" rect_height=\"2147483647\" />\n"},
        {play(0), "<e type=\"play\" infile-id=\"m\" />\n"},
        {play(3), "<e type=\"play\" infile-id=\"m\" chapter=\"3\" />\n"},
        {playAll, "<e type=\"playall\" target=\"t\" />\n"},
        {page,
         "<e id=\"p\" focused-id=\"\">\n\t<background infile-id=\"bg\" />\n\t<hover infile-id=\"\" />\n\t<dvd-palette />\n</e>\n"},
        {create<CMenu>(), "<e>\n\t<pages />\n</e>\n"},
        {create<CInfiles>(), "<e />\n"},
    };
    for (const auto& [node, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(written(node.get()), expected);
    }
}

TEST(DiscMenuValues, ReadersKeepTheDesignedValues) {
    description_test::requireLocale();
    // "normalize-audio" 2 reads true; a value that is no integer leaves the field.
    const std::string normalized = std::string(R"(<infile id="m" type="movie" subtype="movie" normalize-audio="2">)") +
                                   kMovie + "<chapters><chapter time=\"3.5\"/><any time=\"2,75\"/></chapters></infile>";
    P<CInfile> infile = read<CInfile>(normalized);
    EXPECT_TRUE(infile->getNormalizeAudio());
    ASSERT_EQ(infile->getChapterCount(), 2);
    EXPECT_EQ(infile->getChapter(1), 2.0);
    const std::string printed = written(infile.get());
    EXPECT_NE(printed.find("normalize-audio=\"1\""), std::string::npos);
    EXPECT_NE(printed.find("<chapter time=\"3.5000\" />"), std::string::npos);
    EXPECT_EQ(printed.find("title="), std::string::npos);
    description_test::Parsed notANumber = description_test::parse(
        std::string(R"(<infile id="m" type="movie" subtype="movie" normalize-audio="yes">)") + kMovie + "</infile>");
    infile->read(notANumber.root());
    EXPECT_TRUE(infile->getNormalizeAudio());

    // A dependent infile needs no audio; an empty id reads but does not write.
    P<CInfile> dependent =
        read<CInfile>(std::string(R"(<infile id="" type="dependent" subtype="movie">)") + kVideoOnly + "</infile>");
    EXPECT_EQ(dependent->getType(), kInfileDependent);
    description_test::expectError<CDiscMenuError>([&] { written(dependent.get()); }, "id was not set for infile node");

    // Entries with a missing or out-of-range index are ignored, and the count never changes.
    P<CDVDPalette> palette = read<CDVDPalette>(
        R"(<dvd-palette><entry index="3" color="5"/><entry color="6"/><entry index="x" color="7"/><entry index="2"/><entry index="0" color="2148540464"/></dvd-palette>)");
    EXPECT_EQ(palette->getColorCount(), 3);
    EXPECT_EQ(palette->getColor(0), 2148540464u);
    EXPECT_EQ(palette->getColor(1), 0u);
    EXPECT_EQ(palette->getColor(2), 0u);

    const std::pair<std::string, std::string> reprints[] = {
        {R"(<action type="playall" target="t"/>)", "<e type=\"playall\" target=\"\" />\n"},
        {R"(<action type="play" target="t" infile-id="m" chapter="x"/>)", "<e type=\"play\" infile-id=\"m\" />\n"},
        {R"(<state name="hover" src="a" rect_x="7.9" rect_y="-2"/>)",
         "<e name=\"hover\" src=\"a\" rect_x=\"7\" rect_y=\"-2\" rect_width=\"0\" rect_height=\"0\" />\n"},
        {R"(<button x="1.5" y="abc" width="2e1" height=" 3"><onLeft><x type="back"/></onLeft></button>)",
         "<e x=\"1.5000\" y=\"0.0000\" width=\"20.0000\" height=\"3.0000\" id=\"\">\n\t<states />\n\t<onLeft>\n"
         "\t\t<action type=\"back\" target=\"\" />\n\t</onLeft>\n</e>\n"},
        {R"(<display-settings format="minidvd" aspect="43" displayformat="ntsc" height="480"/>)",
         "<e format=\"minidvd\" aspect=\"43\" displayformat=\"ntsc\" width=\"0\" height=\"480\" />\n"},
        {R"(<menu><other/></menu>)", "<e>\n\t<pages />\n</e>\n"},
        {R"(<hover/>)", "<e infile-id=\"\" />\n"},
    };
    for (const auto& [text, expected] : reprints) {
        SCOPED_TRACE(text);
        const std::string name = description_test::parse(text).root()->Value();
        std::string got;
        if (name == "action") got = reprinted<CAction>(text);
        else if (name == "state") got = reprinted<CState>(text);
        else if (name == "button") got = reprinted<CButton>(text);
        else if (name == "display-settings") got = reprinted<CDisplaySettings>(text);
        else if (name == "menu") got = reprinted<CMenu>(text);
        else got = reprinted<CHover>(text);
        EXPECT_EQ(got, expected);
    }
}

TEST(DiscMenuValues, ContentReadsItsChildrenInAnyOrder) {
    description_test::requireLocale();
    const std::string movie = std::string(R"(<infile id="m" type="movie" subtype="movie">)") + kMovie + "</infile>";
    const std::string text = R"(<content><menu><pages><page id="mainpage"><background infile-id="m"/></page><x/></pages></menu>)"
                             R"(<menu><pages><page id="second"><background infile-id="m"/></page></pages></menu>)"
                             R"(<infiles><other/>)" + movie + R"(</infiles><display-settings format="dvd" aspect="169" displayformat="pal"/></content>)";
    P<CContent> content = read<CContent>(text);
    EXPECT_EQ(content->getMenu()->getPages()->getCount(), 1);
    EXPECT_EQ(content->getInfiles()->getCount(), 1);
    const std::string printed = bytesOf(content->toXmlText());
    EXPECT_EQ(printed.rfind("<content>\n\t<display-settings format=\"dvd\"", 0), 0u);
    EXPECT_LT(printed.find("<infiles>"), printed.find("<menu>"));

    // Deeper than any text may be: an error, before TinyXML sees it.
    std::string deep = "<content>";
    for (int i = 0; i < 100000; ++i) deep += "<menu>";
    try {
        read<CContent>(deep);
        ADD_FAILURE() << "no error";
    } catch (const CDiscMenuError& e) {
        EXPECT_NE(e.getText().toStdString().find("nested deeper"), std::string::npos) << e.getText().toStdString();
    }
}
