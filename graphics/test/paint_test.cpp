// How the kinds of this library look: shapes, pens, tables, buttons, reflections, masks and labels.
#include <gtest/gtest.h>
#include <wx/settings.h>

#include "graphics/Clipboard.h"
#include "graphics/Helpers.h"
#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/Table.h"
#include "graphics/Xml.h"
#include "graphics_test_support.h"

using namespace graphics;
using graphics::test::expectMatchesGolden;
using graphics::test::paintInMode;
using graphics::test::renderWithAlpha;

namespace {

// Paints single elements and whole documents into images and checks them by pixel, by golden image
// or by the numbers of their layout. The helper single wraps an element in a document, which
// paintInMode or renderWithAlpha then draws; in these tests mode 0 stands for the plain output and
// mode 1 for the editor. Table layout is worked out while painting, so a test that changes a row
// or column has to paint again before it reads heights or looks up cells by position. The last
// tests need no painting: they check how a table keeps its cells and indexes in step and how it
// repairs them when read.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_paint_test"));

vesk::P<CGraphicDocument> single(const vesk::P<CGraphicElement>& e) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(e);
    return doc;
}

// Flattens an element's XML into one line of text, such as a=1;child{b=2;}, so that two states can
// be compared as strings. It goes one level deep: text content and grandchildren do not appear.
// The attribute "unique" of the element itself is left out, so it cannot cause a difference.
wxString xmlOf(CGraphicElement& e) {
    wxXmlNode node(wxXML_ELEMENT_NODE, "e");
    e.writeXml(&node, vesk::create<CBase64Resources>().get());
    wxString text;
    for (wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext())
        if (a->GetName() != "unique") text << a->GetName() << "=" << a->GetValue() << ";";
    for (wxXmlNode* c = node.GetChildren(); c; c = c->GetNext()) {
        text << c->GetName() << "{";
        for (wxXmlAttribute* a = c->GetAttributes(); a; a = a->GetNext()) text << a->GetName() << "=" << a->GetValue() << ";";
        text << "}";
    }
    return text;
}

// Rows of the column whose pixels are not black.
int inkHeight(const wxImage& image, int x) {
    // A pixel counts if its three channels add up to more than 384, so faint smoothed edges do
    // not. White counts, while pure red with its sum of 255 does not.
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        if (image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 3 * 128) ++n;
    return n;
}

TEST(Paint, ShapeTypesWithGradientsRotatedAndMirrored) {
    auto doc = vesk::create<CGraphicDocument>();
    // The shapes sit 70 apart and are 60 wide, so the last one spans 220 to 280 in an image 290
    // wide. The odd types 1 and 3 also get flag 1.
    for (int t = 0; t < 4; ++t) {
        auto s = vesk::create<CGraphicShape>(CRectD(10 + 70 * t, 15, 60, 40), wxPen(*wxWHITE, 2), *wxBLUE_BRUSH);
        s->setShapeType(t);
        s->setColourFill(CColourFill(wxColour(255, 0, 0, 255), wxColour(0, 255, 0, 128), 0));
        // The second gradient colour is half transparent, which is why the image is rendered with
        // its alpha channel.
        s->setRotation(20);
        s->setFlag(1, t % 2 == 1);
        // Type 3 takes its outline from a named free form, which has to be set in addition to the
        // type.
        if (t == 3) s->setFreeForm(vesk::getGlobal<CFreeFormManager>()->createByName("freeform.arrow").get());
        doc->addElement(s);
    }
    expectMatchesGolden(renderWithAlpha(doc, 290, 70), "shapes_gradient_rotated_mirrored");
}

TEST(Paint, ShapeIconsForTheKindIcons) {
    // The function hands over a bitmap that the caller must delete.
    std::unique_ptr<wxBitmap> icon(renderShapeIcon(16, 16, CGraphicShape::ELLIPSE, *wxBLACK, *wxWHITE));
    ASSERT_TRUE(icon && icon->IsOk());
    const wxImage image = icon->ConvertToImage();
    EXPECT_EQ(image.GetSize(), wxSize(16, 16));
    EXPECT_EQ(image.GetAlpha(8, 8), 255);
    EXPECT_GT(image.GetRed(8, 8), 240);
    // The corner lies outside the ellipse and must stay fully transparent, so that the icon can be
    // drawn on any background.
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
}

