// The DVD job description the disc engine authors from.
#include <fstream>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "brm/discmenuxml/Menu.h"
#include "brm/filesystem/dvd/Job.h"
#include "moviedisc/infilexml/XmlSupport.h"

using namespace brm::discmenuxml;
using namespace brm::filesystem;
using namespace brm::filesystem::dvd;
using testing::HasSubstr;
using testing::Not;
namespace xml = moviedisc::infilexml::xml;

namespace {

// The content is read from the data file again on each call, so a test may change pages, ids or
// settings without touching another test's tree.
vesk::P<CContent> fullContent() {
    std::ifstream in(BRM_TEST_DATA "/full_content.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    TiXmlDocument document;
    xml::parseText(text.str(), document);
    vesk::P<CContent> content = vesk::create<CContent>();
    content->read(document.FirstChildElement());
    return content;
}

std::string job(const CContent& content) {
    vesk::P<CDisc> disc = createDisc(content);
    return printJob(*disc).toStdString();
}

// Only CError is caught, so another exception leaves the function and fails the test by itself.
// The failure in the try block is reached when job() returns normally.
void expectCError(const CContent& content, const char* text) {
    try {
        job(content);
        ADD_FAILURE() << "no error, expected " << text;
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), text);
        EXPECT_EQ(e.getType().toStdString(), "Error");
    }
}

}  // namespace

TEST(DvdJob, TheDiscWithAMenuNamesItsClipsPlaylistMenusAndButtons) {
    vesk::P<CContent> content = fullContent();
    vesk::P<CPage> page = content->getMenu()->getPages()->get(0);
    // One colour, three expected forms: "#ff8000" without alpha in the palette, alpha 0x80 as "7"
    // in the alpha entry, and "#80ff8000" in the subpicture's index map.
    page->getDVDPalette()->setColor(0, 0x80FF8000);
    content->getInfiles()->get(0)->addChapter(12.5);
    // 1234.5678 is expected as 1234.57, six significant digits, while the shorter 12.5 above comes
    // out unchanged.
    content->getInfiles()->get(0)->addChapter(1234.5678);
    // A width other than 720 makes the horizontal scaling visible in the button rectangle below.
    content->getDisplaySettings()->setWidth(1024);
    content->getDisplaySettings()->setHeight(576);
    content->getDisplaySettings()->setAspect(kAspect16To9);
    vesk::P<CButton> half = vesk::create<CButton>();
    half->setId("btnHalf");
    half->setRect({0.5, 0.25, 0.125, 0.5});
    page->addButton(half);
    // The first check on this text uses rfind with position 0, which can match only at the very
    // start, so it gives 0 or npos.
    std::string text = job(*content);

    // Only movies make clips; the order of the children is fixed.
    EXPECT_EQ(text.rfind("<moviedisc>\n\t<display-system format=\"dvd\" aspect-ratio=\"16:9\" norm=\"pal\" />\n\t<infile>\n"
                         "\t\t<videotracklist id=\"movie0_video\"",
                         0),
              0u)
        << text;
    // The clip points at its track lists by "#" plus their id; "movie0_video" is the id that the
    // first check finds on the video track list.
    EXPECT_THAT(text, HasSubstr("<clip id=\"movie0\">\n\t\t\t<video src=\"#movie0_video\" />\n\t\t\t<audio src=\"#movie0_audio\" />"));
    EXPECT_THAT(text, Not(HasSubstr("<clip id=\"bg0\"")));
    EXPECT_THAT(text, HasSubstr("<chapter timestamp=\"12.5\" />"));
    EXPECT_THAT(text, HasSubstr("<chapter timestamp=\"1234.57\" />"));
    EXPECT_THAT(text, HasSubstr("<playlist id=\"main\">\n\t\t\t<play clip=\"movie0\" menu-entry=\"true\" />"));
    EXPECT_THAT(text, HasSubstr("<default-play menu=\"main\" />\n\t<label>dvd</label>\n\t<menus default=\"main\">\n\t\t<menu id=\"main\">"));
    EXPECT_THAT(text, HasSubstr("<palette>\n\t\t\t\t<entry rgb=\"#ff8000\" />"));
    EXPECT_THAT(text, HasSubstr("<entry index=\"0\" alpha=\"7\" />"));
    EXPECT_THAT(text, HasSubstr("<subpicture infile-id=\"hover0\">\n\t\t\t\t\t<rgb-index-map>\n\t\t\t\t\t\t<entry rgb=\"#80ff8000\" />"));
    EXPECT_THAT(text, HasSubstr("<entry rgb=\"#00000000\" />"));
    // x = 1024 * 0.5 scaled to 720 columns; y = 576 * 0.25; width = trunc(128 * 720 / 1024 + 0.5); height uses 574.
    EXPECT_THAT(text, HasSubstr("<button id=\"btnHalf\">\n\t\t\t\t\t<display-rect x=\"360\" y=\"144\" width=\"90\" height=\"287\" />"));
    EXPECT_THAT(text, HasSubstr("<buttons default=\"btnPlay\">"));
    // Three kinds of action in one stretch: a page action plays a menu, play-all plays the main
    // playlist, and a select action names a button.
    EXPECT_THAT(text, HasSubstr("<action key=\"up\">\n\t\t\t\t\t\t<play menu=\"extras\" />\n\t\t\t\t\t</action>\n\t\t\t\t\t<action key=\"down\">\n\t\t\t\t\t\t<play playlist=\"main\" />\n\t\t\t\t\t</action>\n\t\t\t\t\t<action key=\"left\">\n\t\t\t\t\t\t<select button=\"btnExtras\" />"));
    EXPECT_THAT(text, HasSubstr("<play playlist=\"main\" index=\"0\" chapter=\"2\" />"));
    EXPECT_THAT(text, HasSubstr("<menu id=\"extras\">"));
    // A page without a hover has no subpicture.
    size_t extras = text.find("<menu id=\"extras\">");
    // The search starts at the extras menu, so the main menu's own subpicture does not count. A
    // missing extras menu would also give npos here, but the check before reports that.
    EXPECT_EQ(text.find("<subpicture", extras), std::string::npos);
}

