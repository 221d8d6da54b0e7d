// The editor's core on a real window: the selection and the handles it rebuilds, drags begun and
// ended, changes run through the history under the listener's veto, the channels and the keys.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <cmath>
#include <string>
#include <vector>

#include "drag_test_support.h"
#include "graphics/AnimationImage.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/Clipboard.h"
#include <wx/clipbrd.h>
#include "graphics/components/DragControllers.h"
#include "graphics/components/Editor.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics;
using namespace graphics::components;
using graphics::test::box;

namespace {

// Exercises CEditor mostly through direct calls and hand-made command events, without a simulated
// pointer. The Editor fixture sets up a page with two boxes in a real window. Tests then change
// the selection, run operations and compare handles, positions, history and clipboard. Listeners
// and recorders on a test's stack log what the editor reports or refuse an operation, and TearDown
// detaches the listener before the window goes. Events sent with ProcessEvent are handled before
// the call returns, so results can be checked at once.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_editor_test", true));

// Every channel writes its name into one log, so the order of the notifications shows.
class CRecorder : public wxEvtHandler {
public:
    void onHistory(CNotifyEvent&) { log.push_back("history"); }
    void onStructure(CNotifyEvent&) { log.push_back("structure"); }
    void onSelection(CNotifyEvent&) { log.push_back("selection"); }
    void onModified(CNotifyEvent&) { log.push_back("modified"); }
    std::vector<std::string> log;
};

// Answers the editor's questions with one switch and keeps a tally, so a test can tell a change
// that was refused from one that was never asked about.
class CListener : public IEditorListener {
public:
    // The question is logged before the answer is given, so refused attempts show up in the list
    // too.
    bool canExecute(COperation*, bool undo, bool redo) override {
        asked.push_back(undo ? "undo" : redo ? "redo" : "execute");
        return allow;
    }
    // Counts calls without looking at the outcome: an operation that fails is counted as well.
    void onExecuted(COperation*, bool, bool) override { ++executed; }
    void onSelectionChanged() override { ++selectionChanges; }
    void onDragStarted() override { ++dragsStarted; }
    bool allow = true;
    std::vector<std::string> asked;
    int executed = 0;
    int selectionChanges = 0;
    int dragsStarted = 0;
};

// The boxes are given as x, y, width, height: a covers 10..60 by 10..50 with its centre at (35,
// 30), b covers 100..160 by 100..130. The expected positions in the tests are worked out from
// these.
class Editor : public ::testing::Test {
protected:
    void SetUp() override {
        doc->setContentBox(CRectD(0, 0, 400, 300));
        doc->addElement(a);
        doc->addElement(b);
        frame = new wxFrame(nullptr, wxID_ANY, "editor", wxPoint(0, 0), wxSize(500, 500));
        editor = new CEditor(frame, wxID_ANY, wxDefaultPosition, wxSize(420, 420));
        editor->setDocument(doc);
        frame->Show();
        // Runs the loop for the full time so that the window is shown and sized before the
        // transform is computed.
        vesk::test::pumpEvents([] { return false; }, 50, true);
        editor->updateTransform();
    }
    void TearDown() override {
        // The listeners live on the stack of the test body and are gone by now. The editor must
        // let go of them before its destruction can call into one.
        editor->setListener(nullptr);
        frame->Destroy();
        vesk::test::pumpUntilQuiet(true);
    }
    // One entry for each of the nine slots, null where the selection has no such handle. Comparing
    // two lists compares object addresses, which shows whether the handles were kept or rebuilt.
    std::vector<CGraphicHandleMoveResize*> handles() {
        std::vector<CGraphicHandleMoveResize*> list;
        for (int i = 0; i < 9; ++i) list.push_back(editor->getHandle(i).get());
        return list;
    }
    // Only prepares the move; nothing changes until the editor executes it, and so the listener
    // can still refuse.
    vesk::P<COperation> moveOf(const vesk::P<CGraphicElement>& e, double dx) {
        auto op = vesk::create<COperationMove>(doc, "Move");
        op->addElement(e);
        op->setOffset(CPointD(dx, 0));
        return op;
    }

    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    vesk::P<CGraphicElement> a = box(10, 10, 50, 40);
    vesk::P<CGraphicElement> b = box(100, 100, 60, 30);
    wxFrame* frame = nullptr;
    CEditor* editor = nullptr;
};

TEST_F(Editor, SelectionMarksAgreeAndSetSelectionInAnotherOrderRebuildsNothing) {
    editor->addToSelection(a, false);
    editor->addToSelection(b, true);
    editor->addToSelection(a, true);  // already selected: nothing
    EXPECT_EQ(editor->getSelectedCount(), 2);
    EXPECT_TRUE(a->isStyleBit02Set() && b->isStyleBit02Set());
    const auto before = handles();

    // The same two elements in another order: the order of the selection changes, but the handle
    // objects stay because the selected set is the same.
    editor->setSelection({b, a}, true);
    EXPECT_EQ(handles(), before);
    EXPECT_EQ(editor->getSelected(0), b);
    EXPECT_EQ(editor->getSelection(), (std::vector<vesk::P<CGraphicElement>>{b, a}));

    // Now the set itself shrinks, so the handles are made anew and the element left out loses its
    // mark.
    editor->setSelection({b}, true);
    EXPECT_NE(handles(), before);
    EXPECT_FALSE(a->isStyleBit02Set());

    editor->clearSelection(true);
    EXPECT_EQ(editor->getSelectedCount(), 0);
    for (auto* h : handles()) EXPECT_EQ(h, nullptr);
    EXPECT_EQ(editor->getRotateHandle(), nullptr);
    EXPECT_EQ(editor->getHandleContainer()->getCount(), 0);
}

// The flags are put on b only while a stays plain, so the table shows that one flagged element is
// enough to limit the handles of the whole selection.
TEST_F(Editor, HandleSetsFollowTheSelectionsFlagsAndTheRotateFeature) {
    struct Case {
        const char* name;
        int flags;
        bool rotateFeature;
        int moveResizeHandles;
        bool rotate;
    };
    const Case cases[] = {
        {"plain", 0, true, 9, true},
        {"flag 0x8: corners and centre", 0x8, true, 5, true},
        {"flag 0x800: corners and centre", 0x800, true, 5, true},
        {"flag 0x200: no rotation", 0x200, true, 9, false},
        {"feature 0x80000 off", 0, false, 9, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b->setFlags(c.flags);
        if (c.rotateFeature) editor->addFeatureFlags(0x80000);
        else editor->removeFeatureFlags(0x80000);
        // The selection is emptied and filled again, so that the handles are built under the new
        // flags and features.
        editor->clearSelection(false);
        editor->addToSelection(a, false);
        editor->addToSelection(b, true);
        int count = 0;
        for (auto* h : handles()) count += h != nullptr;
        EXPECT_EQ(count, c.moveResizeHandles);
        if (c.moveResizeHandles == 5) {
            // With five handles it is slots 0 to 4 that are filled: the corners are 0 to 3 and the
            // centre is 4.
            for (int i = 0; i <= 4; ++i) EXPECT_NE(editor->getHandle(i), nullptr) << i;
        }
        EXPECT_EQ(editor->getRotateHandle() != nullptr, c.rotate);
        // The container holds the move and resize handles plus the rotate handle, if there is one;
        // a leftover from the round before would make the count too high.
        EXPECT_EQ(editor->getHandleContainer()->getCount(), count + (c.rotate ? 1 : 0));
    }
    // The handles sit on the selection's frame: corner 2 at the bottom right, the centre in the middle.
    b->setFlags(0);
    editor->addFeatureFlags(0x80000);
    editor->clearSelection(false);
    editor->addToSelection(a, true);
    // a covers 10..60 by 10..50, so corner 2 belongs at (60, 50) and the centre at x = 35.
    EXPECT_NEAR(editor->getHandle(2)->getCenter().x, 60, 1e-9);
    EXPECT_NEAR(editor->getHandle(2)->getCenter().y, 50, 1e-9);
    EXPECT_NEAR(editor->getHandle(4)->getCenter().x, 35, 1e-9);
}

TEST_F(Editor, OffARightAngleOnlyTheCornersAndTheCentreShowAndTheRotateHandleFollowsTheTurn) {
    editor->addFeatureFlags(0x80000);
    for (double angle : {0.0, 90.0, 45.0, 30.0, -135.0}) {
        SCOPED_TRACE(angle);
        a->setRotation(angle);
        editor->clearSelection(false);
        editor->addToSelection(a, true);
        // The remainder is 0 for 0 and 90 degrees, 45 for both 45 and -135, and 30 for 30. Taking
        // the absolute value first handles the negative turn.
        const bool rightAngle = std::fmod(std::fabs(angle), 90.0) == 0;
        for (int i = 0; i < 9; ++i) {
            ASSERT_NE(editor->getHandle(i), nullptr) << i;
            // Off a right angle slots 5 to 8 are hidden, not removed, so the pointers are never
            // null and visibility is what has to be checked.
            EXPECT_EQ(editor->getHandle(i)->isVisible(), rightAngle || i <= 4) << i;
        }
        // Out from the centre along the turn, 0.6 of half the shorter side's diagonal.
        const CRectD r = editor->makeDragInfos()->getBoundingRect();
        // For a at 0 degrees the rectangle is 50 x 40: 0.6 * 40 * 1.414 / 2 is about 16.97, which
        // puts the handle near (51.97, 30). At 90 degrees it lies straight below the centre, as y
        // grows downward.
        const double radius = 0.6 * std::min(r.width, r.height) * std::sqrt(2.0) / 2;
        const double rad = angle * M_PI / 180;
        const auto rotate = editor->getRotateHandle();
        ASSERT_NE(rotate, nullptr);
        EXPECT_TRUE(rotate->isVisible());
        EXPECT_NEAR(rotate->getCenter().x, a->getCenter().x + std::cos(rad) * radius, 1e-6);
        EXPECT_NEAR(rotate->getCenter().y, a->getCenter().y + std::sin(rad) * radius, 1e-6);
    }
}

TEST_F(Editor, ASelectedAnimationGetsOnePlayHandleAndNoCentre) {
    auto player = vesk::create<animation::CGraphicAnimationImage>();
    player->setAnimation(vesk::create<animation::CGIFAnimation>());
    player->setPosition(20, 20);
    player->setSize(100, 100);
    doc->addElement(player);
    // Selecting the same player twice must still leave one play handle; a second one would mean
    // that the first was not cleared.
    for (int round = 0; round < 2; ++round) {
        editor->clearSelection(false);
        editor->addToSelection(player, true);
        EXPECT_EQ(editor->getHandle(4), nullptr);
        EXPECT_NE(editor->getHandle(0), nullptr);
        EXPECT_EQ(editor->getAnimationHandles().size(), 1u);
    }
    // Play and Stop take turns.
    EXPECT_TRUE(editor->isCommandEnabled(CEditor::kPlay));
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kStop));
    wxCommandEvent play(wxEVT_MENU, CEditor::kPlay);
    editor->GetEventHandler()->ProcessEvent(play);
    EXPECT_TRUE(player->isAnimationPlaying());
    EXPECT_TRUE(editor->isCommandEnabled(CEditor::kStop));
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kPlay));
    // Selecting stops every animation of the page.
    editor->addToSelection(a, true);
    EXPECT_FALSE(player->isAnimationPlaying());
    // Two selected: the centre is back and no player handle.
    editor->addToSelection(a, true);
    EXPECT_NE(editor->getHandle(4), nullptr);
    EXPECT_TRUE(editor->getAnimationHandles().empty());
    // The command plays the first selected element, whatever else is selected beside it.
    ASSERT_EQ(editor->getSelection().front(), player);
    editor->GetEventHandler()->ProcessEvent(play);
    EXPECT_TRUE(player->isAnimationPlaying());
    wxCommandEvent stop(wxEVT_MENU, CEditor::kStop);
    editor->GetEventHandler()->ProcessEvent(stop);
    EXPECT_FALSE(player->isAnimationPlaying());
    // An animation element without an animation counts as any element.
    auto empty = vesk::create<animation::CGraphicAnimationImage>();
    doc->addElement(empty);
    editor->clearSelection(false);
    editor->addToSelection(empty, true);
    EXPECT_NE(editor->getHandle(4), nullptr);
    EXPECT_TRUE(editor->getAnimationHandles().empty());
}