TEST(Paint, RoundedCornersAreClampedToHalfTheSide) {
    const auto rounded = [](double radius) {
        auto s = vesk::create<CGraphicShape>(CRectD(0, 0, 40, 10), *wxWHITE_PEN, *wxWHITE_BRUSH);
        s->setShapeType(1);
        s->setCornerRadius(radius);
        return paintInMode(single(s), 42, 12, 0);
    };
    // The shape is 40 by 10, so half its shorter side is 5. A radius of 8 must therefore look
    // exactly like 5, while 4 must differ, which proves that the radius has an effect at all.
    const wxImage eight = rounded(8), five = rounded(5), four = rounded(4);
    const auto same = [](const wxImage& a, const wxImage& b) {
        return memcmp(a.GetData(), b.GetData(), size_t(a.GetWidth()) * a.GetHeight() * 3) == 0;
    };
    EXPECT_TRUE(same(eight, five));
    EXPECT_FALSE(same(four, five));
}

TEST(Paint, PenWidthsInMillimetres) {
    wxBitmap probe(10, 10, 24);
    TEffectDC<wxMemoryDC, wxBitmap&> dc(probe);
    // The pixel widths below hold only at this resolution: 0.3 mm / 25.4 * 96 is 1.13 and gives 1
    // pixel, 1 mm is 3.78 and gives 4. At another one the test stops here with a clear reason.
    ASSERT_EQ(dc.GetPPI().x, 96) << "the drawing DC's resolution";
    for (const auto& [mm, px] : {std::pair{0.3, 1}, std::pair{1.0, 4}}) {
        auto line = vesk::create<CGraphicLine>();
        line->setPoints({0, 10.5}, {40, 10.5});
        line->setPen(wxPen(*wxWHITE, 1));
        // The pen itself is 1 wide, yet 1 mm must paint 4 rows: the width in millimetres takes
        // precedence over the pen's own.
        line->setPenWidthMm(mm);
        EXPECT_EQ(inkHeight(paintInMode(single(line), 40, 20, 0), 20), px) << mm << " mm";
        auto s = vesk::create<CGraphicShape>(CRectD(5, 5, 30, 10), wxPen(*wxWHITE, 1), *wxTRANSPARENT_BRUSH);
        s->setPenWidthMm(mm);
        // Checks the same conversion without painting, on a shape's pen.
        EXPECT_EQ(scaledPen(dc, s->getPen(), mm).GetWidth(), px);
    }
}

TEST(Paint, StateButtonColoursByFlagsAndMode) {
    struct Case {
        int flags;
        int mode;
        wxColour fill;
    };
    // Each of the flags 0x100 and 0x4 has a colour of its own, and both together give a third one.
    // In mode 1 the flags do not show: 0x104 looks like a button without them.
    const Case cases[] = {
        {0, 0, wxColour(200, 200, 200)}, {0, 1, wxColour(200, 200, 200)}, {0x104, 0, wxColour(0, 0, 255)},
        {0x104, 1, wxColour(200, 200, 200)}, {0x100, 0, wxColour(0, 255, 0)}, {0x4, 0, wxColour(255, 0, 0)},
    };
    for (const Case& c : cases) {
        auto button = vesk::create<CGraphicStateButton>();
        button->setCenter(31, 11);
        // The colour is read at the button's centre, where a label's text could cover the fill.
        button->setLabel("");
        // Adds the case's flags to those a new button already has, which must stay set.
        button->setFlags(button->getFlags() | c.flags);
        const wxImage image = paintInMode(single(button), 64, 24, c.mode);
        EXPECT_EQ(wxColour(image.GetRed(31, 11), image.GetGreen(31, 11), image.GetBlue(31, 11)), c.fill)
            << c.flags << " mode " << c.mode;
    }
    auto labelled = vesk::create<CGraphicStateButton>();
    labelled->setCenter(31, 11);
    expectMatchesGolden(paintInMode(single(labelled), 64, 24, 0), "state_button_normal");
}

