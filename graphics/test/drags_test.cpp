// The move, rubber-band, resize, rotate and guide-line controllers, driven in the editor's calling order
// with a fake editor, keys the test holds and a view matrix; their feedback painted into bitmaps.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <cmath>

#include "drag_test_support.h"
#include "graphics/AnimationImage.h"
#include "graphics/SkinManager.h"
#include "graphics/components/DragControllers.h"
#include "graphics/components/DragHandles.h"
#include "graphics/components/GuideLines.h"
#include "graphics_test_support.h"
#include "wxutil/Utils.h"

using namespace graphics;
using namespace graphics::components;
using graphics::test::box;
using graphics::test::CFakeEditor;
using graphics::test::CHeldKeys;

namespace {

// Drives the drag controllers without a window: a test builds a page, starts a controller on it,
// feeds it pointer positions and reads the elements' geometry. Keys come from a set the test
// fills, and the view matrix is mostly the identity, so that pointer pixels equal page units.
// Committing follows a fixed order: revert the live change, create the operation, let the history
// apply it. What is checked after a commit or an undo is thus the operation's work and not a
// leftover of the drag. Painting goes into bitmaps whose pixels are counted by colour, with limits
// loose enough for dotted and blended lines.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_drags_test"));

const CMatrixD kIdentity = CMatrixD::identity();

// A page of 400 x 300 with a selected element A at (100, 100, 40, 20) and B at (200, 100, 40, 20).
struct Page {
    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    vesk::P<CGraphicShape> a = box(100, 100, 40, 20);
    vesk::P<CGraphicShape> b = box(200, 100, 40, 20);
    vesk::P<CHeldKeys> keys = vesk::create<CHeldKeys>();
    Page() {
        doc->setContentBox(CRectD(0, 0, 400, 300));
        // infosFor finds the dragged elements by this bit, so A is dragged unless a test clears it
        // before starting.
        a->setStyleBit02(true);
        doc->addElement(a);
        doc->addElement(b);
    }
    template <class C, class... Args>
    vesk::P<C> start(Args&&... args) {
        // Order matters: the key state is set before begin, and the controls are laid out after
        // it. The arguments go on to the controller's constructor unchanged.
        auto controller = vesk::create<C>(std::forward<Args>(args)...);
        controller->setKeyState(keys);
        controller->begin();
        controller->layoutControls();
        return controller;
    }
    // What the editor does at the end of a committed gesture.
    vesk::P<COperation> commit(CDragController& c, COperationHistory& history) {
        // The drag has already moved the elements, and the history applies the operation when it
        // is added. Reverting first makes the final geometry come from the operation. A null
        // operation means that nothing changed, and nothing is recorded.
        c.revert();
        auto op = c.createOperation();
        if (op) { EXPECT_TRUE(history.add(op.get())); }
        return op;
    }
};

// Each match adds 1, since the bool converts to a number. The parameter is a plain function
// pointer, so lambdas can be passed only if they capture nothing.
int countPixels(const wxImage& image, bool (*match)(unsigned char, unsigned char, unsigned char)) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) n += match(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    return n;
}

// The limits leave room for blended edges, yet the white page fails on green and blue.
bool isRed(unsigned char r, unsigned char g, unsigned char b) { return r > 200 && g < 60 && b < 60; }
// The band's colour, alone or at alpha 50 over white.
bool isBandBlue(unsigned char r, unsigned char g, unsigned char b) { return b > 240 && r < 225 && g < 245 && g > r; }

wxImage paintController(CDragController& c, int w = 400, int h = 300, const CMatrixD& view = kIdentity) {
    wxBitmap target(w, h, 24);
    {
        // The DC must be gone before the bitmap is converted, hence the inner block.
        wxMemoryDC dc(target);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        CPaintContext context(&dc, nullptr);
        context.matrix = view;
        // Both rectangles cover the whole bitmap, so that no part of the feedback is clipped away.
        context.targetRect = context.updateRect = CRectD(0, 0, w, h);
        c.paint(context);
    }
    return target.ConvertToImage();
}

TEST(DragResult, OnlyTheEdgeKindsPaintAFeedbackLine) {
    const std::pair<int, bool> cases[] = {{kElementEdgeX, true}, {kElementEdgeY, true}, {kControlEdgeX, true},
                                          {kContentEdgeY, true}, {kElementCentreX, false}, {kContentCentreY, false},
                                          {kControlCentreX, false}, {kGuideLineX, false}, {kGuideLineY, false}};
    for (const auto& [type, paints] : cases) {
        CDragResult result;
        result.type = type;
        // The two points are 80 pixels apart on one column. A painted line gives well over 50 red
        // pixels, and the kinds that paint nothing stay below that.
        result.candidatePoint = CPointD(50, 10);
        result.projectedPoint = CPointD(50, 90);
        wxBitmap target(100, 100, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            CPaintContext context(&dc, nullptr);
            context.matrix = kIdentity;
            result.paint(context);
        }
        EXPECT_EQ(countPixels(target.ConvertToImage(), isRed) > 50, paints) << type;
    }
}

// ---- move

TEST(MoveDrag, AClickWithoutMovingRecordsNothing) {
    Page page;
    auto history = createOperationHistory();
    auto move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
    // No step at all must give no operation; below, a step onto the pressed point must give none
    // either.
    EXPECT_FALSE(page.commit(*move, *history));
    move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
    move->step(120, 110, kIdentity);
    EXPECT_FALSE(page.commit(*move, *history));
    EXPECT_FALSE(history->canUndo());
    EXPECT_EQ(move->getCursor(), 6);
    EXPECT_TRUE(move->paintsDraggedAsImage());
}