TEST_F(Editor, ASecondDragCancelsTheFirstAndEndingRecordsOneMove) {
    CListener listener;
    editor->setListener(&listener);
    auto keys = vesk::create<graphics::test::CHeldKeys>();
    editor->addToSelection(a, true);
    const CMatrixD identity = CMatrixD::identity();
    // The drag starts at (35, 30), the centre of a, where handle 4 sits. With the identity matrix
    // the pointer coordinates are document units, so a step to x = 135 moves the element by 100.
    auto first = vesk::create<CDragMoveController>(editor->getHandle(4), editor->makeDragInfos(), 35, 30, identity);
    first->setKeyState(keys);
    editor->beginDrag(first);
    EXPECT_EQ(editor->getDragController(), first);
    EXPECT_TRUE(first->step(135, 30, identity));
    EXPECT_NEAR(a->getCenter().x, 135, 1e-9);

    // Prepared while a still stands at 135 from the first drag. Beginning it puts a back at 35
    // first, and its own step to 55 is then a move of 20 from there.
    auto second = vesk::create<CDragMoveController>(editor->getHandle(4), editor->makeDragInfos(), 35, 30, identity);
    second->setKeyState(keys);
    editor->beginDrag(second);
    EXPECT_NEAR(a->getCenter().x, 35, 1e-9) << "the first drag's element is back";
    // A cancelled drag leaves no trace in the history, although both starts were reported to the
    // listener.
    EXPECT_EQ(editor->getHistory()->getCount(), 0);
    EXPECT_EQ(listener.dragsStarted, 2);

    EXPECT_TRUE(second->step(55, 30, identity));
    // With false the drag is finished and not cancelled: the element stays where it is and one
    // operation is recorded.
    editor->endDrag(false);
    EXPECT_EQ(editor->getDragController(), nullptr);
    EXPECT_NEAR(a->getCenter().x, 55, 1e-9);
    ASSERT_EQ(editor->getHistory()->getCount(), 1);
    EXPECT_EQ(editor->getHistory()->getUndoOperation()->getName(), "Move");
    // The handles followed the element.
    EXPECT_NEAR(editor->getHandle(4)->getCenter().x, 55, 1e-9);

    // A drag that moves nothing records nothing.
    auto still = vesk::create<CDragMoveController>(editor->getHandle(4), editor->makeDragInfos(), 55, 30, identity);
    still->setKeyState(keys);
    editor->beginDrag(still);
    editor->endDrag(false);
    EXPECT_EQ(editor->getHistory()->getCount(), 1);
}

