// The graphic view: zoom, keys and wheel, layers, the document transform, scroll bars and transitions.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/scrolbar.h>

#include <clocale>
#include <fstream>
#include <stdexcept>

#include "graphics/Helpers.h"
#include "graphics/SimpleElements.h"
#include "graphics/SkinManager.h"
#include "vesk/gui/SkinProvider.h"
#include "graphics/components/CustomWxScrollBar.h"
#include "graphics/components/FadeTransition.h"
#include "graphics/components/View.h"
#include "graphics_test_support.h"
#include "pump_support.h"
#include "vesk/gui/WindowSystem.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Runs during static initialisation, because googletest has to know its environments before
// RUN_ALL_TESTS starts. The framework takes ownership of the object, so nothing here deletes it.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_view_test", true));

// Elements are added in the order of the list, so getElement(0) is the first rectangle given; the
// layer and preview tests rely on those indices. Without rectangles the page still has a content
// box, which is enough for the zoom and transform tests.
vesk::P<CGraphicContainer> pageWith(const CRectD& box, std::initializer_list<CRectD> rects = {}) {
    vesk::P<CGraphicContainer> doc(vesk::adopt(new CGraphicDocument()));
    doc->setContentBox(box);
    for (const CRectD& r : rects) {
        vesk::P<CGraphicElement> e(vesk::adopt(new CGraphicRectangle(r, *wxBLACK_PEN, *wxRED_BRUSH)));
        e->setFlags(e->getFlags() | 0x1);  // hit-testable
        doc->addElement(e);
    }
    return doc;
}

// Tests call the view's handlers and paint directly instead of waiting for the event loop, so
// results can be read right after a call. Only the tests about the timer or the real pointer pump
// events.
class View : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(500, 500));
        // A frame stretches a lone child: the view sits on a panel at its own size.
        panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 500));
        // With no border the client area is the full 420 by 420, the same size as the bitmap in
        // paintView, so pixel positions in an image equal client coordinates.
        view = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(420, 420), nullptr, wxBORDER_NONE);
        view->SetSize(0, 0, 420, 420);
        frame->Show();
    }
    // Destroying the frame also destroys its panel and each view below it. For that reason tests
    // can create further views on the panel without deleting them, and a test may destroy a view
    // itself first.
    void TearDown() override { frame->Destroy(); }
    void pump() {
        wxTheApp->ProcessPendingEvents();
    }
    // The modifiers are a set of wxMOD bits, and each one is copied into the event by hand, so
    // wxMOD_NONE clears all three. The pump afterwards lets anything the handler queued take
    // effect before the test reads the zoom.
    void key(int code, int modifiers) {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = code;
        e.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        e.m_altDown = (modifiers & wxMOD_ALT) != 0;
        e.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        view->onKeyDown(e);
        pump();
    }
    // One notch is a rotation of 120 at a delta of 120. The sign matters: -120 with control zooms
    // in, +120 zooms out. The position (100, 100) lies inside the view.
    void wheel(int rotation, bool control) {
        wxMouseEvent e(wxEVT_MOUSEWHEEL);
        e.m_wheelRotation = rotation;
        e.m_wheelDelta = 120;
        e.m_controlDown = control;
        e.m_x = 100;
        e.m_y = 100;
        view->onMouseEvent(e);
    }
    wxImage paintView() {
        wxBitmap target(420, 420, 24);
        {
            // The inner scope ends the memory DC before the conversion, since a bitmap should not
            // be read while it is still selected into a DC.
            wxMemoryDC dc(target);
            view->paint(dc);
        }
        return target.ConvertToImage();
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    CView* view = nullptr;
};

TEST_F(View, ZoomStepsStopAtTheLimitsAndZoomAllReturns) {
    // From 1, the two steps in reach 3. On the way out the first step halves 1 to 0.5 and the
    // second leaves it there, where another halving would give 0.25.
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->zoomInAt(CPointD(0, 0));
    view->zoomInAt(CPointD(0, 0));
    EXPECT_DOUBLE_EQ(view->getZoom(), 3.0);
    view->zoomAll();
    view->zoomOutAt(CPointD(0, 0));
    view->zoomOutAt(CPointD(0, 0));
    EXPECT_DOUBLE_EQ(view->getZoom(), 0.5);
    view->zoomAll();
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    // At zoom 1 the view area is the whole content box again, so zoomAll must undo the area as
    // well as the number.
    const CRectD area = view->getViewArea(false);
    EXPECT_DOUBLE_EQ(area.width, 200);
    EXPECT_DOUBLE_EQ(area.height, 100);
}

TEST_F(View, AnAnchoredZoomKeepsThePointUnderThePointer) {
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->updateTransform();
    // One anchor lies above and left of the view's centre (210, 210), the other below and right of
    // it, so a zoom that merely kept the centre fixed would fail for both.
    for (CPointD anchor : {CPointD(100, 150), CPointD(330, 260)}) {
        view->zoomAll();
        const CPointD before = view->screenToDocument(anchor);
        // The document point under the anchor is taken before the zoom and mapped back after it.
        // It has to land within half a pixel of where it started.
        view->setZoom(2.0, anchor);
        const CPointD back = view->documentToScreen(before);
        EXPECT_NEAR(back.x, anchor.x, 0.5);
        EXPECT_NEAR(back.y, anchor.y, 0.5);
    }
}

