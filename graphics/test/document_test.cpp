// A whole document through its XML and back: texts, pictures, tags, groups, extra data, content box.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/sstream.h>

#include <clocale>
#include <regex>

#include "graphics/GraphicContainer.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Builds one sample document, writes it to XML, reads it back and writes it again, then compares
// the two texts and a few values of the elements read. The same helper runs under the normal and
// under a German locale, so a number written with a decimal comma would show up. Other tests check
// how the resource store refuses one object under two types, and how a hit test passes through a
// transparent picture. Each writing or reading of a document gets a resource store of its own, so
// nothing carries over between passes except the XML.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_document_test"));

// With alpha, each pixel is half transparent (128) and the bitmap needs 32 bits to keep it; the
// opaque picture uses 24.
wxBitmap picture(bool alpha) {
    wxImage image(48, 32);
    image.SetRGB(wxRect(0, 0, 48, 32), 40, 120, 200);
    if (alpha) {
        image.InitAlpha();
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 48; ++x) image.SetAlpha(x, y, 128);
    }
    return wxBitmap(image, alpha ? 32 : 24);
}

vesk::P<CGraphicDocument> sampleDocument() {
    auto doc = vesk::create<CGraphicDocument>();
    auto title = vesk::create<CGraphicText>();
    // The half in 100.5 is there to be checked: the locale test looks for its decimal point.
    title->setCenter(100.5, 40);
    title->setSize(180, 50);
    title->setText("Summer 2026", true);
    title->addTag("title");
    title->addGroup(2);
    title->setRotation(15);
    doc->addElement(title);
    auto caption = vesk::create<CGraphicText>();
    caption->setCenter(100, 120);
    caption->setSize(150, 30);
    caption->setText("By the sea", false);
    caption->setFlag(1, true);
    doc->addElement(caption);
    auto photo = vesk::create<CGraphicImage>(picture(false), CRectD(10, 150, 96, 64));
    photo->setScaleMargins(CScaleMargins(4, 4, 4, 4));
    doc->addElement(photo);
    auto badge = vesk::create<CGraphicImage>(picture(true), CRectD(120, 150, 48, 32));
    badge->setColoured(false);
    badge->addTag("transparent-hit");
    doc->addElement(badge);
    // The title goes in a second time, as elements 0 and 4. The count is 5 for four distinct
    // objects, and reading must give one shared object back, not a copy.
    doc->addElement(title);
    doc->setContentBox(CRectD(0, 0, 720, 576));
    doc->getXDatas()->setInt("dvd.color", 3);
    doc->getXDatas()->setString("dvd.title", "Menu");
    return doc;
}

// Borrows root. SetRoot makes the wx document its owner, so DetachRoot must give it up again
// before the document is destroyed, or the caller's node would be deleted twice.
wxString xmlText(wxXmlNode* root) {
    wxXmlDocument xml;
    xml.SetRoot(root);
    wxStringOutputStream out;
    xml.Save(out);
    xml.DetachRoot();
    return out.GetString();
}

// The XML with the drawn ids and the encoded bytes left out.
std::string comparable(const wxString& text) {
    std::string s = text.utf8_string();
    // The ids differ from one writing to the next, so they are masked; otherwise two equal
    // documents would not compare equal.
    s = std::regex_replace(s, std::regex("unique=\"[0-9-]+\""), "unique=\"*\"");
    // Picture bytes are masked as well, and expectRoundTrip checks the decoded pixels with a
    // tolerance instead.
    s = std::regex_replace(s, std::regex("<!\\[CDATA\\[[^\\]]*\\]\\]>"), "<![CDATA[*]]>");
    return s;
}

// The caller owns the returned node. The temporary store lives until the writeXml call has
// finished.
std::unique_ptr<wxXmlNode> written(const vesk::P<CGraphicDocument>& doc) {
    auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "graphic");
    doc->writeXml(root.get(), vesk::create<CBase64Resources>().get());
    return root;
}

