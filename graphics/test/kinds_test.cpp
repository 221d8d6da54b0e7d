// Every element kind of titles, credits and menus through its XML and back, and the kinds' own rules.
#include <gtest/gtest.h>
#include <wx/sstream.h>

#include <regex>

#include <wx/ffile.h>

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/Helpers.h"
#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/Table.h"
#include "graphics/TextReplacer.h"
#include "graphics/WXError.h"
#include "graphics/Xml.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_kinds_test"));

// The XML document takes ownership of the root when it is set. Detaching it after saving hands it
// back; without that step the document would delete a node the caller still owns.
wxString xmlText(wxXmlNode* root) {
    wxXmlDocument xml;
    xml.SetRoot(root);
    wxStringOutputStream out;
    xml.Save(out);
    xml.DetachRoot();
    return out.GetString();
}

// Makes two writings comparable by masking the unique numbers and the CDATA contents with "*".
// Differences inside embedded data therefore go unnoticed. The CDATA pattern matches content
// without a "]".
std::string comparable(const wxString& text) {
    std::string s = text.utf8_string();
    s = std::regex_replace(s, std::regex("unique=\"[0-9-]+\""), "unique=\"*\"");
    s = std::regex_replace(s, std::regex("<!\\[CDATA\\[[^\\]]*\\]\\]>"), "<![CDATA[*]]>");
    return s;
}

// Writes the document under a fresh root that the caller owns. The resources object is a temporary
// and is gone once the function returns.
std::unique_ptr<wxXmlNode> written(CGraphicContainer& doc) {
    auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "graphic");
    doc.writeXml(root.get(), vesk::create<CBase64Resources>().get());
    return root;
}

// Reads into a new document with a resources object of its own, so nothing is carried over from
// the writing side except the XML.
vesk::P<CGraphicDocument> readBack(wxXmlNode* root) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->readXml(root, vesk::create<CBase64Resources>().get());
    return doc;
}

vesk::P<CGraphicShape> shape(int type, const CRectD& r) {
    auto s = vesk::create<CGraphicShape>(r, wxPen(wxColour(10, 20, 30), 3), wxBrush(wxColour(200, 100, 50)));
    s->setShapeType(type);
    return s;
}

// Builds one document with the kinds under test. The round trip fetches elements by position:
// shapes at 0 to 3, the line at 4, the text circle at 12, the table at 13 and the mirror at 14.
// Inserting a kind earlier shifts these numbers, so additions belong at the end.
vesk::P<CGraphicDocument> fixture() {
    auto doc = vesk::create<CGraphicDocument>();
    for (int t = 0; t < 4; ++t) {
        auto s = shape(t, CRectD(10 + 60 * t, 10, 50, 40));
        // The values grow with the shape type: type 0 has no rotation and a pen width of 0, while
        // type 3 is turned by 45 and has a width of 1.5 mm.
        s->setRotation(15 * t);
        s->setPenWidthMm(0.5 * t);
        s->setCornerRadius(3.5);
        if (t == 2) s->setColourFill(CColourFill(wxColour(255, 0, 0, 200), wxColour(0, 0, 255, 100), 0));
        if (t == 3) {
            // A star whose points were replaced: the written points come back, not the built-in ones.
            auto star = vesk::getGlobal<CFreeFormManager>()->createByName("freeform.star");
            // This point lies outside the built-in outline, whose y values start at -156, so
            // finding it after reading proves that the written points were used.
            star->getDocument()->getElement(2)->setCenter(1, -200);
            s->setFreeForm(star.get());
        }
        doc->addElement(s);
    }
    auto line = vesk::create<CGraphicLine>();
    line->setPoints({10, 20}, {4, 2});
    doc->addElement(line);
    doc->addElement(CGraphicPoint::create({5, 6}));
    auto circle = vesk::create<CGraphicCircle>();
    circle->setSize(30, 30);
    doc->addElement(circle);
    doc->addElement(vesk::create<CGraphicRectangle>(CRectD(1, 2, 3, 4), *wxRED_PEN, *wxGREEN_BRUSH));
    auto dim = vesk::create<CGraphicDimension>();
    dim->setPoints({10, 10}, {10, 50});
    doc->addElement(dim);
    auto paper = vesk::create<CGraphicPaper>();
    paper->setSize(100, 140);
    doc->addElement(paper);
    auto label = vesk::create<CGraphicLabel>();
    label->setText("Chapter 1");
    label->setColour(wxColour(1, 2, 3));
    doc->addElement(label);
    auto button = vesk::create<CGraphicStateButton>();
    button->setLabel("Play %TITLE%");
    button->setButtonHint("Starts the film");
    doc->addElement(button);
    auto circular = vesk::create<CGraphicTextCircle>();
    circular->setText("Around and around", false);
    circular->setCircleType(1);
    circular->setSize(200, 100);
    doc->addElement(circular);
    auto table = vesk::create<CGraphicTable>();
    table->insertColumns(0, 3, 30);
    table->getColumn(1)->setName("Role");
    // Visibility and the theme flag are set separately, and the round trip checks both after
    // reading.
    table->getColumn(2)->setVisible(false);
    table->getColumn(2)->setHiddenByTheme(true);
    // The first row has an empty content id and the second a real one, so both cases go through
    // the XML.
    for (int r = 0; r < 2; ++r) table->addRow(12)->setContentId(r ? "second" : "");
    auto cellText = vesk::create<CGraphicText>();
    cellText->setText("Director", true);
    table->getCell(0, 0)->setRichText(cellText->getRichTextBuffer());
    table->getCell(1, 1)->setMargin(1.5);
    table->getCell(1, 1)->setVerticalAlign(2);
    doc->addElement(table);
    auto mirror = vesk::create<CGraphicMirror>();
    auto shown = vesk::create<CGraphicDocument>();
    // The line is already an element of the outer document. Putting the same object into the shown
    // document makes the XML refer to one line twice, and reading must join the two again.
    shown->addElement(line);
    mirror->setDocument(shown);
    doc->addElement(mirror);
    return doc;
}

