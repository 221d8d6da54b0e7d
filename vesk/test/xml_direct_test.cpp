// The XML document's direct reader and printer against the TinyXML forms they stand for: the same
// trees, positions and texts, and TinyXML wherever the direct reader gives up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/XmlDocument.h"

using namespace vesk;

namespace {

std::string describe(CXmlNode* node, int depth = 0) {
    if (!node) return "(none)\n";
    std::string out(size_t(depth) * 2, ' ');
    out += std::to_string(node->getKind()) + " [" + node->getValue().toStdString() + "] @" +
           std::to_string(node->getLine()) + ":" + std::to_string(node->getColumn());
    P<IEnum> properties = node->getProperties();
    while (properties->hasMore()) {
        P<IBase> item = properties->next();
        auto* property = dynamicCast<CXmlProperty>(item.get());
        out += " " + property->getName().toStdString() + "=[" + property->getValue().toStdString() + "]";
    }
    out += "\n";
    for (int32_t i = 0; i < node->getChildCount(); ++i) {
        CXmlNode* child = node->getChildAt(i);
        EXPECT_EQ(child->getParent().get(), node);
        out += describe(child, depth + 1);
    }
    return out;
}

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

void expectSameAsTinyXml(const std::string& text, bool condense, bool mustBeDirect) {
    SCOPED_TRACE(text + (condense ? " (condensed)" : ""));
    detail::FastXmlResult direct, tiny;
    const bool took = detail::readXmlDirectly(text, condense, direct);
    const detail::TinyXmlParseResult parsed = detail::readXmlThroughTinyXml(text, condense, tiny);
    if (mustBeDirect) EXPECT_TRUE(took);
    if (!took) return;
    ASSERT_TRUE(parsed.ok) << parsed.description;
    EXPECT_EQ(describe(direct), describe(tiny));
}

}  // namespace

TEST(XmlDirect, PlainFormsGiveTinyXmlsTreeAndPositions) {
    for (const char* text : kPlain)
        for (bool condense : {false, true}) expectSameAsTinyXml(text, condense, true);
}

TEST(XmlDirect, EverythingElseIsLeftToTinyXml) {
    for (const char* text : kOther)
        for (bool condense : {false, true}) {
            detail::FastXmlResult direct;
            EXPECT_FALSE(detail::readXmlDirectly(text, condense, direct)) << text;
        }
}

TEST(XmlDirect, EveryCutOfAPlainTextReadsAsTinyXmlReadsIt) {
    // Every prefix ends somewhere in the middle of a construct; the direct reader either gives up or agrees.
    const std::string full = kPlain[3];
    for (size_t n = 0; n <= full.size(); ++n) expectSameAsTinyXml(full.substr(0, n), false, false);
    const std::string refs = kPlain[7];
    for (size_t n = 0; n <= refs.size(); ++n) expectSameAsTinyXml(refs.substr(0, n), true, false);
}

TEST(XmlDirect, PrinterWritesWhatTinyXmlsTreeWrites) {
    CXmlDocument doc(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> root = create<CXmlNode>(CXmlNode::kElement, String(u"r"));
    doc.setRootElement(root);
    root->setProperty(String(u"q"), String(u"say \"hi\" & 'bye'"));
    root->setProperty(String(u"ctl"), String(u"a\tb\nc\rd"));
    root->createChild(CXmlNode::kElement, String(u"only"))->setChildText(String(u"line\nbreak\tand <tag>"));
    P<CXmlNode> mixed = root->createChild(CXmlNode::kElement, String(u"mixed"));
    mixed->createChild(CXmlNode::kText, String(u"text"));
    mixed->createChild(CXmlNode::kElement, String(u"e"));
    root->createChild(CXmlNode::kCData, String(u"raw <x>"));
    root->createChild(CXmlNode::kCData, String(u"has ]]> inside"));
    root->createChild(CXmlNode::kComment, String(u"a--b-"));
    root->createChild(CXmlNode::kElement, String(u"cdataonly"))->createChild(CXmlNode::kCData, String(u"c"));
    root->createChild(CXmlNode::kElement, String(u"\u65e5\u672c"))->setChildText(String(u"\u00e9\U0001F600"));
    EXPECT_EQ(doc.printDirectly(), doc.printThroughTinyXml());

    // A text root, an empty document and empty declaration fields.
    CXmlDocument bare(String(u""), String(u"1.0"));
    EXPECT_EQ(bare.printDirectly(), bare.printThroughTinyXml());
    bare.setRootElement(create<CXmlNode>(CXmlNode::kText, String(u"t & u")));
    EXPECT_EQ(bare.printDirectly(), bare.printThroughTinyXml());
}

TEST(XmlDirect, PrinterRefusesWhatTinyXmlsTreeRefusesWithTheSameError) {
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
    root->createChild(CXmlNode::kElement, String(u"1bad"));
    root->createChild(CXmlNode::kDeclaration, String(u"x"));
    EXPECT_EQ(message(badName, true), message(badName, false));
    EXPECT_NE(message(badName, true), "(no error)");

    CXmlDocument badProperty(String(u"utf-8"), String(u"1.0"));
    P<CXmlNode> element = create<CXmlNode>(CXmlNode::kElement, String(u"ok"));
    badProperty.setRootElement(element);
    element->setProperty(String(u"bad name"), String(u"v"));
    EXPECT_EQ(message(badProperty, true), message(badProperty, false));
    EXPECT_NE(message(badProperty, true), "(no error)");
}
