// The text element: rich-text layout and painting, overflow, the editor frame and its XML.
#include <gtest/gtest.h>

#include "graphics/GraphicContainer.h"
#include "graphics/SkinManager.h"
#include "graphics/TextElement.h"
#include "graphics/EffectDC.h"
#include "graphics/SimpleElements.h"
#include "graphics/Xml.h"

#include <functional>
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Paints small documents built around text elements into images, then checks pixel counts, box
// geometry and what survives XML or cloning. Most tests start from title(), paint through
// render(), whose mode picks the plain or the editor look, and reduce the image with countPixels()
// to a number that is held against a loose bound. The overflow flag is read after a render, so a
// test that changes a box paints again before asking. The environment is registered during static
// initialisation, ahead of the first test, and gtest owns and deletes it.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_text_test"));

// A title in two paragraphs: a bold red line in Arial and a plain blue one.
vesk::P<CGraphicText> title(double cx, double cy, double w, double h) {
    auto text = vesk::create<CGraphicText>();
    text->setCenter(cx, cy);
    text->setSize(w, h);
    // The buffer has to exist before the next line fetches it; title() then fills it through the
    // raw pointer and leaves its ownership alone.
    text->createRichTextBuffer(nullptr);
    wxRichTextBuffer* buffer = text->getRichTextBuffer();
    wxRichTextAttr red;
    red.SetFontFaceName("Arial");
    red.SetFontSize(14);
    red.SetFontWeight(wxFONTWEIGHT_BOLD);
    red.SetTextColour(wxColour(200, 0, 0));
    // The first paragraph is added without attributes of its own, so its bold red comes from this
    // basic style.
    buffer->SetBasicStyle(red);
    buffer->AddParagraph("Frameloom");
    // Starting from a copy keeps Arial at 14 points; only weight and colour differ from the first
    // line.
    wxRichTextAttr blue = red;
    blue.SetFontWeight(wxFONTWEIGHT_NORMAL);
    blue.SetTextColour(wxColour(0, 0, 200));
    buffer->AddParagraph("slides", &blue);
    return text;
}

// Mode 0 returns an image with alpha, any other mode is handed on to paintInMode(); the tests here
// use 1 for the editor's look.
wxImage render(const vesk::P<CGraphicContainer>& doc, int w, int h, int mode = 0) {
    return mode == 0 ? graphics::test::renderWithAlpha(doc, w, h) : graphics::test::paintInMode(doc, w, h, mode);
}

// Adds 1 for each pixel whose colour passes the test. Alpha is not consulted, so a transparent
// pixel counts by whatever colour it holds.
int countPixels(const wxImage& image, const std::function<bool(int, int, int)>& test) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) n += test(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return n;
}

}  // namespace

TEST(GraphicText, RotatedMirroredRichTextMatchesItsGolden) {
    auto doc = vesk::create<CGraphicDocument>();
    auto plain = title(80, 45, 140, 70);
    doc->addElement(plain);
    auto turned = title(80, 130, 140, 70);
    turned->setRotation(30);
    turned->setFlag(1, true);
    doc->addElement(turned);
    const wxImage image = render(doc, 160, 180);
    // The bounds are wide because antialiasing blends letter edges with the ground; only pixels
    // near the full 200 of each colour count.
    EXPECT_GT(countPixels(image, [](int r, int g, int b) { return r > 150 && g < 80 && b < 80; }), 50);
    EXPECT_GT(countPixels(image, [](int r, int g, int b) { return b > 150 && r < 80; }), 20);
    graphics::test::expectMatchesGolden(image, "text_rotated_mirrored");
}

// A text clips while it draws; what comes after it is drawn too, in both passes.
TEST(GraphicText, ElementsAfterAClippedTextStillDraw) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(title(60, 25, 100, 40));
    // The text's box spans y 5 to 45 and this rectangle y 60 to 80. A clip left over from the text
    // would therefore swallow it whole, and the pixel at (31, 71), well inside it, would stay
    // empty.
    doc->addElement(vesk::create<CGraphicRectangle>(CRectD(10, 60, 40, 20), *wxGREEN_PEN, *wxGREEN_BRUSH));
    const wxImage image = render(doc, 120, 90);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_GT(image.GetGreen(31, 71), 200);
    EXPECT_LT(image.GetRed(31, 71), 40);
    EXPECT_EQ(image.GetAlpha(31, 71), 255);
}