// A spans 100 to 140 and is pressed at its centre. Moving the pointer to 178 puts its right edge
// at 198, within reach of B's left edge at 200, so only the speed can explain why it does not
// snap. At 179 the edge is at 199 and is pulled to 200, which puts the centre at 180.
TEST(MoveDrag, AltSnapsToEdgesOnlyWhileThePointerIsSlow) {
    Page page;
    page.keys->held = {WXK_ALT};
    auto move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
    // The first step compares with (0, 0): fast, so A's right edge stops 2 short of B's left edge.
    move->step(178, 110, kIdentity);
    EXPECT_DOUBLE_EQ(page.a->getCenter().x, 178);
    // The expected mask is 0: a fast step with ALT searches no candidates.
    EXPECT_EQ(move->getLastMask(), kMaskGuideLines * 0);
    move->step(179, 110, kIdentity);  // one pixel: slow, snaps onto B's left edge at 200
    EXPECT_DOUBLE_EQ(page.a->getCenter().x, 180);
    EXPECT_EQ(move->getLastMask(), 0xF0C3);
    ASSERT_FALSE(move->getResults().empty());
    // The result names the element snapped to, which the painted feedback needs for its frame.
    EXPECT_EQ(move->getResults()[0]->element.get(), static_cast<CGraphicBase*>(page.b.get()));
    // Its feedback: the red line and the red frame around B.
    EXPECT_GT(countPixels(paintController(*move), isRed), 40);

    auto history = createOperationHistory();
    auto op = page.commit(*move, *history);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getName(), "Move");
    EXPECT_DOUBLE_EQ(page.a->getCenter().x, 180);  // the history applied it again
    history->undo();
    EXPECT_DOUBLE_EQ(page.a->getCenter().x, 120);
}

TEST(MoveDrag, ModifierMasks) {
    struct Case {
        std::set<int> keys;
        int mask;
    } cases[] = {
        {{WXK_CONTROL, WXK_ALT}, 0xCC30},
        {{WXK_CONTROL, WXK_SHIFT}, 0xCF30},
        {{WXK_SHIFT}, 0},  // no guide lines, so nothing is searched
        {{}, 0},
    };
    for (const auto& c : cases) {
        // Each case gets a new page, since a step moves A and would shift the start of the next
        // case.
        Page page;
        page.keys->held = c.keys;
        auto move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
        move->step(1, 1, kIdentity);  // slow against (0, 0)
        EXPECT_EQ(move->getLastMask(), c.mask);
        if (!c.mask) { EXPECT_TRUE(move->getResults().empty()); }
    }
    // With a guide line, a plain move snaps to it at any speed.
    Page page;
    auto infos = graphics::test::infosFor(page.doc, {graphics::test::line(1, 202)});
    auto move = page.start<CDragMoveController>(nullptr, infos, 120, 110, kIdentity);
    // The step of 60 puts A's right edge at 200, and the line at 202 pulls it 2 further, so the
    // centre goes from 180 to 182. This far from (0, 0) the step counts as fast, yet guide lines
    // still attract.
    move->step(180, 110, kIdentity);
    EXPECT_EQ(move->getLastMask(), kMaskGuideLines);
    EXPECT_DOUBLE_EQ(page.a->getCenter().x, 182);
}

// Pointer 500 would put A's centre at 500, but its right edge stops at 400. Far to the upper left,
// its corner stops at (0, 0). When the bounds are narrower than A, the right edge takes priority:
// it stays at 30 and A's left edge goes to -10.
TEST(MoveDrag, BoundsStopTheSelectionAtTheirRightEdge) {
    Page page;
    auto move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
    move->setBounds(CRectD(0, 0, 400, 300));
    move->step(500, 110, kIdentity);
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().x + 40, 400);
    move->step(-100, -100, kIdentity);
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().x, 0);
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().y, 0);
    move->setBounds(CRectD(0, 0, 30, 300));  // narrower than the selection
    move->step(50, 110, kIdentity);
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().x + 40, 30);
    // Cancel brings back the position from before the whole drag, not the one before the last
    // step.
    move->cancel();
    EXPECT_DOUBLE_EQ(page.a->getCenter().x, 120);
}

// The hint depends on the keys held at the moment of the call: it offers what can still be added,
// and is empty once CONTROL and SHIFT are both down.
TEST(MoveDrag, TheHintNamesTheKeysAsPictures) {
    Page page;
    auto move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
    EXPECT_EQ(move->getModifierHint(), "img[KEY_ALT] Align to objects img[KEY_CONTROL] Align to centers");
    page.keys->held = {WXK_CONTROL};
    EXPECT_EQ(move->getModifierHint(), "img[KEY_SHIFT] Also align to object centers");
    page.keys->held = {WXK_CONTROL, WXK_SHIFT};
    EXPECT_EQ(move->getModifierHint(), "");
    EXPECT_EQ(replaceKeyPlaceholders("%ALTKEY% Align to objects"), "img[KEY_ALT] Align to objects");
}

TEST(MoveDrag, ControlPaintsTheCentreLinesThroughTheContentBox) {
    Page page;
    auto move = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
    // Without a key nothing red is painted, so the red counted below comes from the centre lines.
    EXPECT_EQ(countPixels(paintController(*move), isRed), 0);
    page.keys->held = {WXK_CONTROL};
    const wxImage lines = paintController(*move);
    // Dotted red lines at the content box's centre, x = 200 and y = 150.
    int onX = 0, onY = 0;
    for (int y = 0; y < 300; ++y) onX += isRed(lines.GetRed(200, y), lines.GetGreen(200, y), lines.GetBlue(200, y));
    for (int x = 0; x < 400; ++x) onY += isRed(lines.GetRed(x, 150), lines.GetGreen(x, 150), lines.GetBlue(x, 150));
    // The lines are dotted, so the limit of 60 lies far below the full 300 rows and 400 columns.
    EXPECT_GT(onX, 60);
    EXPECT_GT(onY, 60);
}

