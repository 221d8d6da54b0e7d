// Every error text of the infile description fires with its exception class, and a reader that fails
// keeps what it read before the failure.
#include <gtest/gtest.h>

#include <functional>

#include "description_test_support.h"
#include "moviedisc/infilexml/DiscMenuError.h"
#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace moviedisc::infilexml;
using brm::discmenuxml::CDiscMenuError;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

// One failing read: the text is parsed, make creates the empty node that reads its root element,
// the exception must carry exactly this message, and check looks at the node afterwards.
struct ReadCase {
    const char* text;
    std::function<P<IInfileXmlNode>()> make;
    const char* message;
    // Picks the class given to expectError, CDiscMenuError or vesk::CError. That helper compares
    // typeid, so a class derived from the expected one doesn't pass.
    bool discMenuError;
    // What the node kept.
    std::function<void(IInfileXmlNode*)> check;
};

// The checks use the result without testing it, so a case's make and check must name the same
// class.
template <class T>
T* as(IInfileXmlNode* node) {
    return vesk::dynamicCast<T>(node);
}

}  // namespace

TEST(InfileErrors, EveryReadingErrorFiresAndKeepsWhatWasRead) {
    description_test::requireLocale();
    const ReadCase cases[] = {
        {R"(<infile id="x"><videotracklist duration="5" id="v"/><!-- c -->text<chapters/></infile>)",
         [] { return P<IInfileXmlNode>(create<CInfile>()); }, "invalid element found in infile node", true,
         [](IInfileXmlNode* node) {
             // The id and the list stand before the chapters element that raises the error, so
             // both must have arrived in the node.
             EXPECT_EQ(as<CInfile>(node)->getId(), String(u"x"));
             EXPECT_EQ(as<CInfile>(node)->getVideoTracklist()->getDuration(), 5);
         }},
        {R"(<videotracklist duration="7"><track duration="1"/><track duration="2"><movie/></track></videotracklist>)",
         [] { return P<IInfileXmlNode>(create<CVideoTracklist>()); }, "unknown track item type", false,
         [](IInfileXmlNode* node) {
             // The first track is complete and stays; the second fails on its movie item and must
             // not be added half read, hence 1 and not 2. The duration is the list's own
             // attribute, 7, not the sum of its tracks.
             EXPECT_EQ(as<CVideoTracklist>(node)->getTrackCount(), 1);
             EXPECT_EQ(as<CVideoTracklist>(node)->getDuration(), 7);
         }},
        {R"(<track duration="3"><audiotracklist/></track>)", [] { return P<IInfileXmlNode>(create<CTrack>()); },
         "unknown track item type", false,
         [](IInfileXmlNode* node) {
             // The track's attributes survive the failure of its item, and the item stays null.
             EXPECT_EQ(as<CTrack>(node)->getDuration(), 3);
             EXPECT_FALSE(as<CTrack>(node)->getItem());
         }},
        {R"(<loop><clippingrect/></loop>)", [] { return P<IInfileXmlNode>(create<CLoop>()); },
         "unknown track item type", false, [](IInfileXmlNode* node) { EXPECT_FALSE(as<CLoop>(node)->getItem()); }},
        {R"(<filter duration="3" src="a.filter"><float name="x" value="1"/><color/></filter>)",
         [] { return P<IInfileXmlNode>(create<CFilter>()); }, "unknown filter param type", false,
         [](IInfileXmlNode* node) {
             // Only the float before the unknown color element is kept.
             EXPECT_EQ(as<CFilter>(node)->getParameters().size(), 1u);
             EXPECT_EQ(as<CFilter>(node)->getDuration(), 3);
         }},
        {R"(<picture id="p"/>)", [] { return P<IInfileXmlNode>(create<CPicture>()); },
         "exspected parameter node for CPicture not found", false,
         [](IInfileXmlNode* node) { EXPECT_EQ(as<CPicture>(node)->getId(), String(u"p")); }},
        {R"(<picture id="p"><parameter rotation="45" uri=""/></picture>)",
         [] { return P<IInfileXmlNode>(create<CPicture>()); }, "uri not found in CPicture parameter node", false,
         [](IInfileXmlNode* node) {
             // An empty uri attribute counts as a missing one: the error is raised, id and
             // rotation are kept, and the address stays null.
             EXPECT_EQ(as<CPicture>(node)->getId(), String(u"p"));
             EXPECT_EQ(as<CPicture>(node)->getRotation(), 45);
             EXPECT_FALSE(as<CPicture>(node)->getUri());
         }},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Must live until the read is over, because root() points into the document it owns.
        description_test::Parsed parsed = description_test::parse(c.text);
        P<IInfileXmlNode> node = c.make();
        const auto read = [&] { node->readXml(parsed.root()); };
        if (c.discMenuError)
            description_test::expectError<CDiscMenuError>(read, c.message);
        else
            description_test::expectError<vesk::CError>(read, c.message);
        // Runs even when expectError has recorded a wrong class or text, since that helper uses
        // only non-fatal checks.
        c.check(node.get());
    }
}

