// The telling values of the infile description: what each node writes, and what it reads back.
#include <gtest/gtest.h>

#include <functional>

#include "description_test_support.h"
#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/TrackItems.h"

using namespace moviedisc::infilexml;
using description_test::bytesOf;
using vesk::create;
using vesk::P;
using vesk::String;

namespace {

// The element name comes from the caller and not from the node, so any node can be written as
// "track". That lets one table compare attributes and children of many node types.
std::string printed(const P<IInfileXmlNode>& node, const char* element) {
    return bytesOf(toXmlText(node.get(), String::copyFromCodePage(element, -1)));
}

// The caller picks the node type through T; the element name in the text has no say in it. The
// node starts out fresh, so its values are defaults or come from the text.
template <class T>
P<T> read(const std::string& text) {
    // The parsed document is kept in a local, so it lives at least as long as its root is being
    // read.
    description_test::Parsed parsed = description_test::parse(text);
    P<T> node = create<T>();
    node->readXml(parsed.root());
    return node;
}

// Maps an element name to an empty node that can read it. Two names are handled here; every other
// name, "videotracklist" among them, goes through the two factories.
P<IInfileXmlNode> nodeFor(const String& name) {
    if (name == String(u"track")) return create<CTrack>();
    if (name == String(u"audiotracklist")) return create<CAudioTracklist>();
    try {
        // A CError from the item factory is taken to mean "not a track item", and the name is then
        // tried as a filter parameter. Other exception types pass through, and so does whatever
        // createFilterParam throws.
        return createTrackItem(name);
    } catch (const vesk::CError&) {
        return createFilterParam(name);
    }
}

// Read, then written under the same element name.
std::string reprinted(const std::string& text) {
    description_test::Parsed parsed = description_test::parse(text);
    // The root's name selects the class, which is why <bool value="1"/> and <boolean value="1"/>
    // can come back differently: "true" for the first, "1" for the second.
    P<IInfileXmlNode> node = nodeFor(xml::elementName(parsed.root()));
    node->readXml(parsed.root());
    // Written under the name it was read with, so a difference from the expected text lies in the
    // attributes, the content or the layout.
    return printed(node, parsed.root()->Value());
}

// The constructor arguments show up in the expected texts as index 0, start 1.25 and duration 5.
P<CTrack> placedTrack(double x, double width) {
    P<CTrack> track = create<CTrack>(0, 1.25, 5.0);
    // Both setters run even for values that are not to be printed, so leaving an attribute out is
    // the writer's decision and not a matter of an unset field.
    track->setX(x);
    track->setWidth(width);
    return track;
}

// A video with nothing set: its row shows which attributes are written even at their defaults.
P<CVideo> video() { return create<CVideo>(); }

}  // namespace

