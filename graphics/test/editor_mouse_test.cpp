// The editor under a real pointer, on a display of its own: presses select, a double click edits, drags
// move or draw a band, the rulers start guide lines, a lost capture cancels, and the margin arrows scroll.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "drag_test_support.h"
#include "graphics/SkinManager.h"
#include "graphics/components/DragControllers.h"
#include "graphics/components/Editor.h"
#include "graphics/components/GuideLines.h"
#include "clip_holder_support.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;
using graphics::test::box;

namespace {

// Drives a CEditor in a real wxFrame with wxUIActionSimulator and checks what its gestures leave
// in the selection, the document and the undo history. The EditorMouse fixture builds a page of
// three boxes, and its helpers turn document points into screen points, move the pointer and run
// the event loop until the result can be read. Input arrives asynchronously, so a test has to pump
// events between an action and its check. Modifier keys for the clicks come from a shared
// CHeldKeys object, and edit requests end in CNoDialogs. Some tests skip the pointer and hand the
// editor an event, a scroll step or a clipboard paste directly.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_editor_mouse_test", true));

// Quick clicks on one element make a double click, which opens the element's dialog: the pointer
// cases count edit requests instead of showing a modal dialog.
class CNoDialogs : public IEditorListener {
public:
    // Marks the request as handled and hands back no operation, so a test sees the double click
    // only through the counter.
    vesk::P<COperation> onEditElement(CGraphicElement*, bool& handled) override {
        handled = true;
        ++edits;
        return nullptr;
    }
    int edits = 0;
};

class EditorMouse : public ::testing::Test {
protected:
    // Listener and key state go in before the window is shown, so no event reaches the editor
    // without them. b and c share group 7 while a has no group, which the Control and plain press
    // cases depend on.
    void SetUp() override {
        doc->setContentBox(CRectD(0, 0, 400, 300));
        for (const auto& e : {a, b, c}) {
            e->setFlags(0x31);  // hit, clickable, editable
            doc->addElement(e);
        }
        b->addGroup(7);
        c->addGroup(7);
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(500, 500));
        // A wxFrame stretches an only child over its client area. The panel takes that place, and
        // the editor keeps its 420 x 420.
        auto* panel = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxSize(500, 500));
        editor = new CEditor(panel, wxID_ANY, wxPoint(0, 0), wxSize(420, 420), nullptr, wxBORDER_NONE);
        editor->setKeyState(keys);
        editor->setListener(&noDialogs);
        editor->setDocument(doc);
        frame->Show();
        frame->Raise();
        // The condition is never true, so the loop runs for its full time and the window gets
        // shown and laid out before the transform is computed from it.
        vesk::test::pumpEvents([] { return false; }, 100, true);
        editor->updateTransform();
    }
    void TearDown() override {
        // A test that stops in the middle of a drag leaves the mouse captured, and wxWidgets
        // objects to destroying a window that still holds the capture.
        if (editor->HasCapture()) editor->ReleaseMouse();
        frame->Destroy();
        // Destroy() only schedules a top-level window for deletion; running the loop lets that
        // happen before the next test opens its own frame.
        vesk::test::pumpEvents([] { return false; }, 20, true);
    }
    // Goes from document to client to screen coordinates, rounding to the nearest pixel because
    // the transform yields fractions.
    wxPoint screenOf(const CPointD& documentPoint) {
        const CPointD d = editor->documentToScreen(documentPoint);
        return editor->ClientToScreen(wxPoint(int(std::lround(d.x)), int(std::lround(d.y))));
    }
    // Waits until the system reports the pointer at p. False after the time limit means that the
    // pointer did not get there, which the tests report as not drivable.
    bool moveTo(const wxPoint& p) {
        pointer.MouseMove(p);
        return vesk::test::pumpEvents([&] { return wxGetMousePosition() == p; }, 2000, true);
    }
    // Lets queued events run for a fixed time; used where there is no condition to wait for.
    void settle() { vesk::test::pumpEvents([] { return false; }, 50, true); }
    bool clickAt(const wxPoint& p) {
        if (!moveTo(p)) return false;
        pointer.MouseClick();
        settle();
        return true;
    }
    // Press, move in steps, let go; false when the pointer cannot be driven or no gesture started.
    bool drag(const wxPoint& from, const wxPoint& to) {
        if (!moveTo(from)) return false;
        pointer.MouseDown();
        settle();
        // The gesture starts where the first motion is seen: a pixel off the press.
        if (!moveTo(from + wxPoint(1, 1))) return false;
        // Multiplying before dividing makes the last step land exactly on the end: for a width of
        // 130 the offsets are 32, 65, 97 and 130.
        for (int i = 1; i <= 4; ++i)
            if (!moveTo(wxPoint(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4))) return false;
        // No controller means that the press started no gesture. The button is released before
        // giving up, or it would stay down for whatever runs next.
        if (!vesk::test::pumpEvents([&] { return bool(editor->getDragController()); }, 1000, true)) {
            pointer.MouseUp();
            return false;
        }
        // Motions may be merged: nudge so that the last step sees the end point.
        moveTo(to + wxPoint(1, 0));
        moveTo(to);
        settle();
        pointer.MouseUp();
        // The drag is over only when the editor has dropped its controller, so callers can read
        // the selection and the history right away.
        return vesk::test::pumpEvents([&] { return !editor->getDragController(); }, 2000, true);
    }
    std::vector<vesk::P<CGraphicElement>> selection() { return editor->getSelection(); }

    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    // The boxes are given as x, y, width, height. a covers 20..80 by 20..60, b 200..250 and c
    // 260..310, both 40..70 high, which leaves a gap 10 wide between b and c.
    vesk::P<CGraphicElement> a = box(20, 20, 60, 40);
    vesk::P<CGraphicElement> b = box(200, 40, 50, 30);
    vesk::P<CGraphicElement> c = box(260, 40, 50, 30);
    vesk::P<graphics::test::CHeldKeys> keys = vesk::create<graphics::test::CHeldKeys>();
    CNoDialogs noDialogs;
    // The frame owns the panel and the editor through the wx parent chain, so these raw pointers
    // are valid until TearDown destroys the frame.
    wxFrame* frame = nullptr;
    CEditor* editor = nullptr;
    wxUIActionSimulator pointer;
};