TEST(Paint, ReflectionFadesFromAlphaHundred) {
    auto doc = vesk::create<CGraphicDocument>();
    auto rect = vesk::create<CGraphicRectangle>(CRectD(0, 0, 40, 20), *wxWHITE_PEN, *wxWHITE_BRUSH);
    auto shown = vesk::create<CGraphicDocument>();
    shown->addElement(rect);
    auto mirror = vesk::create<CGraphicMirror>();
    mirror->setDocument(shown);
    mirror->setSize(40, 20);
    // The mirror covers y 20 to 40, directly below the rectangle that it reflects.
    mirror->setCenter(20, 30);
    doc->addElement(mirror);
    const wxImage image = renderWithAlpha(doc, 40, 40);
    // One pixel of margin: the reflection's rows are 21 to 40.
    EXPECT_LE(image.GetAlpha(20, 21), 100);
    EXPECT_GE(image.GetAlpha(20, 21), 90);
    EXPECT_GT(image.GetAlpha(20, 25), image.GetAlpha(20, 35));
    // The fade must be almost complete in the last row. Row 40 exists although 40 was asked for as
    // the height, because the margin comes on top.
    EXPECT_LE(image.GetAlpha(20, 40), 6);
    expectMatchesGolden(image, "mirror_reflection");
    // Without a document: the dotted frame in the editor, nothing otherwise.
    mirror->setDocument(nullptr);
    const wxImage plain = paintInMode(doc, 42, 42, 0);
    EXPECT_EQ(inkHeight(plain, 20), 0);
    const wxImage editor = paintInMode(doc, 42, 42, 1);
    // The frame is dotted, so one of two neighbouring pixels may fall into a gap; their sum is
    // above 0 if either is drawn.
    EXPECT_GT(editor.GetRed(0, 30) + editor.GetRed(0, 31), 0);
}

TEST(Paint, MaskedPaintingWithADocumentMask) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(vesk::create<CGraphicRectangle>(CRectD(0, 0, 40, 40), *wxRED_PEN, *wxRED_BRUSH));
    auto mask = vesk::create<CGraphicDocumentMask>();
    auto circle = vesk::create<CGraphicCircle>();
    circle->setSize(30, 30);
    // The circle has a radius of 15 around (20, 20). With the margin its centre is pixel (21, 21),
    // while (2, 2) and (39, 39) are inside the red square but outside the circle and must vanish.
    circle->setCenter(20, 20);
    mask->addElement(circle);
    vesk::P<CGraphicContainer> maskRef = mask;
    std::unique_ptr<wxBitmap> bitmap(
        CGraphicContainer::renderDocumentToBitmap(42, 42, CRectD(0, 0, 40, 40), doc, maskRef, false, {1, 1}, 2));
    const wxImage image = bitmap->ConvertToImage();
    EXPECT_EQ(image.GetAlpha(21, 21), 255);
    EXPECT_EQ(image.GetRed(21, 21), 255);
    EXPECT_EQ(image.GetAlpha(2, 2), 0);
    EXPECT_EQ(image.GetAlpha(39, 39), 0);
    expectMatchesGolden(image, "paint_masked");
    // The mask bitmap is kept until an element changes.
    CPaintContext context(nullptr, nullptr);
    // No device context is given; the mask is built from the context's matrix alone.
    context.matrix = CMatrixD::identity();
    wxBitmap* first = mask->getMask(context);
    ASSERT_TRUE(first && first->GetMask());
    EXPECT_EQ(mask->getMask(context), first);
    circle->setCenter(21, 20);
    // Moving the circle makes the kept bitmap out of date. Only the presence of a new one is
    // checked, since it could lie at the old address; the earlier pointer is not used again.
    EXPECT_NE(mask->getMask(context), nullptr);
}