TEST_F(Editor, ARefusedCanExecuteStopsExecuteUndoAndRedo) {
    CListener listener;
    editor->setListener(&listener);
    ASSERT_TRUE(editor->executeOperation(moveOf(a, 10)));
    EXPECT_NEAR(a->getCenter().x, 45, 1e-9);
    listener.allow = false;
    // The refused move leaves a at 45 instead of 55, so the veto comes before the operation
    // touches the element.
    EXPECT_FALSE(editor->executeOperation(moveOf(a, 10)));
    EXPECT_NEAR(a->getCenter().x, 45, 1e-9);
    EXPECT_FALSE(editor->undo());
    EXPECT_NEAR(a->getCenter().x, 45, 1e-9);
    listener.allow = true;
    ASSERT_TRUE(editor->undo());
    EXPECT_NEAR(a->getCenter().x, 35, 1e-9);
    listener.allow = false;
    EXPECT_FALSE(editor->redo());
    EXPECT_NEAR(a->getCenter().x, 35, 1e-9);
    // The refused attempts are in this list as well: five questions, but only the first execute
    // and the second undo went through, hence the count of 2 below.
    EXPECT_EQ(listener.asked, (std::vector<std::string>{"execute", "execute", "undo", "undo", "redo"}));
    EXPECT_EQ(listener.executed, 2);
}