TEST_F(EditorMouse, ADragMovesTheElementAsOneMove) {
    const CPointD start = a->getCenter();
    const wxPoint from = screenOf(start);
    ASSERT_TRUE(drag(from, from + wxPoint(60, 40))) << "the pointer cannot be driven here";
    // Nothing was selected beforehand: the press that began the drag also chose the element.
    EXPECT_EQ(selection(), (std::vector<vesk::P<CGraphicElement>>{a}));
    // Only a lower bound is checked, because the pointer moves in screen pixels while the centre
    // is in document units.
    EXPECT_GT(a->getCenter().x, start.x + 20);
    EXPECT_GT(a->getCenter().y, start.y + 10);
    ASSERT_TRUE(editor->getHistory()->canUndo());
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Move");
    editor->undo();
    EXPECT_NEAR(a->getCenter().x, start.x, 1e-9);
    EXPECT_NEAR(a->getCenter().y, start.y, 1e-9);
    EXPECT_FALSE(editor->getHistory()->canUndo());  // one step only
}

// The first press of a double click chooses the element and puts the selection's move handle over it;
// the second one lands on that handle and still edits the element, chosen before or not.
TEST_F(EditorMouse, ADoubleClickEditsTheElementEveryTime) {
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen ? "chosen before" : "not chosen");
        // Drops what the round before selected, so the first round really starts with nothing
        // chosen.
        editor->clearSelection(true);
        noDialogs.edits = 0;
        const wxPoint at = screenOf(a->getCenter());
        if (chosen) {
            ASSERT_TRUE(clickAt(at)) << "the pointer cannot be driven here";
        }
        // Apart from the click before, so that the two do not count as one double click.
        vesk::test::pumpEvents([] { return false; }, 700, true);
        ASSERT_TRUE(moveTo(at)) << "the pointer cannot be driven here";
        pointer.MouseDblClick();
        EXPECT_TRUE(vesk::test::pumpEvents([&] { return noDialogs.edits > 0; }, 2000, true));
        // The wait above ends at the first request. This extra time lets a wrong second one arrive
        // before the count is compared with 1.
        settle();
        EXPECT_EQ(noDialogs.edits, 1);
        EXPECT_EQ(selection(), (std::vector<vesk::P<CGraphicElement>>{a}));
    }
}

TEST_F(EditorMouse, ABandOnEmptyCanvasSelectsWhatItCovers) {
    // The band from (190, 30) to (320, 80) encloses b and c completely, while a ends at x = 80. It
    // starts on empty canvas, since a press on an element would move that element instead.
    ASSERT_TRUE(drag(screenOf(CPointD(190, 30)), screenOf(CPointD(320, 80)))) << "the pointer cannot be driven here";
    const auto chosen = selection();
    EXPECT_EQ(chosen.size(), 2u);
    EXPECT_TRUE(b->isStyleBit02Set() && c->isStyleBit02Set());
    EXPECT_FALSE(a->isStyleBit02Set());
    EXPECT_FALSE(editor->getHistory()->canUndo());  // a band records nothing
}