// Each row pairs a function that makes a node with the exact text expected of it, including
// attribute order, tabs and the final line break. Nodes that need setters are built ahead of the
// table and captured by reference, which holds because the rows run before this function returns.
TEST(InfileValues, WritersPrintTheDesignedAttributes) {
    description_test::requireLocale();
    P<CAudioTracklist> normalized = create<CAudioTracklist>();
    // The flag adds normalize="1" ahead of the duration. The row also shows that an audio list
    // prints its id even when it is empty.
    normalized->setNormalize(true);
    P<CVideo> aspect = create<CVideo>();
    // The plain video row has neither aspect attribute; once 4 and 3 are set, both follow the
    // mirror attributes.
    aspect->setForcedPixelAspectNum(4);
    aspect->setForcedPixelAspectDen(3);
    P<CAudio> fading = create<CAudio>(0.0, 3.0, u"a.wav");
    // The same audio without this call prints no fade-in at all, so the attribute depends on a
    // value having been set.
    fading->setFadeIn(0.5);
    P<CLoop> loop = create<CLoop>(P<CTrackItem>(create<CAudio>(0.0, 1.0, u"x")));
    // The expected text of the loop has no id: a loop's id is not written, and this value would
    // give it away if it were.
    loop->setId(u"never");
    P<CEffect> effect = create<CEffect>();
    // The string is added before the float, yet the expected text lists the float first.
    // Parameters are written grouped by kind and not in the order they were added.
    effect->addStringParameter(create<CString>(u"s", u"v"));
    // Seven digits on purpose: numbers are written with six significant ones, so 1234567 comes out
    // as 1.23457e+06.
    effect->addFloatParameter(create<CFloat>(u"f", 1234567.0));
    P<CVideoTracklist> listOnly = create<CVideoTracklist>();
    // The list id is printed as the plain "id" attribute, the same one that holds an item's id.
    listOnly->setListId(u"movie0");
    P<CBoolean> noAlpha = create<CBoolean>(u"noalpha", false);
    // The placed tracks pin down the limits for x and width: x of 0 or -3 and width of 0 or 0.001
    // are left out, while 0.5 and 0.0011 are written. Further down, a subtitle filter made with -1
    // prints duration 0, silence prints as src "silent", and markup inside a passthrough is
    // escaped, quotes included.
    const std::pair<std::function<P<IInfileXmlNode>()>, std::string> cases[] = {
        {[] { return P<IInfileXmlNode>(placedTrack(0, 0)); },
         "<track duration=\"5\" start=\"1.25\" index=\"0\" enabled=\"1\" />\n"},
        {[] { return P<IInfileXmlNode>(placedTrack(-3, 0.001)); },
         "<track duration=\"5\" start=\"1.25\" index=\"0\" enabled=\"1\" />\n"},
        {[] { return P<IInfileXmlNode>(placedTrack(0.5, 0.0011)); },
         "<track duration=\"5\" x=\"0.5\" width=\"0.0011\" start=\"1.25\" index=\"0\" enabled=\"1\" />\n"},
        {[&] { return P<IInfileXmlNode>(normalized); }, "<track normalize=\"1\" duration=\"0\" id=\"\" />\n"},
        {[&] { return P<IInfileXmlNode>(listOnly); }, "<track duration=\"0\" id=\"movie0\" />\n"},
        {[] { return P<IInfileXmlNode>(video()); },
         "<track duration=\"0\" starttime=\"0\" rotation=\"0\" mirrorvertical=\"0\" mirrorhorizontal=\"0\" />\n"},
        {[&] { return P<IInfileXmlNode>(aspect); },
         "<track duration=\"0\" starttime=\"0\" rotation=\"0\" mirrorvertical=\"0\" mirrorhorizontal=\"0\" "
         "forced-pixel-aspect-num=\"4\" forced-pixel-aspect-den=\"3\" />\n"},
        {[] { return P<IInfileXmlNode>(create<CAudio>(0.0, 3.0, u"a.wav")); },
         "<track duration=\"3\" starttime=\"0\" volumefactor=\"1\" src=\"a.wav\" />\n"},
        {[&] { return P<IInfileXmlNode>(fading); },
         "<track duration=\"3\" starttime=\"0\" volumefactor=\"1\" fade-in=\"0.5\" src=\"a.wav\" />\n"},
        {[] { return P<IInfileXmlNode>(create<CSilentAudio>(12.0)); },
         "<track duration=\"12\" starttime=\"0\" volumefactor=\"1\" src=\"silent\" />\n"},
        {[&] { return P<IInfileXmlNode>(loop); },
         "<track>\n\t<audio duration=\"1\" starttime=\"0\" volumefactor=\"1\" src=\"x\" />\n</track>\n"},
        {[] { return P<IInfileXmlNode>(create<CEffect>()); }, "<track uri=\"\">\n\t<parameter />\n</track>\n"},
        {[&] { return P<IInfileXmlNode>(effect); },
         "<track uri=\"\">\n\t<parameter>\n\t\t<float name=\"f\" value=\"1.23457e+06\" />\n"
         "\t\t<string name=\"s\" value=\"v\" />\n\t</parameter>\n</track>\n"},
        {[] { return P<IInfileXmlNode>(create<CMergeFilter>(10.0)); },
         "<track duration=\"10\" src=\"mergefilter/filter_merge.filter\" />\n"},
        {[] { return P<IInfileXmlNode>(create<CSubtitleFilter>(-1.0)); },
         "<track duration=\"0\" src=\"subtitlefilter/filter_subtitle.filter\">\n"
         "\t<passthrough name=\"plugindata\"></passthrough>\n</track>\n"},
        {[] { return P<IInfileXmlNode>(create<CAuthoringFilter>(1.0)); },
         "<track duration=\"1\" src=\"authoringfilter/filter_authoring.filter\">\n"
         "\t<string name=\"skinpath\" value=\"\" />\n\t<passthrough name=\"plugindata\"></passthrough>\n"
         "\t<boolean name=\"noalpha\" value=\"0\" />\n</track>\n"},
        {[&] { return P<IInfileXmlNode>(noAlpha); }, "<track name=\"noalpha\" value=\"0\" />\n"},
        {[] { return P<IInfileXmlNode>(create<CPassThrough>(u"p", u"<a href=\"x\">&</a>")); },
         "<track name=\"p\">&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;</track>\n"},
    };
    // The expected text is the trace, which names the failing row. EXPECT and not ASSERT lets the
    // remaining rows run after a mismatch.
    for (const auto& [make, expected] : cases) {
        SCOPED_TRACE(expected);
        EXPECT_EQ(printed(make(), "track"), expected);
    }
}

