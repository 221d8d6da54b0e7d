// The project file's XML bytes: the one-pass writer gives what wxXmlDocument::Save writes.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <utility>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/init.h>
#include <wx/mstream.h>
#include <wx/xml/xml.h>

#include "med/project/ProjectXml.h"
#include "vesk/Exception.h"
#include "vesk/URI.h"

namespace {

// Whether wx saved the document, and the bytes it wrote.
std::pair<bool, std::string> savedByWx(const wxXmlDocument& document, int indentStep) {
    // The bytes are handed back whether or not Save succeeded, because a document that fails is
    // compared by the part written before it broke.
    wxMemoryOutputStream out;
    const bool saved = document.Save(out, indentStep);
    // CopyTo fills a buffer that exists already, so the string is sized first. An empty stream
    // leaves nothing to copy.
    std::string bytes(size_t(out.GetLength()), '\0');
    if (!bytes.empty()) out.CopyTo(bytes.data(), bytes.size());
    return {saved, bytes};
}

std::pair<bool, std::string> savedByUs(const wxXmlDocument& document, int indentStep) {
    // The string starts with text in it, so a writer that appended instead of replacing would give
    // bytes that differ from those of wx.
    std::string bytes = "left over";
    const bool saved = med::projectxml::xmlDocumentBytes(document, indentStep, bytes);
    return {saved, bytes};
}

// The parent owns the new node. With a null parent nobody owns it yet, and the caller must pass it
// to SetRoot.
wxXmlNode* element(wxXmlNode* parent, const wxString& name) {
    auto* node = new wxXmlNode(wxXML_ELEMENT_NODE, name);
    if (parent) parent->AddChild(node);
    return node;
}

// wx keeps an element's text in child nodes without a name, so the content goes into a node of its
// own. The type lets the same helper make comments and CDATA sections.
void text(wxXmlNode* parent, const wxString& content, wxXmlNodeType type = wxXML_TEXT_NODE) {
    parent->AddChild(new wxXmlNode(type, wxString(), content));
}

// The tree is built by a function rather than stored, since a document owns and deletes its nodes
// and each indent step needs a fresh one.
struct Case {
    const char* name;
    std::function<void(wxXmlDocument&)> build;
};

TEST(ProjectXmlBytes, TheSameBytesAsWxForEveryKindOfNode) {
    const Case cases[] = {
        {"a lone root", [](wxXmlDocument& d) { d.SetRoot(element(nullptr, "divadavidav")); }},
        {"attributes in order, escaped",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, "root");
             // Between them, this value and the next hold the markup characters, both quotes, a
             // tab, a newline and a carriage return, the places where two writers could escape
             // differently.
             root->AddAttribute("b", "x<y>z & \"q\" 'a'");
             root->AddAttribute("a", "tab\there\nline\r\nend");
             root->AddAttribute("empty", "");
             d.SetRoot(root);
         }},
        {"nested elements and empty ones",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, "root");
             wxXmlNode* tracks = element(root, "tracks");
             // The node is attached before it gets its attribute. That works because AddChild
             // keeps the pointer itself, which element then returns.
             for (int i = 0; i < 3; ++i) element(tracks, "picture")->AddAttribute("index", wxString::Format("%d", i));
             element(root, "settings");
             // The calls run from the inside out: "a" goes under root, "b" under "a" and "c" under
             // "b", so only the innermost element is empty.
             element(element(element(root, "a"), "b"), "c");
             d.SetRoot(root);
         }},
        {"text among elements",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, "root");
             text(element(root, "name"), "Holiday <2024> & \"more\"\ttab\nline\r");
             // Line breaks and spaces added beside text become part of it, so indenting depends on
             // the neighbours. Here text stands first and last around an element; in "ends" an
             // element comes first and text only at the end.
             wxXmlNode* mixed = element(root, "mixed");
             text(mixed, "before");
             element(mixed, "inner");
             text(mixed, "after");
             wxXmlNode* ends = element(root, "ends");
             element(ends, "first");
             text(ends, "last is text");
             d.SetRoot(root);
         }},
        {"characters beyond ASCII",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, wxString::FromUTF8("r\xC3\xA9sum\xC3\xA9"));
             root->AddAttribute("title", wxString::FromUTF8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD"));
             text(element(root, "t"), wxString::FromUTF8("\xC3\xBC\xC3\x9F \xF0\x9F\x8E\xB5"));
             d.SetRoot(root);
         }},
        {"a character UTF-8 cannot carry ends the writing",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, "root");
             wxString broken("ab");
             // 0xD800 is half of a surrogate pair and no character by itself, so UTF-8 has no
             // bytes for it.
             broken += wxUniChar(0xD800);
             root->AddAttribute("bad", broken);
             // An attribute after the broken one, and a text with the same fault, give a writer
             // something to go on with if it does not stop.
             root->AddAttribute("good", "kept");
             text(element(root, "t"), broken);
             d.SetRoot(root);
         }},
        {"comments, CDATA and instructions",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, "root");
             // Inside a comment "&" and "<" stand as they are, so a writer that escaped every
             // node's content alike would differ here. The CDATA section below asks the same.
             text(root, " a comment & <not escaped> ", wxXML_COMMENT_NODE);
             text(element(root, "data"), "raw <b>&</b>", wxXML_CDATA_SECTION_NODE);
             root->AddChild(new wxXmlNode(wxXML_PI_NODE, "target", "some data"));
             d.SetRoot(root);
             // This comment is a sibling of the root and not its child, so a writer that began at
             // the root element would lose it.
             d.AppendToProlog(new wxXmlNode(wxXML_COMMENT_NODE, wxString(), " before the root "));
         }},
        {"deep nesting",
         [](wxXmlDocument& d) {
             wxXmlNode* root = element(nullptr, "root");
             wxXmlNode* at = root;
             // Each step goes one level down, so the text ends up below 300 nested elements. At
             // indent 2 the innermost one is set in by 600 spaces.
             for (int i = 0; i < 300; ++i) at = element(at, "level");
             text(at, "bottom");
             d.SetRoot(root);
         }},
    };
    for (const Case& c : cases) {
        // Zero still breaks lines but adds no spaces, while -1 is wx's value for no indentation at
        // all.
        for (int indent : {1, 0, 2, -1}) {
            SCOPED_TRACE(std::string(c.name) + ", indent " + std::to_string(indent));
            wxXmlDocument document;
            c.build(document);
            // Both writers get the same document with the encoding already set, so the declaration
            // they write has to agree as well.
            document.SetFileEncoding("utf-8");
            const auto ours = savedByUs(document, indent), theirs = savedByWx(document, indent);
            EXPECT_EQ(ours.first, theirs.first);
            // After a success every byte must agree. After a failure ours need only be the start
            // of theirs: compare looks at as many bytes of theirs as ours holds, so stopping
            // earlier than wx passes.
            if (theirs.first) {
                EXPECT_EQ(ours.second, theirs.second);
            } else {
                // wx writes on after a failed piece in places; ours stops at it.
                EXPECT_EQ(theirs.second.compare(0, ours.second.size(), ours.second), 0) << ours.second;
            }
        }
    }
}