void expectRoundTrip() {
    auto doc = sampleDocument();
    auto first = written(doc);
    auto back = vesk::create<CGraphicDocument>();
    back->readXml(first.get(), vesk::create<CBase64Resources>().get());
    ASSERT_EQ(back->getCount(), 5);
    // Compares pointers: the element written twice must come back as the same object.
    EXPECT_EQ(back->getElement(0), back->getElement(4));
    auto second = written(back);
    EXPECT_EQ(comparable(xmlText(first.get())), comparable(xmlText(second.get())));

    auto* title = vesk::dynamicCast<CGraphicText>(back->getElement(0));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getPlainText(), "Summer 2026");
    EXPECT_TRUE(title->hasTag("title"));
    EXPECT_TRUE(title->isInGroup(2));
    auto* badge = vesk::dynamicCast<CGraphicImage>(back->getElement(3));
    ASSERT_TRUE(badge && badge->getBitmap());
    const wxImage pixels = badge->getBitmap()->ConvertToImage();
    ASSERT_TRUE(pixels.HasAlpha());
    // Small shifts from encoding are allowed: alpha may be 124 to 132 and blue 192 to 208.
    EXPECT_NEAR(pixels.GetAlpha(20, 16), 128, 4);
    EXPECT_NEAR(pixels.GetBlue(20, 16), 200, 8);
    EXPECT_FALSE(badge->isColoured());
    EXPECT_EQ(back->getContentBox(), CRectD(0, 0, 720, 576));
    EXPECT_EQ(back->getXDatas()->getInt("dvd.color"), 3);
}

}  // namespace

TEST(GraphicDocument, RoundTripKeepsTheXml) {
    expectRoundTrip();
    // The fuzz target of the document reader starts from this document.
    if (std::getenv("FRAMELOOM_UPDATE_GOLDEN")) {
        wxXmlDocument xml;
        // Here the wx document keeps the node: release hands it over, and the document deletes it
        // at the end of the block.
        xml.SetRoot(written(sampleDocument()).release());
        ASSERT_TRUE(xml.Save(wxString(graphics::test::fuzzSeedFolder()) + "/readxml/roundtrip.xml"));
    }
}

TEST(GraphicDocument, RoundTripUnderAGermanLocale) {
    // setlocale returns null and changes nothing when the locale is missing, so the test can stop
    // here without putting anything back.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    expectRoundTrip();
    auto root = written(sampleDocument());
    EXPECT_EQ(xml::findChild(root.get(), "text")->GetAttribute("rotation"), "15");
    EXPECT_EQ(xml::findChild(xml::findChild(root.get(), "text"), "center")->GetAttribute("x"), "100.5");
    // The locale belongs to the whole process, so it is set back for the tests that follow.
    std::setlocale(LC_ALL, "C");
}

TEST(GraphicDocument, OneIdWithTwoKindsIsRefused) {
    auto store = vesk::create<CBase64Resources>();
    auto text = vesk::create<CGraphicText>();
    wxXmlNode root(wxXML_ELEMENT_NODE, "graphic");
    store->storeReusable(xml::appendElement(&root, "text"), "text", text.get());
    try {
        store->storeReusable(xml::appendElement(&root, "image"), "image", text.get());
        // Reached only if no exception came; the second call uses the same object as the first,
        // but names another type.
        FAIL();
    } catch (const vesk::CException& e) {
        EXPECT_STREQ(e.what(), "Error adding unique resource. Type not equal");
    }
}

TEST(GraphicDocument, TransparentHitFallsThroughToTheElementBelow) {
    auto doc = sampleDocument();
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    CPaintContext context(&dc, nullptr);
    context.matrix = CMatrixD::identity();
    // The badge is half transparent everywhere: it is hit. Make a fully transparent one on top.
    wxImage clear(40, 40);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), 40 * 40, 0);
    auto glass = vesk::create<CGraphicImage>(wxBitmap(clear, 32), CRectD(10, 150, 40, 40));
    glass->addTag("transparent-hit");
    doc->addElement(glass);
    // The glass is element 5, on top, and covers (10, 150) to (50, 190). Its alpha is 0 at (20,
    // 160), so the hit goes to the photo, element 2. At (130, 160) the badge's alpha of 128 is
    // enough for a hit.
    EXPECT_EQ(doc->elementAt(20, 160, context, 0xFFFF), doc->getElement(2));
    EXPECT_EQ(doc->elementAt(130, 160, context, 0xFFFF), doc->getElement(3));
}
