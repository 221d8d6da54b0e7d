// The common element: kind table, creation by name, common XML, hit and pixel tests; extra data.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <functional>

#include "graphics/GraphicElement.h"
#include "graphics/WXError.h"
#include "graphics/XData.h"
#include "graphics/Xml.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// This runs during static initialization, before the first test. Googletest takes ownership of the
// environment, so nothing here may delete it, and the variable exists only so the call can stand
// at namespace scope.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_element_test"));

// Paints its left half opaque.
class CHalfPainted : public CGraphicDummy {
public:
    void paint(const CPaintContext& context) override {
        ++paints;
        // With the identity matrix, centre (50, 50) and size (40, 20) give a box of x 30 to 70 and
        // y 40 to 60, so red covers x 30 to 50 and the rest stays unpainted.
        const CRectD r = CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize()));
        // An outline would add pixels around the box and blur the border between the painted and
        // the unpainted half.
        context.dc->SetPen(*wxTRANSPARENT_PEN);
        context.dc->SetBrush(*wxRED_BRUSH);
        context.dc->DrawRectangle(int(r.x), int(r.y), int(r.width / 2), int(r.height));
    }
    // Lets a test tell an answer taken from a kept pixel mask from one that needed a new paint.
    int paints = 0;
};

class CNamedFactory : public vesk::CObject, public virtual IGraphicElementFactory {
public:
    vesk::P<CGraphicElement> create(const wxString& name) override {
        return name == "skin-button" ? vesk::P<CGraphicElement>(vesk::create<CGraphicDummy>()) : nullptr;
    }
};

// Runs f and hands back the message of a CWXError, so that a failure can be compared as text.
// Exceptions of other types pass through, and "no error" shows that f returned normally.
wxString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const wxutil::CWXError& e) {
        return e.getMessage();
    }
    return "no error";
}

}  // namespace

TEST(GraphicElement, KindTableAndCreationByName) {
    EXPECT_EQ(GraphicTypeFromXml("TEXT"), 3);
    EXPECT_EQ(GraphicTypeToXml(17), "mirror");
    EXPECT_EQ(errorOf([] { GraphicTypeFromXml("table-content"); }), "GraphicTypeFromXml. Unknwown type:table-content");
    EXPECT_EQ(errorOf([] { GraphicTypeToXml(19); }), "GraphicTypeToXml. Unknwown type");
    EXPECT_EQ(errorOf([] { CSheetItemFormat::NewInstance("custom"); }), "CSheetItemFormat.NewInstance unknwown type");
    // This has to run before the factory is registered: the same name that fails here yields an
    // element three lines on.
    EXPECT_EQ(errorOf([] { CSheetItemFormat::NewInstance("skin-button"); }),
              "CSheetItemFormat.NewInstance unknwown type: skin-button");
    registerElementFactory(vesk::create<CNamedFactory>());
    EXPECT_TRUE(CSheetItemFormat::NewInstance("skin-button"));
    EXPECT_EQ(CSheetItemFormat::NewInstance("Dummy")->getType(), GT_DUMMY);
    EXPECT_EQ(createElementByType(GT_ARROW)->getDisplayName(), "Unknown");
    EXPECT_EQ(graphicTypeToDisplayText(GT_STATE_BUTTON), "Button");
    EXPECT_TRUE(isBuiltInType("state-button"));
    EXPECT_FALSE(getSharedObject());
    EXPECT_NE(createElementByType(GT_DUMMY)->getUniqueId(), createElementByType(GT_DUMMY)->getUniqueId());
    // Stores share only ids above 0.
    for (int i = 0; i < 200; ++i) ASSERT_GT(vesk::create<CGraphicDummy>()->getUniqueId(), 0);
}

TEST(GraphicElement, CommonXmlWritesOnlyWhatIsCarried) {
    auto element = vesk::create<CGraphicDummy>();
    element->setName("frame");
    element->setCenter(10, 20.5);
    element->setSize(30, 40);
    element->setRotation(45);
    element->setFlag(0, true);
    element->addTag("gone");
    // Adding and removing the same tag leaves an empty set, for which no "tags" child may be
    // written.
    element->removeTag("gone");
    // Group 0 is put beside group 3 to show that it does not survive the round trip: the element
    // read back holds {3} alone.
    element->addGroup(0);
    element->addGroup(3);
    element->setContentId("title");
    element->setContentIndex(2);
    wxXmlNode node(wxXML_ELEMENT_NODE, "dummy");
    element->writeXml(&node, nullptr);
    EXPECT_EQ(node.GetAttribute("name"), "frame");
    EXPECT_EQ(xml::findChild(&node, "center")->GetAttribute("y"), "20.5");
    EXPECT_EQ(node.GetAttribute("mirror-x"), "true");
    EXPECT_FALSE(node.HasAttribute("mirror-y"));
    EXPECT_FALSE(node.HasAttribute("modified"));
    EXPECT_EQ(xml::findChild(&node, "tags"), nullptr);
    EXPECT_EQ(node.GetAttribute("content-index"), "2");

    // Reading has to fall back to visible when the attribute is absent.
    node.DeleteAttribute("visible");
    // AddAttribute appends without replacing, and GetAttribute takes the first match, so the old
    // rotation must go first or the 400 would never be read.
    node.DeleteAttribute("rotation");
    node.AddAttribute("rotation", "400");
    auto back = vesk::create<CGraphicDummy>();
    back->readXml(&node, nullptr);
    EXPECT_TRUE(back->isVisible());
    // The angle is taken as written and is not wrapped to 40.
    EXPECT_EQ(back->getRotation(), 400);
    EXPECT_EQ(back->getGroups(), std::vector<int>{3});
    EXPECT_TRUE(back->getFlag(0));
    EXPECT_EQ(back->getCenter(), CPointD(10, 20.5));
    EXPECT_EQ(back->getContentId(), "title");
}

