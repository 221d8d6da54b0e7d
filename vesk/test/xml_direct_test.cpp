// The XML document's direct reader and printer against the TinyXML forms they stand for: the same
// trees, positions and texts, and TinyXML wherever the direct reader gives up.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/MemoryStream.h"
#include "vesk/XmlDocument.h"

using namespace vesk;

namespace {

// Writes one line per node, parents before children and indented by depth, with kind, value,
// position and the properties in their order. Two trees can then be compared as strings, and a
// failed check shows where they part.
std::string describe(CXmlNode* node, int depth = 0) {
    if (!node) return "(none)\n";
    std::string out(size_t(depth) * 2, ' ');
    out += std::to_string(node->getKind()) + " [" + node->getValue().toStdString() + "] @" +
           std::to_string(node->getLine()) + ":" + std::to_string(node->getColumn());
    P<IEnum> properties = node->getProperties();
    while (properties->hasMore()) {
        P<IBase> item = properties->next();
        // The enumeration hands out plain base objects, so the property has to be recovered by a
        // cast.
        auto* property = dynamicCast<CXmlProperty>(item.get());
        out += " " + property->getName().toStdString() + "=[" + property->getValue().toStdString() + "]";
    }
    out += "\n";
    for (int32_t i = 0; i < node->getChildCount(); ++i) {
        CXmlNode* child = node->getChildAt(i);
        // Parent links do not show in the text, so they are checked during the walk and fail the
        // test on their own.
        EXPECT_EQ(child->getParent().get(), node);
        out += describe(child, depth + 1);
    }
    return out;
}

// The declaration becomes an extra first line when there was one. A declaration found by one
// reader alone therefore makes the texts differ.
std::string describe(const detail::FastXmlResult& r) {
    return (r.declared ? "decl [" + r.version + "] [" + r.encoding + "]\n" : std::string()) + describe(r.root.get());
}

// Texts in the forms the direct reader takes.
const char* const kPlain[] = {
    "<r/>",
    "<r />",
    "  \n<r a=\"1\" b='two' c = \"x y\"/>",
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<project>\n\t<slide id=\"0\" title=\"A &amp; B\">\n"
    "\t\t<image file=\"/p/IMG_1.jpg\" />\n\t\t<text>Caption 1</text>\n\t</slide>\n</project>\n",
    "<?XML Version=\"1.1\" ENCODING='ascii'?><r/>",
    "<r>  leading and trailing  </r>",
    "<r>\r\n\ttab\tand\r\nlines\n</r>",
    "<r>a &lt;b&gt; &quot;c&quot; &apos;d&apos; &#65;&#x42;&#xe9;&#x20AC;&#x1F600;</r>",
    "<r>&#x20;</r>",
    "<r>  <a/>  text  <b/>\n \n</r>",
    "<r><![CDATA[ <raw> & ]]><!-- note &amp; --><c>t</c></r>",
    "<!-- before --><?xml version=\"1.0\"?><r/><!-- after --><second/>",
    "<r>Stra\xC3\x9F" "e \xCE\x95\xCE\xBB \xE6\x97\xA5 \xF0\x9F\x98\x80\t<x y=\"\xC3\xA9\"/></r>",
    "<a:b-c.d_e f:g=\"1\"><_x/></a:b-c.d_e>",
    "<r a=\"1\"b=\"2\"/>",
    "<r><!----><![CDATA[]]></r>",
    "<r>\t<a>1</a>\t<a>2</a></r>",
};

// Texts outside those forms or with errors: TinyXML decides.
const char* const kOther[] = {
    "",
    "   ",
    "text only",
    "<r>",
    "<r></s>",
    "<r a=1/>",
    "<r a=\"1\" a=\"2\"/>",
    "<!DOCTYPE r><r/>",
    "<r>&unknown;</r>",
    "<r>&#x;</r>",
    "<r><?pi x?></r>",
    "<r><![CDATA[open</r>",
    "<r><!-- open</r>",
    "<r a=\"open/>",
    "\xEF\xBB\xBF<r/>",
    "<r>\xEF\xBC\x81</r>",
    "<r>\xC3</r>",
    "<r></r >",
    "< r/>",
    "<r/ >",
    // Text after the elements, which the depth check reads as TinyXML does not.
    "<r>x</r> trailing text",
    "<!-- c -->text <a><b><c>",
    "<?xml version=\"<a>\"?><r/>",
    "<!--><r>-->",
    "<r a=\f\"v\"/>",
    "<r><!---><a>--></r>",
};

// Runs both readers on one text. The direct reader may decline unless mustBeDirect is set, but a
// text it takes must also be valid for TinyXML and give the same description.
void expectSameAsTinyXml(const std::string& text, bool condense, bool mustBeDirect) {
    SCOPED_TRACE(text + (condense ? " (condensed)" : ""));
    detail::FastXmlResult direct, tiny;
    const bool took = detail::readXmlDirectly(text, condense, direct);
    const detail::TinyXmlParseResult parsed = detail::readXmlThroughTinyXml(text, condense, tiny);
    if (mustBeDirect) { EXPECT_TRUE(took); }
    // Nothing is left to compare when the direct reader gave up, since its result then carries no
    // promise.
    if (!took) return;
    ASSERT_TRUE(parsed.ok) << parsed.description;
    EXPECT_EQ(describe(direct), describe(tiny));
}

}  // namespace