TEST(Paint, LabelPaintedTooSmallKeepsItsXml) {
    auto label = vesk::create<CGraphicLabel>();
    label->setText("A long chapter title");
    label->setFont(wxFont(24, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Arial"));
    label->setColour(*wxWHITE);
    label->setSize(20, 6);
    label->setCenter(12, 5);
    // Taken before painting: the font is shrunk to fit for drawing only, and the smaller size must
    // not find its way into the label and from there into a saved file.
    const wxString before = xmlOf(*label);
    const wxImage image = paintInMode(single(label), 40, 20, 0);
    EXPECT_EQ(xmlOf(*label), before);
    EXPECT_EQ(label->getFont().GetPointSize(), 24);
    // Drawn from the top-left corner of its box, overflowing it.
    EXPECT_GT(inkHeight(image, 30), 0);
    // A size read from a damaged file shrinks to the same end without a step per point.
    wxFont big = label->getFont();
    big.SetPointSize(2000000);
    label->setFont(big);
    const wxImage again = paintInMode(single(label), 40, 20, 0);
    // Both images are 40 by 20 with three bytes per pixel. Equal bytes mean that shrinking ends at
    // the same size whether it starts from 24 points or from two million.
    EXPECT_EQ(memcmp(again.GetData(), image.GetData(), 40 * 20 * 3), 0);
}

TEST(Paint, PaperAndDimension) {
    auto doc = vesk::create<CGraphicDocument>();
    auto paper = vesk::create<CGraphicPaper>();
    paper->setSize(30, 20);
    paper->setCenter(20, 15);
    doc->addElement(paper);
    auto dim = vesk::create<CGraphicDimension>();
    dim->setPen(*wxRED_PEN);
    // A vertical line at x 45, to the right of the paper, which spans 5 to 35, so the two do not
    // overlap.
    dim->setPoints({45, 5}, {45, 30});
    doc->addElement(dim);
    expectMatchesGolden(paintInMode(doc, 60, 36, 0), "paper_dimension");
}

// Builds a table of two columns and three rows with white text, for the golden images. Cells are
// addressed by column first, then row, while the texts are listed row by row: index r * 2 + c
// gives "Camera" for row 1, column 0.
vesk::P<CGraphicTable> creditsTable() {
    auto table = vesk::create<CGraphicTable>();
    table->insertColumns(0, 2, 60);
    for (int r = 0; r < 3; ++r) table->addRow(12);
    const char* texts[] = {"Director", "Ann", "Camera", "Ben", "Music", "Cleo"};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) {
            auto text = vesk::create<CGraphicText>();
            text->setText(texts[r * 2 + c], c == 0);
            wxRichTextAttr white;
            white.SetTextColour(*wxWHITE);
            white.SetFontSize(9);
            // Set after the text, because the style is applied to the range that exists at this
            // moment. Only colour and size are given, so the bold of the first column stays.
            text->getRichTextBuffer()->SetStyle(text->getRichTextBuffer()->GetOwnRange(), white);
            table->getCell(c, r)->setRichText(text->getRichTextBuffer());
            table->getCell(c, r)->setMargin(1);
        }
    table->getCell(1, 1)->setSelected(true);
    table->setCenter(61, 30);
    // The width equals the two columns of 60, so setting the size does not scale them.
    table->setSize(120, 40);
    return table;
}

TEST(Paint, TableInModesZeroAndFive) {
    auto doc = single(creditsTable());
    expectMatchesGolden(paintInMode(doc, 124, 64, 0), "table_mode0");
    expectMatchesGolden(paintInMode(doc, 124, 64, 5), "table_mode5");
    // Without rows: a frame with the prompt in the editor, nothing otherwise.
    auto empty = vesk::create<CGraphicTable>();
    empty->insertColumns(0, 1, 100);
    empty->setCenter(60, 30);
    empty->setSize(100, 40);
    EXPECT_EQ(inkHeight(paintInMode(single(empty), 124, 64, 0), 60), 0);
    // The table is 100 wide around x 60, so (10, 30) is the middle of its left edge, where the
    // editor's grey frame runs.
    EXPECT_EQ(paintInMode(single(empty), 124, 64, 1).GetRed(10, 30), 128);
}

TEST(Paint, TableLayout) {
    auto table = vesk::create<CGraphicTable>();
    table->insertColumns(0, 2, 40);
    table->addRow(10);
    table->addRow(2);
    table->setCenter(40, 20);
    auto text = vesk::create<CGraphicText>();
    text->setText("Line", false);
    table->getCell(0, 0)->setRichText(text->getRichTextBuffer());
    table->getCell(0, 0)->setMargin(1);
    auto doc = single(table);
    // Painting does the layout; the text size and the laid-out heights read below come from this
    // pass.
    paintInMode(doc, 100, 60, 0);
    // The height depends on the font in use, so the expected values are derived from it instead of
    // being fixed numbers.
    const double th = table->getCell(0, 0)->getTextSize().y;
    ASSERT_GT(th, 0);
    // The text's laid-out height decides: a taller text grows the row by both margins.
    const double expected = th > 10 ? th + 2 : 10;
    EXPECT_DOUBLE_EQ(table->getRow(0)->getLaidOutHeight(), expected);
    // The row asks for 2 and its cells are empty, yet it is laid out at 4: a row does not get
    // lower than that.
    EXPECT_DOUBLE_EQ(table->getRow(1)->getLaidOutHeight(), 4.0);
    // A row higher than its text keeps its height, one lower grows to the text plus margins.
    table->getRow(0)->setHeight(th + 1);
    paintInMode(doc, 100, 60, 0);
    EXPECT_DOUBLE_EQ(table->getRow(0)->getLaidOutHeight(), th + 1);
    table->getRow(0)->setHeight(th - 1);
    paintInMode(doc, 100, 60, 0);
    EXPECT_DOUBLE_EQ(table->getRow(0)->getLaidOutHeight(), th + 2);

    // The border itself belongs to neither column, so a position exactly on it finds none.
    EXPECT_FALSE(table->columnAt(40));
    EXPECT_EQ(table->columnAt(39.9), table->getColumn(0));
    EXPECT_EQ(table->columnAt(40.1), table->getColumn(1));
    // This point lies within the table's outermost unit and hits no cell; one unit further in, the
    // first cell is found.
    EXPECT_FALSE(table->cellAt(0.5, 0.5));
    EXPECT_EQ(table->cellAt(1.5, 1.5), table->getCell(0, 0));
    // Row 0 is now th + 2 high and row 1 follows with 4, so th + 3 falls into row 1.
    EXPECT_EQ(table->rowAt(th + 3), table->getRow(1));
    table->getColumn(0)->setVisible(false);
    // A hidden column takes up no room. After the new layout column 1 starts at the left edge, and
    // positions that used to find column 0 find column 1.
    paintInMode(doc, 100, 60, 0);
    EXPECT_EQ(table->columnAt(20), table->getColumn(1));
    EXPECT_EQ(table->cellAt(1.5, 1.5), table->getCell(1, 0));

    // Millimetres at 96 pixels per inch: 50 mm lay out 188 pixels.
    auto mm = vesk::create<CGraphicTable>();
    mm->insertColumns(0, 1, 50);
    mm->addRow(10);
    mm->getCell(0, 0)->setRichText(text->getRichTextBuffer());
    mm->setCenter(25, 5);
    wxBitmap target(wxImage(200, 60));
    {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(target);
        CPaintContext context(&dc, nullptr);
        context.matrix = CMatrixD::identity();
        context.unitMode = 0;
        single(mm)->paint(context);
    }
    // 50 / 25.4 * 96 is 188.98, but the cell's rectangle reports 188 and not 189. The layout stays
    // in the cell after the device context is gone.
    EXPECT_EQ(mm->getCell(0, 0)->getLayoutRect().width, 188);
}

TEST(Table, Structure) {
    auto table = vesk::create<CGraphicTable>();
    EXPECT_TRUE(table->isEmpty());
    for (int r = 0; r < 3; ++r) table->addRow(10);
    // The rows exist already, so inserting columns has to give each of them its cells. A width of
    // 0 asks for the default, which is 20.
    table->insertColumns(0, 2, 0);
    ASSERT_EQ(table->getColumnCount(), 2);
    EXPECT_DOUBLE_EQ(table->getColumn(0)->getWidth(), 20);
    EXPECT_DOUBLE_EQ(table->getSize().x, 40);
    for (int r = 0; r < 3; ++r) EXPECT_TRUE(table->getCell(1, r));
    // An index past the last column or row gives null, so callers can test the result.
    EXPECT_FALSE(table->getCell(2, 0));
    EXPECT_FALSE(table->getCell(0, 3));

    table->insertColumns(2, 2, 10);
    // The cells are remembered by identity: removing columns 1 and 2 must move the cell of column
    // 3 to column 1, not create a new one, and must update the index it stores.
    const auto c0 = table->getCell(0, 1), c3 = table->getCell(3, 1);
    table->removeColumns(1, 2);
    ASSERT_EQ(table->getColumnCount(), 2);
    EXPECT_EQ(table->getCell(0, 1), c0);
    EXPECT_EQ(table->getCell(1, 1), c3);
    EXPECT_EQ(c3->getColumnIndex(), 1);
    EXPECT_EQ(table->getColumn(1)->getIndex(), 1);

    // A new first row copies the height and the first text style of the row it displaces.
    table->getRow(0)->setHeight(12);
    auto text = vesk::create<CGraphicText>();
    text->setText("Bold", true);
    table->getCell(1, 0)->setRichText(text->getRichTextBuffer());
    table->insertRows(0, 1);
    EXPECT_DOUBLE_EQ(table->getRow(0)->getHeight(), 12);
    EXPECT_EQ(table->getRow(1)->getIndex(), 1);
    // The new cell has a text buffer of its own, which is empty but carries bold as its default
    // style. The cell beside it had no text to copy from and stays empty.
    ASSERT_TRUE(table->getCell(1, 0)->getRichText());
    EXPECT_TRUE(table->getCell(1, 0)->getRichText()->GetText().empty());
    EXPECT_TRUE(table->getCell(1, 0)->getRichText()->GetDefaultStyle().GetFontWeight() == wxFONTWEIGHT_BOLD);
    EXPECT_TRUE(table->getCell(0, 0)->isEmpty());

    // Sizes: the same width changes only the height; a new width scales every column.
    table->getColumn(0)->setVisible(false);
    // Only visible columns count: the hidden one is 20 wide, the other 10.
    EXPECT_DOUBLE_EQ(table->getSize().x, 10);
    table->setSize(10, 33);
    EXPECT_DOUBLE_EQ(table->getSize().y, 33);
    // The visible width goes from 10 to 20, a factor of 2. It applies to the hidden column as
    // well, 20 to 40, so the proportions are right when it is shown again.
    table->setSize(20, 33);
    EXPECT_DOUBLE_EQ(table->getColumn(0)->getWidth(), 40);
    EXPECT_DOUBLE_EQ(table->getColumn(1)->getWidth(), 20);
    // Without visible columns the widths stay.
    table->getColumn(1)->setVisible(false);
    // The visible width is now 0, from which no factor can be worked out.
    table->setSize(50, 33);
    EXPECT_DOUBLE_EQ(table->getColumn(0)->getWidth(), 40);
    EXPECT_DOUBLE_EQ(table->getColumn(1)->getWidth(), 20);

    table->getColumn(0)->setName("Role");
    EXPECT_EQ(table->getColumn(0)->getCaption(), "0 (Role)");
    table->getColumn(1)->setContentId("credits.name");
    EXPECT_EQ(table->getColumn(1)->getCaption(), "credits.name");
    // The whole column moves with its properties, so its content id is now found at index 0.
    table->swapColumns(0, 1);
    EXPECT_EQ(table->getColumn(0)->getContentId(), "credits.name");
}

TEST(Table, ReadingRepairsTheCellList) {
    // Surplus cells are dropped, short rows padded with default cells.
    wxXmlNode node(wxXML_ELEMENT_NODE, "table");
    wxXmlNode* rows = xml::appendElement(&node, "rows");
    xml::appendElement(rows, "row");
    xml::appendElement(rows, "row");
    wxXmlNode* cols = xml::appendElement(&node, "cols");
    xml::appendElement(cols, "col");
    xml::appendElement(cols, "col");
    wxXmlNode* cells = xml::appendElement(&node, "cells");
    // Two rows of two columns need four cells, but only three are given. They fill row by row, so
    // (1, 1) is the one padded and keeps the default alignment 0.
    for (int i = 0; i < 3; ++i) xml::writeString(xml::appendElement(cells, "cell"), "vertical-align", "center");
    auto table = vesk::create<CGraphicTable>();
    table->readXml(&node, vesk::create<CBase64Resources>().get());
    ASSERT_EQ(table->getRowCount(), 2);
    EXPECT_EQ(table->getCell(0, 1)->getVerticalAlign(), 1);
    EXPECT_EQ(table->getCell(1, 1)->getVerticalAlign(), 0);
    // Seven cells now: the fourth, the first with "bottom", lands at (1, 1), and the last three
    // are dropped. Reading into the same table replaces the cells it had.
    for (int i = 0; i < 4; ++i) xml::writeString(xml::appendElement(cells, "cell"), "vertical-align", "bottom");
    table->readXml(&node, vesk::create<CBase64Resources>().get());
    EXPECT_EQ(table->getCell(1, 1)->getVerticalAlign(), 2);
    EXPECT_EQ(table->getCell(1, 1)->getRowIndex(), 1);
}

}  // namespace