TEST(DvdJob, WithoutPagesTheMainPlaylistPlaysAndThereAreNoMenus) {
    vesk::P<CContent> content = fullContent();
    // An empty page list, not a missing menu: the default play must then name the playlist instead
    // of a menu.
    content->getMenu()->setPages(vesk::create<CPages>());
    content->getDisplaySettings()->setDisplayFormat(kDisplayNtsc);
    content->getDisplaySettings()->setAspect(kAspect4To3);
    std::string text = job(*content);
    EXPECT_THAT(text, HasSubstr("aspect-ratio=\"4:3\" norm=\"ntsc\""));
    EXPECT_THAT(text, HasSubstr("<default-play playlist=\"main\" />"));
    EXPECT_THAT(text, Not(HasSubstr("<menus")));
}

TEST(DvdJob, IdsAndPathsAreEscapedByTheXmlWriter) {
    vesk::P<CContent> content = fullContent();
    content->getInfiles()->get(0)->setId("a\"b&<c>'; rm -rf ~");
    std::string text = job(*content);
    // TinyXML puts a value that holds a double quote into single quotes, and still encodes both
    // kinds of quote inside it.
    EXPECT_THAT(text, HasSubstr("<clip id='a&quot;b&amp;&lt;c&gt;&apos;; rm -rf ~'>"));
    TiXmlDocument document;
    xml::parseText(text, document);
    // Reading the job back must give the id character for character; the shell characters in it
    // are plain data.
    EXPECT_STREQ(document.FirstChildElement()->FirstChildElement("clips")->FirstChildElement("clip")->Attribute("id"),
                 "a\"b&<c>'; rm -rf ~");
}

TEST(DvdJob, WhatADvdCannotHoldIsAnError) {
    struct Case {
        std::function<void(CContent&)> change;
        const char* text;
    };
    const Case cases[] = {
        {[](CContent& c) { c.getDisplaySettings()->setFormat(kFormatBluray); }, "unknown format for dvd disc creation"},
        {[](CContent& c) { c.getDisplaySettings()->setAspect(7); }, "unknown aspect ratio for dvd disc creation"},
        {[](CContent& c) { c.getDisplaySettings()->setDisplayFormat(0); }, "unknown display format for dvd disc creation"},
        {[](CContent& c) {
             // The description can hold a back action, the DVD job cannot. The first button
             // already has an up action, so the back action comes second there and first on the
             // other button.
             c.getMenu()->getPages()->get(0)->getButton(0)->addOnUp(vesk::create<CAction>(kActionBack));
             c.getMenu()->getPages()->get(0)->getButton(1)->addOnUp(vesk::create<CAction>(kActionBack));
         },
         "invalid action for dvd menu"},
    };
    for (const Case& c : cases) {
        // Fresh content for each case; otherwise the first bad setting would stay and its error
        // would hide the later ones.
        vesk::P<CContent> content = fullContent();
        c.change(*content);
        expectCError(*content, c.text);
    }
}