void expectFixtureRoundTrip() {
    auto doc = fixture();
    // The document is written, read and written again. Comparing the two texts finds lost or
    // changed attributes without listing them, but a value lost at the first writing is missing
    // from both, so the checks further down look at single values.
    auto first = written(*doc);
    auto back = readBack(first.get());
    // This stops the function at once on a mismatch, because the loop and the lookups by position
    // below need all elements to be present.
    ASSERT_EQ(back->getCount(), doc->getCount());
    auto second = written(*back);
    EXPECT_EQ(comparable(xmlText(first.get())), comparable(xmlText(second.get())));
    // The fixture's XML seeds the document reader's fuzz target.
    if (std::getenv("FRAMELOOM_UPDATE_GOLDEN")) {
        wxFFile out(wxString(graphics::test::fuzzSeedFolder()) + "/readxml/kinds.xml", "wb");
        out.Write(xmlText(first.get()));
    }
    for (int i = 0; i < doc->getCount(); ++i) EXPECT_EQ(back->getElement(i)->getType(), doc->getElement(i)->getType()) << i;

    // The cast gives null for another kind, so the assertion below also confirms that the element
    // at position 3 is a shape.
    auto* star = vesk::dynamicCast<CGraphicShape>(back->getElement(3));
    ASSERT_TRUE(star && star->getFreeForm());
    EXPECT_EQ(star->getFreeForm()->getName(), "freeform.star");
    EXPECT_EQ(star->getFreeForm()->getDocument()->getElement(2)->getCenter(), CPointD(1, -200));
    auto* table = vesk::dynamicCast<CGraphicTable>(back->getElement(13));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->getColumnCount(), 3);
    EXPECT_EQ(table->getRowCount(), 2);
    EXPECT_FALSE(table->getColumn(2)->isVisible());
    EXPECT_TRUE(table->getColumn(2)->isHiddenByTheme());
    EXPECT_FALSE(table->getCell(0, 0)->isEmpty());
    EXPECT_DOUBLE_EQ(table->getCell(1, 1)->getMargin(), 1.5);
    EXPECT_EQ(table->getCell(1, 1)->getVerticalAlign(), 2);
    auto* circular = vesk::dynamicCast<CGraphicTextCircle>(back->getElement(12));
    ASSERT_TRUE(circular);
    EXPECT_EQ(circular->getCircleType(), 1);
    auto* mirror = vesk::dynamicCast<CGraphicMirror>(back->getElement(14));
    ASSERT_TRUE(mirror && mirror->getDocument());
    // The shown line is the document's own line, shared through its id.
    EXPECT_EQ(mirror->getDocument()->getElement(0), back->getElement(4));
}