TEST(GraphicText, GreyWhenNotColouredAndAlphaFromTheMaskPass) {
    auto doc = vesk::create<CGraphicDocument>();
    auto text = title(80, 40, 140, 60);
    text->setColoured(false);
    doc->addElement(text);
    const wxImage image = render(doc, 160, 80);
    ASSERT_TRUE(image.HasAlpha());
    int coloured = 0, opaque = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            if (image.GetAlpha(x, y) > 200) ++opaque;
            // Grey means three equal channels, so a leftover (200, 0, 0) would count. Pixels with
            // alpha 0 are skipped, as their colour is never seen.
            if (image.GetAlpha(x, y) > 0 && (image.GetRed(x, y) != image.GetGreen(x, y) || image.GetGreen(x, y) != image.GetBlue(x, y)))
                ++coloured;
        }
    // Without this bound an image with no text at all would pass the grey check.
    EXPECT_GT(opaque, 50);
    EXPECT_EQ(coloured, 0);
    // The box starts at (10, 10), so this corner lies outside it and has to stay fully
    // transparent.
    EXPECT_EQ(image.GetAlpha(2, 2), 0);
}

TEST(GraphicText, OverflowDrawsTheRedLineInEditorMode) {
    auto doc = vesk::create<CGraphicDocument>();
    // The box spans y 10 to 30, too low for two lines at 14 points.
    auto text = title(60, 20, 100, 20);
    doc->addElement(text);
    const wxImage plain = render(doc, 120, 50, 0);
    EXPECT_TRUE(text->isOverflowing());
    const wxImage editor = render(doc, 120, 50, 1);
    // The title's own red is 200, below the 240 asked for here, so its letters are not mistaken
    // for the overflow line.
    const auto red = [](int r, int g, int b) { return r > 240 && g < 20 && b < 20; };
    EXPECT_GT(countPixels(editor, red), 100);
    // The line runs along the bottom edge of the box.
    EXPECT_TRUE(red(editor.GetRed(60, 29), editor.GetGreen(60, 29), editor.GetBlue(60, 29)) ||
                red(editor.GetRed(60, 30), editor.GetGreen(60, 30), editor.GetBlue(60, 30)));
    // The flag still holds the result of the last paint; the render after the new size brings it
    // up to date.
    text->setSize(100, 200);
    render(doc, 120, 50, 0);
    EXPECT_FALSE(text->isOverflowing());
}

// Credits templates give boxes shorter and narrower than the texts typed into them.
TEST(GraphicText, BoxesGrowToTheirTextsAndWhatFollowsMovesDown) {
    // The test paints one unit to a pixel (unit mode 2).
    const CRectD page(0, 0, 160, 400);
    const auto bottom = [](const vesk::P<CGraphicElement>& e) { return e->getBoundingRect().y + e->getBoundingRect().height; };
    auto doc = vesk::create<CGraphicDocument>();
    // The first box covers y 5 to 15 and the second y 20 to 24, both from x 0 to 150. The
    // rectangle shares rows with the first but starts at x 152, to the right of the column.
    auto first = title(75, 10, 150, 10), second = title(75, 22, 150, 4);
    auto beside = vesk::create<CGraphicRectangle>(CRectD(152, 6, 8, 8), *wxGREEN_PEN, *wxGREEN_BRUSH);
    // The lower text is added before the upper one, so the expected result depends on where the
    // elements stand and not on their order in the document.
    doc->addElement(second);
    doc->addElement(beside);
    doc->addElement(first);
    render(doc, 160, 200, 0);
    ASSERT_TRUE(first->isOverflowing());
    EXPECT_TRUE(growTextsToFit(*doc, 2, 1, page));
    render(doc, 160, 200, 0);
    EXPECT_FALSE(first->isOverflowing());
    EXPECT_FALSE(second->isOverflowing());
    // The top is 10 - 10 / 2 = 5. An element is placed by its centre, so growing downwards means
    // moving the centre by half the added height.
    EXPECT_DOUBLE_EQ(first->getBoundingRect().y, 5) << "a box grows down";
    EXPECT_DOUBLE_EQ(first->getSize().x, 150) << "no word broke inside: the width stays";
    EXPECT_GE(second->getBoundingRect().y, bottom(first)) << "the text below moved down with the grown bottom";
    EXPECT_EQ(beside->getBoundingRect(), CRectD(152, 6, 8, 8)) << "what stands beside the text stays";
    const CRectD grown = first->getBoundingRect(), moved = second->getBoundingRect();
    // The return value tells whether anything changed, and the boxes after the first pass must
    // already be a stable result.
    EXPECT_FALSE(growTextsToFit(*doc, 2, 1, page)) << "a second pass changes nothing";
    EXPECT_EQ(first->getBoundingRect(), grown);
    EXPECT_EQ(second->getBoundingRect(), moved);

    // A word wider than its box widens it, up to the page, away from the edge its text keeps.
    const struct {
        wxTextAttrAlignment alignment;
        // The box is 60 wide around x 200, which puts its edges at 170 and 230. Left-aligned text
        // keeps 170 and grows right, right-aligned text keeps 230 and grows left, and centred text
        // grows both ways around 200.
        double keptEdge;  // left, centre or right edge before and after
    } cases[] = {{wxTEXT_ALIGNMENT_LEFT, 170}, {wxTEXT_ALIGNMENT_CENTRE, 200}, {wxTEXT_ALIGNMENT_RIGHT, 230}};
    const CRectD wide(0, 0, 400, 400);
    for (const auto& c : cases) {
        auto word = vesk::create<CGraphicText>();
        word->setCenter(200, 100);
        word->setSize(60, 60);
        word->createRichTextBuffer(nullptr);
        wxRichTextAttr big;
        big.SetFontSize(14);
        big.SetAlignment(c.alignment);
        word->getRichTextBuffer()->SetBasicStyle(big);
        word->getRichTextBuffer()->AddParagraph("Sommerferien", &big);
        const double needed = word->measureText(2, 1, 0).x;
        ASSERT_GT(needed, 12);
        ASSERT_TRUE(word->growToText(2, 1, wide));
        const CRectD box = word->getBoundingRect();
        EXPECT_GE(box.width, needed) << c.alignment;
        EXPECT_DOUBLE_EQ(box.height, 60) << "tall enough already";
        const double edge = c.alignment == wxTEXT_ALIGNMENT_LEFT ? box.x
                            : c.alignment == wxTEXT_ALIGNMENT_RIGHT ? box.x + box.width
                                                                    : box.x + box.width / 2;
        EXPECT_NEAR(edge, c.keptEdge, 1e-9) << c.alignment;
        // At 1000 the box is wider than the word and also wider than the 400 of the page. The page
        // limits growth only; it does not cut down a box that is already larger.
        word->setSize(1000, 60);
        EXPECT_FALSE(word->growToText(2, 1, wide)) << "a box never shrinks";
    }
}