// ---- rubber band

TEST(BandDrag, SelectsOverlappedElementsAfterTheFormerSelection) {
    Page page;
    CFakeEditor editor;
    editor.setSelection({page.a}, true);
    auto infos = graphics::test::infosFor(page.doc);
    // A band of 5 x 50 pixels over B's left part: too thin to paint, but it selects.
    auto band = page.start<CDragSelectController>(&editor, nullptr, infos, 198, 90, kIdentity);
    // The band runs from x 198 to 203 and B starts at 200, so an overlap of 3 units is enough; B
    // need not lie inside it. The new element comes first in the selection, and A, selected
    // earlier, follows.
    EXPECT_TRUE(band->step(203, 140, kIdentity));
    ASSERT_EQ(editor.selection.size(), 2u);
    EXPECT_EQ(editor.selection[0], vesk::P<CGraphicElement>(page.b));
    EXPECT_EQ(editor.selection[1], vesk::P<CGraphicElement>(page.a));
    EXPECT_EQ(countPixels(paintController(*band), isBandBlue), 0);
    // The band is now about 62 x 50, some 3100 pixels, so a limit of 1000 leaves room for its
    // border and for the elements under it.
    band->step(260, 140, kIdentity);
    EXPECT_GT(countPixels(paintController(*band), isBandBlue), 1000);
    // Selecting is not an undoable change: the editor's selection was updated during the steps,
    // and there is nothing to commit.
    EXPECT_FALSE(band->createOperation());
}

TEST(BandDrag, AnElementHoldingTheBandsTopLeftIsNotSelected) {
    Page page;
    CFakeEditor editor;
    // The press at (210, 105) lies inside B, which spans (200, 100) to (240, 120). The band
    // overlaps B from there on, but B must stay unselected.
    auto band = page.start<CDragSelectController>(&editor, nullptr, graphics::test::infosFor(page.doc), 210, 105, kIdentity);
    band->step(300, 200, kIdentity);
    EXPECT_TRUE(editor.selection.empty());
    // Infos without a document give the band nothing to search, and step reports false.
    auto none = page.start<CDragSelectController>(&editor, nullptr, createDragInfos(), 0, 0, kIdentity);
    EXPECT_FALSE(none->step(10, 10, kIdentity));  // no document
}

// ---- resize

struct ResizeCase {
    const char* what;
    // The handle's number: 0 to 3 are the corners clockwise from the top left, 5 to 8 the left,
    // top, right and bottom sides. 4 is the move handle, which has no resize case.
    int kind;
    int pressX, pressY;
    // Run in order on one controller. The cases with two steps need the first for a valid size
    // that the second must keep.
    std::vector<wxPoint> steps;
    std::set<int> keys;
    CRectD expected;  // A's bounding rectangle after the steps
};

TEST(ResizeDrag, HandlesFollowThePointer) {
    // A starts at (100, 100, 40, 20). In the corner case the pointer asks for factors 80/40 = 2
    // and 30/20 = 1.5, and the smaller gives 60 x 30. From the top left the factors are 1.5 and
    // 2.5; again 1.5 wins, and since (140, 120) stays fixed, the new corner is (80, 90). With
    // CONTROL a pull of 10 is shared: 5 on each side.
    const ResizeCase cases[] = {
        {"the right handle keeps the height", 7, 140, 110, {{160, 150}}, {}, {100, 100, 60, 20}},
        {"a corner takes the smaller factor, the opposite corner fixed", 2, 140, 120, {{180, 130}}, {}, {100, 100, 60, 30}},
        {"top-left corner", 0, 100, 100, {{80, 70}}, {}, {80, 90, 60, 30}},
        {"inverted keeps the last valid size", 2, 140, 120, {{160, 130}, {90, 90}}, {}, {100, 100, 60, 30}},
        {"5 units or less keeps the last valid size", 2, 140, 120, {{160, 130}, {104, 104}}, {}, {100, 100, 60, 30}},
        {"control moves both edges by 5", 7, 140, 110, {{150, 110}}, {WXK_CONTROL}, {95, 100, 50, 20}},
        {"the bottom handle", 8, 120, 120, {{300, 150}}, {}, {100, 100, 40, 50}},
    };
    for (const auto& c : cases) {
        Page page;
        page.keys->held = c.keys;
        auto resize = page.start<CDragResizeController>(nullptr, graphics::test::infosFor(page.doc), c.pressX, c.pressY,
                                                        kIdentity, c.kind);
        for (const wxPoint& p : c.steps) resize->step(p.x, p.y, kIdentity);
        const CRectD r = page.a->getBoundingRect();
        EXPECT_NEAR(r.x, c.expected.x, 1e-9) << c.what;
        EXPECT_NEAR(r.y, c.expected.y, 1e-9) << c.what;
        EXPECT_NEAR(r.width, c.expected.width, 1e-9) << c.what;
        EXPECT_NEAR(r.height, c.expected.height, 1e-9) << c.what;
        // Committing through the history lands on the same rectangle; undo returns to the start.
        auto history = createOperationHistory();
        auto op = page.commit(*resize, *history);
        ASSERT_TRUE(op) << c.what;
        EXPECT_EQ(op->getName(), "Resize");
        EXPECT_NEAR(page.a->getBoundingRect().width, c.expected.width, 1e-9) << c.what;
        EXPECT_NEAR(page.a->getBoundingRect().x, c.expected.x, 1e-9) << c.what;
        history->undo();
        EXPECT_NEAR(page.a->getBoundingRect().width, 40, 1e-9) << c.what;
        EXPECT_NEAR(page.a->getBoundingRect().x, 100, 1e-9) << c.what;
    }
}