TEST(Kinds, FixtureDocumentWritesTheSameXmlAfterReading) { expectFixtureRoundTrip(); }

// The fixture's clipboard archive seeds the paste fuzz target; FRAMELOOM_UPDATE_GOLDEN=1 rewrites it.
TEST(Kinds, FixtureArchiveReadsBack) {
    auto doc = fixture();
    const wxString seed = wxString(graphics::test::fuzzSeedFolder()) + "/paste/fixture.zip";
    if (std::getenv("FRAMELOOM_UPDATE_GOLDEN")) {
        CDataObjectGraphicDocument data;
        writeGraphicDocumentData(data, *doc);
        // Opening a file for writing does not create its folders, so they are made first.
        wxFileName::Mkdir(wxFileName(seed).GetPath(), 0755, wxPATH_MKDIR_FULL);
        wxFFile out(seed, "wb");
        out.Write(data.GetData(), data.GetSize());
    }
    wxFFile in(seed, "rb");
    // The seed file has to exist for an ordinary run. When the variable is set, the file has just
    // been written above, so the test then reads its own fresh output.
    ASSERT_TRUE(in.IsOpened()) << seed;
    std::vector<unsigned char> bytes(size_t(in.Length()));
    in.Read(bytes.data(), bytes.size());
    auto back = vesk::create<CGraphicDocument>();
    ASSERT_TRUE(readGraphicDocumentBytes(bytes.data(), bytes.size(), *back));
    // The archive on disk is compared with the fixture as it is built now. Adding or moving a kind
    // in the fixture fails here until the archive is written again.
    ASSERT_EQ(back->getCount(), doc->getCount());
    for (int i = 0; i < doc->getCount(); ++i) EXPECT_EQ(back->getElement(i)->getType(), doc->getElement(i)->getType());
}