TEST_F(Editor, ExecuteAndUndoFireTheirChannelsInOrder) {
    CRecorder recorder;
    editor->getHistoryChangedHub()->addCallback(&recorder, &CRecorder::onHistory);
    editor->getStructureChangedHub()->addCallback(&recorder, &CRecorder::onStructure);
    editor->getSelectionChangedHub()->addCallback(&recorder, &CRecorder::onSelection);
    editor->getModifiedHub()->addCallback(&recorder, &CRecorder::onModified);
    CListener listener;
    editor->setListener(&listener);

    // The recorder is already connected here, yet the log below begins with the executed move:
    // adding an element this way does not fire the selection channel.
    editor->addToSelection(a, true);
    ASSERT_TRUE(editor->executeOperation(moveOf(a, 5)));
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"modified", "history"}));
    recorder.log.clear();
    ASSERT_TRUE(editor->undo());
    // Undo reports on more channels than execute and in another order, because it also empties the
    // selection.
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"history", "structure", "selection", "modified"}));
    EXPECT_EQ(editor->getSelectedCount(), 0);
    EXPECT_EQ(listener.selectionChanges, 1);
    // A failing operation fires nothing but still reaches onExecuted.
    recorder.log.clear();
    // A move with no elements fails. The listener was not refusing, so onExecuted still gets its
    // third call, after the execute and the undo.
    EXPECT_FALSE(editor->executeOperation(vesk::create<COperationMove>(doc, "Move")));
    EXPECT_TRUE(recorder.log.empty());
    EXPECT_EQ(listener.executed, 3);
    // A new document empties the history and tells about it.
    editor->setDocument(vesk::create<CGraphicDocument>());
    EXPECT_EQ(editor->getHistory()->getCount(), 0);
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"history", "selection"}));
}

TEST_F(Editor, AcceleratorsAndLabels) {
    // Collects the table afresh on each call, because its content depends on the ruler mode. True
    // only if F5 is bound and its command is the element zoom.
    auto hasF5 = [&] {
        std::vector<AcceleratorEntry> entries;
        editor->addAccelerators(entries);
        for (const auto& e : entries)
            if (e.key == WXK_F5) return e.commandId == CEditor::kZoomElement;
        return false;
    };
    EXPECT_TRUE(hasF5());
    auto ruler = vesk::create<CRulerParam>();
    ruler->mode = 1;
    editor->setRulerParam(ruler);
    EXPECT_FALSE(hasF5());

    std::vector<AcceleratorEntry> entries;
    editor->addAccelerators(entries);
    int ctrlZ = 0;
    // Adds up the matches instead of stopping at the first, so a shortcut entered twice would be
    // noticed.
    for (const auto& e : entries) ctrlZ += e.modifiers == wxMOD_CONTROL && e.key == 'Z' && e.commandId == CEditor::kUndo;
    EXPECT_EQ(ctrlZ, 1);

    // The shortcut follows a tab, as wxWidgets expects in a menu label; with an empty shortcut the
    // tab is left out too.
    EXPECT_EQ(editor->getCommandLabel(CEditor::kUndo, "Ctrl+Z"), "Undo\tCtrl+Z");
    EXPECT_EQ(editor->getCommandLabel(CEditor::kMirrorX, ""), "Flip vertical");
    EXPECT_EQ(editor->getCommandLabel(CView::kZoomIn, ""), "Zoom In");
}

TEST_F(Editor, UndoFromAKeyChangesNothingWhileReadOnly) {
    ASSERT_TRUE(editor->executeOperation(moveOf(a, 10)));
    editor->setReadOnly(true);
    // The event goes straight to the handler without passing a menu that could be greyed out, so
    // the read-only check has to work in the command itself.
    wxCommandEvent command(wxEVT_MENU, CEditor::kUndo);
    editor->GetEventHandler()->ProcessEvent(command);
    EXPECT_NEAR(a->getCenter().x, 45, 1e-9);
    editor->setReadOnly(false);
    editor->GetEventHandler()->ProcessEvent(command);
    EXPECT_NEAR(a->getCenter().x, 35, 1e-9);
}