TEST(GraphicText, EmptyTextShowsItsPromptOnlyInTheEditor) {
    auto doc = vesk::create<CGraphicDocument>();
    auto empty = vesk::create<CGraphicText>();
    empty->setCenter(100, 50);
    empty->setSize(180, 90);
    doc->addElement(empty);
    // Any pixel that is not pure black is lit, so a count of 0 also requires the untouched ground
    // to be black.
    const auto lit = [](int r, int g, int b) { return r + g + b > 0; };
    EXPECT_EQ(countPixels(render(doc, 200, 100, 0), lit), 0);
    EXPECT_GT(countPixels(render(doc, 200, 100, 1), lit), 100);
    EXPECT_EQ(empty->getHint(), "Double click to edit text");
    empty->setHint("Title");
    EXPECT_EQ(empty->getHint(), "Title");
}

TEST(GraphicText, XmlAndCopies) {
    auto text = title(1, 2, 30, 40);
    text->setName("t");
    wxXmlNode node(wxXML_ELEMENT_NODE, "text");
    auto store = vesk::create<CBase64Resources>();
    text->writeXml(&node, store.get());
    const wxXmlNode* font = xml::findChild(&node, "defaultFont");
    ASSERT_TRUE(font);
    EXPECT_TRUE(font->HasAttribute("fontSize"));
    EXPECT_TRUE(font->HasAttribute("textColour"));
    auto back = vesk::create<CGraphicText>();
    // The reader gets a new resource store instead of the writer's, so the text has to come back
    // from the node alone. The temporary store lives until the call returns, which keeps the raw
    // pointer valid.
    back->readXml(&node, vesk::create<CBase64Resources>().get());
    ASSERT_TRUE(back->getRichTextBuffer());
    // The two paragraphs read as one line, with a space where the paragraph break was.
    EXPECT_EQ(back->getPlainText(), "Frameloom slides");

    // Without a buffer "defaultFont" is written and ignored on reading.
    auto none = vesk::create<CGraphicText>();
    wxXmlNode bare(wxXML_ELEMENT_NODE, "text");
    none->writeXml(&bare, store.get());
    EXPECT_TRUE(xml::findChild(&bare, "defaultFont"));
    auto noneBack = vesk::create<CGraphicText>();
    noneBack->readXml(&bare, store.get());
    EXPECT_TRUE(noneBack->isEmpty());

    // This pointer keeps the clone alive while the raw pointer below is used.
    const vesk::P<CGraphicElement> cloned = text->clone();
    auto* copy = vesk::dynamicCast<CGraphicText>(cloned);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->getPlainText(), "Frameloom slides");
    // Separate buffers mean that editing or clearing one element leaves the other's text as it
    // was.
    EXPECT_NE(copy->getRichTextBuffer(), text->getRichTextBuffer());
    // Clearing takes the name as well as the text: the "t" set at the start is gone afterwards.
    text->clear();
    EXPECT_TRUE(text->isEmpty());
    EXPECT_TRUE(text->getName().empty());
    text->setText("Bold\nline", true);
    EXPECT_EQ(text->getPlainText(), "Bold line");
}