TEST(Kinds, KindTable) {
    CGraphicLine line;
    // The line runs up and to the left. Its size is end minus start, (4 - 10, 2 - 20) = (-6, -18),
    // and the signs keep the direction, so the size must not be treated as a positive extent.
    line.setPoints({10, 20}, {4, 2});
    EXPECT_EQ(line.getCenter(), CPointD(7, 11));
    EXPECT_EQ(line.getSize(), CPointD(-6, -18));
    // The start goes to (20, 60) and the end to (8, 6), so the centre becomes (14, 33).
    line.transform(CMatrixD::scaling(2, 3));
    EXPECT_EQ(line.getStart(), CPointD(20, 60));
    EXPECT_EQ(line.getCenter(), CPointD(14, 33));

    auto dim = vesk::create<CGraphicDimension>();
    dim->setPoints({10, 10}, {10, 50});
    // Unlike the line, a dimension reports a positive size that is one larger than the distance: 0
    // + 1 wide and 40 + 1 high.
    EXPECT_EQ(dim->getSize(), CPointD(1, 41));
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(dim);
    auto button = vesk::create<CGraphicStateButton>();
    EXPECT_EQ(button->getSize(), CPointD(60, 20));
    // A state button ignores rotation, so the value stays 0.
    button->setRotation(30);
    EXPECT_EQ(button->getRotation(), 0);
    button->setLabel("");
    doc->addElement(button);
    // The written root is a temporary that lives until the end of this statement, so the document
    // read from it must not keep pointers into the nodes.
    auto back = readBack(written(*doc).get());
    auto* dimBack = vesk::dynamicCast<CGraphicDimension>(back->getElement(0));
    ASSERT_TRUE(dimBack);
    // The dimension was set to (10, 10) and (10, 50), but its end points do not come back from the
    // XML: both are (0, 0) after reading.
    EXPECT_EQ(dimBack->getStart(), CPointD(0, 0));
    EXPECT_EQ(dimBack->getEnd(), CPointD(0, 0));
    auto* buttonBack = vesk::dynamicCast<CGraphicStateButton>(back->getElement(1));
    ASSERT_TRUE(buttonBack);
    // An empty label does not survive the round trip either; the button comes back with the label
    // "StateButton".
    EXPECT_EQ(buttonBack->getLabel(), "StateButton");

    EXPECT_EQ(CircleTypeFromXml("concav"), 1);
    EXPECT_EQ(CircleTypeFromXml("convex"), 0);
    // The case of the name does not matter when a shape type is read.
    EXPECT_EQ(ShapeTypeFromXml("ROUNDED-Rectangle"), 1);
    // The try block is used because the message is compared as well as the type. If nothing is
    // thrown, the line after the call reports the failure.
    try {
        ShapeTypeFromXml("hexagon");
        ADD_FAILURE() << "hexagon read";
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(std::string(e.what()), "ShapeTypeFromXml. Unknwown type:hexagon");
    }
    // Shape types run from 0 to 3, so 4 is the first value without a name.
    EXPECT_THROW(ShapeTypeToXml(4), wxutil::CWXError);

    // A cell without "vertical-align" fails the read.
    auto table = vesk::create<CGraphicTable>();
    table->insertColumns(0, 1, 10);
    table->addRow(10);
    auto node = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "table");
    table->writeXml(node.get(), vesk::create<CBase64Resources>().get());
    // One column and one row make a single cell, so the first cell found is the one that loses its
    // attribute.
    xml::findChild(xml::findChild(node.get(), "cells"), "cell")->DeleteAttribute("vertical-align");
    try {
        vesk::create<CGraphicTable>()->readXml(node.get(), vesk::create<CBase64Resources>().get());
        ADD_FAILURE() << "read without vertical-align";
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(std::string(e.what()), "VerticalAlignFromXml. Unknown Align String");
    }

    // A new shape: black rectangle, radius 5, no gradient; its XML names the kind and the gradient off.
    auto s = vesk::create<CGraphicShape>();
    auto shapeNode = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "shape");
    s->writeXml(shapeNode.get(), vesk::create<CBase64Resources>().get());
    EXPECT_EQ(shapeNode->GetAttribute("shape"), "rectangle");
    EXPECT_EQ(xml::findChild(shapeNode.get(), "gradient")->GetAttribute("ok"), "false");
    EXPECT_DOUBLE_EQ(s->getCornerRadius(), 5.0);
    shapeNode->AddAttribute("dummy", "x");
    // Adding an attribute does not overwrite one of the same name, so the old one is deleted
    // first.
    shapeNode->DeleteAttribute("shape");
    shapeNode->AddAttribute("shape", "");
    // The type is moved away from the rectangle before reading. If it were still 0, keeping the
    // current type and falling back to the default would look the same; the 2 shows that an empty
    // attribute leaves the type alone.
    s->setShapeType(2);
    s->readXml(shapeNode.get(), vesk::create<CBase64Resources>().get());
    EXPECT_EQ(s->getShapeType(), 2);

    // A stippled brush or pen needs a bitmap no file carries: it reads as solid; hatches stay.
    wxXmlNode brushes(wxXML_ELEMENT_NODE, "rectangle");
    xml::writeBrush(&brushes, "brush", wxBrush(*wxRED, wxBRUSHSTYLE_CROSSDIAG_HATCH));
    xml::writePen(&brushes, "pen", wxPen(*wxRED, 2, wxPENSTYLE_CROSSDIAG_HATCH));
    wxBrush read;
    wxPen pen;
    ASSERT_TRUE(xml::readBrush(&brushes, "brush", &read));
    ASSERT_TRUE(xml::readPen(&brushes, "pen", &pen));
    EXPECT_EQ(read.GetStyle(), wxBRUSHSTYLE_CROSSDIAG_HATCH);
    EXPECT_EQ(pen.GetStyle(), wxPENSTYLE_CROSSDIAG_HATCH);
    for (const char* key : {"brush", "pen"}) {
        xml::findChild(&brushes, key)->DeleteAttribute("style");
        xml::findChild(&brushes, key)->AddAttribute("style", "110");
    }
    // Both objects still hold the hatch from the first read, so a solid style afterwards shows
    // that the reader set it and did not just leave the old value.
    ASSERT_TRUE(xml::readBrush(&brushes, "brush", &read));
    ASSERT_TRUE(xml::readPen(&brushes, "pen", &pen));
    EXPECT_EQ(read.GetStyle(), wxBRUSHSTYLE_SOLID);
    EXPECT_EQ(pen.GetStyle(), wxPENSTYLE_SOLID);
}

