// The drags for real: the pointer presses a selection handle on a graphic view, moves and lets go,
// on a display of its own; the view drives the controllers in the editor's calling order.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include "drag_test_support.h"
#include "graphics/components/DragHandles.h"
#include "graphics/components/View.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Registering from a static initialiser puts the environment in place before the tests run.
// googletest takes ownership of it, so nothing here deletes it.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_dragview_test", true));

// The least of an editor: a selection, its handles in a controls layer and a history.
class CDragView : public CView {
public:
    // The default member initialisers run before this body, so handles, rotate and history already
    // exist when they are used here.
    CDragView(wxWindow* parent, const vesk::P<CGraphicContainer>& doc)
        : CView(parent, wxID_ANY, wxDefaultPosition, wxSize(420, 420), nullptr, wxBORDER_NONE) {
        setDocument(doc);
        addControlsLayer(10, handles, false);
        // Kind 4 is laid out at the centre of the selection's frame and kind 7 at the middle of
        // its right edge. They must be the first two elements, as layoutHandles casts indexes 0
        // and 1 to this type.
        for (int kind : {4, 7}) {
            auto h = vesk::create<CGraphicHandleMoveResize>();
            h->setKind(kind);
            handles->addElement(h);
        }
        handles->addElement(rotate);
        keys = vesk::create<graphics::test::CHeldKeys>();
    }
    // Selection is read from the document on each call: elements with the style bit set take part.
    // The same set frames the handles and starts a drag, so the two cannot disagree.
    vesk::P<CDragInfos> makeDragInfos() {
        auto infos = createDragInfos();
        infos->setDocument(getDocument());
        for (int i = 0; i < getDocument()->getCount(); ++i)
            if (getDocument()->getElement(i)->isStyleBit02Set()) infos->addDraggedElement(getDocument()->getElement(i));
        return infos;
    }
    void layoutHandles() {
        const CRectD r = makeDragInfos()->getBoundingRect();
        const CNinePointFrame frame(r.x, r.y, r.width, r.height);
        for (int i = 0; i < 2; ++i) {
            auto h = vesk::P<CGraphicHandleMoveResize>::share(
                dynamic_cast<CGraphicHandleMoveResize*>(handles->getElement(i).get()));
            const CPointD p = frame.getPoint(h->getKind());
            h->setCenter(p.x, p.y);
        }
        // For the fixture's box (100, 100, 80, 40) the knob sits at (140, 80), 20 units above the
        // top edge, and turns about the centre (140, 120).
        rotate->setCenter(r.getCenter().x, r.y - 20);
        rotate->setAnchor(r.getCenter());
        // There is no controller when this runs from SetUp or after the release. During a drag its
        // own controls are laid out after the handles, so its placement has the last word.
        if (controller) controller->layoutControls();
        Refresh(false);
    }
    void onElementButtonDown(wxMouseEvent& event, CGraphicElement* hit) override {
        auto* handle = dynamic_cast<CGraphicHandle*>(hit);
        // A press on anything but a handle, or with another button, leaves controller null, and
        // drag() then reports failure.
        if (!handle || !event.LeftDown()) return;
        controller = handle->createDragController(makeDragInfos(), event.GetX(), event.GetY(), getTransform());
        if (!controller) return;
        // The controller gets the test's key object before it begins, so a test holds SHIFT by
        // filling keys->held and needs no real key press.
        controller->setKeyState(keys);
        controller->begin();
        controller->layoutControls();
    }
    void onElementMotion(wxMouseEvent& event, CGraphicElement*) override {
        // Only an accepted step updates lastMotion, so it names the last position, in client
        // pixels, that the element has followed.
        if (controller && event.LeftIsDown() && controller->step(event.GetX(), event.GetY(), getTransform())) {
            lastMotion = event.GetPosition();
            ++steps;
            layoutHandles();
        }
    }
    void onElementButtonUp(wxMouseEvent& event, CGraphicElement*) override {
        if (!controller) return;
        // However many steps the drag took, it adds at most one operation to the history. The
        // order is revert, create, add; a null operation adds nothing.
        controller->revert();
        if (auto op = controller->createOperation()) history->add(op.get());
        controller = nullptr;
        // Raised after the history has its entry, because drag() waits on this counter before the
        // test looks at the history.
        ++finished;
        layoutHandles();
    }

    vesk::P<CGraphicControls> handles = vesk::create<CGraphicControls>();
    vesk::P<CGraphicHandleRotate> rotate = vesk::create<CGraphicHandleRotate>();
    vesk::P<COperationHistory> history = createOperationHistory();
    // Non-null only between an accepted press and the release; the handlers use it as the sign
    // that a drag is running.
    vesk::P<CDragController> controller;
    vesk::P<graphics::test::CHeldKeys> keys;
    int steps = 0;
    int finished = 0;
    wxPoint lastMotion;
};