TEST_F(View, AcceleratorsFireOnExactlyTheirModifiers) {
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    key('U', wxMOD_CONTROL);
    EXPECT_DOUBLE_EQ(view->getZoom(), 2.0);
    // Letter case must not matter: 'U' takes the zoom from 1 to 2 and 'u' from 2 to 3. Ctrl+J then
    // halves 3 to 1.5, a value no zoom-in step here produces, so a stray step below would show.
    key('u', wxMOD_CONTROL);
    EXPECT_DOUBLE_EQ(view->getZoom(), 3.0);
    key('J', wxMOD_CONTROL);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.5);
    key('U', wxMOD_NONE);
    key('U', wxMOD_ALT);
    // An extra modifier has to block the command just as a missing one does; matching only the
    // control bit would let Ctrl+Shift+U through.
    key('U', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.5);
    key(WXK_F8, wxMOD_CONTROL);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.5);
    key(WXK_F8, wxMOD_NONE);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    EXPECT_EQ(view->getCommandLabel(6099, "Ctrl+U"), "Zoom In\tCtrl+U");
    // A command id without a name still yields the tab and the shortcut. In wx menu labels the
    // text after the tab is the accelerator.
    EXPECT_EQ(view->getCommandLabel(1, "F2"), "\tF2");
}

TEST_F(View, ZoomMenuItemsCarryTheirAcceleratorsAndVanishInRulerModeOne) {
    wxMenu menu;
    EXPECT_EQ(view->appendViewMenuItems(&menu), vesk::gui::dpiScale(16));
    ASSERT_EQ(menu.GetMenuItemCount(), 3u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), 6101);
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabel(), "Zoom In\tCtrl+U");
    EXPECT_EQ(menu.FindItemByPosition(2)->GetItemLabel(), "Zoom Out\tCtrl+J");
    // Mode 1 on the ruler parameter withdraws the zoom commands, so a menu filled afterwards stays
    // empty. The first menu keeps its items, hence the second one for this check.
    auto param = vesk::create<CRulerParam>();
    param->mode = 1;
    view->setRulerParam(param);
    wxMenu none;
    view->appendViewMenuItems(&none);
    EXPECT_EQ(none.GetMenuItemCount(), 0u);
}

TEST_F(View, TheWheelZoomsOnlyWithControl) {
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    wheel(-120, false);
    wheel(120, false);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    // Rolling by a negative amount zooms in, from 1 to 2, and the opposite notch halves it back to
    // 1.
    wheel(-120, true);
    EXPECT_DOUBLE_EQ(view->getZoom(), 2.0);
    wheel(120, true);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
}

TEST_F(View, RulerModeOneOffersNoZoomAndScalesByTheZoom) {
    auto param = vesk::create<CRulerParam>();
    param->mode = 1;
    view->setRulerParam(param);
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    // An empty accelerator list explains why Ctrl+U has no effect below. The wheel is checked
    // separately, as it does not pass through that list.
    std::vector<AcceleratorEntry> entries;
    view->addAccelerators(entries);
    EXPECT_TRUE(entries.empty());
    key('U', wxMOD_CONTROL);
    wheel(-120, true);
    EXPECT_DOUBLE_EQ(view->getZoom(), 1.0);
    // Setting the zoom from code still works in mode 1; what is withdrawn is the user's way to
    // change it. The middle double click must therefore leave the 2.0 alone.
    view->setZoom(2.0);
    wxMouseEvent middle(wxEVT_MIDDLE_DCLICK);
    view->onMiddleDClick(middle);
    EXPECT_DOUBLE_EQ(view->getZoom(), 2.0);
    view->updateTransform();
    // The scale here is the zoom itself, so one document unit covers two pixels. Fitting the 200
    // by 100 page to the window would give a different factor.
    EXPECT_DOUBLE_EQ(view->getTransform().getScaleX(), 2.0);
}

TEST_F(View, AnEmptyViewAreaDrawsAtScaleOne) {
    // This document gets no content box, so fitting it to the window would divide by an empty
    // size. The transform has to fall back to scale 1, and the paint has to get through without
    // failing.
    view->setDocument(vesk::adopt<CGraphicContainer>(new CGraphicDocument()));
    view->updateTransform();
    EXPECT_DOUBLE_EQ(view->getTransform().getScaleX(), 1.0);
    paintView();
}

// The offset is the place in the window where the document's origin should land for that
// alignment.
struct AlignmentCase {
    int alignment;
    CPointD offset;
};

TEST_F(View, AlignmentsMarginsAndReservedCaption) {
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->setFixedDrawingRect(CRectD(0, 0, 400, 400));
    // The fit leaves 2 of the 400 pixels free, and the width decides: 398 / 200 = 1.99 is smaller
    // than 398 / 100 = 3.98. The page then covers 398 by 199 pixels.
    const double s = 398.0 / 200;
    // With s = 1.99, alignment 0 centres the page at (1, 100.5), 1 and 2 put it in the top left
    // corner, 3 moves it to the right edge at x = 2, and 4 keeps it left but centres it vertically
    // at y = 100.5.
    const AlignmentCase cases[] = {
        {0, {200 - s * 100, 200 - s * 50}}, {1, {0, 0}}, {2, {0, 0}}, {3, {400 - s * 200, 0}}, {4, {0, 200 - s * 50}},
    };
    for (const auto& c : cases) {
        view->setAlignment(c.alignment);
        // There is no updateTransform call in this loop, so the new alignment must already be
        // reflected in the matrix that is returned.
        const CMatrixD m = view->getTransform();
        EXPECT_NEAR(m.getScaleX(), s, 1e-9) << c.alignment;
        const CPointD origin = CMatrixD::transformPoint(m, CPointD(0, 0));
        EXPECT_NEAR(origin.x, c.offset.x, 1e-9) << c.alignment;
        EXPECT_NEAR(origin.y, c.offset.y, 1e-9) << c.alignment;
    }
    view->setAlignment(1);
    ViewMargins margins;
    // Left and right margins take 20 pixels from the width, giving (400 - 20 - 2) / 200 = 1.89.
    // The top margin does not limit the scale, since the height would still allow 3.78, and the
    // origin moves right by the left margin of 10.
    margins.left = 10;
    margins.top = 20;
    margins.right = 10;
    view->setMargins(margins);
    view->updateTransform();
    EXPECT_NEAR(CMatrixD::transformPoint(view->getTransform(), CPointD(0, 0)).x, 10, 1e-9);
    EXPECT_NEAR(view->getTransform().getScaleX(), 378.0 / 200, 1e-9);

    // Room for the caption: a tall page shrinks by the band's 22 pixels.
    view->setMargins(ViewMargins());
    view->setDocument(pageWith(CRectD(0, 0, 100, 200)));
    view->setCaptionVisible(true);
    view->setCaptionText("hint");
    view->updateTransform();
    EXPECT_NEAR(view->getTransform().getScaleX(), 398.0 / 200, 1e-9);
    // While texts are overlaid the caption lies over the page and costs no room, so the scale
    // stays 1.99. With overlaying off the band is reserved and the scale drops to 376 / 200 =
    // 1.88. The page is 100 by 200 so that the height decides.
    view->setOverlayTexts(false);
    view->updateTransform();
    EXPECT_NEAR(view->getTransform().getScaleX(), (400.0 - 22 - 2) / 200, 1e-9);
}