TEST(ResizeDrag, AltOnTheLeftHandleSnapsToXKindsOnly) {
    Page page;
    page.keys->held = {WXK_ALT};
    auto resize = page.start<CDragResizeController>(nullptr, graphics::test::infosFor(page.doc), 100, 110, kIdentity, 5);
    // Near the content box's left edge and bottom edge at once.
    resize->step(2, 298, kIdentity);
    ASSERT_FALSE(resize->getResults().empty());
    // The side handle changes the width alone, so snapping to the box's bottom edge would make no
    // sense: x goes from 2 to 0, and the height stays 20.
    for (const auto& r : resize->getResults()) EXPECT_TRUE(isXKind(r->type));
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().x, 0);
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().height, 20);
    // Without ALT it snaps to guide lines only: none here.
    page.keys->held.clear();
    // The same pointer position is used again, so the difference between 0 and 2 comes from the
    // released key alone.
    resize->step(2, 298, kIdentity);
    EXPECT_TRUE(resize->getResults().empty());
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().x, 2);
    EXPECT_EQ(resize->getModifierHint(), "img[KEY_ALT] Align to objects img[KEY_CONTROL] Pin down at center ");
    EXPECT_EQ(resize->getCursor(), 21);
}

TEST(ResizeDrag, DisabledModifiersIgnoreTheKeysAndGiveNoHint) {
    Page page;
    page.keys->held = {WXK_ALT, WXK_CONTROL};
    auto resize = page.start<CDragResizeController>(nullptr, graphics::test::infosFor(page.doc), 140, 110, kIdentity, 7);
    resize->setModifiersEnabled(false);
    EXPECT_EQ(resize->getModifierHint(), "");
    resize->step(198, 110, kIdentity);  // 2 from B's left edge, but ALT is ignored; CONTROL too
    // The width of 98 is the pointer's plain position. A snap to B would give 100, and CONTROL
    // would have moved the left edge away from 100 as well.
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().x, 100);
    EXPECT_DOUBLE_EQ(page.a->getBoundingRect().width, 98);
}

// A selection of height 0 leaves no height to divide by when a vertical factor is worked out. The
// top, bottom, right and corner handles must all leave the size finite and unchanged and give no
// operation.
TEST(ResizeDrag, AFlatSelectionChangesNothing) {
    Page page;
    auto line = box(50, 250, 100, 0);
    page.a->setStyleBit02(false);
    // The bit moves from A to the flat element, so that it is the only one dragged.
    line->setStyleBit02(true);
    page.doc->addElement(line);
    for (int kind : {6, 8, 7, 2}) {
        auto resize =
            page.start<CDragResizeController>(nullptr, graphics::test::infosFor(page.doc), 100, 250, kIdentity, kind);
        resize->step(130, 200, kIdentity);
        EXPECT_TRUE(std::isfinite(line->getSize().x) && std::isfinite(line->getSize().y)) << kind;
        EXPECT_DOUBLE_EQ(line->getSize().x, 100) << kind;
        EXPECT_DOUBLE_EQ(line->getSize().y, 0) << kind;
        EXPECT_FALSE(resize->createOperation()) << kind;
    }
}

// ---- rotate

// The pointer at the given angle (degrees, clockwise) and distance around A's centre (120, 110).
wxPoint around(double degrees, double distance = 1000) {
    const double a = degrees * CGraphicBase::kDegToRad;
    // Pointer positions are whole pixels. At a distance of 1000 the rounding turns the angle by
    // about 0.04 degrees at most, which is why 0.05 is enough as a tolerance below. The y axis
    // points down, so positive angles run clockwise.
    return {int(std::lround(120 + distance * std::cos(a))), int(std::lround(110 + distance * std::sin(a)))};
}

TEST(RotateDrag, ShiftSnapsTo90InsideFiveDegrees) {
    struct Case {
        double pointer;
        // 86 and 94 are 4 degrees from 90 and snap; 84 and 96 are 6 away and stay, as does 60.
        double expected;
    } cases[] = {{60, 60}, {86, 90}, {94, 90}, {96, 96}, {84, 84}};
    for (const auto& c : cases) {
        Page page;
        page.keys->held = {WXK_SHIFT};
        auto rotate = page.start<CDragRotateController>(nullptr, graphics::test::infosFor(page.doc), 160, 110, kIdentity);
        const wxPoint p = around(c.pointer);
        rotate->step(p.x, p.y, kIdentity);
        EXPECT_NEAR(rotate->getCurrentAngle(), c.expected, 0.05) << c.pointer;
        EXPECT_NEAR(page.a->getRotation(), c.expected, 1.0) << c.pointer;
        // The snapped angle is above -1 only while a snap is active, so it must agree with the
        // cases that land on 90.
        EXPECT_EQ(rotate->getSnappedAngle() > -1, c.expected == 90) << c.pointer;
    }
}