TEST(GraphicElement, HitAndPixelTests) {
    auto element = vesk::create<CHalfPainted>();
    element->setCenter(50, 50);
    element->setSize(40, 20);
    // The box spans x 30 to 70 and y 40 to 60, so (35, 45) is inside and (50, 65) is 5 below it. A
    // turn by 90 degrees makes it 20 wide and 40 high, y 30 to 70, and the second point falls
    // inside.
    EXPECT_TRUE(element->containsPoint(35, 45));
    EXPECT_FALSE(element->containsPoint(50, 65));
    element->setRotation(90);
    EXPECT_TRUE(element->containsPoint(50, 65));
    element->setRotation(0);

    // One pixel is enough to make the DC valid. The element lies wholly outside it, so the pixel
    // answers below cannot come from this bitmap.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    CPaintContext context(&dc, nullptr);
    context.matrix = CMatrixD::identity();
    // A point outside the box is answered without painting, which the count of 0 confirms.
    EXPECT_TRUE(element->isTransparentAt(5, 5, context));
    EXPECT_EQ(element->paints, 0);
    EXPECT_FALSE(element->isTransparentAt(35, 50, context));
    // x 65 is in the unpainted half. The count stays at 1 because both queries share one mask.
    EXPECT_TRUE(element->isTransparentAt(65, 50, context));
    EXPECT_EQ(element->paints, 1);
    element->dropPixelMask();
    EXPECT_FALSE(element->isTransparentAt(35, 50, context));
    EXPECT_EQ(element->paints, 2);
}

TEST(GraphicElement, CopiesAndOverlaps) {
    auto a = vesk::create<CGraphicDummy>();
    a->setCenter(1, 2);
    a->setSize(3, 4);
    a->addTag("x");
    a->addGroup(5);
    a->setTextId("t");
    a->setHint("not copied");
    // The clone carries geometry, tags, groups and text id, but gets its own unique id and no
    // hint.
    auto b = a->clone();
    EXPECT_EQ(b->getCenter(), CPointD(1, 2));
    EXPECT_TRUE(b->hasTag("x"));
    EXPECT_TRUE(b->sharesGroupWith(*a));
    EXPECT_EQ(b->getTextId(), "t");
    EXPECT_TRUE(b->getHint().empty());
    EXPECT_NE(b->getUniqueId(), a->getUniqueId());
    EXPECT_FALSE(a->overlaps(*b));

    auto arrow = vesk::create<CGraphicArrow>();
    arrow->setPoints({10, 10}, {0, 20});
    // The size is end minus start with its sign kept: 0 - 10 = -10 and 20 - 10 = 10, so the
    // arrow's direction is not lost.
    EXPECT_EQ(arrow->getSize(), CPointD(-10, 10));
    EXPECT_EQ(arrow->getFlags() & 0x11, 0);
}

TEST(XData, TypedValuesAndTheirXml) {
    auto data = CXDatas::create();
    data->setInt("dvd.color", 3);
    data->setString("name", "menu");
    data->setString("gone", "x");
    data->setString("gone", "");
    data->setValue("zero", vesk::create<CRectXData>(CRectD(0, 1, 2, 3)));
    // Four names were set but two count; an entry set to the empty string is gone, not kept as
    // empty.
    EXPECT_EQ(data->getNames().size(), 2u);
    // Asking for an int where a string is stored gives 0 and raises nothing.
    EXPECT_EQ(data->getInt("name"), 0);
    EXPECT_EQ(data->getInt("dvd.color"), 3);

    wxXmlNode node(wxXML_ELEMENT_NODE, "xdata");
    data->writeXml(&node, nullptr);
    const wxXmlNode* color = xml::findChild(&node, "dvd.color");
    ASSERT_TRUE(color);
    EXPECT_EQ(color->GetAttribute("type"), "int");
    EXPECT_EQ(color->GetAttribute("value"), "3");

    wxXmlNode* rect = xml::appendElement(&node, "r");
    rect->AddAttribute("type", "rect");
    xml::writeRectD(rect, "value", CRectD(0, 5, 6, 7));
    xml::appendElement(&node, "f")->AddAttribute("type", "float");
    xml::appendElement(&node, "i")->AddAttribute("type", "Int");
    auto back = CXDatas::create();
    back->readXml(&node, nullptr);
    EXPECT_EQ(back->getNames().size(), 3u);
    EXPECT_EQ(back->clone()->getNames().size(), 2u);

    // Both exact matches are replaced, while the lower-case %name% and the bare NAME must stay,
    // since case and percent signs both matter.
    wxString text = "Hello %NAME%, %name% NAME %NAME%";
    EXPECT_TRUE(replacePlaceholder(text, "NAME", "Ann"));
    EXPECT_EQ(text, "Hello Ann, %name% NAME Ann");
    wxString number = "%N%";
    replacePlaceholder(number, "N", 42);
    EXPECT_EQ(number, "42");
    // The text is "42" by now, so no placeholder is left and the result is false.
    EXPECT_FALSE(replacePlaceholder(number, "N", 1));
}