// Each row holds an input and what it looks like after one read and one write, so defaults,
// conversions and dropped children all become visible in the text.
TEST(InfileValues, ReadersKeepTheDesignedValues) {
    description_test::requireLocale();
    // Bad input is converted and not refused: duration "x" becomes 0, index "2.5" becomes 2,
    // enabled "on" becomes 1, and a colour of 300 and -5 is clamped to 255 and 0. "true" depends
    // on the reader: a boolean parameter keeps it, whereas mirrorhorizontal turns it into 0. A
    // track or loop with two items keeps the first, and a theme skips children that are no movie.
    const std::pair<std::string, std::string> reprints[] = {
        // "%g" with six digits; what was read prints the same again.
        {R"(<track duration="3723.456" start="0" index="0" enabled="1" />)",
         "<track duration=\"3723.46\" start=\"0\" index=\"0\" enabled=\"1\" />\n"},
        {R"(<track duration="1234567" start="0" index="0" enabled="1" />)",
         "<track duration=\"1.23457e+06\" start=\"0\" index=\"0\" enabled=\"1\" />\n"},
        {R"(<track duration="5" enabled="0" />)", "<track duration=\"5\" start=\"0\" index=\"0\" enabled=\"0\" />\n"},
        {R"(<track duration="x" enabled="on" index="2.5" />)",
         "<track duration=\"0\" start=\"0\" index=\"2\" enabled=\"1\" />\n"},
        {R"(<track><video duration="1"/><audio duration="2"/></track>)",
         "<track duration=\"0\" start=\"0\" index=\"0\" enabled=\"1\">\n\t<video duration=\"1\" starttime=\"0\" "
         "rotation=\"0\" mirrorvertical=\"0\" mirrorhorizontal=\"0\" />\n</track>\n"},
        // The item id and the list id are one attribute.
        {R"(<videotracklist duration="5" id="movie0"/>)", "<videotracklist id=\"movie0\" duration=\"5\" />\n"},
        {R"(<audiotracklist normalize="2"/>)", "<audiotracklist normalize=\"1\" duration=\"0\" id=\"\" />\n"},
        {R"(<loop><audio src="a"/><video/></loop>)",
         "<loop>\n\t<audio duration=\"0\" starttime=\"0\" volumefactor=\"1\" src=\"a\" />\n</loop>\n"},
        {R"(<video mirrorvertical="1" mirrorhorizontal="true"/>)",
         "<video duration=\"0\" starttime=\"0\" rotation=\"0\" mirrorvertical=\"1\" mirrorhorizontal=\"0\" />\n"},
        {R"(<boolean name="b" value="true"/>)", "<boolean name=\"b\" value=\"true\" />\n"},
        {R"(<boolean name="b" value="1"/>)", "<boolean name=\"b\" value=\"1\" />\n"},
        {R"(<boolean name="b" value="0"/>)", "<boolean name=\"b\" value=\"0\" />\n"},
        {R"(<boolean name="b" value="yes"/>)", "<boolean name=\"b\" value=\"0\" />\n"},
        {R"(<bool name="b" value="1"/>)", "<bool name=\"b\" value=\"true\" />\n"},
        {R"(<float name="f"/>)", "<float name=\"f\" value=\"0\" />\n"},
        {R"(<integer name="i"/>)", "<integer name=\"i\" value=\"0\" />\n"},
        {R"(<theme><movie/><x/><movie src="a"/></theme>)",
         "<theme duration=\"0\" src=\"\">\n\t<movie />\n\t<movie src=\"a\" />\n</theme>\n"},
        {R"(<effect><parameter/></effect>)", "<effect uri=\"\">\n\t<parameter />\n</effect>\n"},
        {R"(<picture><parameter uri="a.jpg"><color r="300" g="-5"/><start x="1" y="2"/></parameter></picture>)",
         "<picture>\n\t<parameter rotation=\"0\" uri=\"a.jpg\" shadow=\"false\">\n\t\t<start x=\"1\" y=\"2\" z=\"0\" />\n"
         "\t\t<end x=\"0\" y=\"0\" z=\"0\" />\n\t\t<color r=\"255\" g=\"0\" b=\"0\" />\n\t</parameter>\n</picture>\n"},
        {R"(<passthrough name="p">  a  &lt;b&gt; &amp; c  </passthrough>)",
         "<passthrough name=\"p\">  a  &lt;b&gt; &amp; c  </passthrough>\n"},
    };
    for (const auto& [text, expected] : reprints) {
        SCOPED_TRACE(text);
        // Kept in a variable so that the trace above already covers the read and the write, and
        // not just the comparison.
        const std::string got = reprinted(text);
        EXPECT_EQ(got, expected);
    }
}