TEST_F(View, ScrollIntoViewMovesTheAreaByTheOverhang) {
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->setFixedDrawingRect(CRectD(0, 0, 400, 400));
    // At zoom 2 only part of the page is visible, which leaves room to scroll to the right.
    view->setZoom(2.0);
    const CRectD before = view->getVisibleDocumentRect();
    // The target starts 5 units past the right edge and is 10 wide, so its far side overhangs by
    // 15. The area should move by exactly that much and no further, without centring the target.
    view->scrollIntoView(CRectD(before.x + before.width + 5, before.y, 10, 10));
    const CRectD after = view->getVisibleDocumentRect();
    EXPECT_NEAR(after.x + after.width, before.x + before.width + 15, 1e-6);
    // This rectangle already lies wholly inside the visible area, so nothing may move.
    view->scrollIntoView(CRectD(after.x + 1, after.y + 1, 2, 2));
    EXPECT_NEAR(view->getVisibleDocumentRect().x, after.x, 1e-9);
}

// Appends its number to a shared log instead of drawing, which turns the paint order into a list
// that can be compared. The log is held by reference, so no paint may reach a recorder after its
// vector is gone.
class Recorder : public vesk::CObject, public virtual IPainter {
public:
    Recorder(std::vector<int>& log, int name) : m_log(log), m_name(name) {}
    void paint(IView*, const CPaintContext&) override { m_log.push_back(m_name); }

private:
    std::vector<int>& m_log;
    int m_name;
};

TEST_F(View, LayersPaintAndHitInTheirOrder) {
    std::vector<int> log;
    auto doc = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 200, 100)});
    view->setDocument(doc);
    view->setOverlayPainter(vesk::adopt<IPainter>(new Recorder(log, 100)));
    // Nothing has been painted yet, so the log size adds 0 and each name is just ten times its
    // level. Dividing by 10 later gives the level back. Level -1 is added after the first 0 and is
    // expected after it too: non-positive levels are not sorted.
    for (int level : {1, 0, -1, 0, 1, 5})
        view->addPainterLayer(level, vesk::adopt<IPainter>(new Recorder(log, level * 10 + int(log.size()))));
    paintView();
    // Levels <= 0 in the order added, then > 0, then the overlay.
    const std::vector<int> expected = {0, -10, 0, 10, 10, 50, 100};
    // A fatal check, because the loop below indexes both vectors by the log's length.
    ASSERT_EQ(log.size(), expected.size());
    for (size_t i = 0; i < log.size(); ++i) EXPECT_EQ(log[i] / 10, expected[i] / 10) << i;

    // From here on the test is about hit testing. The recorders go, so that only document layers
    // compete with the main document.
    view->removeAllLayers();
    view->updateTransform();
    auto below1 = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 200, 100)});
    auto below2 = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 200, 100)});
    auto zero1 = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 200, 100)});
    auto zero2 = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 200, 100)});
    auto hidden = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 200, 100)});
    CPaintContext context(nullptr, nullptr);
    context.matrix = view->getTransform();
    // The middle of the page is covered by the single rectangle of each document, so every visible
    // one could answer. Which element comes back therefore shows the priority alone.
    const CPointD at = view->documentToScreen(CPointD(100, 50));
    // The raw pointer outlives the temporary smart pointer because the documents held by this test
    // keep their elements alive. It is only compared.
    auto hit = [&] { return view->hitTest(at.x, at.y, context, 0x11).get(); };
    view->addDocumentLayer(-1, below1, nullptr, false);
    view->addDocumentLayer(-1, below2, nullptr, false);
    EXPECT_EQ(hit(), doc->getElement(0).get());
    // Layers below 0 come after the main document, so its element must be hidden before they can
    // answer.
    doc->getElement(0)->setVisible(false);
    EXPECT_EQ(hit(), below1->getElement(0).get());  // below 0: the earlier first
    view->addDocumentLayer(0, zero1, nullptr, false);
    view->addDocumentLayer(0, zero2, nullptr, false);
    doc->getElement(0)->setVisible(true);
    EXPECT_EQ(hit(), zero2->getElement(0).get());  // at >= 0: the later first, before the document
    const int index = view->addDocumentLayer(3, hidden, nullptr, false);
    // The returned index addresses the entry in getLayers(). At level 3 and added last, this layer
    // would be hit first if it were visible, so the unchanged answer shows that hidden layers are
    // skipped.
    view->getLayers()[size_t(index)].visible = false;
    EXPECT_EQ(hit(), zero2->getElement(0).get());
    view->removeLayer(zero2.get());
    EXPECT_EQ(hit(), zero1->getElement(0).get());
    view->removeLayer(zero2.get());  // no longer held: nothing changes
    // The four left are below1, below2, zero1 and the hidden one: a layer that is not visible
    // still counts as held.
    EXPECT_EQ(view->getLayers().size(), 4u);
}