TEST(Kinds, FreeFormsByName) {
    auto& manager = vesk::getGlobal<CFreeFormManager>();
    auto star = manager->createByName("freeform.star");
    auto again = manager->createByName("freeform.star");
    ASSERT_TRUE(star && again);
    // Two calls with one name give separate objects with separate documents, so changing the
    // points of one star does not reach another.
    EXPECT_NE(star.get(), again.get());
    EXPECT_NE(star->getDocument().get(), again->getDocument().get());
    const auto doc = star->getDocument();
    ASSERT_EQ(doc->getCount(), 11);
    // The limits start far outside the outline, so the first point replaces all four. The result
    // is an outline 309 wide and 312 high, centred on the origin.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i < 11; ++i) {
        const CPointD p = doc->getElement(i)->getCenter();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_DOUBLE_EQ(minX, -154.5);
    EXPECT_DOUBLE_EQ(maxX, 154.5);
    EXPECT_DOUBLE_EQ(minY, -156);
    EXPECT_DOUBLE_EQ(maxY, 156);
    // Names of free forms are matched with their case, and an unknown name gives an empty pointer.
    // Shape types behave differently: they ignore case, and an unknown name throws.
    EXPECT_FALSE(manager->createByName("Freeform.Star"));
    EXPECT_FALSE(manager->createByName("freeform.hexagon"));
    const auto arrow = manager->createByName("freeform.arrow")->getDocument()->getBoundingBox();
    EXPECT_EQ(arrow, CRectD(-2.5, -1.5, 5, 3));
    EXPECT_EQ(manager->createByName("freeform.parallelogram")->getDocument()->getBoundingBox(), CRectD(-0.5, -0.5, 1, 1));
    EXPECT_EQ(manager->createByName("freeform.triangle")->getDocument()->getElement(0)->getCenter(), CPointD(0, -1));

    // A replaced outline is the reader's; clone gives the built-in one again.
    doc->getElement(0)->setCenter(-300, 0);
    EXPECT_EQ(star->clone()->getDocument()->getElement(0)->getCenter(), CPointD(-154.5, -39));

    // The outline in document coordinates, and clones sharing one free form.
    auto s = shape(3, CRectD(0, 0, 309, 312));
    s->setFreeForm(again.get());
    const auto points = s->getFreeFormPoints();
    ASSERT_EQ(points.size(), 11u);
    // The rectangle is exactly as large as the outline, so the scale is 1 and the points are just
    // moved by half the size: (-154.5 + 154.5, -39 + 156) = (0, 117).
    EXPECT_EQ(points[0], CPointD(0, 117));
    const auto copyElement = s->clone();
    auto* copy = vesk::dynamicCast<CGraphicShape>(copyElement);
    EXPECT_EQ(copy->getFreeForm().get(), s->getFreeForm().get());
}

TEST(Kinds, ShapesThatDrawNothing) {
    // An unknown free-form name loads a shape without a free form, which draws nothing.
    auto doc = vesk::create<CGraphicDocument>();
    auto s = shape(3, CRectD(0, 0, 40, 40));
    // The manager's result is a temporary, so the shape has to hold its own reference to the free
    // form.
    s->setFreeForm(vesk::getGlobal<CFreeFormManager>()->createByName("freeform.star").get());
    doc->addElement(s);
    auto node = written(*doc);
    wxXmlNode* form = xml::findChild(xml::findChild(node.get(), "shape"), "free-form");
    // The name in the XML is exchanged for one the manager does not know. The shape still loads,
    // and the missing free form shows as an empty pointer and an empty list of points.
    form->DeleteAttribute("name");
    form->AddAttribute("name", "freeform.hexagon");
    auto back = readBack(node.get());
    auto* loaded = vesk::dynamicCast<CGraphicShape>(back->getElement(0));
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(loaded->getFreeForm());
    EXPECT_TRUE(loaded->getFreeFormPoints().empty());
    // Every pixel must stay fully transparent, so even a faint outline or fill would fail.
    const wxImage nothing = graphics::test::renderWithAlpha(back, 40, 40);
    for (int y = 0; y < nothing.GetHeight(); ++y)
        for (int x = 0; x < nothing.GetWidth(); ++x) ASSERT_EQ(nothing.GetAlpha(x, y), 0);

    // A flat outline (zero height) has no scale: no outline, nothing drawn.
    auto flat = vesk::create<CGraphicDocument>();
    auto points = vesk::create<CGraphicDocument>();
    points->addElement(CGraphicPoint::create({0, 0}));
    points->addElement(CGraphicPoint::create({10, 0}));
    auto star = vesk::getGlobal<CFreeFormManager>()->createByName("freeform.star");
    // The star serves as a container here: its own points are removed and two points on one
    // horizontal line take their place. Their height is 0, so no vertical factor can be worked out
    // for the 40 x 40 rectangle.
    star->getDocument()->clear();
    star->getDocument()->addElements(*points);
    auto s2 = shape(3, CRectD(0, 0, 40, 40));
    s2->setFreeForm(star.get());
    flat->addElement(s2);
    EXPECT_TRUE(s2->getFreeFormPoints().empty());
    const wxImage none = graphics::test::renderWithAlpha(flat, 40, 40);
    for (int y = 0; y < none.GetHeight(); ++y)
        for (int x = 0; x < none.GetWidth(); ++x) ASSERT_EQ(none.GetAlpha(x, y), 0);
}