TEST_F(Editor, GroupsBackgroundAndComposite) {
    auto c = box(200, 10, 20, 20);
    doc->addElement(c);
    a->addGroup(3);
    b->addGroup(3);
    b->addGroup(7);
    // a belongs to group 3 and b to groups 3 and 7. Adding a with its group brings in b, which
    // makes two.
    editor->addToSelectionWithGroup(a, true);
    EXPECT_EQ(editor->getSelectedCount(), 2);
    // True asks for the groups that all selected elements share, false for those that at least one
    // of them has. Adding c, which has no group, empties the first list.
    EXPECT_EQ(editor->getSelectionGroups(true), std::vector<int>{3});
    EXPECT_EQ(editor->getSelectionGroups(false), (std::vector<int>{3, 7}));
    editor->addToSelection(c, true);
    EXPECT_TRUE(editor->getSelectionGroups(true).empty());

    c->addTag("background");
    auto named = box(0, 0, 5, 5);
    named->addTag("slot");
    doc->addElement(named);
    // The operation only serves to collect the elements and is never executed, so c stays on the
    // page. The element tagged "slot" must not be picked up.
    auto op = vesk::create<COperationDeleteElement>(doc, "Delete");
    editor->collectBackgroundElements(op.get());
    ASSERT_EQ(op->getElementCount(), 1);
    EXPECT_EQ(op->getElement(0), c);

    // Layers below the page join the composite, the selected elements can stay out.
    auto below = vesk::create<CGraphicDocument>();
    below->addElement(box(0, 0, 400, 300));
    editor->addDocumentLayer(-1, below, nullptr, false);
    auto above = vesk::create<CGraphicDocument>();
    above->addElement(box(0, 0, 1, 1));
    editor->addDocumentLayer(0, above, nullptr, false);
    // The page holds a, b, c and the tagged box, so with the layer below there are 5 elements.
    // Leaving out the three selected ones gives 2.
    EXPECT_EQ(editor->makeCompositeDocument(false)->getCount(), 1 + doc->getCount());
    EXPECT_EQ(editor->makeCompositeDocument(true)->getCount(), 1 + doc->getCount() - 3);
}

}  // namespace

namespace {

// The rotate commands stop at multiples of 90 degrees. From 30, a right turn goes on to 90 (+60),
// while a left turn ends at -90 (-120).
TEST_F(Editor, RotateMirrorAndReorderCommands) {
    struct Case {
        const char* what;
        double startRotation;
        int command;
        double turn;  // the rotation the element ends with, less the start
    };
    const Case cases[] = {
        {"rotate right at 30 degrees", 30, CEditor::kRotateRight, 60},
        {"rotate left at 30 degrees", 30, CEditor::kRotateLeft, -120},
        {"rotate right at 0", 0, CEditor::kRotateRight, 90},
        {"rotate left at 0", 0, CEditor::kRotateLeft, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->setRotation(c.startRotation);
        editor->clearSelection(false);
        editor->addToSelection(a, true);
        const CPointD centre = a->getCenter();
        ASSERT_TRUE(editor->isCommandEnabled(c.command));
        wxCommandEvent command(wxEVT_MENU, c.command);
        editor->GetEventHandler()->ProcessEvent(command);
        // The recorded turn; the element keeps its angle within one revolution.
        auto* stack = dynamic_cast<COperationStackElement*>(editor->getHistory()->getUndoOperation().get());
        ASSERT_NE(stack, nullptr);
        auto* rotate = dynamic_cast<COperationRotate*>(stack->getOperation(0).get());
        ASSERT_NE(rotate, nullptr);
        EXPECT_NEAR(rotate->getAngle(), c.turn, 1e-9);
        // Adding 720 keeps the argument of fmod from going negative, and whole revolutions drop
        // out: a left turn from 30 that reads as 270 gives 270 - 30 + 120 + 720 = 1080, remainder
        // 0.
        EXPECT_NEAR(std::fmod(a->getRotation() - c.startRotation - c.turn + 720, 360), 0, 1e-9);
        // One element turns about its own centre.
        EXPECT_NEAR(a->getCenter().x, centre.x, 1e-9);
        EXPECT_NEAR(a->getCenter().y, centre.y, 1e-9);
        editor->undo();
        EXPECT_NEAR(std::fmod(a->getRotation() - c.startRotation + 720, 360), 0, 1e-9);
    }

    // Two elements flipped horizontally swap sides about the selection's centre; twice restores.
    a->setRotation(0);
    editor->setSelection({a, b}, true);
    const CPointD ca = a->getCenter(), cb = b->getCenter();
    const bool mirrored = a->getFlag(1);
    editor->mirrorSelection(true);
    // The selection spans 10..160 horizontally, so its centre is 85 and a goes from 35 to 170 - 35
    // = 135. Each flip also toggles flag 1.
    EXPECT_NEAR(a->getCenter().x, 10 + 160 - ca.x, 1e-9);
    EXPECT_NEAR(a->getCenter().y, ca.y, 1e-9);
    EXPECT_NE(a->getFlag(1), mirrored);
    editor->mirrorSelection(true);
    EXPECT_NEAR(a->getCenter().x, ca.x, 1e-9);
    EXPECT_NEAR(b->getCenter().x, cb.x, 1e-9);
    EXPECT_EQ(a->getFlag(1), mirrored);
    // The rotations were undone one by one, so only the two flips are left in the history.
    EXPECT_EQ(editor->getHistory()->getCount(), 2);

    // Style flag 0x400 disables both flips, 0x200 both rotations.
    b->setFlags(0x400);
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kMirrorX));
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kMirrorY));
    EXPECT_TRUE(editor->isCommandEnabled(CEditor::kRotateLeft));
    // setFlags replaces the flags, so 0x400 is gone again and only the rotation rule is tested.
    b->setFlags(0x200);
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kRotateRight));

    // Front and back: the whole page selected has nowhere to go.
    EXPECT_FALSE(editor->isCommandEnabled(CEditor::kToFront));
    editor->setSelection({a}, true);
    ASSERT_TRUE(editor->isCommandEnabled(CEditor::kToFront));
    // The end of the element list is the front: a moves from index 0 to index 1, past b.
    editor->moveSelectionToFront(true);
    EXPECT_EQ(doc->getElement(1), a);
}