// Whole numbers in the project text are plain decimals, the sign only when negative.
TEST(ProjectXmlNumbers, IntegersAreWrittenAsPrintfWritesThem) {
    // The ends of the range matter most: the magnitude of INT_MIN does not fit an int, so a
    // conversion that simply negated its argument would overflow. Zero must still give one digit,
    // and 1000 must keep its zeros.
    for (int value : {0, 1, -1, 7, 42, -42, 1000, 123456789, INT_MAX, INT_MIN})
        EXPECT_EQ(med::projectxml::integerText(value), wxString::Format("%d", value)) << value;
}

// A file's address in the project text: escaped where a URI must, other characters as they are.
TEST(ProjectXmlFileUri, PathsBecomeTheirFileURIs) {
    const struct {
        // The path serves twice, as the input and as the result expected when the URI is turned
        // back into a path.
        const char* path;
        const char* text;
    } cases[] = {
        {"/home/u/Bilder/Urlaub 2024/M\xC3\xB6we #1 (100%).jpg",
         "file:///home/u/Bilder/Urlaub%202024/M\xC3\xB6we%20%231%20(100%25).jpg"},
        {"/tmp/a?b;c=d@e.JPG", "file:///tmp/a%3Fb;c=d@e.JPG"},
        {"/tmp/\xF0\x9F\x98\x80 \xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F.png", "file:///tmp/\xF0\x9F\x98\x80%20\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F.png"},
        {"/tmp/%C3%A9.jpg", "file:///tmp/%25C3%25A9.jpg"},
        {"/", "file:///"},
    };
    for (const auto& c : cases) {
        const wxFileName file(wxString::FromUTF8(c.path));
        const wxString text = med::projectxml::fileUriText(file);
        EXPECT_EQ(std::string(text.utf8_str()), c.text) << c.path;
        // Reading the URI back shows that nothing is escaped twice or too little. A file really
        // named "%C3%A9.jpg" becomes "%25C3%25A9.jpg" and must return as "%C3%A9.jpg", not as an
        // accented letter.
        const vesk::CURI uri(vesk::String::fromStdString(std::string(text.utf8_str())));
        EXPECT_EQ(vesk::pathFromURI(&uri, false).toStdString(), c.path) << c.path;
    }
    // A relative name is taken from the current folder.
    const wxString relative = med::projectxml::fileUriText(wxFileName("rel dir/x.jpg"));
    // The current folder differs from run to run, so the whole text is compared with that of a
    // name made absolute by hand, and only the end is compared with fixed text.
    const wxString absolute = med::projectxml::fileUriText(wxFileName(wxGetCwd() + "/rel dir/x.jpg"));
    EXPECT_EQ(relative, absolute);
    EXPECT_TRUE(relative.EndsWith("/rel%20dir/x.jpg")) << relative;
}

