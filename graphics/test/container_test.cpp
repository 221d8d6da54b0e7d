// Graphic documents: element lists, boxes, searches, copies, rendering and the document XML.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <thread>

#include "graphics/GraphicContainer.h"
#include "graphics/SimpleElements.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "vesk/win32/MainThreadRunner.h"
#include "vesk/win32/System.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Builds small documents from blocks with known boxes and checks lists, bounds, copies, rendered
// pixels and the XML written and read back. CBlock counts its paint calls, which shows when a
// document skips an element, and CNestedRender starts a second render from inside a paint. Some
// tests depend on state shared by the whole process: the GUI thread that serves calls from a
// worker, and whatever one render leaves for the next.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_container_test"));

// Fills its box with white.
class CBlock : public CGraphicDummy {
public:
    void paint(const CPaintContext& context) override {
        // Counted before anything is drawn, so 0 means that the document never called this
        // element.
        ++paints;
        // The box is kept in document units; the context's matrix turns it into device pixels.
        const CRectD r = CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize()));
        context.dc->SetPen(*wxTRANSPARENT_PEN);
        // Pure blue, which lets the rendering test read the blue channel next to alpha.
        context.dc->SetBrush(wxBrush(wxColour(0, 0, 255)));
        context.dc->DrawRectangle(r.toWxRect());
    }
    vesk::P<CGraphicElement> clone() const override {
        // The copy is a CBlock too, so it paints the same way, but its own count starts at 0.
        auto copy = vesk::create<CBlock>();
        copy->assignFrom(*this);
        return copy;
    }
    int paints = 0;
};

vesk::P<CBlock> block(double cx, double cy, double w, double h) {
    auto b = vesk::create<CBlock>();
    b->setCenter(cx, cy);
    b->setSize(w, h);
    return b;
}

}  // namespace

TEST(GraphicContainer, ListsBoxesAndSearches) {
    auto doc = vesk::create<CGraphicDocument>();
    // A document without elements has an empty box, not an error.
    EXPECT_EQ(doc->getBoundingBox(), CRectD());
    auto a = block(10, 10, 20, 20);
    auto b = block(50, 40, 20, 20);
    doc->addElement(a);
    doc->addElement(b);
    // The same element may be listed twice; the list is now a, b, a.
    doc->addElement(a);
    // Block a covers 0 to 20 on both axes and b covers 40 to 60 by 30 to 50, so the union is 60 by
    // 50.
    EXPECT_EQ(doc->getBoundingBox(), CRectD(0, 0, 60, 50));
    // The last occurrence goes: a is still found at index 0. The document stays its listener as
    // long as one entry remains.
    EXPECT_TRUE(doc->removeElement(a));
    EXPECT_EQ(doc->indexOf(a), 0);
    EXPECT_EQ(doc->getCount(), 2);
    EXPECT_TRUE(a->hasListener(doc.get()));
    // Moving an element must reach the document's box: the centre at -10 less half the width of 20
    // gives -20.
    a->setCenter(-10, -10);
    EXPECT_EQ(doc->getBoundingBox().x, -20);

    // While an update is open the document paints nothing, so CBlock::paint is not reached before
    // the context gets its dc further down.
    doc->beginUpdate();
    CPaintContext context(nullptr, nullptr);
    doc->paint(context);
    EXPECT_EQ(a->paints, 0);
    doc->endUpdate();

    b->addTag("transparent-hit");
    b->setStyleBit20(true);
    context.matrix = CMatrixD::identity();
    // A memory dc needs a selected bitmap to work with; one pixel is enough for a hit test.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    context.dc = &dc;
    EXPECT_EQ(doc->elementAt(50, 40, context, 0xFFFF), b);
    // The mask 0x20 picks b, whose style bit was set above.
    EXPECT_EQ(doc->elementsInRect(0, 0, 100, 100, 0x20).size(), 1u);
    EXPECT_EQ(doc->getAllTags(), std::vector<wxString>{"transparent-hit"});

    doc->setContentBox(CRectD(0, 0, 10, 10));
    // Clearing drops the content box and the listener links as well as the elements. A link left
    // behind would keep a tied to a document that no longer lists it.
    doc->clear();
    EXPECT_FALSE(doc->hasContentBox());
    EXPECT_FALSE(a->hasListener(doc.get()));
}