TEST(Kinds, MirrorThatReachesItselfIsHandledOnce) {
    auto doc = vesk::create<CGraphicDocument>();
    auto rect = vesk::create<CGraphicRectangle>(CRectD(0, 0, 20, 10), *wxWHITE_PEN, *wxWHITE_BRUSH);
    auto mirror = vesk::create<CGraphicMirror>();
    mirror->setSize(20, 10);
    mirror->setCenter(10, 15);
    auto other = vesk::create<CGraphicMirror>();
    other->setSize(20, 10);
    other->setCenter(10, 15);
    auto shown = vesk::create<CGraphicDocument>();
    shown->addElement(rect);
    // This closes the first loop, since the mirror will show a document that contains the mirror
    // itself. The second loop runs through the other mirror, whose document holds the first one
    // again, so a check for direct self-reference would not be enough.
    shown->addElement(mirror);
    shown->addElement(other);
    mirror->setDocument(shown);
    auto second = vesk::create<CGraphicDocument>();
    // The second document leads back to the first mirror, which makes the longer loop: mirror,
    // shown document, other mirror, second document, mirror.
    second->addElement(mirror);
    other->setDocument(second);
    doc->addElement(rect);
    doc->addElement(mirror);
    // Painting, cloning, writing and replacing all end.
    graphics::test::renderWithAlpha(doc, 20, 20);
    // Cloning has to copy the mirror once in spite of the loops, so the copy has the same two
    // elements at the top level.
    auto copy = doc->clone();
    ASSERT_EQ(copy->getCount(), 2);
    auto node = written(*doc);
    EXPECT_TRUE(node->GetChildren());
    auto replacement = vesk::create<CGraphicRectangle>(CRectD(0, 0, 5, 5), *wxRED_PEN, *wxRED_BRUSH);
    // The rectangle is in the outer document and in the shown one. Replacing it has to go through
    // the mirror to reach the second place and still stop at the loop.
    doc->replaceElementEverywhere(rect, replacement);
    EXPECT_EQ(shown->getElement(0), replacement);
    // The mirrors and the documents refer to each other in a ring. Taking the documents away
    // breaks the ring, so the objects do not keep one another alive after the test.
    mirror->setDocument(nullptr);
    other->setDocument(nullptr);
}