TEST(XmlDirect, PlainFormsGiveTinyXmlsTreeAndPositions) {
    // Condensing changes how white space in texts is kept, so each text is compared in both modes.
    for (const char* text : kPlain)
        for (bool condense : {false, true}) expectSameAsTinyXml(text, condense, true);
}

TEST(XmlDirect, EverythingElseIsLeftToTinyXml) {
    for (const char* text : kOther)
        for (bool condense : {false, true}) {
            detail::FastXmlResult direct;
            // Checks the refusal alone. Whether TinyXML then accepts the text or reports an error
            // does not matter here.
            EXPECT_FALSE(detail::readXmlDirectly(text, condense, direct)) << text;
        }
}

TEST(XmlDirect, EveryCutOfAPlainTextReadsAsTinyXmlReadsIt) {
    // Every prefix ends somewhere in the middle of a construct; the direct reader either gives up or agrees.
    const std::string full = kPlain[3];
    // The bounds include the empty text and the complete one. Agreement is not demanded to be
    // direct, because most cuts leave elements open.
    for (size_t n = 0; n <= full.size(); ++n) expectSameAsTinyXml(full.substr(0, n), false, false);
    // This text is full of entities and character references, so the cuts also fall inside forms
    // such as "&#x1F600;". It is read condensed, the one above is not.
    const std::string refs = kPlain[7];
    for (size_t n = 0; n <= refs.size(); ++n) expectSameAsTinyXml(refs.substr(0, n), true, false);
}

// Builds a tree by hand from content that needs escaping or special layout, then compares the two
// printers with each other instead of with a fixed text.
TEST(XmlDirect, PrinterWritesWhatTinyXmlsTreeWrites) {
    CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
    doc.setRootElement(root);
    // Both kinds of quote in one value, so that neither can delimit it without some escaping.
    root->setProperty(String(u"q"), String(u"say \"hi\" & 'bye'"));
    root->setProperty(String(u"ctl"), String(u"a\tb\nc\rd"));
    // An element holding nothing but text, next to the one below that mixes text with an element,
    // covers the two layouts a printer has to tell apart.
    root->createChild(CXmlNode::kElement, String(u"only"))->setChildText(String(u"line\nbreak\tand <tag>"));
    P<CXmlNode> mixed = root->createChild(CXmlNode::kElement, String(u"mixed"));
    mixed->createChild(CXmlNode::kText, String(u"text"));
    mixed->createChild(CXmlNode::kElement, String(u"e"));
    root->createChild(CXmlNode::kCData, String(u"raw <x>"));
    // The text contains the very sequence that ends a CDATA section. The comment below likewise
    // contains "--", which XML does not allow inside comments.
    root->createChild(CXmlNode::kCData, String(u"has ]]> inside"));
    root->createChild(CXmlNode::kComment, String(u"a--b-"));
    root->createChild(CXmlNode::kElement, String(u"cdataonly"))->createChild(CXmlNode::kCData, String(u"c"));
    root->createChild(CXmlNode::kElement, String(u"\u65e5\u672c"))->setChildText(String(u"\u00e9\U0001F600"));
    EXPECT_EQ(doc.printDirectly(), doc.printThroughTinyXml());

    // A text root, an empty document and empty declaration fields.
    CXmlDocument bare(String(u""), String(u"1.0"));
    // No root has been set yet, so this compares what is printed for a document without any
    // content.
    EXPECT_EQ(bare.printDirectly(), bare.printThroughTinyXml());
    bare.setRootElement(create<CXmlNode>(CXmlNode::kText, String(u"t & u")));
    EXPECT_EQ(bare.printDirectly(), bare.printThroughTinyXml());
}