TEST_F(Editor, ReadOnlyDisablesTheRulesAndNoCommandChangesThePage) {
    editor->setSelection({a, b}, true);
    editor->addToSelection(a, true);
    // The grouping is the only step in the history, so an undo that slipped through while
    // read-only would show as a lost group.
    editor->groupSelection();
    ASSERT_TRUE(a->hasAnyGroup());
    editor->setReadOnly(true);
    for (int id : std::vector<int>{CEditor::kSelectAll, CEditor::kUndo, CEditor::kDelete, CEditor::kToBack,
                                   CEditor::kRotateLeft, CEditor::kMirrorX, CEditor::kCut, CEditor::kAddImage})
        EXPECT_FALSE(editor->isCommandEnabled(id)) << id;
    const CPointD centre = a->getCenter();
    for (int id : std::vector<int>{CEditor::kDelete, CEditor::kRotateRight, CEditor::kMirrorY, CEditor::kToBack,
                                   CEditor::kUndo, 5256}) {
        // Sending the commands directly avoids the enabled check of a menu, so the handlers
        // themselves have to leave the page alone.
        wxCommandEvent command(wxEVT_MENU, id);
        editor->GetEventHandler()->ProcessEvent(command);
    }
    // The checks match the commands: the count for delete, the first element for moving to the
    // back, rotation and centre for turning and flipping, the group for undo.
    EXPECT_EQ(doc->getCount(), 2);
    EXPECT_EQ(doc->getElement(0), a);
    EXPECT_NEAR(a->getRotation(), 0, 1e-9);
    EXPECT_NEAR(a->getCenter().x, centre.x, 1e-9);
    EXPECT_TRUE(a->hasAnyGroup());

    editor->setReadOnly(false);
    wxCommandEvent del(wxEVT_MENU, CEditor::kDelete);
    // The selection from before the read-only phase is still there, so both elements go and the
    // selection ends up empty.
    editor->GetEventHandler()->ProcessEvent(del);
    EXPECT_EQ(doc->getCount(), 0);
    EXPECT_EQ(editor->getSelectedCount(), 0);
    EXPECT_TRUE(editor->undo());
    EXPECT_EQ(doc->getCount(), 2);
    // Undo rolls back to the grouping: ungroup the common group.
    editor->setSelection({a, b}, true);
    editor->ungroupSelection();
    EXPECT_FALSE(a->hasAnyGroup());
}

}  // namespace