TEST(Kinds, CopiesRepointMirrors) {
    auto doc = vesk::create<CGraphicDocument>();
    auto a = vesk::create<CGraphicRectangle>(CRectD(0, 0, 5, 5), *wxRED_PEN, *wxRED_BRUSH);
    auto b = vesk::create<CGraphicRectangle>(CRectD(5, 0, 5, 5), *wxRED_PEN, *wxRED_BRUSH);
    // This rectangle is shown by the mirror but is not added to the outer document, which makes it
    // the case without a counterpart when the document is copied.
    auto outside = vesk::create<CGraphicRectangle>(CRectD(9, 0, 5, 5), *wxRED_PEN, *wxRED_BRUSH);
    auto mirror = vesk::create<CGraphicMirror>();
    auto shown = vesk::create<CGraphicDocument>();
    shown->addElement(a);
    shown->addElement(b);
    shown->addElement(outside);
    mirror->setDocument(shown);
    doc->addElement(a);
    doc->addElement(b);
    doc->addElement(mirror);

    auto shared = vesk::create<CGraphicMirror>();
    // Assigning shares the shown document itself, while cloning the mirror below makes a new
    // document that lists the same original elements.
    shared->assignFrom(*mirror);
    EXPECT_EQ(shared->getDocument().get(), shown.get());
    const auto clonedElement = mirror->clone();
    auto* cloned = vesk::dynamicCast<CGraphicMirror>(clonedElement);
    EXPECT_NE(cloned->getDocument().get(), shown.get());
    EXPECT_EQ(cloned->getDocument()->getElement(0), a);

    // Copying the whole document goes further: inside the copied mirror, elements 0 and 1 are the
    // copies made in the same step. The outside rectangle was not copied, so the mirror keeps
    // pointing to the original.
    auto copy = doc->clone();
    auto* m = vesk::dynamicCast<CGraphicMirror>(copy->getElement(2));
    ASSERT_TRUE(m && m->getDocument());
    EXPECT_EQ(m->getDocument()->getElement(0), copy->getElement(0));
    EXPECT_EQ(m->getDocument()->getElement(1), copy->getElement(1));
    EXPECT_EQ(m->getDocument()->getElement(2), outside);
    auto replacement = vesk::create<CGraphicRectangle>(CRectD(0, 0, 1, 1), *wxRED_PEN, *wxRED_BRUSH);
    // The replacement is visible in the document and in the list shown by the mirror, since both
    // held the old element.
    doc->replaceElementEverywhere(b, replacement);
    EXPECT_EQ(doc->getElement(1), replacement);
    EXPECT_EQ(shown->getElement(1), replacement);
}

TEST(Kinds, PlaceholdersInTablesAndButtons) {
    auto doc = vesk::create<CGraphicDocument>();
    auto button = vesk::create<CGraphicStateButton>();
    button->setLabel("Play %TITLE%");
    doc->addElement(button);
    auto table = vesk::create<CGraphicTable>();
    table->insertColumns(0, 2, 30);
    table->addRow(10);
    auto text = vesk::create<CGraphicText>();
    text->setText("By %AUTHOR%", false);
    // The column comes first in getCell. With two columns and one row, (1, 0) is in range and the
    // reverse is not.
    table->getCell(1, 0)->setRichText(text->getRichTextBuffer());
    doc->addElement(table);
    CGraphicElementTextReplacer replacer;
    // Both placeholders are known for both elements, though each element contains just one of
    // them. A pair without a match does no harm, and the result is true when something was
    // replaced.
    replacer.add("%TITLE%", "Summer");
    replacer.add("%AUTHOR%", "Ann");
    EXPECT_TRUE(replacer.replaceIn(*button));
    EXPECT_EQ(button->getLabel(), "Play Summer");
    EXPECT_TRUE(replacer.replaceIn(*table));
    EXPECT_EQ(table->getCell(1, 0)->getRichText()->GetText(), "By Ann");
    // The replaced text must also leave the buffer marked as modified.
    EXPECT_TRUE(table->getCell(1, 0)->getRichText()->IsModified());
    button->setLabel("");
    // An empty label has nothing to replace, so the result is false.
    EXPECT_FALSE(replacer.replaceIn(*button));
}

TEST(Kinds, LayersForMenuPages) {
    CGraphicLayers layers;
    auto e = vesk::create<CGraphicPoint>();
    // The second request for layer kind 0 gets the layer opened by the first, so the count stays
    // at 1 and both elements land in it.
    layers.layerFor(0)->addElement(e);
    layers.layerFor(0)->addElement(e);
    EXPECT_EQ(layers.getCount(), 1);
    // Each request with 1 opens a new layer, which brings the count from 1 to 3. The request with
    // 0 after that opens a fourth instead of going back to the first, so the order of the requests
    // decides the layers.
    layers.layerFor(1)->addElement(e);
    layers.layerFor(1)->addElement(e);
    EXPECT_EQ(layers.getCount(), 3);
    layers.layerFor(0);
    EXPECT_EQ(layers.getCount(), 4);
    // The same element was added twice and is held twice, so a layer does not filter out
    // duplicates.
    EXPECT_EQ(layers.getLayer(0)->getElements().size(), 2u);
}

}  // namespace