// The readers by ASCII name find what the wide-name ones find, on a node with names that share a
// start, differ in case, come twice, or hold characters beyond ASCII.
TEST(ProjectXmlNames, AsciiNamesFindWhatTheirWideStringsFind) {
    using namespace med::projectxml;
    wxXmlNode node(wxXML_ELEMENT_NODE, "picture");
    // "dur" is the start of "duration", and "durat", asked for below, lies between the two and is
    // absent. A lookup that compared only up to the shorter length would find the wrong one.
    node.AddAttribute("dur", "1.5");
    node.AddAttribute("duration", "12.25");
    node.AddAttribute("Duration", "99");
    // The name comes twice and the first must win. Its text also has blanks in front and a letter
    // behind the number, so -42 shows both that they are passed over and that the later 7 is not
    // taken.
    node.AddAttribute("index", "  -42x");
    node.AddAttribute("index", "7");
    node.AddAttribute("autoresizable", "TRUE");
    node.AddAttribute("manual", "yes");
    // The second character lies beyond ASCII, so a comparison that narrowed or dropped characters
    // could confuse this name with its neighbours.
    node.AddAttribute(wxString::FromUTF8("d\xC3\xBCration"), "3");
    node.AddAttribute("", "empty name");
    node.AddAttribute("filename", wxString::FromUTF8("file:///tmp/M\xC3\xB6we.jpg"));
    // This is a text node whose content, not its name, is "kenburns". It stands before the
    // elements, so a child search has to look at type and name to pass over it.
    node.AddChild(new wxXmlNode(wxXML_TEXT_NODE, "", "kenburns"));
    auto* first = new wxXmlNode(wxXML_ELEMENT_NODE, "kenburns");
    first->AddAttribute("n", "1");
    node.AddChild(first);
    auto* second = new wxXmlNode(wxXML_ELEMENT_NODE, "kenburns");
    second->AddAttribute("n", "2");
    node.AddChild(second);
    node.AddChild(new wxXmlNode(wxXML_ELEMENT_NODE, "kenburnsx"));

    // "n" exists only on the children and "kenburns" only as a child, so a lookup must neither
    // descend nor mix attributes with elements. "crop" and "durationx" are found nowhere and give
    // the fallbacks.
    const char* names[] = {"dur", "duration", "Duration", "durat", "durationx", "index", "autoresizable", "manual",
                           "", "filename", "kenburns", "kenburnsx", "crop", "n"};
    for (const char* name : names) {
        const wxString wide(name);
        EXPECT_EQ(readText(&node, name), readText(&node, wide)) << name;
        EXPECT_EQ(readText(&node, name, "fallback"), readText(&node, wide, "fallback")) << name;
        EXPECT_EQ(readInteger(&node, name, -5), readInteger(&node, wide, -5)) << name;
        // Both fallbacks are tried, because with a single one a missing attribute could not be
        // told from one that happens to read as the same value.
        EXPECT_EQ(readBoolean(&node, name, true), readBoolean(&node, wide, true)) << name;
        EXPECT_EQ(readBoolean(&node, name, false), readBoolean(&node, wide, false)) << name;
        EXPECT_EQ(firstChildElement(&node, name), firstChildElement(&node, wide)) << name;
        // The two start with different values, so they can only become equal through what the
        // readers return.
        double byAscii = -1, byWide = -2;
        bool asciiRaised = false, wideRaised = false;
        // Some of these texts are not numbers. The test does not say which of them raise, only
        // that both readers raise or neither does, and the values are compared only when neither
        // did.
        try { byAscii = readDecimal(&node, name, -7); } catch (const vesk::CException&) { asciiRaised = true; }
        try { byWide = readDecimal(&node, wide, -7); } catch (const vesk::CException&) { wideRaised = true; }
        EXPECT_EQ(asciiRaised, wideRaised) << name;
        if (!asciiRaised && !wideRaised) { EXPECT_EQ(byAscii, byWide) << name; }
    }
    // Agreement alone would also hold if both readers were wrong in the same way, so a few results
    // are fixed here.
    EXPECT_EQ(readDecimal(&node, "duration", 0), 12.25);
    EXPECT_EQ(readInteger(&node, "index", 0), -42);
    EXPECT_TRUE(readBoolean(&node, "autoresizable", false));
    EXPECT_EQ(firstChildElement(&node, "kenburns"), first);
    EXPECT_EQ(readText(&node, "durat", "none"), "none");

    // Setting by either name replaces the attribute and puts it last, as the wide one always did.
    wxXmlNode byAscii(wxXML_ELEMENT_NODE, "t"), byWide(wxXML_ELEMENT_NODE, "t");
    for (wxXmlNode* target : {&byAscii, &byWide}) {
        target->AddAttribute("a", "1");
        target->AddAttribute("b", "2");
    }
    // Starting from a=1 b=2, setting "a" takes the old one out and appends a=3 behind b, and "c",
    // being new, is appended after that.
    setAttribute(&byAscii, "a", "3");
    setAttribute(&byAscii, "c", "4");
    setAttribute(&byWide, wxString("a"), "3");
    setAttribute(&byWide, wxString("c"), "4");
    // The attributes are joined in list order, so the strings differ when only the order does.
    std::string asciiOrder, wideOrder;
    for (const wxXmlAttribute* a = byAscii.GetAttributes(); a; a = a->GetNext())
        asciiOrder += std::string(a->GetName().utf8_str()) + "=" + std::string(a->GetValue().utf8_str()) + " ";
    for (const wxXmlAttribute* a = byWide.GetAttributes(); a; a = a->GetNext())
        wideOrder += std::string(a->GetName().utf8_str()) + "=" + std::string(a->GetValue().utf8_str()) + " ";
    EXPECT_EQ(asciiOrder, "b=2 a=3 c=4 ");
    EXPECT_EQ(asciiOrder, wideOrder);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // wx stays started as long as this object lives, so it must stand in main's own scope, around
    // the run of all tests.
    wxInitializer wx;
    return RUN_ALL_TESTS();
}