TEST(GraphicContainer, FittingAndCopies) {
    auto doc = vesk::create<CGraphicDocument>();
    auto a = block(10, 10, 20, 20);
    doc->addElement(a);
    // The box of 20 by 20 at the origin is scaled by 2 and moved by 100, so the centre goes from
    // 10 to 10 * 2 + 100 = 120.
    doc->fitInto(CRectD(100, 100, 40, 40));
    EXPECT_EQ(a->getCenter(), CPointD(120, 120));
    EXPECT_EQ(a->getSize(), CPointD(40, 40));
    auto empty = vesk::create<CGraphicDocument>();
    // There is no size to divide by here; the call has to return without failing.
    empty->fitInto(CRectD(0, 0, 10, 10));

    doc->getXDatas()->setInt("dvd.color", 2);
    auto copy = doc->clone();
    ASSERT_EQ(copy->getCount(), 1);
    // A clone copies the elements and the extra data instead of sharing them, so a later change to
    // one document leaves the other alone.
    EXPECT_NE(copy->getElement(0), doc->getElement(0));
    EXPECT_EQ(copy->getElement(0)->getCenter(), CPointD(120, 120));
    EXPECT_EQ(copy->getXDatas()->getInt("dvd.color"), 2);
    EXPECT_NE(copy->getXDatas(), doc->getXDatas());
}

TEST(GraphicContainer, RenderingGivesAlphaFromTheMaskPass) {
    auto doc = vesk::create<CGraphicDocument>();
    // The two blocks fill opposite quarters of a 100 by 100 area: (20, 20) and (90, 90) lie inside
    // them, (80, 20) in an empty quarter.
    doc->addElement(block(25, 25, 50, 50));
    doc->addElement(block(75, 75, 50, 50));
    std::unique_ptr<wxBitmap> bitmap(CGraphicContainer::renderDocument(102, 102, doc, nullptr, false, {}, 0));
    const wxImage image = bitmap->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(20, 20), 255);
    EXPECT_EQ(image.GetBlue(20, 20), 255);
    EXPECT_EQ(image.GetAlpha(80, 20), 0);
    EXPECT_EQ(image.GetAlpha(90, 90), 255);

    // A box beyond any screen is left out, not handed to the drawing calls.
    auto huge = block(1e300, 0, 1e300, 5);
    doc->addElement(huge);
    std::unique_ptr<wxBitmap> again(CGraphicContainer::renderDocumentToBitmap(102, 102, CRectD(0, 0, 100, 100), doc,
                                                                             nullptr, false, {}, 0));
    EXPECT_EQ(huge->paints, 0);

    // A content box that needs a scale of 1e-34 renders nothing instead of asking wx for it.
    doc->setContentBox(CRectD(0, 0, 720, 5.7e33));
    std::unique_ptr<wxBitmap> tiny(CGraphicContainer::renderDocument(102, 102, doc, nullptr, false, {}, 0));
    EXPECT_EQ(tiny->ConvertToImage().GetAlpha(20, 20), 0);

    auto nothing = vesk::create<CGraphicDocument>();
    // An empty document still gives a bitmap of the requested size, fully transparent, not null.
    std::unique_ptr<wxBitmap> blank(CGraphicContainer::renderDocument(20, 10, nothing, nullptr, true, {}, 0));
    EXPECT_EQ(blank->GetWidth(), 20);
    EXPECT_EQ(blank->ConvertToImage().GetAlpha(5, 5), 0);
}

TEST(GraphicContainer, XmlKeepsOrderSharingAndExtraData) {
    auto doc = vesk::create<CGraphicDocument>();
    auto a = block(1, 2, 3, 4);
    a->setName("first");
    doc->addElement(a);
    doc->addElement(block(5, 6, 7, 8));
    // Listed a second time so that reading has to bring back one shared object, not two equal
    // ones.
    doc->addElement(a);
    doc->setContentBox(CRectD(0, 0, 640, 480));
    doc->getXDatas()->setString("title", "x");
    auto store = vesk::create<CBase64Resources>();
    wxXmlNode root(wxXML_ELEMENT_NODE, "graphic");
    doc->writeXml(&root, store.get());
    EXPECT_EQ(root.GetAttribute("version"), "1");
    ASSERT_TRUE(xml::findChild(&root, "xdata"));

    // Unknown names are skipped, "Table-Content" too; "DUMMY" is read.
    xml::appendElement(&root, "Table-Content");
    xml::appendElement(&root, "whatever");
    xml::appendElement(&root, "DUMMY");
    xml::appendElement(&root, "TEXT");
    auto back = vesk::create<CGraphicDocument>();
    // No element here needs stored pictures, so an empty resource object will do.
    back->readXml(&root, vesk::create<CBase64Resources>().get());
    // The three elements written above, then DUMMY and TEXT; the two unknown names take no place
    // in the list.
    ASSERT_EQ(back->getCount(), 5);
    EXPECT_EQ(back->getElement(4)->getType(), GT_TEXT);
    EXPECT_EQ(back->getElement(0), back->getElement(2));
    EXPECT_EQ(back->getElement(0)->getName(), "first");
    EXPECT_EQ(back->getContentBox(), CRectD(0, 0, 640, 480));
    EXPECT_EQ(back->getXDatas()->getNames().size(), 1u);
}