TEST_F(EditorMouse, ControlAddsTheElementWithItsGroupShiftAddsNothingAPlainPressReplaces) {
    ASSERT_TRUE(clickAt(screenOf(a->getCenter()))) << "the pointer cannot be driven here";
    EXPECT_EQ(selection(), (std::vector<vesk::P<CGraphicElement>>{a}));

    // The click hits only b, yet three elements end up selected: a stays, b is added and c follows
    // through group 7.
    keys->held = {WXK_CONTROL};
    ASSERT_TRUE(clickAt(screenOf(b->getCenter())));
    EXPECT_EQ(selection().size(), 3u) << "b and its group mate c join a";
    EXPECT_TRUE(c->isStyleBit02Set());

    // Back to a alone, so that the Shift click starts from one known element. It must neither add
    // b nor drop a.
    editor->clearSelection(true);
    editor->addToSelection(a, true);
    keys->held = {WXK_SHIFT};
    ASSERT_TRUE(clickAt(screenOf(b->getCenter())));
    EXPECT_EQ(selection(), (std::vector<vesk::P<CGraphicElement>>{a}));

    keys->held.clear();
    // The plain press on b replaces a with b and its group mate c, hence two elements again
    // although a has gone.
    ASSERT_TRUE(clickAt(screenOf(b->getCenter())));
    EXPECT_EQ(selection().size(), 2u);
    EXPECT_FALSE(a->isStyleBit02Set());
}

TEST_F(EditorMouse, APressOnEmptyCanvasKeepsTheSelectionOnlyInsideItsRectangle) {
    // Together b and c span 200..310 by 40..70. The point (255, 55) falls into the gap between
    // them, and (150, 200) is outside the frame.
    editor->addToSelection(b, false);
    editor->addToSelection(c, true);
    // Between b and c: no element, but inside the selection's rectangle.
    ASSERT_TRUE(clickAt(screenOf(CPointD(255, 55)))) << "the pointer cannot be driven here";
    EXPECT_EQ(selection().size(), 2u);
    ASSERT_TRUE(clickAt(screenOf(CPointD(150, 200))));
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(b->isStyleBit02Set());
}

TEST_F(EditorMouse, ARulerStartsAGuideLineThatOnlyAClickAdds) {
    editor->setRulerParam(vesk::create<CRulerParam>());
    editor->setRulersVisible(true);
    editor->updateTransform();
    settle();
    const int size = editor->getRulerSize();
    const wxPoint onTopRuler = editor->ClientToScreen(wxPoint(200, size / 2));
    const wxPoint onLeftRuler = editor->ClientToScreen(wxPoint(size / 2, 200));
    const wxPoint onCanvas = editor->ClientToScreen(wxPoint(200, 200));

    // Starts on the canvas, so that the next move really enters the ruler. No button is pressed:
    // hovering over a ruler is enough to start the gesture.
    ASSERT_TRUE(moveTo(onCanvas)) << "the pointer cannot be driven here";
    ASSERT_TRUE(moveTo(onTopRuler));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return bool(editor->getDragController()); }, 1000, true));
    auto* guide = dynamic_cast<CGuideLineDragController*>(editor->getDragController().get());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getOrientation(), 1);

    ASSERT_TRUE(moveTo(onLeftRuler));
    settle();
    // The controller is fetched again because moving to the other ruler put a new one in its
    // place; the earlier raw pointer must not be used any more.
    guide = dynamic_cast<CGuideLineDragController*>(editor->getDragController().get());
    ASSERT_NE(guide, nullptr);
    EXPECT_EQ(guide->getOrientation(), 0) << "the other ruler replaces the gesture";

    ASSERT_TRUE(moveTo(onCanvas));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return !editor->getDragController(); }, 1000, true));
    EXPECT_EQ(editor->getGuideLineCount(), 0) << "leaving the ruler adds no line";

    ASSERT_TRUE(moveTo(onTopRuler));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return bool(editor->getDragController()); }, 1000, true));
    // The gesture is already running from the hover, and this click is what turns it into a line.
    pointer.MouseClick();
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return editor->getGuideLineCount() == 1; }, 1000, true));
    ASSERT_TRUE(moveTo(onCanvas));
}