TEST(RotateDrag, AltAt359GivesZeroAndTheOperationIsNamedRotate) {
    Page page;
    page.keys->held = {WXK_ALT};
    auto rotate = page.start<CDragRotateController>(nullptr, graphics::test::infosFor(page.doc), 160, 110, kIdentity);
    const wxPoint p = around(359.2);
    // 359.2 is close to the full turn, which ALT snaps to. The controller must report it as 0 and
    // not as 360.
    rotate->step(p.x, p.y, kIdentity);
    EXPECT_DOUBLE_EQ(rotate->getCurrentAngle(), 0);
    // The element itself may hold 0 or 360, which are the same position, so the remainder is
    // compared.
    EXPECT_DOUBLE_EQ(std::fmod(page.a->getRotation(), 360.0), 0);  // a full turn
    // 30 is a multiple of 15, so ALT snaps to it, which removes the pixel rounding of the pointer
    // and allows an exact comparison.
    rotate->step(around(30).x, around(30).y, kIdentity);
    EXPECT_DOUBLE_EQ(page.a->getRotation(), 30);
    auto history = createOperationHistory();
    auto op = page.commit(*rotate, *history);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->getName(), "Rotate");
    EXPECT_DOUBLE_EQ(page.a->getRotation(), 30);
    EXPECT_NEAR(page.a->getCenter().x, 120, 1e-9);  // one element turns about its own centre
    history->undo();
    EXPECT_DOUBLE_EQ(page.a->getRotation(), 0);
}

TEST(RotateDrag, OnTheCentreThePreviousAngleStays) {
    Page page;
    auto rotate = page.start<CDragRotateController>(nullptr, graphics::test::infosFor(page.doc), 160, 110, kIdentity);
    // At the centre the pointer has no direction, so step reports false and leaves the rotation
    // alone.
    EXPECT_FALSE(rotate->step(120, 110, kIdentity));
    EXPECT_DOUBLE_EQ(page.a->getRotation(), 0);
    EXPECT_FALSE(rotate->createOperation());  // no step ran
    rotate->step(120, 150, kIdentity);
    EXPECT_DOUBLE_EQ(rotate->getCurrentAngle(), 90);
    // After a real step to 90, passing over the centre must keep that angle and not fall back to
    // 0.
    EXPECT_FALSE(rotate->step(120, 110, kIdentity));
    EXPECT_DOUBLE_EQ(rotate->getCurrentAngle(), 90);
    EXPECT_DOUBLE_EQ(page.a->getRotation(), 90);
}

TEST(RotateDrag, TheHandleFollowsTheAngleAndTwoElementsTurnAboutTheirCommonCentre) {
    Page page;
    page.b->setStyleBit02(true);  // A and B: common centre (170, 110)
    auto handle = vesk::create<CGraphicHandleRotate>();
    auto rotate = page.start<CDragRotateController>(handle, graphics::test::infosFor(page.doc), 170, 60, kIdentity);
    rotate->step(220, 110, kIdentity);  // angle 0
    // The handle is moved by the layout, not by the step, so the layout has to run before its
    // position is read.
    rotate->layoutControls();
    EXPECT_NEAR(handle->getCenter().x, 220, 1e-9);
    EXPECT_NEAR(handle->getCenter().y, 110, 1e-9);
    rotate->step(170, 160, kIdentity);  // 90: A's centre (120, 110) goes to (170, 60)
    EXPECT_NEAR(page.a->getCenter().x, 170, 1e-9);
    EXPECT_NEAR(page.a->getCenter().y, 60, 1e-9);
    EXPECT_EQ(rotate->getModifierHint(),
              "img[KEY_ALT] Snap to 15 degree img[KEY_CONTROL] Snap to 45 degree img[KEY_SHIFT] Snap to 90 degree ");
    // With a key held the choice is made, and the hint disappears.
    page.keys->held = {WXK_SHIFT};
    EXPECT_EQ(rotate->getModifierHint(), "");
}

// Red pixels in the ring where the dial's labels sit (0.5 to 0.75 of the dial radius).
int labelPixels(const wxImage& image, const CPointD& centre, double radius) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const double d = std::hypot(x - centre.x, y - centre.y);
            // The ring is 30 pixels wide whatever the radius: for a radius of 113 it runs from
            // about 57 to 87, for 28 from about 14 to 44.
            if (d > 0.5 * radius && d < 0.5 * radius + 30 && isRed(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y))) ++n;
        }
    return n;
}

TEST(RotateDrag, TheDialShowsOnlyWithAKeyAndLabelsOnlyAboveRadius50) {
    // Half the diagonal gives radii of about 28 and 113, one on each side of the limit of 50.
    for (double size : {40.0, 160.0}) {
        // Builds its own document, since the element's size varies while its centre must stay at
        // (200, 200), the point from which the labels are measured.
        auto doc = vesk::create<CGraphicDocument>();
        auto e = box(200 - size / 2, 200 - size / 2, size, size);
        e->setStyleBit02(true);
        doc->addElement(e);
        auto keys = vesk::create<CHeldKeys>();
        auto handle = vesk::create<CGraphicHandleRotate>();
        auto rotate = vesk::create<CDragRotateController>(handle, graphics::test::infosFor(doc), 200, 100, kIdentity);
        rotate->setKeyState(keys);
        rotate->begin();
        rotate->step(300, 210, kIdentity);
        rotate->layoutControls();
        const double radius = size * std::sqrt(2.0) / 2;
        // The drag has already turned the element here, so no red shows that the dial depends on a
        // key and not on the rotation.
        EXPECT_EQ(countPixels(paintController(*rotate, 400, 400), isRed), 0) << size;
        keys->held = {WXK_CONTROL};
        rotate->step(300, 236, kIdentity);  // about 20 degrees: no snap, so the centre line is not red
        const wxImage dial = paintController(*rotate, 400, 400);
        EXPECT_GT(countPixels(dial, isRed), 20) << size;
        if (radius > 50) EXPECT_GT(labelPixels(dial, CPointD(200, 200), radius), 10) << size;
        else EXPECT_EQ(labelPixels(dial, CPointD(200, 200), radius), 0) << size;
    }
}