TEST_F(View, BorderNoneDrawsNoFrameAndDoesNotInset) {
    EXPECT_DOUBLE_EQ(view->getClientArea().x, 0);
    EXPECT_DOUBLE_EQ(view->getClientArea().width, 420);
    // Both colours are the same green, so the canvas is one solid colour and any pixel that is not
    // full green must come from something else, such as a frame.
    view->setCanvasStyle(CColourFill(*wxGREEN, *wxGREEN, 0));
    EXPECT_EQ(paintView().GetGreen(0, 200), 255);

    auto* framed = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(100, 100), nullptr, wxBORDER_SIMPLE);
    framed->SetSize(100, 100);
    EXPECT_DOUBLE_EQ(framed->getClientArea().x, 1);
    framed->setCanvasStyle(CColourFill(*wxGREEN, *wxGREEN, 0));
    // The bitmap takes the real client size, which depends on how the platform applies the border,
    // so that column 0 is the view's own first column.
    const wxSize size = framed->GetClientSize();
    wxBitmap target(size.GetWidth(), size.GetHeight(), 24);
    {
        wxMemoryDC dc(target);
        framed->paint(dc);
    }
    const wxImage image = target.ConvertToImage();
    // The view draws its frame in the outermost column, so that pixel may not be canvas green.
    // Five pixels in, the canvas must show again.
    EXPECT_NE(image.GetGreen(0, size.GetHeight() / 2), 255);
    EXPECT_EQ(image.GetGreen(5, size.GetHeight() / 2), 255);
}

TEST_F(View, CaptionMarkersAreRemovedAndSetTheWeight) {
    // Each marker ends a run and vanishes from the text, an image marker included: "Drag " and "to
    // " are separate runs although no font marker stands between them. Keywords match in either
    // case, as LIGHT and bold show. Text after the last marker, here "!", forms the fifth run.
    auto runs = CView::parseCaption("Drag img[key.png]to font[LIGHT]move font[odd]now font[bold]!", wxFONTWEIGHT_NORMAL);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[4].first, wxFONTWEIGHT_BOLD);
    EXPECT_EQ(runs[0].second, "Drag ");
    EXPECT_EQ(runs[1].second, "to ");
    EXPECT_EQ(runs[2].first, wxFONTWEIGHT_LIGHT);
    EXPECT_EQ(runs[2].second, "move ");
    EXPECT_EQ(runs[3].first, wxFONTWEIGHT_LIGHT);  // an unknown keyword keeps the weight
    EXPECT_EQ(runs[3].second, "now ");
}

TEST_F(View, TheCaptionBandIsRedAndTranslucent) {
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->setCaptionVisible(true);
    view->setCaptionText("x");
    const wxImage image = paintView();
    // White under red at alpha 150.
    const int expectedGB = 255 - 150 * 255 / 255;
    // The band sits at the bottom but moves to the top while the pointer is near it, and this test
    // does not control the pointer, so either end is accepted. Column 300 is meant to miss the
    // caption's text.
    const bool atBottom = image.GetRed(300, 410) == 255 && std::abs(image.GetGreen(300, 410) - expectedGB) <= 2;
    const bool atTop = image.GetRed(300, 10) == 255 && std::abs(image.GetGreen(300, 10) - expectedGB) <= 2;
    EXPECT_TRUE(atBottom || atTop);
}

TEST_F(View, InvertedScrollingShowsTheBottomWithTheThumbAtTheTop) {
    view->setScrollBarMode(3);
    view->setDocument(pageWith(CRectD(0, 0, 200, 400)));
    view->setFixedDrawingRect(CRectD(0, 0, 400, 400));
    // At zoom 2 the page of height 400 no longer fits the drawing rectangle, so the vertical bar
    // has something to scroll and must be enabled.
    view->setZoom(2.0);
    paintView();
    view->updateScrollBars();
    ASSERT_TRUE(view->getVerticalBar()->IsEnabled());
    view->setVerticalScrollInverted(true);
    view->updateScrollBars();
    // The thumb is put at 0 in both halves of the test and the same event is sent. Only the
    // inversion differs: inverted, the visible area ends at the page's bottom, 400; otherwise it
    // starts at 0.
    view->setVerticalScrollPosition(0);
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, CView::kVerticalBar, 0, wxVERTICAL);
    view->onScroll(event);
    const CRectD visible = view->getVisibleDocumentRect();
    EXPECT_NEAR(visible.y + visible.height, 400, 1.5);
    view->setVerticalScrollInverted(false);
    view->setVerticalScrollPosition(0);
    view->onScroll(event);
    EXPECT_NEAR(view->getVisibleDocumentRect().y, 0, 1.5);
}