TEST(XmlDirect, PrinterRefusesWhatTinyXmlsTreeRefusesWithTheSameError) {
    // Turns the outcome into a string, with a fixed text for success, so that two outcomes can be
    // compared directly.
    auto message = [](CXmlDocument& doc, bool direct) {
        try {
            direct ? doc.printDirectly() : doc.printThroughTinyXml();
        } catch (const CError& e) {
            return e.getText().toStdString();
        }
        return std::string("(no error)");
    };
    CXmlDocument badName(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"ok"));
    badName.setRootElement(root);
    // An element name starting with a digit, followed by a declaration placed inside an element.
    // Equal messages mean that both printers stop with the same complaint.
    root->createChild(CXmlNode::kElement, String(u"1bad"));
    root->createChild(CXmlNode::kDeclaration, String(u"x"));
    EXPECT_EQ(message(badName, true), message(badName, false));
    // Without this check the test would also pass if neither printer refused the tree.
    EXPECT_NE(message(badName, true), "(no error)");

    CXmlDocument badProperty(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> element = create<CXmlNode>(CXmlNode::kElement, String(u"ok"));
    badProperty.setRootElement(element);
    // The element names are fine here, so the space in the property name is what has to be
    // refused.
    element->setProperty(String(u"bad name"), String(u"v"));
    EXPECT_EQ(message(badProperty, true), message(badProperty, false));
    EXPECT_NE(message(badProperty, true), "(no error)");
}