// ---- guide lines

TEST(GuideLineDrag, AddsSnapsRemovesAndUndoesThroughTheEditor) {
    Page page;
    page.a->setStyleBit02(false);
    CFakeEditor editor;
    auto history = createOperationHistory();
    // Guide-line operations act on the editor, so it has to be set before the history applies
    // them. Operations of another type fail the cast and go in as they are.
    auto run = [&](const vesk::P<COperation>& op) {
        if (auto* e = dynamic_cast<COperationEditor*>(op.get())) e->setEditor(&editor);
        return history->add(op.get());
    };
    auto ruler = page.start<CGuideLineDragController>(nullptr, graphics::test::infosFor(page.doc), 50, 5, kIdentity, 1);
    EXPECT_EQ(ruler->getSnapshotMode(), 2);
    EXPECT_FALSE(ruler->showsMarginArrows());
    ruler->step(60, 5, kIdentity);
    EXPECT_DOUBLE_EQ(ruler->getPreview()->getPoint().x, 60);
    EXPECT_EQ(ruler->getPointerHint(), "Click to add guideline");
    // Starts as true so that the false below must have been written by the call: a click adds a
    // line but leaves the ruler's drag running.
    bool end = true;
    auto add = ruler->onButtonDown(60, 5, end);
    EXPECT_FALSE(end);
    ASSERT_TRUE(add);
    EXPECT_EQ(add->getName(), "Add Guideline");
    ASSERT_TRUE(run(add));
    ASSERT_EQ(editor.lines.size(), 1u);
    EXPECT_EQ(editor.lines[0]->getOrientation(), 1);
    EXPECT_DOUBLE_EQ(editor.lines[0]->getPoint().x, 60);
    ASSERT_TRUE(run(ruler->onButtonDown(60, 5, end)));  // a second click: a second line at the same place
    EXPECT_EQ(editor.lines.size(), 2u);
    // Keeps a reference to the line itself; both lines lie at 60, so its position could not tell
    // which one was removed.
    auto first = editor.lines[0];

    // Back in the ruler: the lines are candidates now.
    const int near = 4 * wxutil::scaleByDPI(96) / 96 - 1;
    ruler = page.start<CGuideLineDragController>(nullptr, graphics::test::infosFor(page.doc, editor.lines), 60, 5,
                                                 kIdentity, 1);
    ruler->step(60 + near, 5, kIdentity);
    ASSERT_TRUE(ruler->getHovered());
    // Of two lines at the same place, the one added first is picked, and the click then removes
    // that one.
    EXPECT_EQ(ruler->getHovered(), first);
    EXPECT_DOUBLE_EQ(ruler->getPreview()->getPoint().x, 60);
    EXPECT_EQ(ruler->getPointerHint(), "Click to remove selected guideline");
    auto remove = ruler->onButtonDown(60 + near, 5, end);
    EXPECT_EQ(remove->getName(), "Remove Guideline");
    ASSERT_TRUE(run(remove));
    ASSERT_EQ(editor.lines.size(), 1u);
    // Undo puts the same object back through addGuideLine, which appends, so it comes after the
    // line that stayed.
    history->undo();
    ASSERT_EQ(editor.lines.size(), 2u);
    EXPECT_EQ(editor.lines[1], first);  // appended at the end again
    // Leaving the window ends the ruler's drag, while a click does not.
    ruler->onLeaveWindow(end);
    EXPECT_TRUE(end);
}

TEST(GuideLineDrag, TheVerticalRulerSnapsToTopsBottomsAndCentresNeverToSides) {
    Page page;  // A is selected and still a candidate
    auto ruler = page.start<CGuideLineDragController>(nullptr, graphics::test::infosFor(page.doc), 5, 50, kIdentity, 0);
    // This ruler makes horizontal lines, so only y snaps: 102 goes to the top edges at 100, and
    // 112 to the centres at 110.
    ruler->step(5, 102, kIdentity);  // A's and B's top edge at 100
    EXPECT_DOUBLE_EQ(ruler->getPreview()->getPoint().y, 100);
    ruler->step(5, 112, kIdentity);  // the centres at 110
    EXPECT_DOUBLE_EQ(ruler->getPreview()->getPoint().y, 110);
    ruler->step(102, 50, kIdentity);  // x next to A's left edge: no X kinds for this ruler
    // Neither coordinate is changed, although x is 2 away from A's left edge. No result and no
    // hovered line may be left over from the earlier steps.
    EXPECT_DOUBLE_EQ(ruler->getPreview()->getPoint().x, 102);
    EXPECT_DOUBLE_EQ(ruler->getPreview()->getPoint().y, 50);
    EXPECT_TRUE(ruler->getResults().empty());
    EXPECT_FALSE(ruler->getHovered());
    EXPECT_EQ(ruler->getOrientation(), 0);
    EXPECT_EQ(ruler->getPreview()->getOrientation(), 0);
    // The preview paints as a red dotted line across the page.
    EXPECT_GT(countPixels(paintController(*ruler), isRed), 100);
}