TEST_F(View, TransitionsRunTenStepsAndKeepTheViewArea) {
    auto next = pageWith(CRectD(0, 0, 200, 100));
    // The view has no document yet, so there is nothing to fade from and the request must not
    // leave a pending transition.
    view->startTransition(next, vesk::adopt<CTransitionController>(new CFadeTransitionController()));
    EXPECT_FALSE(view->isTransitionPending());

    auto first = pageWith(CRectD(0, 0, 200, 100));
    view->setDocument(first);
    // A view area smaller than the page is set on purpose, so that the check after the fade can
    // tell a kept area from one reset to the new document's full box.
    view->setViewArea(CRectD(10, 10, 100, 50));
    vesk::P<CTransitionController> fade(vesk::adopt(new CFadeTransitionController()));
    view->startTransition(next, fade);
    EXPECT_TRUE(view->isTransitionPending());
    paintView();  // launches it with one step
    EXPECT_TRUE(view->isTransitionRunning());
    int ticks = 0;
    // The bound of 20 keeps a transition that never finishes from hanging the test; the count
    // below then fails instead.
    while (view->isTransitionRunning() && ticks < 20) {
        view->onTransitionTick();
        ++ticks;
    }
    EXPECT_EQ(ticks, 10);  // nine more steps, then the tick that sees it finished
    EXPECT_EQ(view->getDocument().get(), next.get());
    EXPECT_DOUBLE_EQ(view->getViewArea(false).x, 10);
    EXPECT_DOUBLE_EQ(view->getViewArea(false).width, 100);

    // Back to idle from pending and from running.
    view->startTransition(first, vesk::adopt<CTransitionController>(new CFadeTransitionController()));
    // Stopping before the first paint drops the request. The running case below is stopped after a
    // paint has launched it.
    view->stopTransition();
    EXPECT_FALSE(view->isTransitionPending());
    view->startTransition(first, vesk::adopt<CTransitionController>(new CFadeTransitionController()));
    paintView();
    view->stopTransition();
    EXPECT_FALSE(view->isTransitionRunning());
    // Neither of the two stopped transitions may install its target, so the document from the
    // completed fade is still shown.
    EXPECT_EQ(view->getDocument().get(), next.get());

    // Destroyed mid-fade.
    view->beginTransition(vesk::adopt<CTransitionController>(new CFadeTransitionController()));
    view->runTransition();
    EXPECT_TRUE(view->isTransitionRunning());
    // A child window is deleted at once by Destroy, here while the fade is still running, so its
    // destructor has to cope with a live transition. The pointer is cleared because TearDown needs
    // only the frame.
    view->Destroy();
    view = nullptr;
}

// Unlike the test above, no tick is called by hand. A paint launches the fade, and the view's own
// timer has to bring in the new document within five seconds of event processing.
TEST_F(View, TheTransitionTimerEndsTheFadeByItself) {
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    auto next = pageWith(CRectD(0, 0, 200, 100));
    view->startTransition(next, vesk::adopt<CTransitionController>(new CFadeTransitionController()));
    view->Refresh();
    view->Update();
    paintView();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return view->getDocument().get() == next.get(); }, 5000, false));
}

TEST_F(View, ABrokenScrollBarSkinGivesWxBars) {
    const wxString folder = wxFileName::CreateTempFileName("viewskin");
    // CreateTempFileName makes a file in order to reserve the name, so the file must go before a
    // folder can take its place.
    wxRemoveFile(folder);
    wxMkdir(folder);
    // The stream is a temporary and closes at the end of the statement, so the skin is completely
    // written before the view looks for it.
    std::ofstream(wxFileName(folder, "scrollbar.xml").GetFullPath().ToStdString()) << "<scrollbar><vertical/></scrollbar>";
    vesk::P<CSkinManager>& manager = vesk::getGlobal<CSkinManager>();
    if (!manager) createSkinManager(manager);
    // The skin manager is global and shared with the other tests in the process, so its folder is
    // saved here and put back at the end.
    const wxFileName saved = manager->getArtFolder();
    manager->setArtFolder(wxFileName::DirName(folder));
    // Silences wx log messages until the end of the test, since loading the incomplete skin may
    // report errors.
    wxLogNull quiet;
    // The bars already exist when the constructor returns, so the folder has to be set before this
    // line. An unusable skin must give both directions a standard wxScrollBar rather than a failed
    // view.
    auto* other = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
    EXPECT_NE(dynamic_cast<wxScrollBar*>(other->getVerticalBar()), nullptr);
    EXPECT_NE(dynamic_cast<wxScrollBar*>(other->getHorizontalBar()), nullptr);
    manager->setArtFolder(saved);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// A skin with a palette colours the rulers: background from colour 2, text and highlight from colour 0.
TEST_F(View, RulersTakeTheSkinsPaletteWhenItHasOne) {
    class CPalette : public vesk::CObject, public virtual vesk::gui::IBaseSkinProvider {
    public:
        // Colours are packed with red in the low byte, so 0x332211 is red 0x11, green 0x22, blue
        // 0x33. Ids other than 0 and 2 give magenta, which makes a ruler that asks for the wrong
        // id fail the comparison.
        uint32_t getColour(int id) override { return id == 0 ? 0x332211u : id == 2 ? 0x665544u : 0xFF00FFu; }
        vesk::gui::SkinImageInfo getImage(int) override { return {}; }
        int getSize(int) override { return 0; }
        vesk::gui::SkinFontInfo getFont(int) override { return {}; }
    };
    vesk::P<CSkinManager>& manager = vesk::getGlobal<CSkinManager>();
    if (!manager) createSkinManager(manager);
    // This copy of the smart pointer keeps the provider alive while the manager holds none or a
    // test palette.
    const auto saved = manager->getSkinProvider();
    manager->setSkinProvider(nullptr);
    auto* plain = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
    EXPECT_EQ(plain->getRulerParam()->getBackgroundColour(), *wxWHITE);
    EXPECT_EQ(plain->getRulerParam()->getTextColour(), *wxBLACK);
    manager->setSkinProvider(vesk::create<CPalette>());
    auto* skinned = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
    // The provider is restored before the colours are checked, so the rulers must have taken them
    // over during construction.
    manager->setSkinProvider(saved);
    EXPECT_EQ(skinned->getRulerParam()->getBackgroundColour(), wxColour(0x44, 0x55, 0x66));
    EXPECT_EQ(skinned->getRulerParam()->getTextColour(), wxColour(0x11, 0x22, 0x33));
    EXPECT_EQ(skinned->getRulerParam()->getHighlightColour(), wxColour(0x11, 0x22, 0x33));

    // A skin that lacks one of them (the provider raises) leaves the plain rulers and the view is made.
    class CNoPalette : public CPalette {
    public:
        uint32_t getColour(int id) override {
            // Colour 0 is still available and only colour 2 raises. The text must nevertheless
            // stay black below, so a half-read palette may not leak into the rulers.
            if (id == 2) throw std::out_of_range("invalid map<K, T> key");
            return CPalette::getColour(id);
        }
    };
    manager->setSkinProvider(vesk::create<CNoPalette>());
    CView* lacking = nullptr;
    EXPECT_NO_THROW(lacking = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(100, 100)));
    // Restored ahead of the fatal check, so a failure there cannot leave the palette installed for
    // later tests.
    manager->setSkinProvider(saved);
    ASSERT_TRUE(lacking);
    EXPECT_EQ(lacking->getRulerParam()->getBackgroundColour(), *wxWHITE);
    EXPECT_EQ(lacking->getRulerParam()->getTextColour(), *wxBLACK);
}