TEST_F(EditorMouse, ALostCaptureCancelsTheRunningMove) {
    const CPointD start = a->getCenter();
    const wxPoint from = screenOf(start);
    ASSERT_TRUE(moveTo(from)) << "the pointer cannot be driven here";
    pointer.MouseDown();
    settle();
    // Moves by (15, 10) four times with the button held. drag() cannot be used here because it
    // would release the button and finish the move.
    for (int i = 1; i <= 4; ++i) ASSERT_TRUE(moveTo(from + wxPoint(15 * i, 10 * i)));
    ASSERT_TRUE(vesk::test::pumpEvents([&] { return bool(editor->getDragController()); }, 1000, true));
    moveTo(from + wxPoint(61, 40));
    settle();
    ASSERT_GT(a->getCenter().x, start.x + 10) << "the element follows while the drag runs";

    // The event is built by hand and processed synchronously, so the checks can follow without
    // pumping.
    wxMouseCaptureLostEvent lost(editor->GetId());
    lost.SetEventObject(editor);
    editor->GetEventHandler()->ProcessEvent(lost);
    EXPECT_FALSE(editor->getDragController());
    EXPECT_NEAR(a->getCenter().x, start.x, 1e-9);
    EXPECT_NEAR(a->getCenter().y, start.y, 1e-9);
    // The real button is still down. Letting it go after the cancel must not complete the move, so
    // the history is checked only afterwards.
    pointer.MouseUp();
    settle();
    EXPECT_FALSE(editor->getHistory()->canUndo());
}

TEST_F(EditorMouse, AMarginArrowScrollsFasterEachTickUpToFive) {
    auto manager = vesk::getGlobal<CSkinManager>();
    // The art folder belongs to the global skin manager and outlives this test, so it is kept here
    // and put back at the end.
    const wxFileName saved = manager->getArtFolder();
    manager->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
    editor->setScrollBarMode(3);
    // Enlarges the page beyond the window, so there is something to scroll and the horizontal bar
    // appears.
    editor->setZoom(4);
    editor->updateTransform();
    settle();
    ASSERT_TRUE(editor->getHorizontalBar() && editor->getHorizontalBar()->IsShown());
    // Position 100 leaves room both ways, so the left side (0) and the right side (2) are active
    // together.
    editor->setHorizontalScrollPosition(100);
    ASSERT_TRUE(editor->isMarginSideActive(0) && editor->isMarginSideActive(2));
    const CRectD left = editor->getMarginArrowRect(0), right = editor->getMarginArrowRect(2);
    ASSERT_GT(left.width, 0);
    const wxPoint onLeft(int(left.x + left.width / 2), int(left.y + left.height / 2));
    const wxPoint onRight(int(right.x + right.width / 2), int(right.y + right.height / 2));

    // Positions are truncated: the first left tick moves 1, then 1, 1.5 -> 1, ...
    const double speeds[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.0};
    // The positions run 99, 98, 96, 94, 91, 88, 84, 80, 75, 70, 65. The fraction is dropped at
    // each tick and not carried over, and the repeated 5.0 at the end shows the limit.
    int position = 100;
    for (double speed : speeds) {
        // The step is called directly with a client point, so the result does not depend on when a
        // timer fires.
        editor->autoScrollStep(onLeft);
        EXPECT_DOUBLE_EQ(editor->getAutoScrollSpeed(0), speed);
        position = int(position - speed);
        EXPECT_EQ(editor->getHorizontalScrollPosition(), position) << "at speed " << speed;
    }
    editor->autoScrollStep(wxPoint(200, 200));  // off the arrow: at rest again
    EXPECT_EQ(editor->getAutoScrollSpeed(0), 0);

    // Truncation works the other way here: 65 + 0.5 is cut back to 65, and only the second tick at
    // speed 1 reaches 66.
    editor->autoScrollStep(onRight);
    EXPECT_DOUBLE_EQ(editor->getAutoScrollSpeed(2), 0.5);
    EXPECT_EQ(editor->getHorizontalScrollPosition(), position) << "the first right tick does not move";
    editor->autoScrollStep(onRight);
    EXPECT_EQ(editor->getHorizontalScrollPosition(), position + 1);

    editor->removeFeatureFlags(0x100000);
    editor->autoScrollStep(onRight);
    EXPECT_EQ(editor->getHorizontalScrollPosition(), position + 1) << "no auto-scroll without its feature";
    manager->setArtFolder(saved);
}