TEST(GuideLineDrag, LinesPaintTheirKnobInTheRulerAndTheLineAcrossThePage) {
    // State 0 is the resting look with a grey knob and a dotted line; state 1 has a dark red knob
    // and a solid line.
    for (int state : {0, 1}) {
        auto vertical = graphics::test::line(1, 40);
        wxBitmap target(100, 100, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            CPaintContext context(&dc, nullptr);
            context.matrix = kIdentity;
            context.targetRect = CRectD(0, 0, 100, 100);
            vertical->paint(context, state);
        }
        const wxImage image = target.ConvertToImage();
        // The knob grows with the screen's resolution, so the point sampled inside it has to be
        // scaled too.
        const int k = wxutil::scaleByDPI(7);
        // The knob's fill in the ruler, then the line below the ruler.
        EXPECT_EQ(image.GetRed(40, k), state == 0 ? 180 : 150) << state;
        EXPECT_EQ(image.GetGreen(40, k), state == 0 ? 180 : 0) << state;
        int line = 0;
        // Counts the rows of column 40 that are not white. There are 80 rows below the ruler, so
        // more than 75 means a solid line, while the dotted one needs just over 30.
        for (int y = 20; y < 100; ++y) line += image.GetRed(40, y) < 250 || image.GetGreen(40, y) < 250;
        EXPECT_GT(line, state == 0 ? 30 : 75) << state;  // dotted, or solid
    }
}

// ---- handles

TEST(Handles, HitSquaresCursorsHintsAndControllers) {
    struct Case {
        int kind, cursor;
        const char* hint;
    } cases[] = {
        {0, 20, "Resize proportional from top left"}, {1, 18, "Resize proportional from top right"},
        {2, 20, "Resize proportional from bottom right"}, {3, 18, "Resize proportionally from bottom left"},
        {4, 6, ""}, {5, 21, "Resize from left"}, {6, 19, "Resize from top"}, {7, 21, "Resize from right"},
        {8, 19, "Resize from bottom"},
    };
    Page page;
    auto infos = graphics::test::infosFor(page.doc);
    CPaintContext context(nullptr, nullptr);
    // The doubled view puts the handle's centre (50, 50) at device (100, 100). The square reaches
    // 4 device pixels from there, so 103.5 hits and 104.5 misses; a square measured in page units
    // would have grown to 8.
    context.matrix = CMatrixD::scaling(2, 2);  // hit squares are in device pixels
    for (const auto& c : cases) {
        auto handle = vesk::create<CGraphicHandleMoveResize>();
        handle->setKind(c.kind);
        handle->setCenter(50, 50);
        EXPECT_EQ(handle->getCursor(), c.cursor) << c.kind;
        EXPECT_EQ(handle->getHint(), c.hint) << c.kind;
        EXPECT_EQ(handle->getControlKind(), 1);
        EXPECT_TRUE(handle->getFlags() & 0x08);
        EXPECT_FALSE(handle->getFlags() & 0x10);
        EXPECT_TRUE(handle->hitTest(103.5, 96, context)) << c.kind;
        EXPECT_FALSE(handle->hitTest(104.5, 100, context)) << c.kind;
        auto controller = handle->createDragController(infos, 100, 100, context.matrix);
        ASSERT_TRUE(controller);
        // Kind 4 alone starts a move. The other kinds must give some other controller, and its
        // cursor matches the handle's so that the pointer does not change when a drag begins.
        EXPECT_EQ(dynamic_cast<CDragMoveController*>(controller.get()) != nullptr, c.kind == 4) << c.kind;
        EXPECT_EQ(controller->getCursor(), c.cursor) << c.kind;
        // The controller remembers the handle that started it.
        EXPECT_EQ(controller->getStarter().get(), static_cast<CGraphicBase*>(handle.get()));
    }
    auto rotate = vesk::create<CGraphicHandleRotate>();
    EXPECT_EQ(rotate->getHint(), "Rotate");
    EXPECT_EQ(rotate->getCursor(), 6);
    EXPECT_TRUE(dynamic_cast<CDragRotateController*>(rotate->createDragController(infos, 0, 0, kIdentity).get()));
}

TEST(Handles, TheAnimationHandleHidesUnder60PixelsAndTogglesThePlayer) {
    auto player = vesk::create<animation::CGraphicAnimationImage>();
    player->setAnimation(vesk::create<animation::CGIFAnimation>());
    auto handle = vesk::create<CGraphicHandleAnimation>(vesk::P<animation::IAnimationElement>(player));
    EXPECT_TRUE(handle->getFlags() & 0x40);
    // This handle is for clicking: it offers no drag controller.
    EXPECT_FALSE(handle->createDragController(createDragInfos(), 0, 0, kIdentity));
    CPaintContext context(nullptr, nullptr);
    context.matrix = kIdentity;
    auto small = createDragInfos(), large = createDragInfos();
    small->addDraggedElement(box(0, 0, 50, 50));
    large->addDraggedElement(box(0, 0, 70, 70));
    // Layout decides visibility from the dragged elements' size, here 50 and then 70 around the
    // limit of 60, so it must run before isVisible and onClick are tested.
    handle->layout(context, small);
    EXPECT_FALSE(handle->isVisible());
    handle->onClick(nullptr);
    EXPECT_FALSE(player->isAnimationPlaying());  // hidden: the click does nothing
    handle->layout(context, large);
    EXPECT_TRUE(handle->isVisible());
    EXPECT_DOUBLE_EQ(handle->getCenter().x, 35);
    // 64 lies 29 from the centre at 35 and hits; 66 lies 31 away and misses.
    EXPECT_TRUE(handle->hitTest(64, 35, context));
    EXPECT_FALSE(handle->hitTest(66, 35, context));
    EXPECT_EQ(handle->getHint(), "Play");
    handle->onClick(nullptr);
    EXPECT_TRUE(player->isAnimationPlaying());
    EXPECT_EQ(handle->getHint(), "Stop");
    handle->onClick(nullptr);
    EXPECT_FALSE(player->isAnimationPlaying());
}