TEST_F(View, CanvasKindsMatchTheirGoldens) {
    auto doc = pageWith(CRectD(0, 0, 200, 100), {CRectD(20, 20, 160, 60)});
    view->setDocument(doc);
    wxImage tile(24, 24);
    // Red grows with x and blue with y, so a flipped, turned or shifted tile changes the picture.
    // The largest value is 23 * 10 = 230 and fits a byte.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) tile.SetRGB(x, y, (unsigned char)(x * 10), 120, (unsigned char)(y * 10));
    const std::pair<CColourFill, const char*> cases[] = {
        {CColourFill(wxColour(218, 235, 253), wxColour(173, 206, 237), 0), "view_canvas_gradient"},
        {CColourFill(wxColour(255, 255, 255), wxColour(200, 200, 200), 1), "view_canvas_checkerboard"},
        {CColourFill(wxBitmap(tile)), "view_canvas_bitmap"},
    };
    for (const auto& [fill, name] : cases) {
        view->setCanvasStyle(fill);
        graphics::test::expectMatchesGolden(paintView(), name);
    }
}

TEST_F(View, PixelRulersWithTheHighlightMatchTheGolden) {
    auto param = vesk::create<CRulerParam>();
    param->mode = 1;
    // Gives the highlighted stretch a colour of its own. The range set below equals the page's
    // rectangle, so the marked part of the rulers should line up with it.
    param->highlight = wxColour(255, 220, 120);
    view->setRulerParam(param);
    view->setDocument(pageWith(CRectD(0, 0, 300, 200), {CRectD(20, 20, 100, 60)}));
    view->setRulersVisible(true);
    view->setHighlightRange(CRectD(20, 20, 100, 60));
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    graphics::test::expectMatchesGolden(paintView(), "view_rulers_pixel");
}

// Records each control the view reports as entered, in order. The override does not call the base,
// and the pointers are only compared, so the controls need not be owned here.
class HoverView : public CView {
public:
    using CView::CView;
    void onControlEntered(wxMouseEvent&, CGraphicControl* control) override { entered.push_back(control); }
    std::vector<CGraphicControl*> entered;
};

TEST_F(View, ThePointerHoversScreenControlsAndLeavingClearsThem) {
    auto* hv = new HoverView(panel, wxID_ANY, wxDefaultPosition, wxSize(300, 300), nullptr, wxBORDER_NONE);
    hv->SetSize(0, 0, 300, 300);
    hv->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    vesk::P<CGraphicScreenControls> controls(vesk::adopt(new CGraphicScreenControls()));
    vesk::P<CGraphicScreenButton> button(vesk::adopt(new CGraphicScreenButton(hv, 5000, 0)));
    button->setSize(60, 20);
    // The negative centre is measured from the far edges that the anchors select, so the button
    // lies in the lower right corner.
    button->setCenter(-40, -20);
    button->setAnchors(0x2 | 0x8);
    button->setFadeOnChange(0);
    controls->addElement(button);
    hv->addEditDocumentLayer(99, controls, false);
    const CPointD at = hv->getScreenControlPosition(button.get());
    // The usable area starts at 4 and is 300 - 2 * 4 = 292 wide, so its right edge is at 296.
    // Going 40 left to the centre and half the width, 30, further gives x = 226; the same steps
    // vertically give y = 266.
    EXPECT_DOUBLE_EQ(at.x, 4 + 292 - 40 - 30);
    EXPECT_DOUBLE_EQ(at.y, 4 + 292 - 20 - 10);

    wxMouseEvent move(wxEVT_MOTION);
    move.m_x = int(at.x) + 5;
    move.m_y = int(at.y) + 5;
    hv->onMotion(move);
    // Bit 0x4 in the button's flags is the hover state: set while the pointer is over it and
    // cleared once it leaves the button or the window.
    EXPECT_TRUE(button->getFlags() & 0x4);
    ASSERT_EQ(hv->entered.size(), 1u);
    EXPECT_EQ(hv->entered[0], button.get());
    hv->onMotion(move);
    EXPECT_EQ(hv->entered.size(), 1u);  // already hovered
    move.m_x = 10;
    move.m_y = 10;
    hv->onMotion(move);
    EXPECT_FALSE(button->getFlags() & 0x4);

    move.m_x = int(at.x) + 5;
    move.m_y = int(at.y) + 5;
    // The button is entered again first, since otherwise leaving the window would have no hover
    // state to clear.
    hv->onMotion(move);
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    hv->onLeaveWindow(leave);
    EXPECT_FALSE(button->getFlags() & 0x4);
}