// Covers what a single reprint cannot show: reading into a node that already has values, lookups
// after reading, and texts that must survive byte for byte.
TEST(InfileValues, ReadingReplacesAppendsAndKeepsTexts) {
    description_test::requireLocale();
    // A video without "clippingrect" loses the one it had.
    P<CVideo> clipped = create<CVideo>();
    // The rectangle is set first because a fresh video has none, and the check below would then
    // prove nothing.
    clipped->setClippingRect(create<CRect>(1, 2, 3, 4));
    description_test::Parsed plain = description_test::parse("<video/>");
    // Calls readXml on the existing node; the read helper would create a new one and hide a
    // leftover rectangle.
    clipped->readXml(plain.root());
    EXPECT_FALSE(clipped->getClippingRect());

    // An effect written without address reads back with an empty one, not none.
    P<CEffect> effect = read<CEffect>(printed(create<CEffect>(), "effect"));
    // ASSERT, because the next line dereferences the address and must not run when there is none.
    ASSERT_TRUE(effect->getUri());
    EXPECT_TRUE(effect->getUri()->toString().isEmpty());
    P<CEffect> withSpeed = read<CEffect>(
        R"(<effect><parameter><integer name="speed"/><float name="speed" value="2"/><string name="Speed"/></parameter></effect>)");
    // Parameters are found by kind and exact name. The float "speed" gives 2 although an integer
    // has the same name, no float answers to "Speed", and the string "Speed" does not count as
    // "speed".
    EXPECT_EQ(withSpeed->findFloatParameter(u"speed")->getValue(), 2);
    EXPECT_FALSE(withSpeed->findFloatParameter(u"Speed"));
    EXPECT_FALSE(withSpeed->hasStringParameter(u"speed"));
    EXPECT_TRUE(withSpeed->hasIntegerParameter(u"speed"));

    // Silence reads back as an audio item.
    P<CTrack> silent = read<CTrack>(R"(<track><audio duration="12" src="silent"/></track>)");
    // The cast is to CAudio because silence is written as an ordinary audio element; after
    // reading, only the source "silent" can still tell it apart.
    EXPECT_TRUE(vesk::dynamicCast<CAudio>(silent->getItem().get())->isSilent());

    // A second list appends its tracks and replaces id and duration.
    P<CInfile> root = read<CInfile>(
        R"(<infile><videotracklist id="a" duration="1"><track/></videotracklist><videotracklist id="b"><track/><x/><track/></videotracklist></infile>)");
    // One track from the first list and two from the second; the <x/> between them adds nothing.
    EXPECT_EQ(root->getVideoTracklist()->getTrackCount(), 3);
    EXPECT_EQ(root->getVideoTracklist()->getListId(), String(u"b"));
    // The second list has no duration attribute, so the 1 of the first list stays.
    EXPECT_EQ(root->getVideoTracklist()->getDuration(), 1);

    // Texts in both encodings, and bytes that are no UTF-8, come back as they went out.
    const std::string odd[] = {"Gr\xC3\xBC\xC3\x9F" "e \xE2\x80\x93 \xF0\x9F\x8E\xAC", "caf\xE9", "\xC3", "a\xED\xB2\x80z",
                               "\xF0\x9F", "\xFF\xFE x"};
    // The samples are valid UTF-8 with sequences of two, three and four bytes, a lone high byte, a
    // lead byte without its continuation, an encoded surrogate (ED B2 80 is U+DC80), a cut-off
    // four-byte sequence, and the bytes FF FE.
    for (const std::string& bytes : odd) {
        SCOPED_TRACE(bytes);
        const String text = String::copyFromCodePage(bytes.data(), int(bytes.size()));
        // Both settings have to give the same bytes back, although the written form may differ.
        for (bool mime : {false, true}) {
            // The text serves as name and as value, so one round trip covers both attributes.
            P<CString> parameter = create<CString>(text, text);
            parameter->setUsesMime(mime);
            P<CString> back = read<CString>(printed(parameter, "string"));
            EXPECT_EQ(bytesOf(back->getValue()), bytes);
            EXPECT_EQ(bytesOf(back->getName()), bytes);
        }
        P<CAudio> audio = create<CAudio>(0.0, 1.0, text);
        audio->setId(text);
        P<CAudio> audioBack = read<CAudio>(printed(audio, "audio"));
        EXPECT_EQ(bytesOf(audioBack->getSource()), bytes);
        EXPECT_EQ(bytesOf(audioBack->getId()), bytes);
        P<CPassThrough> pass = create<CPassThrough>(u"p", text);
        // A passthrough carries its value as element content and not as an attribute, so this
        // takes a different escaping path from the checks above.
        EXPECT_EQ(bytesOf(read<CPassThrough>(printed(pass, "passthrough"))->getValue()), bytes);
    }
}