namespace {

// Loads through a stream, as a caller of the document would. Parse errors are not caught here and
// reach the test.
P<CXmlDocument> loadText(const std::string& bytes) {
    P<CMemoryIOStream> in = create<CMemoryIOStream>();
    in->write(bytes.data(), int32_t(bytes.size()));
    // Writing leaves the position at the end, so without going back the load would find nothing to
    // read.
    in->seek(0);
    P<CXmlDocument> doc = create<CXmlDocument>(String(u"utf-8"), String(u"1.0"));
    doc->load(P<IInStream>(in));
    return doc;
}

// The tree TinyXML reads from the text, described.
std::string tinyXmlTree(const std::string& text) {
    detail::FastXmlResult tiny;
    EXPECT_TRUE(detail::readXmlThroughTinyXml(text, false, tiny).ok);
    return describe(tiny.root.get());
}

const char kShow[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<show name=\"Ferien &amp; Meer\" n=\"2\">\n"
    "\t<slide id=\"0\" title=\"M\xC3\xB6we \xF0\x9F\x98\x80\">\n\t\t<image file=\"/p/a.jpg\" />\n"
    "\t\t<text>Caption &lt;0&gt;</text>\n\t\t<!-- note -->\n\t\t<![CDATA[<raw> & ]]>\n\t</slide>\n"
    "\t<slide id=\"1\"><text>\t1\r\n</text><deep><deeper x=\"&#x1F600;\"/></deep></slide>\n</show>\n";

}  // namespace

// The documents the program reads, loaded and saved: the tree TinyXML reads, the text TinyXML's tree
// prints, and errors on the line TinyXML names.
TEST(XmlDirect, DocumentsLoadAndSaveAsThroughTinyXml) {
    struct Case {
        const char* what;
        std::string text;
        int errorLine;  // 0: no error; -1: an error TinyXML gives no line for
    };
    const std::vector<Case> cases = {
        {"a show", kShow, 0},
        {"entities and references", "<r a=\"&quot;&apos;&lt;&gt;&amp;\">&#65;&#x42; &amp;amp;</r>", 0},
        {"attributes in their order", "<r z=\"1\" a=\"2\" m=\"3\"><c b=\"x\" a=\"y\"/></r>", 0},
        {"CDATA and comments", "<r><![CDATA[ <x> ]]><!-- c --><a><!--only--></a></r>", 0},
        {"non-ASCII and astral text", "<\xE6\x97\xA5 \xC3\xA9=\"\xF0\x9F\x98\x80\">\xCE\x95\xCE\xBB</\xE6\x97\xA5>", 0},
        {"a byte-order mark", "\xEF\xBB\xBF<r><a/></r>", 0},
        {"a DOCTYPE TinyXML keeps", "<!DOCTYPE r><r><a/></r>", 0},
        {"a mismatched end tag", "<a>\n<b>\n<c></d>\n</a>", 3},
        {"an attribute twice", "<r>\n\n\n<a x=\"1\" x=\"2\"/></r>", 4},
        {"an unknown entity, kept as TinyXML keeps it", "<r>\n<a>&nope;</a></r>", 0},
        {"a tag left open", "<r>\n<a>\n\n<b x=\"1\"</r>", 4},
        {"an open comment", "<r>\n\n<!-- open</r>", -1},
        {"an unquoted value, which TinyXML takes", "<r a=1/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            P<CXmlDocument> doc = loadText(c.text);
            // Reached when loading succeeded, so a case that expects an error stops here.
            ASSERT_EQ(c.errorLine, 0) << "no error";
            std::string plain = c.text;
            // The comparison tree is read from the text without the three bytes of the byte-order
            // mark, which is not part of any node.
            if (plain.rfind("\xEF\xBB\xBF", 0) == 0) plain.erase(0, 3);
            P<CXmlNode> root = doc->getRootElement();
            // Printed before describe walks the tree, so the text comes from elements whose
            // properties and children have not been asked for yet.
            const std::string printed = doc->printDirectly();
            EXPECT_EQ(describe(root.get()), tinyXmlTree(plain));
            if (root->getLine() > 0) {
                // A second document with the same encoding, version and root gives TinyXML's
                // printer the same content to write.
                CXmlDocument through(doc->getEncoding(), doc->getVersion());
                through.setRootElement(root);
                EXPECT_EQ(printed, through.printThroughTinyXml());
            }
        } catch (const CParseError& e) {
            const std::string line = c.errorLine < 0 ? "?" : std::to_string(c.errorLine);
            // An error in a case that should load fails here, as the handler would otherwise
            // accept it.
            EXPECT_NE(c.errorLine, 0);
            EXPECT_EQ(e.getText().toStdString().rfind("XML Parse Error, line " + line + ".", 0), 0u)
                << e.getText().toStdString();
        }
    }
}

// Read elements make their properties and children when first asked: whatever happens to the
// document meanwhile, they are the ones of the text read.
TEST(XmlDirect, ElementsReadLaterAreThoseOfTheirText) {
    const std::string expected = tinyXmlTree(kShow);
    // Each case builds its own documents inside its function and returns a string, so no state
    // passes from one case to another.
    struct Case {
        const char* what;
        std::function<std::string()> run;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"the document destroyed first",
         [] {
             // The document is a temporary and is gone at the end of this statement. The root must
             // then be able to read its properties and children without it.
             P<CXmlNode> root = loadText(kShow)->getRootElement();
             return describe(root.get());
         },
         expected},
        {"the document loaded again",
         [] {
             P<CXmlDocument> doc = loadText(kShow);
             P<CXmlNode> old = doc->getRootElement();
             const std::string other = "<other a=\"1\"><b/></other>";
             P<CMemoryIOStream> in = create<CMemoryIOStream>();
             in->write(other.data(), int32_t(other.size()));
             in->seek(0);
             doc->load(P<IInStream>(in));
             // The new tree is read first, so the old root is described after the document has
             // moved on to other text.
             EXPECT_EQ(describe(doc->getRootElement().get()), tinyXmlTree(other));
             return describe(old.get());
         },
         expected},
        {"an unread child outliving its parents",
         [] {
             P<CXmlNode> slide;
             {
                 P<CXmlDocument> doc = loadText(kShow);
                 // getChildAt returns a plain pointer, and sharing it takes a reference that keeps
                 // the slide when the document and root go at the closing brace.
                 slide = P<CXmlNode>::share(doc->getRootElement()->getChildAt(1));
             }
             // A child does not keep its parent alive, so the link must be empty once the parent
             // is gone.
             EXPECT_FALSE(slide->getParent());
             // Depth 1 gives the slide the indentation it has in the full description. As it is
             // the last child of the root, the rest of the expected text from its line on is
             // exactly its subtree.
             return describe(slide.get(), 1);
         },
         expected.substr(expected.find("  1 [slide] @9"))},
        {"a clone",
         [] {
             P<CXmlNode> copy = loadText(kShow)->getRootElement()->clone();
             // The lookup asks for "TEXT" and finds "text", so element names are matched without
             // regard to case.
             return std::to_string(copy->getChildCount()) + " " +
                    copy->getChildAt(0)->getFirstChildNamed(String(u"TEXT"))->getChildText().toStdString();
         },
         "2 Caption <0>"},
        {"properties set before any are read",
         [] {
             P<CXmlNode> root = loadText(kShow)->getRootElement();
             // Changing n keeps its place behind name, and the new property goes to the end. The
             // properties of the text must therefore be in place before the change is applied.
             root->setProperty(String(u"n"), String(u"3"))->setProperty(String(u"added"), String(u"x"));
             std::string out;
             P<IEnum> properties = root->getProperties();
             while (properties->hasMore()) {
                 P<IBase> item = properties->next();
                 auto* property = dynamicCast<CXmlProperty>(item.get());
                 out += property->getName().toStdString() + "=" + property->getValue().toStdString() + " ";
             }
             return out;
         },
         "name=Ferien & Meer n=3 added=x "},
        {"children changed before any are read",
         [] {
             P<CXmlNode> root = loadText(kShow)->getRootElement();
             // The new element must come after the two slides of the text, although nobody has
             // asked for them yet.
             root->createChild(CXmlNode::kElement, String(u"added"));
             P<CXmlNode> first = loadText(kShow)->getRootElement();
             EXPECT_TRUE(first->removeChild(first->getChildAt(0)));
             P<CXmlNode> moved = P<CXmlNode>::share(first->getChildAt(0));
             // After the removal, index 0 is slide 1 of the second tree. Appending it to the other
             // root takes it out of its old parent, which is why the count printed first is 0.
             root->appendChild(moved);
             std::string out = std::to_string(first->getChildCount()) + ":";
             for (int32_t i = 0; i < root->getChildCount(); ++i)
                 out += " " + root->getChildAt(i)->getValue().toStdString() +
                        root->getChildAt(i)->getProperty(String(u"id"), String(u"-")).toStdString();
             return out;
         },
         "0: slide0 slide1 added- slide1"},
        {"saved unread",
         [] {
             P<CXmlDocument> doc = loadText(kShow);
             const std::string printed = doc->printDirectly();
             // Two flags in one string: printing the reloaded output gives the same text again,
             // and the numeric reference is written as the UTF-8 character itself.
             return std::to_string(printed == loadText(printed.substr(0))->printDirectly()) +
                    std::to_string(printed.find("<deeper x=\"\xF0\x9F\x98\x80\" />") != std::string::npos);
         },
         "11"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(), c.expected);
    }
}

// Properties and children are made on first access, so several threads walking an unread tree
// compete to create them. All must end up with the same complete tree.
TEST(XmlDirect, ThreadsReadingOneTreeSeeTheSameTree) {
    const std::string expected = tinyXmlTree(kShow);
    for (int round = 0; round < 20; ++round) {
        // Loaded anew in each round, since a tree that has been walked once has nothing left to
        // create. Repeating gives the threads more chances to meet at the same node.
        P<CXmlNode> root = loadText(kShow)->getRootElement();
        std::string seen[4];
        std::vector<std::thread> threads;
        // Each thread writes to its own string, so the tree is the one thing they share.
        for (std::string& out : seen) threads.emplace_back([&] { out = describe(root.get()); });
        // All threads must have finished before the strings are read and before the root they
        // borrow goes out of scope.
        for (std::thread& t : threads) t.join();
        for (const std::string& out : seen) ASSERT_EQ(out, expected);
    }
}