class DragView : public ::testing::Test {
protected:
    void SetUp() override {
        doc->setContentBox(CRectD(0, 0, 400, 300));
        element->setStyleBit02(true);
        doc->addElement(element);
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxPoint(0, 0), wxSize(500, 500));
        // A frame stretches its only child over its client area. The panel takes that part, so the
        // view keeps its 420 x 420.
        auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 500));
        view = new CDragView(panel, doc);
        view->SetSize(0, 0, 420, 420);
        frame->Show();
        frame->Raise();
        // The condition never holds, so this pumps for the full time given and lets the window
        // appear before positions are computed.
        vesk::test::pumpEvents([] { return false; }, 100, true);
        view->updateTransform();
        view->layoutHandles();
    }
    void TearDown() override { frame->Destroy(); }
    wxPoint screenOf(const CPointD& documentPoint) {
        const CPointD d = view->documentToScreen(documentPoint);
        // Rounding to whole pixels can put the press up to half a pixel from the wanted document
        // point on each axis.
        return view->ClientToScreen(wxPoint(int(std::lround(d.x)), int(std::lround(d.y))));
    }
    bool moveTo(const wxPoint& p) {
        pointer.MouseMove(p);
        // Waits until the system itself reports the pointer there; where it cannot be driven this
        // fails, and drag() with it.
        return vesk::test::pumpEvents([&] { return wxGetMousePosition() == p; }, 2000, true);
    }
    // Press at one point, move in a few steps to another, let go.
    bool drag(const wxPoint& from, const wxPoint& to) {
        if (!moveTo(from)) return false;
        pointer.MouseDown();
        vesk::test::pumpEvents([&] { return bool(view->controller); }, 2000, true);
        if (!view->controller) return false;
        // Integer steps that end exactly on the target: an offset of (60, 30) gives (15, 7), (30,
        // 15), (45, 22) and (60, 30).
        for (int i = 1; i <= 4; ++i)
            if (!moveTo(wxPoint(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4))) return false;
        // The window system may merge or drop motions: nudge until the view has stepped to the end.
        const wxPoint last = view->ScreenToClient(to);
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (vesk::test::pumpEvents([&] { return view->lastMotion == last; }, 300, true)) break;
            // Going one pixel aside and back produces fresh motion even when the pointer already
            // rests on the target.
            moveTo(to + wxPoint(1, 0));
            moveTo(to);
        }
        const int before = view->finished;
        pointer.MouseUp();
        return vesk::test::pumpEvents([&] { return view->finished > before; }, 2000, true);
    }

    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    vesk::P<CGraphicShape> element = graphics::test::box(100, 100, 80, 40);
    wxFrame* frame = nullptr;
    CDragView* view = nullptr;
    wxUIActionSimulator pointer;
};

TEST_F(DragView, TheCentreHandleMovesTheSelectionAsOneUndoableStep) {
    const CPointD start = element->getCenter();
    const wxPoint from = screenOf(start);
    const wxPoint to = from + wxPoint(60, 30);
    ASSERT_TRUE(drag(from, to)) << "the pointer cannot be driven here";
    EXPECT_GT(view->steps, 0);
    // Subtracting two converted points cancels the view's offset and leaves the pointer's travel
    // in document units.
    auto documentOf = [&](const wxPoint& client) { return view->screenToDocument(CPointD(client.x, client.y)); };
    // The element follows the pointer from the press to the last position the view was told of (the
    // window system may merge motions).
    const CPointD target =
        CPointD::plus(start, CPointD::minus(documentOf(view->lastMotion), documentOf(view->ScreenToClient(from))));
    EXPECT_NEAR(element->getCenter().x, target.x, 1e-6);
    EXPECT_NEAR(element->getCenter().y, target.y, 1e-6);
    ASSERT_TRUE(view->history->canUndo());
    EXPECT_EQ(view->history->getUndoOperation()->getName(), "Move");
    view->history->undo();
    EXPECT_NEAR(element->getCenter().x, start.x, 1e-9);
    EXPECT_NEAR(element->getCenter().y, start.y, 1e-9);
}

TEST_F(DragView, TheRightHandleResizesAndTheRotateHandleTurns) {
    const CRectD before = element->getBoundingRect();
    const wxPoint right = screenOf(CPointD(before.x + before.width, before.getCenter().y));
    ASSERT_TRUE(drag(right, right + wxPoint(40, 25))) << "the pointer cannot be driven here";
    const CRectD after = element->getBoundingRect();
    EXPECT_NEAR(after.x, before.x, 1e-6);
    // A loose bound, since 40 pixels become document units through the view's scale. The 25 pixels
    // downwards must not show in the height.
    EXPECT_GT(after.width, before.width + 10);
    EXPECT_NEAR(after.height, before.height, 1e-6);  // the side handle keeps the height
    EXPECT_EQ(view->history->getUndoOperation()->getName(), "Resize");

    // Rotate to the right of the centre: 0 degrees from the handle's start above it (270).
    view->keys->held = {WXK_SHIFT};
    const CPointD c = element->getBoundingRect().getCenter();
    const wxPoint knob = screenOf(view->rotate->getCenter());
    // The end lies 100 units right of the centre and 1 below, about 0.6 degrees off the
    // horizontal, so exactly 0 needs the snapping.
    ASSERT_TRUE(drag(knob, screenOf(CPointD(c.x + 100, c.y + 1)))) << "the pointer cannot be driven here";
    EXPECT_EQ(view->history->getUndoOperation()->getName(), "Rotate");
    EXPECT_DOUBLE_EQ(std::fmod(element->getRotation(), 360.0), 0);  // SHIFT snapped to 0
    // The first undo takes back the rotation and the second the resize, which restores the old
    // width.
    view->history->undo();
    view->history->undo();
    EXPECT_NEAR(element->getBoundingRect().width, before.width, 1e-6);
}

}  // namespace