namespace {

// It works on code units, not characters, so a surrogate pair comes out as two units in their
// order. The mark in front tells a reader the byte order.
std::string utf16(const std::u16string& text, bool little) {
    std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t c : text) {
        // For "ü", U+00FC, low is FC and high is 00: little-endian gives FC 00, big-endian 00 FC.
        // Appending single chars keeps the zero bytes, which appending a C string would not.
        const char low = char(c & 0xFF), high = char(c >> 8);
        bytes += little ? low : high;
        bytes += little ? high : low;
    }
    return bytes;
}

}  // namespace

// Whatever the file's encoding, the text read from it is the one it spells, or the reason why not.
TEST(ProjectXmlEncodings, BytesAreReadAsTheirMarkOrDeclarationSays) {
    // The declaration says UTF-16 without a byte order, so one text serves both orders and only
    // the mark tells them apart.
    const std::u16string declared16 = u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<a t=\"Grüße €\"/>";
    const struct Case {
        const char* name;
        // Some literals are split, as in "\xDF" "e", because a hex escape takes in all hex digits
        // that follow and would swallow the "e".
        std::string bytes;
        const char* value;  // the attribute's text in UTF-8, or null when refused
        // Empty when the bytes are read. The cut case keeps 11 bytes: two of the mark, eight for
        // four whole units and half of the fifth.
        const char* reason;
    } cases[] = {
        {"utf-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a t=\"Grüße €\"/>", "Grüße €", ""},
        {"utf-8 undeclared", "<a t=\"Grüße €\"/>", "Grüße €", ""},
        {"utf-8 with its mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a t=\"Grüße €\"/>", "Grüße €", ""},
        {"utf-16 little-endian", utf16(declared16, true), "Grüße €", ""},
        {"utf-16 big-endian", utf16(declared16, false), "Grüße €", ""},
        {"iso-8859-1", "<?xml version='1.0' encoding='ISO-8859-1'?><a t=\"Gr\xFC\xDF" "e\"/>", "Grüße", ""},
        {"latin1", "<?xml version=\"1.0\" encoding=\"latin1\" standalone=\"yes\"?><a t=\"\xFC\"/>", "ü", ""},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a t=\"\x80\"/>", "€", ""},
        {"utf-8 that is not", "<?xml version=\"1.0\" encoding=\"utf-8\"?><a t=\"Gr\xFC\xDF" "e\"/>", nullptr,
         "The file is not UTF-8 text."},
        {"utf-16 cut in a character", utf16(declared16, true).substr(0, 11), nullptr, "The file is not UTF-16 text."},
        {"unknown", "<?xml version=\"1.0\" encoding=\"EBCDIC-CP-US\"?><a/>", nullptr,
         "The file's encoding \"ebcdic-cp-us\" is not one the program reads."},
    };
    for (const auto& c : cases) {
        wxString text, reason;
        const bool read = med::projectxml::decodeProjectBytes(c.bytes, text, reason);
        EXPECT_EQ(read, c.value != nullptr) << c.name;
        EXPECT_EQ(reason.utf8_string(), c.reason) << c.name;
        // Refused bytes have no text to parse; the flag and the reason are all there is to check.
        if (!c.value) continue;
        // What the project reader makes of it: the text as UTF-8.
        const std::string utf8 = text.utf8_string();
        // The stream holds UTF-8 whatever the file's bytes were. A declaration in the text that
        // sent the parser to another encoding would show as a failed load or a wrong value.
        wxMemoryInputStream stream(utf8.data(), utf8.size());
        wxXmlDocument document;
        ASSERT_TRUE(document.Load(stream, "UTF-8")) << c.name << ": " << utf8;
        EXPECT_EQ(document.GetRoot()->GetAttribute("t").utf8_string(), c.value) << c.name;
    }
}