TEST_F(EditorMouse, KeysRunTheirCommandsOnceAndChangeNothingWhileReadOnly) {
    // A host's menu bar holds the editor's Edit menu and passes its commands on.
    auto* bar = new wxMenuBar();
    auto* edit = new wxMenu();
    // The menu items carry shortcuts of their own, so a key could reach a command through the menu
    // bar as well as through the editor. The handler bound below forwards the menu's commands.
    editor->appendEditMenuItems(edit);
    bar->Append(edit, "Edit");
    frame->SetMenuBar(bar);
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& event) { editor->GetEventHandler()->ProcessEvent(event); });
    settle();
    auto move = [&](double dx) {
        auto op = vesk::create<COperationMove>(doc, "Move");
        op->addElement(a);
        op->setOffset(CPointD(dx, 0));
        return op;
    };
    const double x0 = a->getCenter().x;
    ASSERT_TRUE(editor->executeOperation(move(10)));
    ASSERT_TRUE(editor->executeOperation(move(10)));
    ASSERT_TRUE(clickAt(screenOf(CPointD(390, 290)))) << "the pointer cannot be driven here";
    editor->SetFocus();
    settle();
    auto key = [&](int code, int modifiers) {
        pointer.Char(code, modifiers);
        settle();
    };
    // Two moves brought a to x0 + 20. One undo leaves x0 + 10; if the key ran its command twice, a
    // would be back at x0.
    key('z', wxMOD_CONTROL);
    EXPECT_NEAR(a->getCenter().x, x0 + 10, 1e-9) << "one undo, not two";

    // Gives a cut something to remove, so the unchanged count proves that the bare key did
    // nothing.
    editor->setSelection({a}, true);
    key('x', wxMOD_NONE);
    EXPECT_EQ(doc->getCount(), 3) << "a bare X is no shortcut";

    editor->setReadOnly(true);
    for (const auto& [code, modifiers] : {std::pair{int(WXK_DELETE), int(wxMOD_NONE)}, std::pair{int('x'), int(wxMOD_CONTROL)},
                                          std::pair{int('v'), int(wxMOD_CONTROL)}, std::pair{int('z'), int(wxMOD_CONTROL)}})
        key(code, modifiers);
    EXPECT_EQ(doc->getCount(), 3);
    EXPECT_NEAR(a->getCenter().x, x0 + 10, 1e-9);

    editor->setReadOnly(false);
    editor->SetFocus();
    // a is still selected, as the keys changed nothing while read-only. The cut has to come first,
    // since it supplies what Ctrl+V pastes.
    key('x', wxMOD_CONTROL);
    EXPECT_EQ(doc->getCount(), 2) << "Ctrl+X cuts";
    key('v', wxMOD_CONTROL);
    EXPECT_EQ(doc->getCount(), 3) << "Ctrl+V pastes it back";
}

TEST_F(EditorMouse, PastesFromAnotherProgram) {
    // Image handlers are registered for the whole process, so one is added only if it is missing.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler());
    {
        // The block limits the holder's life: it is gone before the next block creates one with
        // other content.
        graphics::test::CClipHolder holder("bitmap-and-text");
        ASSERT_TRUE(holder.ready());
        ASSERT_TRUE(editor->isCommandEnabled(CEditor::kPaste));
        editor->pasteFromClipboard();
        ASSERT_EQ(doc->getCount(), 5) << "a picture and a text";
        EXPECT_EQ(doc->getElement(3)->getType(), GT_IMAGE);
        EXPECT_EQ(doc->getElement(4)->getType(), GT_TEXT);
        // The pasted elements replace the selection, in the order in which they were added.
        EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{doc->getElement(3), doc->getElement(4)}));
        EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Paste from clipboard");
        editor->undo();
        EXPECT_EQ(doc->getCount(), 3) << "one step";
    }
    {
        graphics::test::CClipHolder holder("far");
        ASSERT_TRUE(holder.ready());
        editor->pasteFromClipboard();
        // The first copy already occupies (35, 35), so the second one goes 10 further on both
        // axes, to (45, 45).
        editor->pasteFromClipboard();
        ASSERT_EQ(doc->getCount(), 5);
        EXPECT_NEAR(doc->getElement(3)->getCenter().x, 35, 1e-6);
        EXPECT_NEAR(doc->getElement(3)->getCenter().y, 35, 1e-6);
        EXPECT_NEAR(doc->getElement(4)->getCenter().x, 45, 1e-6);
        EXPECT_NEAR(doc->getElement(4)->getCenter().y, 45, 1e-6);
    }
}

}  // namespace
