/*
 * Checks how CXmlDocument and CXmlNode save, load and look up XML, mostly by comparing exact bytes
 * or by reading back what was saved. A case builds a tree or takes literal XML, sends it through
 * saveToBytes or loadFromBytes, which work on a memory stream, and inspects the result. Cases
 * about replaced, broken or missing files use paths from the fixture instead. Two cases call
 * detail::parseTinyXml directly, because the end-of-buffer rule and the white-space mode belong to
 * that layer. Expected output is byte exact, so a change of indentation, quoting or byte order
 * mark fails several cases at once.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <tinyxml.h>

#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "vesk/XmlDocument.h"
#include "vesk/XmlValueStore.h"

#include "test_support.h"

using namespace vesk;
using vesk::test::inEachLocale;
using vesk::test::TempFolderTest;
using vesk::test::writeFile;

namespace {

class XmlTest : public TempFolderTest {
protected:
    XmlTest() : TempFolderTest("/tmp/vesk_xml_XXXXXX") {}
};

// The string is built from pointer and size, not from a terminated pointer, so the zero bytes of
// UTF-16 output are kept.
std::string saveToBytes(CXmlDocument& doc) {
    P<CMemoryIOStream> out = create<CMemoryIOStream>();
    doc.save(P<IOutStream>(out));
    P<IMemoryBlock> block = out->getBlock();
    return std::string(reinterpret_cast<const char*>(block->getData()), size_t(block->getSize()));
}

// Writing leaves the stream at its end, so without the seek to 0 load would find nothing to read.
// The encoding and version given here are only starting values: a declaration in the bytes
// replaces them. A parse error passes through to the caller, which the EXPECT_THROW cases depend
// on.
P<CXmlDocument> loadFromBytes(const std::string& bytes) {
    P<CMemoryIOStream> in = create<CMemoryIOStream>();
    in->write(bytes.data(), int32_t(bytes.size()));
    in->seek(0);
    P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
    doc->load(P<IInStream>(in));
    return doc;
}

std::string text(const String& s) { return s.toStdString(); }

// The declaration as the writer emits it for utf-8 and 1.0, with a space before the closing mark.
// The byte order mark is not part of it and is put in front by each expectation.
const char kDecl[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

}  // namespace

// Pins the layout rule: an element that holds only text stays on one line, while an element with
// element children puts each on its own line, one tab deeper.
TEST_F(XmlTest, NestedElementWithOnlyTextSavesAsDescribed) {
    CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> a = create<CXmlNode>(CXmlNode::kElement, String(u"a"));
    a->createChild(CXmlNode::kElement, String(u"b"))->setChildText(String(u"x"));
    doc.setRootElement(a);
    EXPECT_EQ(saveToBytes(doc), std::string("\xEF\xBB\xBF") + kDecl + "<a>\n\t<b>x</b>\n</a>\n");

    P<CXmlDocument> back = loadFromBytes(saveToBytes(doc));
    P<CXmlNode> b = back->getRootElement()->getFirstChildNamed(String(u"b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(text(b->getChildText()), "x");
    EXPECT_EQ(text(back->getEncoding()), "utf-8");
    EXPECT_EQ(text(back->getVersion()), "1.0");
}

// The encoding name is written with the spelling it was given, and its meaning is matched without
// regard to case: utf-8 and UTF-8 both get the three-byte mark, ISO-8859-1 gets none.
TEST_F(XmlTest, EncodingChoosesTheMarkAndIsDeclared) {
    struct Case {
        const char16_t* encoding;
        std::string start;
    };
    const Case cases[] = {
        {u"utf-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"},
        {u"UTF-8", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"},
        {u"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" ?>\n"},
    };
    for (const Case& c : cases) {
        CXmlDocument doc(String(c.encoding), String(u"1.0"));
        doc.setRootElement(create<CXmlNode>(CXmlNode::kElement, String(u"r")));
        EXPECT_EQ(saveToBytes(doc), c.start + "<r />\n");
    }
    CXmlDocument wide(String(u"UTF-16"), String(u"1.0"));
    wide.setRootElement(create<CXmlNode>(CXmlNode::kElement, String(u"r")));
    const std::string bytes = saveToBytes(wide);
    std::string expected = "\xFF\xFE";
    // UTF-16 is written little-endian after the mark FF FE. The expected text is pure ASCII, so
    // each character becomes its own byte followed by a zero byte: '<' gives 3C 00.
    for (char c : std::string("<?xml version=\"1.0\" encoding=\"UTF-16\" ?>\n<r />\n")) {
        expected += c;
        expected += '\0';
    }
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(text(loadFromBytes(bytes)->getRootElement()->getValue()), "r");
}

TEST_F(XmlTest, LineBreakInTextIsKeptAloneAndEscapedBesideElements) {
    CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
    root->createChild(CXmlNode::kElement, String(u"alone"))->setChildText(String(u"1\n2"));
    P<CXmlNode> mixed = root->createChild(CXmlNode::kElement, String(u"mixed"));
    mixed->createChild(CXmlNode::kText, String(u"3\n4"));
    mixed->createChild(CXmlNode::kElement, String(u"e"));
    doc.setRootElement(root);
    // Text that is the only child is written with its line break raw, since no layout is added
    // around it. Text beside an element gets an indented line of its own, so its own break becomes
    // &#x0A; to stay apart from the breaks the writer adds.
    EXPECT_EQ(saveToBytes(doc), std::string("\xEF\xBB\xBF") + kDecl +
                                    "<r>\n\t<alone>1\n2</alone>\n\t<mixed>\n\t\t3&#x0A;4\n\t\t<e />\n\t</mixed>\n</r>\n");
}

TEST_F(XmlTest, UserTextCannotInjectMarkupAndRoundTrips) {
    // Each sample breaks a different shortcut. "&#x41;" and "&amp;" would come back as "A" and "&"
    // if the ampersand were not escaped, "cr\r\nlf" would lose its carriage return to XML line-end
    // handling if written raw, and the padded text needs a load that keeps white space.
    const char16_t* texts[] = {u"a & b", u"&#x41;", u"&amp;", u"<b>bold</b>", u"say \"hi\"", u"it's", u"x ]]> y",
                               u"tab\there", u"cr\r\nlf", u"\u00e4\u4e2d\U0001F600", u"  padded  "};
    for (const char16_t* t : texts) {
        SCOPED_TRACE(String(t).toStdString());
        CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
        P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
        root->setProperty(String(u"attr"), String(t));
        root->createChild(CXmlNode::kElement, String(u"t"))->setChildText(String(t));
        doc.setRootElement(root);
        const std::string bytes = saveToBytes(doc);
        // The elements here are called r and t, so "<b>" could only come from the sample text
        // being written unescaped.
        EXPECT_EQ(bytes.find("<b>"), std::string::npos);
        P<CXmlDocument> back = loadFromBytes(bytes);
        P<CXmlNode> r = back->getRootElement();
        // Text that broke out of the attribute or out of t could show up as further children of r.
        // The check also guards the getFirstChild call below.
        ASSERT_EQ(r->getChildCount(), 1);
        EXPECT_EQ(text(r->getProperty(String(u"attr"), String())), String(t).toStdString());
        EXPECT_EQ(text(r->getFirstChild()->getChildText()), String(t).toStdString());
    }
}

TEST_F(XmlTest, CommentsAndCDataSurvive) {
    CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
    root->createChild(CXmlNode::kComment, String(u" note "));
    root->createChild(CXmlNode::kCData, String(u"<raw & text>"));
    // XML allows neither "--" inside a comment nor a hyphen directly before its end. The writer
    // therefore puts a space after such a hyphen, and "a--b-" is saved as "a- -b- ". This changes
    // the text, so the case compares only the kind of a comment after loading, not its content.
    root->createChild(CXmlNode::kComment, String(u"a--b-"));
    doc.setRootElement(root);
    const std::string bytes = saveToBytes(doc);
    EXPECT_NE(bytes.find("\t<!-- note -->\n\t<![CDATA[<raw & text>]]>\n\t<!--a- -b- -->\n"), std::string::npos);
    P<CXmlNode> back = loadFromBytes(bytes)->getRootElement();
    ASSERT_EQ(back->getChildCount(), 3);
    EXPECT_EQ(back->getChildAt(0)->getKind(), CXmlNode::kComment);
    EXPECT_EQ(back->getChildAt(1)->getKind(), CXmlNode::kCData);
    EXPECT_EQ(text(back->getChildAt(1)->getText()), "<raw & text>");
}

// The tree has to be checked before the target is opened for writing: the file starts as "old" and
// must still hold exactly that after five refused saves.
TEST_F(XmlTest, SavingRefusesWhatItCannotWriteAndWritesNothing) {
    const std::string file = path("doc.xml");
    writeFile(file, "old");
    P<IURI> uri = uriFromPath(String::fromStdString(file));

    CXmlDocument unknown(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
    // A node of kind kUnknown can be put into a tree, but it has no written form, so the error
    // comes at save time and not at createChild.
    root->createChild(CXmlNode::kUnknown, String(u"!DOCTYPE x"));
    unknown.setRootElement(root);
    try {
        unknown.save(*uri);
        FAIL() << "no error";
    } catch (const CError& e) {
        // The message is compared letter by letter, including the spelling "CxmlNode".
        EXPECT_EQ(text(e.getText()), "unknown CxmlNode Type");
    }

    // Property names are written as they are, not escaped, so a bad one has to be refused. "x><y"
    // would end the tag and begin another element, "a b" would read as two names, and a name can
    // neither begin with a digit nor be empty.
    for (const char16_t* name : {u"a b", u"x><y", u"1st", u""}) {
        CXmlDocument bad(String(u"utf-8"), String(u"1.0"));
        P<CXmlNode> element = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
        element->setProperty(String(name), String(u"v"));
        bad.setRootElement(element);
        EXPECT_THROW(bad.save(*uri), CError) << String(name).toStdString();
    }
    EXPECT_EQ(readFile(file), "old");
}

TEST_F(XmlTest, LookupRulesAndTypedProperties) {
    P<CXmlDocument> doc = loadFromBytes("<r name=\"n\" a=\"1\" b=\"true\" c=\"TRUE\" d=\"yes\" e=\"0\" f=\"-3\"><item/><Item/><x/></r>");
    P<CXmlNode> r = doc->getRootElement();
    int found = 0;
    // Child lookup ignores case, so "ITEM" finds both item and Item. Property lookup does not:
    // "Name" misses the property name and yields the default.
    for (P<IEnum> items = r->getChildren(String(u"ITEM")); items->hasMore(); items->next()) ++found;
    EXPECT_EQ(found, 2);
    EXPECT_EQ(text(r->getProperty(String(u"Name"), String(u"none"))), "none");
    EXPECT_EQ(text(r->getProperty(String(u"name"), String(u"none"))), "n");

    struct BoolCase {
        const char16_t* name;
        bool defaultValue;
        bool expected;
    };
    // The word true counts in either case, "1" is true, and "0" and "-3" are false. "yes" is
    // neither word nor number, so it gives back the default; it appears with both defaults to tell
    // that from a fixed answer.
    for (const BoolCase& c : {BoolCase{u"a", false, true}, BoolCase{u"b", false, true}, BoolCase{u"c", false, true},
                              BoolCase{u"d", true, true}, BoolCase{u"d", false, false}, BoolCase{u"e", true, false},
                              BoolCase{u"f", true, false}, BoolCase{u"missing", true, true}})
        EXPECT_EQ(r->getPropertyBool(String(c.name), c.defaultValue), c.expected) << String(c.name).toStdString();
    EXPECT_EQ(r->getPropertyInt(String(u"f"), 7), -3);
    EXPECT_EQ(r->getPropertyInt(String(u"d"), 7), 7);

    r->setPropertyBool(String(u"flag"), true);
    // A bool property is stored as "1", whereas CXmlValueStore writes "true".
    EXPECT_EQ(text(r->getProperty(String(u"flag"), String())), "1");
    // Numbers must be written and read with a point whatever the locale says. Under a locale with
    // a decimal comma, plain printf formatting would give "0,500000" and strtod would stop at the
    // point in "1.25".
    inEachLocale([&] {
        r->setPropertyDouble(String(u"half"), 0.5);
        EXPECT_EQ(text(r->getProperty(String(u"half"), String())), "0.500000");
        r->setProperty(String(u"num"), String(u"1.25"));
        EXPECT_DOUBLE_EQ(r->getPropertyDouble(String(u"num"), 0), 1.25);
    });
}

TEST_F(XmlTest, ParseErrorsNameTheLineAndKeepTheDocument) {
    P<CXmlDocument> doc = loadFromBytes("<keep/>");
    P<CMemoryIOStream> in = create<CMemoryIOStream>();
    // The end tag d does not match the open c, and both stand on the third line, which is the line
    // the message has to name.
    const std::string bad = "<a>\n<b>\n<c></d>\n</a>";
    in->write(bad.data(), int32_t(bad.size()));
    in->seek(0);
    try {
        doc->load(P<IInStream>(in));
        FAIL() << "no error";
    } catch (const CParseError& e) {
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // text after the prefix is left open.
        EXPECT_EQ(text(e.getText()).rfind("XML Parse Error, line 3.\n\n", 0), 0u) << text(e.getText());
    }
    // A load that throws must not have touched the tree already held, so the root is still the one
    // from the first load.
    EXPECT_EQ(text(doc->getRootElement()->getValue()), "keep");

    const std::string file = path("broken.xml");
    // An empty file has no position to report, so the message shows "?" in place of the line
    // number, along with the file name.
    writeFile(file, "");
    try {
        doc->load(*uriFromPath(String::fromStdString(file)));
        FAIL() << "no error";
    } catch (const CParseError& e) {
        EXPECT_EQ(text(e.getText()).rfind("XML Parse Error in file '" + file + "', line ?.", 0), 0u)
            << text(e.getText());
    }
    EXPECT_THROW(doc->load(*uriFromPath(String::fromStdString(path("missing.xml")))), CFileNotFoundError);
}

TEST_F(XmlTest, NestingHasALimit) {
    // Each attribute value holds "<x>", so a depth check that merely counted '<' would count two
    // per level and refuse a document at the permitted depth.
    auto nested = [](int depth) {
        std::string s;
        for (int i = 0; i < depth; ++i) s += "<e a=\"<x>\">";
        for (int i = 0; i < depth; ++i) s += "</e>";
        return s;
    };
    // The limit is inclusive: kMaxDepth levels load and one more is refused.
    EXPECT_NO_THROW(loadFromBytes(nested(CXmlDocument::kMaxDepth)));
    EXPECT_THROW(loadFromBytes(nested(CXmlDocument::kMaxDepth + 1)), CParseError);
    std::string deep;
    // TinyXML descends one call per nested element, so this depth must be refused before it can
    // use up the stack. The tags are also left unclosed, so the check cannot rely on finding
    // matching end tags.
    for (int i = 0; i < 200000; ++i) deep += "<e>";
    EXPECT_THROW(loadFromBytes(deep), CParseError);
}

// TinyXML steps over a whole UTF-8 sequence from its lead byte; one at the very end must not take it past
// the end of the text into whatever memory follows.
TEST_F(XmlTest, AUtf8LeadByteAtTheEndIsNeverReadPast) {
    const std::string fixture = vesk::test::dataFile("xml-lead-byte-at-end.xml");
    P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
    EXPECT_THROW(doc->load(*vesk::test::uriOf(fixture)), CParseError);
    // Both ways into the parser, the document and the value store, have to refuse the same bytes.
    EXPECT_THROW(create<CXmlValueStore>(*vesk::test::uriOf(fixture), kValueStoreRead), CParseError);

    // The same text in a buffer whose bytes after the end still hold the rest of an older, longer text:
    // read past its end, they would complete the document.
    std::string text = std::string("<valuestore a=\"1\">\xDA") + '\0' + "hidden</valuestore>";
    // The kept text is 18 bytes of start tag plus the byte DA. Shrinking leaves the old buffer in
    // place: index 19 holds the terminator and "hidden" begins at index 20. DA announces a
    // two-byte sequence, so a step of two from index 18 would jump over the terminator and land on
    // "hidden".
    text.resize(19);
    TiXmlDocument tiny;
    EXPECT_FALSE(detail::parseTinyXml(tiny, text, true).ok);
    const TiXmlElement* root = tiny.RootElement();
    // How much of a tree is left after the failed parse is not fixed: no root, a root without text
    // and a root with other text all pass.
    EXPECT_TRUE(!root || !root->GetText() || std::string(root->GetText()).find("hidden") == std::string::npos);
}

TEST_F(XmlTest, PositionsDeclarationAndKinds) {
    P<CXmlDocument> doc = loadFromBytes("<?xml version=\"1.1\" encoding=\"ascii\"?>\n<r>\n  <c>t</c><![CDATA[d]]><!--m--></r>");
    EXPECT_EQ(text(doc->getVersion()), "1.1");
    EXPECT_EQ(text(doc->getEncoding()), "ascii");
    P<CXmlNode> r = doc->getRootElement();
    EXPECT_EQ(r->getLine(), 2);
    EXPECT_EQ(r->getColumn(), 1);
    P<CXmlNode> c = r->getFirstChild();
    EXPECT_EQ(c->getLine(), 3);
    EXPECT_EQ(c->getColumn(), 3);
    EXPECT_EQ(c->getFirstChild()->getKind(), CXmlNode::kText);
    EXPECT_EQ(r->getChildAt(1)->getKind(), CXmlNode::kCData);
    EXPECT_EQ(r->getChildAt(2)->getKind(), CXmlNode::kComment);
    // An element's own getText is empty even though there is text below it; that text belongs to
    // the child nodes.
    EXPECT_EQ(r->getText().isEmpty(), true);
    // A node that did not come from a parse has no position and reports line -1.
    EXPECT_EQ(create<CXmlNode>(CXmlNode::kElement, String(u"m"))->getLine(), -1);
}

TEST_F(XmlTest, ParentsAreSetOnAppendAndNeverDangle) {
    P<CXmlNode> child = create<CXmlNode>(CXmlNode::kElement, String(u"c"));
    {
        P<CXmlNode> first = create<CXmlNode>(CXmlNode::kElement, String(u"p1"));
        P<CXmlNode> second = create<CXmlNode>(CXmlNode::kElement, String(u"p2"));
        first->appendChild(child);
        EXPECT_EQ(child->getParent().get(), first.get());
        // Appending a node that already has a parent moves it: first loses the child at the same
        // time, so a node is not in two trees.
        second->appendChild(child);
        EXPECT_EQ(child->getParent().get(), second.get());
        EXPECT_EQ(first->getChildCount(), 0);
        // At this point second is the parent of child, so this call would close a loop. Appending
        // a node to itself is refused for the same reason.
        EXPECT_THROW(child->appendChild(second), CInvalidArgError);
        EXPECT_THROW(child->appendChild(child), CInvalidArgError);
        // A clone is deep and detached: it has no parent, and its children point to the copy, not
        // to the node they were copied from.
        P<CXmlNode> copy = second->clone();
        EXPECT_FALSE(copy->getParent());
        EXPECT_EQ(copy->getFirstChild()->getParent().get(), copy.get());
    }
    // Both parents went out of scope while child was still held. The link to the parent does not
    // keep it alive and must read as null, not as a stale pointer.
    EXPECT_FALSE(child->getParent());

    P<CXmlDocument> doc = loadFromBytes("<r><a><b/></a></r>");
    P<CXmlNode> b = doc->getRootElement()->getFirstChild()->getFirstChild();
    EXPECT_EQ(text(b->getParent()->getValue()), "a");
    // Dropping the document releases the root and a. Holding b keeps only b, so its parent is
    // gone.
    doc = nullptr;
    EXPECT_FALSE(b->getParent());
}

TEST_F(XmlTest, SaveToFileReplacesTheWholeFile) {
    const std::string file = path("out.xml");
    // The old content is far longer than the new, so writing over it without cutting the file
    // would leave a tail of 'x'.
    writeFile(file, std::string(100000, 'x'));
    P<IURI> uri = uriFromPath(String::fromStdString(file));
    CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
    doc.setRootElement(create<CXmlNode>(CXmlNode::kElement, String(u"r")));
    doc.save(*uri);
    EXPECT_EQ(readFile(file), std::string("\xEF\xBB\xBF") + kDecl + "<r />\n");
    CXmlDocument back(String(u"x"), String(u"y"));
    back.load(*uri);
    EXPECT_EQ(text(back.getRootElement()->getValue()), "r");
}

// The white-space setting of TinyXML is shared by the process; a value store parse (condensing) running
// beside a document load (keeping white space) must not change the document's text.
TEST_F(XmlTest, ParallelParsesDoNotChangeEachOthersWhiteSpace) {
    const std::string docText = "<r><t>  two  spaces  </t></r>";
    const std::string storeText = "<valuestore><t>  two  spaces  </t></valuestore>";
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value because the loop changes it while earlier threads already run.
        // Threads with an even t load documents that keep white space, those with an odd t parse
        // with condensing, so both modes overlap. Mismatches are counted in an atomic and asserted
        // once at the end.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (t % 2 == 0) {
                    P<CXmlDocument> doc = loadFromBytes(docText);
                    if (doc->getRootElement()->getFirstChild()->getChildText().toStdString() != "  two  spaces  ")
                        ++failures;
                } else {
                    TiXmlDocument doc;
                    detail::parseTinyXml(doc, storeText, true);
                    if (std::string(doc.RootElement()->FirstChildElement()->GetText()) != "two spaces") ++failures;
                }
            }
        });
    }
    // The threads use failures and both texts by reference, so they have to be joined before the
    // count is read and before these locals go away.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// What the program saves of a document that named another encoding than UTF-8 reads again as it was, and its
// declaration names what its bytes are. Latin-1 bytes themselves are refused, not misread.
TEST_F(XmlTest, ADocumentInAnotherEncodingSavesSoThatItReadsAgain) {
    struct Case {
        const char* name;
        std::string bytes;
        bool reads = true;
    };
    // In the first two rows E9 and FC are single Latin-1 bytes, which do not form valid UTF-8, so
    // loading has to fail. The rows with C3 A9 and C3 BC hold valid UTF-8 under another name and
    // must load in spite of what the declaration says.
    const Case cases[] = {
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a b=\"\xE9\">\xFC</a>", false},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a b=\"\xE9\">\xFC</a>", false},
        {"UTF-8 named latin", "<?xml version=\"1.0\" encoding=\"latin1\"?><a b=\"\xC3\xA9\">\xC3\xBC</a>"},
        {"UTF-16BE", std::string("\xFE\xFF\0<\0?\0x\0m\0l\0 \0v\0e\0r\0s\0i\0o\0n\0=\0\"\0001\0.\0000\0\"\0 \0e\0n\0c\0o\0d\0i\0n\0g\0=\0\"\0U\0T\0F\0-\0001\0006\0\"\0?\0>\0<\0a\0 \0b\0=\0\"\0\xE9\0\"\0/\0>", 112)},
        {"UTF-16 named, UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a b=\"\xC3\xA9\">\xC3\xBC</a>"},
        {"UTF-32 named, UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"UTF-32\"?><a b=\"\xC3\xA9\">\xC3\xBC</a>"},
        {"UTF-16LE named, UTF-8 bytes", "<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a b=\"\xC3\xA9\">\xC3\xBC</a>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        P<CXmlDocument> first;
        try {
            first = loadFromBytes(c.bytes);
        } catch (const CException& e) {
            // Only rows marked as unreadable may end here. There is then no tree to save, so the
            // loop goes on to the next row.
            EXPECT_FALSE(c.reads) << "the file does not read: " << e.what();
            continue;
        }
        EXPECT_TRUE(c.reads);
        const std::string value = text(first->getRootElement()->getProperty(String(u"b"), String()));
        const std::string saved = saveToBytes(*first);
        P<CXmlDocument> again;
        try {
            again = loadFromBytes(saved);
        } catch (const CException& e) {
            ADD_FAILURE() << "the saved file does not read: " << e.what() << "\n" << saved;
            continue;
        }
        EXPECT_EQ(text(again->getRootElement()->getProperty(String(u"b"), String())), value);
        EXPECT_EQ(text(again->getRootElement()->getChildText()), text(first->getRootElement()->getChildText()));
        // A reader that honours the declaration reads the same: it names what the bytes are.
        const bool ascii = std::all_of(saved.begin(), saved.end(), [](char b) { return (unsigned char)b < 0x80; });
        // Plain ASCII bytes are true to many encoding names, so the declaration is checked only
        // for other bytes or for rows whose name begins with UTF. In the row "UTF-8 named latin"
        // this means that latin1 must have been replaced by a name starting with "UTF-".
        if (!ascii || std::string(c.name).rfind("UTF", 0) == 0) {
            EXPECT_EQ(text(again->getEncoding()).rfind("UTF-", 0), 0u) << saved;
        }
    }
}