namespace {

// Decides by the operation's type alone and ignores the undo and redo marks, so repeating or
// reverting a deletion is refused too, while other operations pass.
class CRefuseDeletes : public IEditorListener {
public:
    bool canExecute(COperation* operation, bool, bool) override {
        return operation->getType() != COperation::kDeleteElement;
    }
};

TEST_F(Editor, DuplicatesLandTenAwayAndCutFillsTheClipboardEvenWhenRefused) {
    editor->setSelection({a}, true);
    editor->duplicateSelection();
    ASSERT_EQ(doc->getCount(), 3);
    // Copies are appended, so the first one has index 2 after a and b. It takes over the selection
    // from the original.
    const auto first = doc->getElement(2);
    EXPECT_NE(first, a);
    EXPECT_NEAR(first->getCenter().x, a->getCenter().x + 10, 1e-9);
    EXPECT_NEAR(first->getCenter().y, a->getCenter().y + 10, 1e-9);
    EXPECT_EQ(editor->getSelection(), std::vector<vesk::P<CGraphicElement>>{first});
    EXPECT_FALSE(a->isStyleBit02Set());
    // Duplicating the original again steps past the first copy.
    editor->setSelection({a}, true);
    editor->duplicateSelection();
    ASSERT_EQ(doc->getCount(), 4);
    // The place 10 away is taken by the first copy, so this one moves on to 20. a itself has not
    // moved.
    EXPECT_NEAR(doc->getElement(3)->getCenter().x, a->getCenter().x + 20, 1e-9);
    EXPECT_EQ(editor->getHistory()->getCount(), 2);

    CRefuseDeletes refuse;
    editor->setListener(&refuse);
    // Emptied first, so that whatever is read back below can only come from the cut.
    wxTheClipboard->Clear();
    editor->setSelection({b}, true);
    // The count stays at 4 because the deletion is refused, but the copy to the clipboard has
    // already been made by then.
    editor->cutSelection();
    EXPECT_EQ(doc->getCount(), 4);
    auto pasted = CClipboard::getInstance()->pasteDocument();
    ASSERT_TRUE(pasted);
    ASSERT_EQ(pasted->getCount(), 1);
    EXPECT_NEAR(pasted->getElement(0)->getCenter().x, b->getCenter().x, 1e-9);
    // The same cut again with nobody to refuse it. b is still selected, since the refused attempt
    // left the selection alone.
    editor->setListener(nullptr);
    editor->cutSelection();
    EXPECT_EQ(doc->getCount(), 3);
    EXPECT_EQ(editor->getSelectedCount(), 0);
}

}  // namespace

namespace {

TEST_F(Editor, PastingABitmapAndATextIsOneStepAndAPageOutsideIsCentredFreely) {
    // GTK hands bitmaps to the clipboard as PNG.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler());
    {
        // The locker opens the clipboard and closes it when the block ends. It has to be closed
        // before the editor opens it for pasting.
        wxClipboardLocker lock;
        ASSERT_FALSE(!lock);
        auto* both = new wxDataObjectComposite();
        both->Add(new wxBitmapDataObject(wxBitmap(wxImage(40, 20))), true);
        both->Add(new wxTextDataObject("pasted words"));
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(both);
    }
    ASSERT_TRUE(CClipboard::getInstance()->canPasteBitmap());
    editor->pasteFromClipboard();
    // Two boxes plus a picture and a text make four elements, yet the history gets one entry, and
    // one undo takes both away.
    ASSERT_EQ(doc->getCount(), 4);
    EXPECT_EQ(editor->getHistory()->getCount(), 1);
    EXPECT_EQ(editor->getSelectedCount(), 2);
    auto* image = dynamic_cast<CGraphicImage*>(doc->getElement(2).get());
    auto* text = dynamic_cast<CGraphicText*>(doc->getElement(3).get());
    ASSERT_TRUE(image && text);
    // 0.3 of the 400 x 300 content box, shrunk to the bitmap's 2:1.
    EXPECT_NEAR(image->getSize().x, 120, 1e-9);
    EXPECT_NEAR(image->getSize().y, 60, 1e-9);
    EXPECT_NEAR(image->getCenter().x, 35, 1e-9);
    EXPECT_NEAR(text->getCenter().x, 35, 1e-9);
    // Trim() removes white space at the end, so a trailing line break in the text element does not
    // matter.
    EXPECT_EQ(text->getPlainText().Trim(), "pasted words");
    editor->undo();
    EXPECT_EQ(doc->getCount(), 2);

    // A page whose centre lies outside the content box lands at the free point from (35, 35).
    auto outside = vesk::create<CGraphicDocument>();
    // Its centre is (510, 510), outside the 400 x 300 content box, so pasting must not keep the
    // position.
    outside->addElement(box(500, 500, 20, 20));
    CClipboard::getInstance()->copyDocument(*outside);
    editor->pasteFromClipboard();
    editor->pasteFromClipboard();
    ASSERT_EQ(doc->getCount(), 4);
    EXPECT_NEAR(doc->getElement(2)->getCenter().x, 35, 1e-9);
    // (35, 35) is occupied by the first copy, so the second one goes 10 further in both
    // directions.
    EXPECT_NEAR(doc->getElement(3)->getCenter().x, 45, 1e-9);
    EXPECT_NEAR(doc->getElement(3)->getCenter().y, 45, 1e-9);
    // One inside stays where it was.
    auto inside = vesk::create<CGraphicDocument>();
    inside->addElement(box(300, 200, 20, 20));
    CClipboard::getInstance()->copyDocument(*inside);
    editor->pasteFromClipboard();
    // The centre (310, 210) lies within the content box and is kept on pasting.
    EXPECT_NEAR(doc->getElement(4)->getCenter().x, 310, 1e-9);
    // The clipboard outlives the test, so it is not left filled for the next one.
    wxTheClipboard->Clear();
}

}  // namespace