TEST_F(View, APreviewTakesTheOtherViewsContextAroundTheElement) {
    auto doc = pageWith(CRectD(0, 0, 200, 100), {CRectD(0, 0, 10, 10), CRectD(20, 0, 10, 10), CRectD(40, 0, 10, 10)});
    view->setDocument(doc);
    view->setCanvasStyle(CColourFill(*wxGREEN, *wxBLUE, 1));
    view->setMaskRect(CRectD(0, 0, 50, 50));
    auto underlay = pageWith(CRectD(0, 0, 200, 100));
    auto overlay = pageWith(CRectD(0, 0, 200, 100));
    view->addDocumentLayer(-2, underlay, nullptr, false);
    view->addDocumentLayer(3, overlay, nullptr, true);
    auto* preview = new CView(panel, wxID_ANY, wxDefaultPosition, wxSize(100, 100));
    // The second of three elements is the one previewed, so it has a neighbour on each side and
    // both surrounding layers must be filled.
    preview->copyContextFrom(view, doc->getElement(1).get());
    EXPECT_EQ(preview->getCanvasStyle().kind, 1);
    // The mask is the same object in both views, not an equal copy.
    EXPECT_EQ(preview->getDocumentMask().get(), view->getDocumentMask().get());
    auto& layers = preview->getLayers();
    ASSERT_EQ(layers.size(), 4u);
    // The source's own layers move 10 further out, -2 to -12 and 3 to 13. That leaves -1 and 1
    // free for the elements that come before and after the chosen one.
    EXPECT_EQ(layers[0].level, -12);
    EXPECT_EQ(layers[1].level, 13);
    EXPECT_TRUE(layers[1].blink);
    EXPECT_EQ(layers[2].level, -1);
    ASSERT_EQ(layers[2].maskedDocument->getCount(), 1);
    // The layer documents refer to the original elements themselves. They also keep the page's
    // content box, as the width of 200 below shows.
    EXPECT_EQ(layers[2].maskedDocument->getElement(0).get(), doc->getElement(0).get());
    EXPECT_EQ(layers[3].level, 1);
    ASSERT_EQ(layers[3].maskedDocument->getCount(), 1);
    EXPECT_EQ(layers[3].maskedDocument->getElement(0).get(), doc->getElement(2).get());
    EXPECT_EQ(layers[3].maskedDocument->getContentBox().width, 200);
}

TEST_F(View, TheCaptionBandMovesUpWhileThePointerIsNearIt) {
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->setCaptionVisible(true);
    view->setCaptionText("font[BOLD]hint");
    frame->Raise();
    // The predicate never becomes true, so this waits out the full 100 ms and gives the window
    // time to appear and come to the front.
    vesk::test::pumpEvents([] { return false; }, 100, true);
    const int bandTop = view->ClientToScreen(wxPoint(0, 420 - 21)).y;
    wxUIActionSimulator pointer;
    auto redAt = [&](int y) {
        const wxImage image = paintView();
        // Over white the band's green is about 105 and the bare canvas has 255, so the limit of
        // 150 separates the two.
        return image.GetRed(300, y) == 255 && image.GetGreen(300, y) < 150;
    };
    pointer.MouseMove(view->ClientToScreen(wxPoint(300, 100)));
    // The pointer may arrive some time after the move is requested, and the band's place depends
    // on the real position, so nothing is painted before it is there.
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return wxGetMousePosition().y == view->ClientToScreen(wxPoint(0, 100)).y; }, 2000, true))
        << "the pointer cannot be moved here";
    EXPECT_TRUE(redAt(410));
    EXPECT_FALSE(redAt(10));
    // Five pixels above the band counts as near, so the band must give way before the pointer
    // actually touches it.
    pointer.MouseMove(wxPoint(view->ClientToScreen(wxPoint(300, 0)).x, bandTop - 5));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return wxGetMousePosition().y == bandTop - 5; }, 2000, true));
    EXPECT_TRUE(redAt(10));
    EXPECT_FALSE(redAt(410));
}

// The drag asks the pointer's place with one query; it must be what the two-step question gives,
// borders and all.
TEST_F(View, ThePointerInTheWindowIsWhereTheScreenPutsIt) {
    auto* bordered = new CView(panel, wxID_ANY, wxPoint(20, 440), wxSize(200, 40), nullptr, wxBORDER_SIMPLE);
    frame->Raise();
    vesk::test::pumpEvents([] { return false; }, 100, true);
    wxUIActionSimulator pointer;
    // The borderless view and a bordered one are both tried, since a border shifts the client
    // origin away from the window's corner and a missed shift would show only there. The offsets
    // 13 and 17 differ, so swapped axes would show as well.
    for (wxWindow* window : {static_cast<wxWindow*>(view), static_cast<wxWindow*>(bordered)}) {
        const wxPoint target = window->ClientToScreen(wxPoint(13, 17));
        pointer.MouseMove(target);
        ASSERT_TRUE(vesk::test::pumpEvents([&] { return wxGetMousePosition() == target; }, 2000, true))
            << "the pointer cannot be moved here";
        EXPECT_EQ(pointerInClient(*window), window->ScreenToClient(wxGetMousePosition()));
        EXPECT_EQ(pointerInClient(*window), wxPoint(13, 17));
    }
    bordered->Destroy();
}