TEST(InfileErrors, FactoriesAndWritersRaiseTheirTexts) {
    description_test::requireLocale();
    description_test::expectError<vesk::CError>([] { createTrackItem(u"movie"); }, "unknown track item type");
    // Names are matched with their case, so a capital letter must not be forgiven.
    description_test::expectError<vesk::CError>([] { createTrackItem(u"Video"); }, "unknown track item type");
    description_test::expectError<vesk::CError>([] { createFilterParam(u"color"); }, "unknown filter param type");
    // The filter case in the reading test accepts a float element; here the capital alone makes
    // the name unknown.
    description_test::expectError<vesk::CError>([] { createFilterParam(u"Float"); }, "unknown filter param type");
    // A picture without address would write a text that cannot be read back.
    description_test::expectError<vesk::CError>(
        [] {
            // A new picture has no address, so the writer must refuse it with the same text that
            // the reader uses.
            P<CPicture> picture = create<CPicture>();
            toXmlText(picture.get(), u"picture");
        },
        "uri not found in CPicture parameter node");
}

TEST(InfileErrors, TrackListParsersLeaveTheRootAsItWas) {
    description_test::requireLocale();
    // Each message is only the beginning of the expected text. The cases run from text that is no
    // complete XML, through a missing root or list, to a list whose content fails while it is
    // being read.
    const std::pair<std::string, const char*> cases[] = {
        {"<infile><videotracklist>", "XML parse error"},
        {"", "XML parse error"},
        {"<!-- only a comment -->", "no root element found in infile text"},
        {"<infile><audiotracklist/></infile>", "no videotracklist found in infile text"},
        {"<infile><videotracklist><track><movie/></track></videotracklist></infile>", "unknown track item type"},
        {"<a>" + std::string(300, 'x'), "XML parse error"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        P<CInfile> root = create<CInfile>();
        // Kept for the comparison of addresses at the end: after a failed parse the root must hold
        // the very same list, not an equal new one.
        P<CVideoTracklist> before = root->getVideoTracklist();
        // A mark: a parser that cleared or filled the old list in place would lose the 9, though
        // the address would still match.
        before->setDuration(9);
        try {
            root->parseVideoTracklist(String::copyFromCodePage(text.data(), int(text.size())));
            ADD_FAILURE() << "no error";
        } catch (const vesk::CError& e) {
            // rfind with position 0 finds the message only at the very start, so the parser may
            // add details behind it.
            EXPECT_EQ(e.getText().toStdString().rfind(message, 0), 0u) << e.getText().toStdString();
        }
        EXPECT_EQ(root->getVideoTracklist().get(), before.get());
        EXPECT_EQ(root->getVideoTracklist()->getDuration(), 9);
    }
    P<CInfile> root = create<CInfile>();
    P<CAudioTracklist> audio = root->getAudioTracklist();
    description_test::expectError<CDiscMenuError>([&] { root->parseAudioTracklist(u"<infile><videotracklist/></infile>"); },
                                                  "no audiotracklist found in infile text");
    EXPECT_EQ(root->getAudioTracklist().get(), audio.get());
}

TEST(InfileErrors, NestingIsBounded) {
    description_test::requireLocale();
    // Deeper than any XML text may be: refused before TinyXML sees it.
    std::string deep = "<infile><videotracklist>";
    // No tag is ever closed, so the text is also malformed. Expecting the nesting message below
    // instead of a parse error proves that the depth is checked first.
    for (int i = 0; i < 100000; ++i) deep += "<track><videotracklist>";
    P<CInfile> root = create<CInfile>();
    try {
        root->parseVideoTracklist(String::copyFromCodePage(deep.data(), int(deep.size())));
        ADD_FAILURE() << "no error";
    } catch (const CDiscMenuError& e) {
        EXPECT_NE(e.getText().toStdString().find("nested deeper"), std::string::npos) << e.getText().toStdString();
    }

    // A tree built by other code bypasses the text check; the readers count for themselves.
    const std::pair<const char*, const char*> kinds[] = {{"loop", nullptr}, {"videotracklist", "track"}};
    // A loop can hold another loop directly, while a videotracklist needs a track between itself
    // and the next list.
    for (const auto& [item, between] : kinds) {
        SCOPED_TRACE(item);
        TiXmlElement top("track");
        TiXmlNode* at = &top;
        // The count has to stay above kMaxNesting, or the read would succeed. With a track in
        // between, 150 rounds give 300 elements below the top.
        for (int i = 0; i < 150; ++i) {
            // LinkEndChild takes ownership of the new element and returns it, so at moves to the
            // deepest node and the whole chain is freed together with top.
            at = at->LinkEndChild(new TiXmlElement(item));
            if (between) at = at->LinkEndChild(new TiXmlElement(between));
        }
        P<CTrack> track = create<CTrack>();
        description_test::expectError<CDiscMenuError>([&] { track->readXml(&top); }, "track items are nested too deeply");
    }
    // As deep as allowed still reads.
    TiXmlElement top("track");
    TiXmlNode* at = &top;
    // Exactly kMaxNesting loops below the track still pass, so the limit itself is allowed. The
    // innermost loop has no item, which is no error either.
    for (int i = 0; i < xml::CNestingGuard::kMaxNesting; ++i) at = at->LinkEndChild(new TiXmlElement("loop"));
    P<CTrack> track = create<CTrack>();
    EXPECT_NO_THROW(track->readXml(&top));
}