TEST(Handles, TheAnimationHandlePaintsPlayOrStopFromTheSkin) {
    auto manager = vesk::getGlobal<CSkinManager>();
    // The skin manager is shared by the whole program, so its folder is kept here and set back at
    // the end for the other tests.
    const wxFileName saved = manager->getArtFolder();
    manager->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
    auto player = vesk::create<animation::CGraphicAnimationImage>();
    player->setAnimation(vesk::create<animation::CGIFAnimation>());
    auto handle = vesk::create<CGraphicHandleAnimation>(vesk::P<animation::IAnimationElement>(player));
    handle->setCenter(50, 50);
    auto paint = [&]() {
        wxBitmap target(100, 100, 24);
        {
            wxMemoryDC dc(target);
            // The black background makes white pixels a sign of the picture alone.
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            CPaintContext context(&dc, nullptr);
            context.matrix = kIdentity;
            handle->paint(context);
        }
        return target.ConvertToImage();
    };
    auto white = [](unsigned char r, unsigned char g, unsigned char b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GT(countPixels(paint(), white), 100);  // the play picture
    player->startAnimation();
    EXPECT_EQ(countPixels(paint(), white), 0);  // playing and not hot: nothing
    // Style bit 04 marks the handle as hot. While playing, the stop picture shows only in that
    // state.
    player->setStyleBit04(true);
    EXPECT_GT(countPixels(paint(), white), 100);  // the stop picture
    manager->setArtFolder(saved);
}

TEST(Handles, HandlesPaintWhiteOrHotRed) {
    auto handle = vesk::create<CGraphicHandleMoveResize>();
    handle->setCenter(20, 20);
    auto paint = [&]() {
        wxBitmap target(40, 40, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxBLACK_BRUSH);
            dc.Clear();
            CPaintContext context(&dc, nullptr);
            context.matrix = kIdentity;
            handle->paint(context);
        }
        return target.ConvertToImage();
    };
    wxImage cold = paint();
    EXPECT_EQ(cold.GetRed(20, 20), 255);
    EXPECT_EQ(cold.GetGreen(20, 20), 255);
    // 10 pixels from the centre the background is still black, so the handle is a small square and
    // not a fill of the whole bitmap.
    EXPECT_EQ(cold.GetRed(10, 10), 0);
    handle->setStyleBit04(true);
    wxImage hot = paint();
    EXPECT_TRUE(isRed(hot.GetRed(20, 20), hot.GetGreen(20, 20), hot.GetBlue(20, 20)));
}

// Each look at the window system's keys is a round trip to the X server: a step, a paint and a hint
// look once each, and the next one sees keys pressed in between.
class CCountedKeys : public CHeldKeys {
public:
    int getModifiers() override {
        ++looks;
        // The base version asks for each of the three modifier keys through isKeyDown, which is
        // overridden here, so one look adds 3 to asked.
        return CHeldKeys::getModifiers();
    }
    bool isKeyDown(int key) override {
        ++asked;
        return CHeldKeys::isKeyDown(key);
    }
    int looks = 0, asked = 0;
};

TEST(DragKeys, EachStepPaintAndHintLooksAtTheKeysOnce) {
    for (const int kind : {0, 1, 2}) {
        Page page;
        auto keys = vesk::create<CCountedKeys>();
        // Replaced before start, because start passes page.keys on to the controller.
        page.keys = keys;
        vesk::P<CDragController> c;
        if (kind == 0) c = page.start<CDragMoveController>(nullptr, graphics::test::infosFor(page.doc), 120, 110, kIdentity);
        if (kind == 1)
            c = page.start<CDragResizeController>(nullptr, graphics::test::infosFor(page.doc), 140, 110, kIdentity, 7);
        if (kind == 2) c = page.start<CDragRotateController>(nullptr, graphics::test::infosFor(page.doc), 160, 110, kIdentity);
        // With all three keys down, each branch that depends on a modifier is open to run, and
        // extra looks would be counted.
        keys->held = {WXK_CONTROL, WXK_SHIFT, WXK_ALT};
        // The plus turns each lambda into a function pointer. The braced list needs one common
        // type, and lambdas have distinct ones.
        for (auto* call : {+[](CDragController& d) { d.step(150, 120, kIdentity); },
                           +[](CDragController& d) { paintController(d); },
                           +[](CDragController& d) { d.getModifierHint(); }}) {
            keys->looks = keys->asked = 0;
            call(*c);
            EXPECT_LE(keys->looks, 1) << kind;
            // Three questions for each look mean that none came from outside getModifiers; a
            // controller asking for a single key directly would break the equality.
            EXPECT_EQ(keys->asked, keys->looks * 3) << kind;  // only through the one look
        }
        keys->held = {};
        // A hint given now must look again: if the keys had been remembered from the calls above,
        // it would be empty and looks would stay 0.
        keys->looks = 0;
        EXPECT_NE(c->getModifierHint(), "") << kind;  // the keys let go are seen
        EXPECT_EQ(keys->looks, 1) << kind;
    }
}

TEST(DragKeys, TheSystemsLookAgreesWithEachKeyAsked) {
    const auto keys = getSystemKeyState();
    // No key is pressed by the test. It compares two ways of reading whatever is down at the
    // moment, so it holds with or without a key held.
    const int modifiers = keys->getModifiers();
    EXPECT_EQ((modifiers & wxMOD_ALT) != 0, keys->isKeyDown(WXK_ALT));
    EXPECT_EQ((modifiers & wxMOD_CONTROL) != 0, keys->isKeyDown(WXK_CONTROL));
    EXPECT_EQ((modifiers & wxMOD_SHIFT) != 0, keys->isKeyDown(WXK_SHIFT));
}

}  // namespace