TEST_F(View, RulersNameTheUsersUnit) {
    // A null locale only queries the setting. The result is copied into a string because a later
    // setlocale call may overwrite the buffer it points to.
    const std::string saved = setlocale(LC_MEASUREMENT, nullptr);
    std::string missing;
    const std::pair<const char*, const char*> cases[] = {{"de_DE.UTF-8", "cm"}, {"en_US.UTF-8", "inches"}};
    for (const auto& [locale, unit] : cases) {
        // A locale that is not installed returns null and changes nothing. It is noted and skipped
        // at the very end, so that the remaining checks still run.
        if (!setlocale(LC_MEASUREMENT, locale)) {
            missing += std::string(" ") + locale;
            continue;
        }
        EXPECT_EQ(view->getRulerUnitLabel(), unit) << locale;
    }
    setlocale(LC_MEASUREMENT, saved.c_str());
    auto param = vesk::create<CRulerParam>();
    param->mode = 1;
    view->setRulerParam(param);
    EXPECT_EQ(view->getRulerUnitLabel(), "Pixel");
    // The parameter object is changed after it was handed to the view, and the label follows, so
    // the view shares it and reads it anew on each call.
    param->unitLabel = "px";
    EXPECT_EQ(view->getRulerUnitLabel(), "px");
    if (!missing.empty()) GTEST_SKIP() << "locales not installed:" << missing;
}

// The content box's edges are marked on the rulers even where no tick of the 5-unit spacing falls.
TEST_F(View, RulersMarkTheContentBoxsEdges) {
    auto param = vesk::create<CRulerParam>();
    param->mode = 1;
    // Without labels no digit can darken the pixels probed below.
    param->showLabels = false;
    view->setRulerParam(param);
    // Neither 203 nor 107 is a multiple of 5, so a dark pixel at the right or bottom edge cannot
    // be an ordinary tick.
    view->setDocument(pageWith(CRectD(0, 0, 203, 107)));
    view->setRulersVisible(true);
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    const wxImage image = paintView();
    view->updateTransform();
    // Maps the content box to window pixels with the view's own transform, so the probes follow
    // whatever offset and scale the rulers leave.
    const CRectD edges = CMatrixD::transformRect(view->getTransform(), CRectD(0, 0, 203, 107));
    const int s = param->size;
    auto dark = [&](int x, int y) { return image.GetRed(x, y) < 100; };
    const int right = int(edges.x + edges.width), bottom = int(edges.y + edges.height);
    // The probe lies 3 pixels inside the ruler's inner border, where a mark at the edge must
    // reach. Two pixels further along it has to be clear again, which rules out a solid dark
    // strip.
    EXPECT_TRUE(dark(right, s - 3)) << "right edge at " << right;
    EXPECT_FALSE(dark(right + 2, s - 3));
    EXPECT_TRUE(dark(s - 3, bottom)) << "bottom edge at " << bottom;
    EXPECT_FALSE(dark(s - 3, bottom + 2));
    EXPECT_TRUE(dark(s - 3, int(edges.y))) << "top edge at " << edges.y;
}

// Mode 0 labels every 50 document units (millimetres) in the user's unit: whole centimetres, or inches
// with one decimal, with the unit's name at the rulers' ends.
TEST_F(View, UserUnitRulersMatchTheirGoldens) {
    auto param = vesk::create<CRulerParam>();
    param->highlight = wxColour(255, 220, 120);
    view->setRulerParam(param);
    view->setDocument(pageWith(CRectD(0, 0, 300, 200), {CRectD(20, 20, 100, 60)}));
    view->setRulersVisible(true);
    view->setHighlightRange(CRectD(20, 20, 100, 60));
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    const std::string saved = setlocale(LC_MEASUREMENT, nullptr);
    std::string missing;
    const std::pair<const char*, const char*> cases[] = {{"de_DE.UTF-8", "view_rulers_cm"},
                                                         {"en_US.UTF-8", "view_rulers_inches"}};
    for (const auto& [locale, golden] : cases) {
        if (!setlocale(LC_MEASUREMENT, locale)) {
            missing += std::string(" ") + locale;
            continue;
        }
        const wxImage painted = paintView();
        // Only the painting should see the foreign locale. It is put back before the comparison,
        // and once more after the loop.
        setlocale(LC_MEASUREMENT, saved.c_str());
        graphics::test::expectMatchesGolden(painted, golden);
    }
    setlocale(LC_MEASUREMENT, saved.c_str());
    if (!missing.empty()) GTEST_SKIP() << "locales not installed:" << missing;
}

TEST_F(View, TheCaptionBandMatchesTheGolden) {
    view->setCanvasStyle(CColourFill(*wxWHITE, *wxWHITE, 0));
    view->setDocument(pageWith(CRectD(0, 0, 200, 100)));
    view->setCaptionVisible(true);
    // Mixes an image marker with two font weights, so the picture covers how the band lays out
    // runs of different weight one after another.
    view->setCaptionText("img[key.png]Drag font[LIGHT]light font[BOLD]bold");
    wxUIActionSimulator pointer;
    const wxPoint far = view->ClientToScreen(wxPoint(300, 100));
    // The pointer is parked well above the band, because the band would otherwise jump to the top
    // and miss the golden image.
    pointer.MouseMove(far);
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return wxGetMousePosition() == far; }, 2000, true));
    graphics::test::expectMatchesGolden(paintView(), "view_caption");
}

}  // namespace