namespace {

// Turns a menu into a list of ids with 0 for a separator, so one comparison covers the items,
// their order and the grouping.
std::vector<int> idsOf(wxMenu& menu) {
    std::vector<int> ids;
    for (size_t i = 0; i < menu.GetMenuItemCount(); ++i) {
        wxMenuItem* item = menu.FindItemByPosition(i);
        ids.push_back(item->IsSeparator() ? 0 : item->GetId());
    }
    return ids;
}

TEST_F(Editor, MenuBuildersFollowTheFeatureMask) {
    wxMenu edit;
    editor->appendEditMenuItems(&edit);
    EXPECT_EQ(idsOf(edit), (std::vector<int>{5201, 5202, 0, 5210, 5211, 5212, 5214, 0, 5209, 0, 5200}));
    EXPECT_EQ(edit.FindItem(5201)->GetItemLabel(), "Undo\tCtrl+Z");

    // Takes away five items and two of the three separators: a section that ends up empty must not
    // leave its line behind.
    editor->removeFeatureFlags(0x800 | 0x1000 | 0x2000 | 0x40000 | 0x4000);
    wxMenu bare;
    editor->appendEditMenuItems(&bare);
    EXPECT_EQ(idsOf(bare), (std::vector<int>{5201, 5202, 0, 5200}));

    wxMenu arrange;
    editor->appendArrangeMenuItems(&arrange);
    // Animations (0x10000000) and acquiring (0x8000000) are not among the editor's default features.
    EXPECT_EQ(idsOf(arrange), (std::vector<int>{5203, 0, 5204, 0, 5215, 5216, 0, 5222, 5249, 5223, 5224, 0, 5207, 5208}));
    editor->addFeatureFlags(0x10000000);
    wxMenu withPlayer;
    editor->appendArrangeMenuItems(&withPlayer);
    // The player command comes in at index 2, right after 5203 and the separator.
    EXPECT_EQ(idsOf(withPlayer)[2], 5259);

    struct CInsertListener : IEditorListener {
        // Notes how many items the menu has at the moment of the call. The value 7 further down
        // shows that the listener is called after the editor has added its own items; -1 would
        // mean that it was not called.
        void onInsertMenu(wxMenu* menu) override { sawItems = int(menu->GetMenuItemCount()); }
        int sawItems = -1;
    } listener;
    editor->setListener(&listener);
    wxMenu plain;
    editor->removeFeatureFlags(0x10000000);
    editor->appendInsertMenuItems(&plain);
    EXPECT_EQ(idsOf(plain), (std::vector<int>{5217, 5219, 5250, 5218, 5221}));
    // Both optional features at once (0x10000000 and 0x8000000) extend the five plain items; the
    // entry at index 6 is a submenu.
    editor->addFeatureFlags(0x18000000);
    wxMenu insert;
    editor->appendInsertMenuItems(&insert);
    ASSERT_GE(insert.GetMenuItemCount(), 7u);
    EXPECT_EQ(idsOf(insert)[0], 5217);
    EXPECT_NE(insert.FindItemByPosition(6)->GetSubMenu(), nullptr);
    EXPECT_EQ(listener.sawItems, 7);
    // Without feature 1 the builder adds nothing at all, even though a listener is still set.
    editor->removeFeatureFlags(1);
    wxMenu none;
    editor->appendInsertMenuItems(&none);
    EXPECT_EQ(none.GetMenuItemCount(), 0u);
}

TEST_F(Editor, EveryCommandWithARuleAnswersItsUpdateEvent) {
    const std::vector<int> ruled = {5200, 5201, 5202, 5203, 5204, 5207, 5208, 5209, 5210, 5211, 5212, 5214, 5215,
                                    5216, 5217, 5218, 5219, 5221, 5222, 5223, 5224, 5249, 5250, 5251, 5253, 5259,
                                    5260, 5567, 5568};
    // Sends the event that wxWidgets uses to refresh menu items. The second result tells whether a
    // handler set the state at all, so that an unanswered event is not mistaken for a disabled
    // command.
    auto answer = [&](int id, bool& set) {
        wxUpdateUIEvent event(id);
        event.SetEventObject(editor);
        editor->GetEventHandler()->ProcessEvent(event);
        set = event.GetSetEnabled();
        return event.GetEnabled();
    };
    struct State {
        const char* name;
        bool readOnly;
        bool withDocument;
    };
    for (const State& state : {State{"editable", false, true}, State{"read-only", true, true},
                               State{"no document", false, false}}) {
        SCOPED_TRACE(state.name);
        // The document is set again in each round, and the last round runs with none, where there
        // is nothing to select.
        editor->setDocument(state.withDocument ? doc : nullptr);
        editor->setReadOnly(state.readOnly);
        if (state.withDocument) editor->setSelection({a}, true);
        for (int id : ruled) {
            bool set = false;
            const bool enabled = answer(id, set);
            EXPECT_TRUE(set) << id << " has no update handler";
            // Both ways of asking must agree, or a menu item could be shown as available while the
            // editor considers its command disabled.
            EXPECT_EQ(enabled, editor->isCommandEnabled(id)) << id;
            if (state.readOnly) { EXPECT_FALSE(enabled) << id << " while read-only"; }
        }
    }
    editor->setReadOnly(false);
}

}  // namespace