TEST(GraphicContainer, AFailedReadStillClosesItsUpdate) {
    wxXmlNode root(wxXML_ELEMENT_NODE, "graphic");
    // An element of this name makes the read throw after the document has opened its update.
    xml::appendElement(&root, "custom");
    auto doc = vesk::create<CGraphicDocument>();
    EXPECT_THROW(doc->readXml(&root, vesk::create<CBase64Resources>().get()), vesk::CException);
    // An update left open would keep the document from painting from then on.
    EXPECT_EQ(doc->getUpdateCount(), 0);

    // Two kinds under one id.
    wxXmlNode twice(wxXML_ELEMENT_NODE, "graphic");
    for (const char* kind : {"dummy", "arrow"}) {
        // An id seen again normally stands for the element already read, as in the shared case
        // above. Here the second node names another kind, so that element cannot stand for it and
        // the read throws.
        wxXmlNode* child = xml::appendElement(&twice, kind);
        child->AddAttribute("unique", "77");
        child->AddAttribute("type", kind);
    }
    EXPECT_THROW(doc->readXml(&twice, vesk::create<CBase64Resources>().get()), vesk::CException);
    EXPECT_EQ(doc->getUpdateCount(), 0);
}

TEST(GraphicContainer, OtherThreadsReadThroughTheGuiThread) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(block(1, 2, 3, 4));
    wxXmlNode root(wxXML_ELEMENT_NODE, "graphic");
    doc->writeXml(&root, vesk::create<CBase64Resources>().get());
    auto back = vesk::create<CGraphicDocument>();
    auto runner = vesk::getGlobal<vesk::win32::CMainThreadRunner>();
    std::atomic<bool> done{false};
    // The read on the worker is carried out by the GUI thread, which is this one. It must
    // therefore pump messages while it waits; joining at once would leave both threads waiting for
    // each other.
    std::thread worker([&] {
        back->readXml(&root, vesk::create<CBase64Resources>().get());
        // Set on the GUI thread, so the pump below still runs when this call is served.
        runner->run([&] { done = true; });
    });
    while (!done) vesk::win32::CSystem::pumpMessage();
    // Joined before back is looked at, and before the locals that the worker uses by reference go
    // away.
    worker.join();
    EXPECT_EQ(back->getCount(), 1);
}

namespace {

// Draws a picture of another document, rendered while the outer render paints.
class CNestedRender : public CGraphicElement {
public:
    explicit CNestedRender(const vesk::P<CGraphicContainer>& inner) : m_inner(inner) {
        // The box spans 45 to 105 by 10 to 50, clear of the blue rectangle in the outer document
        // and of the pixel (110, 50) that must stay transparent.
        setCenter(75, 30);
        setSize(60, 40);
    }
    // The copy shares the inner document instead of cloning it.
    vesk::P<CGraphicElement> clone() const override { return vesk::create<CNestedRender>(m_inner); }
    int getType() const override { return GT_RECTANGLE; }
    void paint(const CPaintContext& context) override {
        // The size of the outer render, so that the two could share pictures.
        std::unique_ptr<wxBitmap> picture(
            CGraphicContainer::renderDocumentToBitmap(122, 62, CRectD(0, 0, 120, 60), m_inner, nullptr, false, {1, 1}, 2));
        // Drawn at the origin without the context's matrix, and with its transparency. An opaque
        // copy would cover the blue rectangle painted before it.
        context.dc->DrawBitmap(*picture, 0, 0, true);
    }

private:
    vesk::P<CGraphicContainer> m_inner;
};

}  // namespace

// A render inside a render (an element drawing a picture of its own) leaves the outer one whole.
TEST(GraphicContainer, RenderDuringARenderKeepsTheOuterPicture) {
    auto inner = vesk::create<CGraphicDocument>();
    inner->addElement(vesk::create<CGraphicRectangle>(CRectD(50, 10, 40, 40), *wxGREEN_PEN, *wxGREEN_BRUSH));
    auto outer = vesk::create<CGraphicDocument>();
    outer->addElement(vesk::create<CGraphicRectangle>(CRectD(5, 10, 30, 30), *wxBLUE_PEN, *wxBLUE_BRUSH));
    outer->addElement(vesk::create<CNestedRender>(inner));
    // The second round would show anything the first one left behind.
    for (int run = 0; run < 2; ++run) {
        const wxImage image = graphics::test::renderWithAlpha(outer, 120, 60);
        // (20, 25) lies in the outer blue rectangle, (70, 30) in the inner green one and (110, 50)
        // in neither. Blue and green together prove that the inner render replaced neither the
        // colours nor the alpha of the outer one.
        EXPECT_GT(image.GetBlue(20, 25), 200) << run;
        EXPECT_EQ(image.GetAlpha(20, 25), 255) << run;
        EXPECT_GT(image.GetGreen(70, 30), 200) << run;
        EXPECT_EQ(image.GetAlpha(70, 30), 255) << run;
        EXPECT_EQ(image.GetAlpha(110, 50), 0) << run;
    }
}