// The reader's own tree is the root element wxXmlDocument::Load builds, with the lines of its elements;
// a long text in lines (base64 comes so) is one text node.
TEST(ProjectXmlTree, TheTreeOfWxXmlDocumentLoad) {
    // 2000 lines of 76 letters and a newline make 154,000 bytes, enough for a parser to deliver in
    // many pieces. The letter changes from line to line, so pieces lost or out of order show.
    const std::string lines = [] {
        std::string text;
        for (int i = 0; i < 2000; ++i) text += std::string(76, char('A' + i % 26)) + "\n";
        return text;
    }();
    const struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"attributes in order", "<a z=\"1\" b=\"&lt;2&amp;\" m='x'><b/><c d=\"\"/></a>"},
        {"declared", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a>\n  <b/>\n  <c/>\n</a>\n"},
        {"text and white space", "<a>\n  <b>some text</b>\n  <c> </c><d>x &amp; y &#233;</d>\n</a>"},
        {"mixed content", "<a>one<b/>two<c>three</c>four</a>"},
        {"cdata", "<a><![CDATA[<raw> & ]]><b><![CDATA[  ]]></b><c>x<![CDATA[y]]>z</c></a>"},
        {"comments", "<!-- before --><a><!-- inside --><b/></a><!-- after -->"},
        {"processing instructions", "<?xml version=\"1.0\"?><?pi here?><a><?pi inside?><b/></a>"},
        {"utf-8", "<a t=\"Grüße €\">Straße 😀</a>"},
        {"large text in lines", "<a><t>" + lines + "</t><u/></a>"},
        {"large text in cdata", "<a><t><![CDATA[" + lines + "]]></t></a>"},
    };
    for (const auto& c : cases) {
        wxXmlDocument ours, theirs;
        // The length is passed by itself, and 256 is the nesting limit that the last of the bad
        // texts below runs into.
        ASSERT_TRUE(med::projectxml::loadXmlDocument(c.text.data(), c.text.size(), 256, ours)) << c.name;
        wxMemoryInputStream stream(c.text.data(), c.text.size());
        ASSERT_TRUE(theirs.Load(stream, "UTF-8")) << c.name;
        // Only the root element is compared, so comments and instructions outside it may differ
        // between the two documents.
        auto rootOnly = [](const wxXmlDocument& document) {
            wxXmlDocument root;
            // The root is copied with everything below it, because its document still owns it and
            // a second owner would delete it again.
            root.SetRoot(new wxXmlNode(*document.GetRoot()));
            return savedByUs(root, 2);
        };
        EXPECT_EQ(rootOnly(ours), rootOnly(theirs)) << c.name;
        // The elements stand on the lines wx gives them.
        const wxXmlNode* a = ours.GetRoot();
        const wxXmlNode* b = theirs.GetRoot();
        for (; a && b; a = a->GetChildren(), b = b->GetChildren()) EXPECT_EQ(a->GetLineNumber(), b->GetLineNumber()) << c.name;
    }
    // The 300 levels are all closed, so nothing but their depth can be the fault.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    for (int i = 0; i < 300; ++i) deep += "</a>";
    // The line and the fault in the user's words, as a file edited by hand or cut short shows them.
    const struct {
        std::string text, reason;
    } bad[] = {
        {"", "Line 1: the file ends before the project is complete."},
        {"<a>\n<b>", "Line 2: the file ends before the project is complete."},
        {"<a>\n\n</b>", "Line 3: an element is closed that was not opened here."},
        {"text", "Line 1: this is not XML."},
        {"<a/>\n<b/>", "Line 2: more text follows the end of the project."},
        {"<a x=\"1\" x=\"2\"/>", "Line 1: an attribute is given twice."},
        {"<a>&nope;</a>", "Line 1: an unknown name after \"&\"."},
        {"<a>\n<b duration=\"3", "Line 2: the file ends in the middle of an element."},
        {"<a>\x01</a>", "Line 1: a character that does not belong here."},
        {"<a>\xC3", "Line 1: the file ends in the middle of a character."},
        {"<a>&#0;</a>", "Line 1: a reference to a character XML does not allow."},
        {"<a><![CDATA[x", "Line 1: a CDATA section is not closed."},
        {"\n<?xml version=\"1.0\"?><a/>", "Line 2: the XML declaration is not at the start of the file."},
        {deep, "Elements are nested deeper than 256."},
    };
    for (const auto& c : bad) {
        wxXmlDocument document;
        std::string reason;
        // The reason is optional; the loads above leave it out.
        EXPECT_FALSE(med::projectxml::loadXmlDocument(c.text.data(), c.text.size(), 256, document, &reason)) << c.text;
        EXPECT_EQ(reason, c.reason) << c.text;
    }
}
