// The element operations on a small container: order restored exactly, conversion, geometry, groups,
// content and the kinds each operation needs.
#include <gtest/gtest.h>
#include <wx/richtext/richtextbuffer.h>

#include <string>

#include "graphics/AnimationImage.h"
#include "graphics/ImageElement.h"
#include "graphics/Shape.h"
#include "graphics/SimpleElements.h"
#include "graphics/TextElement.h"
#include "graphics/components/ElementOperations.h"
#include "graphics_test_support.h"
#include "vesk/Exception.h"
#include "vesk/Time.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// Registered before the tests run and owned by googletest from then on.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_elementops_test"));

using Element = vesk::P<CGraphicElement>;

// Each shape is 20 wide and 10 high; the resize tests count on those numbers.
vesk::P<CGraphicShape> shape(const wxString& name, double x = 0, double y = 0) {
    auto s = vesk::create<CGraphicShape>(CRectD(x, y, 20, 10), *wxBLACK_PEN, *wxRED_BRUSH);
    s->setName(name);
    return s;
}

// Five shapes named a to e, in that order and 30 apart in x. The map holds its own reference to
// each, so a test can still reach one after an operation has taken it out of the document.
struct Page {
    vesk::P<CGraphicContainer> doc = vesk::create<CGraphicDocument>();
    std::map<char, Element> e;
    Page() {
        for (char c : std::string("abcde")) {
            e[c] = shape(wxString(c), (c - 'a') * 30.0);
            doc->addElement(e[c]);
        }
    }
    // Spells the document's current order as a string, so "abcde" is the untouched state and one
    // comparison checks both the order and the count.
    std::string order() const {
        std::string s;
        for (int i = 0; i < doc->getCount(); ++i) s += doc->getElement(i)->getName().utf8_string();
        return s;
    }
};

// Builds an operation on the page's document and adds one element per letter, in the order of the
// letters, which the delete and front/back cases depend on. A letter outside a to e gives a new
// shape that is not in the document.
template <class Op, class... Args>
vesk::P<Op> makeOp(Page& page, const std::string& elements, Args&&... args) {
    auto op = vesk::create<Op>(page.doc, "op", std::forward<Args>(args)...);
    // The map is asked with count first, since operator[] would insert a null element for an
    // unknown letter.
    for (char c : elements) op->addElement(page.e.count(c) ? page.e[c] : Element(shape(wxString(c))));
    return op;
}

struct OrderCase {
    const char* what;
    int kind;  // 0 delete, 1 to back, 2 to front
    const char* elements;
    const char* afterExecute;
};

TEST(ElementOperations, DeleteAndFrontBackRestoreTheOrderExactly) {
    // Elements move one at a time in the order they were added. For "bd" to the back, b goes first
    // and gives bacde, then d gives dbace; "db" gives dabce and then bdace. To the front, "bd"
    // gives acdeb and then acebd.
    const OrderCase cases[] = {
        {"delete b then d", 0, "bd", "ace"},
        {"delete d then b", 0, "db", "ace"},
        {"delete the first and the last", 0, "ea", "bcd"},
        {"b then d to the back: the second comes first", 1, "bd", "dbace"},
        {"d then b to the back", 1, "db", "bdace"},
        {"b then d to the front", 2, "bd", "acebd"},
        {"d then b to the front", 2, "db", "acedb"},
        {"an element not in the container is left out", 0, "bx", "acde"},
        {"one not in the container is not moved in", 1, "xd", "dabce"},
    };
    for (const auto& c : cases) {
        Page page;
        vesk::P<COperationElement> op;
        if (c.kind == 0) op = makeOp<COperationDeleteElement>(page, c.elements);
        else op = makeOp<COperationFrontBack>(page, c.elements, c.kind == 2);
        auto history = createOperationHistory();
        // Adding to the history also executes the operation, so the order is checked without a
        // separate execute call.
        ASSERT_TRUE(history->add(op.get())) << c.what;
        EXPECT_EQ(page.order(), c.afterExecute) << c.what;
        history->undo();
        EXPECT_EQ(page.order(), "abcde") << c.what;
        // The second round shows that redo leaves the operation able to undo again, with positions
        // as exact as the first time.
        history->redo();
        EXPECT_EQ(page.order(), c.afterExecute) << c.what;
        history->undo();
        EXPECT_EQ(page.order(), "abcde") << c.what;
        EXPECT_EQ(op->getType(), c.kind == 0 ? COperation::kDeleteElement : COperation::kFrontBack);
    }
}

TEST(ElementOperations, InsertAppendsAndUndoRemoves) {
    Page page;
    // Neither x nor y is on the page, so makeOp creates both as new shapes, and they land at the
    // end in the order added.
    auto op = makeOp<COperationNewElement>(page, "xy");
    ASSERT_TRUE(op->execute());
    EXPECT_EQ(page.order(), "abcdexy");
    op->undo();
    EXPECT_EQ(page.order(), "abcde");
    EXPECT_EQ(op->getType(), COperation::kNewElement);
}

TEST(ElementOperations, AText200By80BecomesACircleAndUndoPutsTheSameTextBack) {
    auto doc = vesk::create<CGraphicDocument>();
    auto before = shape("before"), after = shape("after");
    auto text = vesk::create<CGraphicText>();
    text->setText("Hello", false);
    text->setSize(200, 80);
    text->setCenter(150, 60);
    auto tag = vesk::create<CGraphicDocument>();
    text->setAttachment(tag);
    // The text stands between two shapes, so index 1 shows that the circle takes its place and is
    // not appended.
    doc->addElement(before);
    doc->addElement(text);
    doc->addElement(after);
    auto op = vesk::create<COperationConvertToTextCircle>(doc, "convert");
    op->addElement(text);
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(op.get()));
    EXPECT_TRUE(op->clearsSelection());
    EXPECT_EQ(op->getType(), COperation::kConvertToTextCircle);
    ASSERT_EQ(op->getReplacements().size(), 1u);
    // Kept past the undo, so the circle made by redo can be compared with this one.
    const vesk::P<CGraphicTextCircle> circle = op->getReplacements().begin()->second;
    EXPECT_EQ(doc->getElement(1), Element(circle));
    // The circle is square, 100 by 100, and keeps the centre of the 200 by 80 text.
    EXPECT_DOUBLE_EQ(circle->getSize().x, 100);
    EXPECT_DOUBLE_EQ(circle->getSize().y, 100);
    EXPECT_DOUBLE_EQ(circle->getCenter().x, 150);
    EXPECT_DOUBLE_EQ(circle->getCenter().y, 60);
    // Both sides are compared as IBase pointers: the attachment is handed over as the same object,
    // not as a copy.
    EXPECT_EQ(circle->getAttachment().get(), static_cast<vesk::IBase*>(tag.get()));
    ASSERT_NE(circle->getRichTextBuffer(), nullptr);
    EXPECT_EQ(circle->getRichTextBuffer()->GetText(), "Hello");
    history->undo();
    // Undo puts back the original text object itself, so outside references to it stay valid.
    EXPECT_EQ(doc->getElement(1), Element(text));
    EXPECT_EQ(doc->getCount(), 3);
    history->redo();
    EXPECT_NE(doc->getElement(1), Element(circle));  // a new circle
    EXPECT_EQ(doc->getElement(1)->getType(), GT_TEXT_CIRCLE);
}

TEST(ElementOperations, MovesAndResizesReturnExactlyAndEmptyOnesAreNotRecorded) {
    Page page;
    // The centres are copied before the move, because the elements themselves are changed in
    // place.
    const CPointD a = page.e['a']->getCenter(), c = page.e['c']->getCenter();
    auto move = makeOp<COperationMove>(page, "ac");
    move->setOffset(CPointD(10, -5));
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(move.get()));
    EXPECT_DOUBLE_EQ(page.e['a']->getCenter().x, a.x + 10);
    EXPECT_DOUBLE_EQ(page.e['c']->getCenter().y, c.y - 5);
    history->undo();
    // Compared exactly, not within a tolerance: undo must restore the old centre without a
    // rounding error from adding and subtracting the offset.
    EXPECT_EQ(page.e['a']->getCenter().x, a.x);
    EXPECT_EQ(page.e['a']->getCenter().y, a.y);
    EXPECT_EQ(page.e['c']->getCenter().x, c.x);

    // An operation without elements fails on execution, so the history refuses it. The undone move
    // must stay available for redo, as a refused operation may not cut off that tail.
    auto emptyMove = makeOp<COperationMove>(page, "");
    emptyMove->setOffset(CPointD(3, 3));
    EXPECT_FALSE(history->add(emptyMove.get()));
    auto emptyResize = makeOp<COperationResize>(page, "", 0);
    EXPECT_FALSE(history->add(emptyResize.get()));
    EXPECT_TRUE(history->canRedo());  // the redo tail survived both

    auto resize = makeOp<COperationResize>(page, "b", 0);
    resize->setDelta(CPointD(4, 6));
    ASSERT_TRUE(history->add(resize.get()));
    // Mode 0 adds the delta to the element's own size: 20 + 4 = 24 and 10 + 6 = 16.
    EXPECT_DOUBLE_EQ(page.e['b']->getSize().x, 24);
    EXPECT_DOUBLE_EQ(page.e['b']->getSize().y, 16);
    history->undo();
    EXPECT_DOUBLE_EQ(page.e['b']->getSize().x, 20);
    // Turned by 90 degrees, the 20 by 10 shape has a bounding box 10 wide and 20 high. Mode 1
    // applies the delta to that box, so 10 more in width ends up in the element's own height, 10 +
    // 10 = 20.
    page.e['d']->setRotation(90);
    auto bounding = makeOp<COperationResize>(page, "d", 1);
    bounding->setDelta(CPointD(10, 0));
    ASSERT_TRUE(bounding->execute());
    EXPECT_NEAR(page.e['d']->getBoundingSize().x, 20, 1e-9);  // 10 + 10 wide on the rotated box
    EXPECT_NEAR(page.e['d']->getSize().y, 20, 1e-9);
}

TEST(ElementOperations, RotateAndMirrorAreStatedNotToggled) {
    Page page;
    // Only a starts with flag 1 set, so the two elements differ in the axis the operation is told
    // to leave alone.
    page.e['a']->setFlag(1, true);
    auto mirror = makeOp<COperationMirror>(page, "ab");
    mirror->setMirror(0, 1);
    // 1 switches the flag on for all elements, while -1 leaves each as it was: a keeps flag 1 set
    // and b keeps it clear.
    mirror->setMirror(1, -1);
    ASSERT_TRUE(mirror->execute());
    EXPECT_TRUE(page.e['a']->getFlag(0));
    EXPECT_TRUE(page.e['b']->getFlag(0));
    EXPECT_TRUE(page.e['a']->getFlag(1));
    EXPECT_FALSE(page.e['b']->getFlag(1));
    mirror->undo();
    EXPECT_FALSE(page.e['a']->getFlag(0));
    EXPECT_FALSE(page.e['b']->getFlag(0));
    EXPECT_TRUE(page.e['a']->getFlag(1));

    auto rotate = makeOp<COperationRotate>(page, "a", 30.0);
    // The sum wraps at a full turn: 340 + 30 = 370 becomes 10, and undo returns to 340.
    page.e['a']->setRotation(340);
    ASSERT_TRUE(rotate->execute());
    EXPECT_DOUBLE_EQ(page.e['a']->getRotation(), 10);
    rotate->undo();
    EXPECT_DOUBLE_EQ(page.e['a']->getRotation(), 340);
}

TEST(ElementOperations, GroupingTakesAFreshNumberEachRunAndNoneInUse) {
    Page page;
    // The numbers the clock gives for the next two seconds are taken: grouping must count past them.
    int64_t now = vesk::getGlobal<vesk::ITimeManager>()->getMilliseconds();
    std::vector<int> taken;
    // The clock value is cut to its low 32 bits and stored as an int, so a number here can be
    // negative. Element e then belongs to 2000 groups in a row.
    for (int i = 0; i < 2000; ++i) taken.push_back(int(uint32_t(uint64_t(now) + uint64_t(i))));
    page.e['e']->setGroups(taken);
    // An earlier group on a shows that undo removes only the new number and leaves {7}.
    page.e['a']->addGroup(7);
    auto group = makeOp<COperationGroupElements>(page, "ab");
    auto history = createOperationHistory();
    ASSERT_TRUE(history->add(group.get()));
    // The number exists only after the operation has run, so it is read here and again after each
    // redo.
    const int first = group->getLastGroupId();
    EXPECT_EQ(std::count(taken.begin(), taken.end(), first), 0);
    EXPECT_TRUE(page.e['a']->isInGroup(first));
    EXPECT_TRUE(page.e['b']->isInGroup(first));
    history->undo();
    EXPECT_EQ(page.e['a']->getGroups(), std::vector<int>{7});
    EXPECT_TRUE(page.e['b']->getGroups().empty());
    history->redo();
    const int second = group->getLastGroupId();
    // Redo picks a new number instead of reusing the first, so a group id must not be remembered
    // across an undo and redo.
    EXPECT_NE(second, first);
    EXPECT_TRUE(page.e['b']->isInGroup(second));

    // A second grouping right away never shares the first one's number.
    auto other = makeOp<COperationGroupElements>(page, "cd");
    ASSERT_TRUE(history->add(other.get()));
    EXPECT_NE(other->getLastGroupId(), second);
    EXPECT_FALSE(page.e['c']->sharesGroupWith(*page.e['b']));
}

TEST(ElementOperations, UngroupLeavesOtherGroupsAndUndoRestoresTheWholeSet) {
    Page page;
    // a is in both groups and b only in 5. Dissolving 3 must take it from a, leave b alone and
    // keep group 5 whole.
    page.e['a']->setGroups({3, 5});
    page.e['b']->setGroups({5});
    auto ungroup = makeOp<COperationUngroupElements>(page, "ab");
    ungroup->addGroupId(3);
    ASSERT_TRUE(ungroup->execute());
    EXPECT_EQ(page.e['a']->getGroups(), std::vector<int>{5});
    EXPECT_EQ(page.e['b']->getGroups(), std::vector<int>{5});
    ungroup->undo();
    // Undo restores the list in its old order, 3 before 5, not with 3 appended at the end.
    EXPECT_EQ(page.e['a']->getGroups(), (std::vector<int>{3, 5}));
}

TEST(ElementOperations, AssignKeepsTheSelectedMarkAndClearRestoresContent) {
    Page page;
    page.e['a']->setStyleBit02(true);
    auto source = shape("source", 500, 500);
    auto assign = vesk::create<COperationAssignElement>(page.doc, "assign", Element(source));
    assign->addElement(page.e['a']);
    ASSERT_TRUE(assign->execute());
    EXPECT_EQ(page.e['a']->getName(), "source");
    // Taking over another element's content counts as a change, so the modified mark is set as
    // well.
    EXPECT_TRUE(page.e['a']->isModified());
    // The bit is set again before the undo and must still be there afterwards, although the name
    // goes back to "a".
    page.e['a']->setStyleBit02(true);
    assign->undo();
    EXPECT_EQ(page.e['a']->getName(), "a");
    EXPECT_TRUE(page.e['a']->isStyleBit02Set());

    auto text = vesk::create<CGraphicText>();
    text->setText("kept", false);
    page.doc->addElement(text);
    auto clear = vesk::create<COperationClearElement>(page.doc, "clear");
    clear->addElement(text);
    ASSERT_TRUE(clear->execute());
    EXPECT_TRUE(text->isEmpty());
    clear->undo();
    // Asserted, not expected, because the next line would dereference a missing buffer.
    ASSERT_FALSE(text->isEmpty());
    EXPECT_EQ(text->getRichTextBuffer()->GetText(), "kept");

    auto modified = vesk::create<COperationSetModified>(page.doc, "modified", true);
    modified->addElement(page.e['b']);
    modified->addElement(page.e['a']);
    // The two elements start with opposite marks, so undo has to remember each one's own value;
    // clearing both would fail on a.
    page.e['a']->setModified(true);
    page.e['b']->setModified(false);
    ASSERT_TRUE(modified->execute());
    EXPECT_TRUE(page.e['b']->isModified());
    modified->undo();
    EXPECT_FALSE(page.e['b']->isModified());
    EXPECT_TRUE(page.e['a']->isModified());
}

TEST(ElementOperations, RichTextOfATextWithoutBufferIsClearedOnUndo) {
    auto doc = vesk::create<CGraphicDocument>();
    auto text = vesk::create<CGraphicText>();
    doc->addElement(text);
    auto op = vesk::create<COperationSetRichTextBuffer>(doc, "text");
    op->addElement(text);
    // A failed execute does not use the operation up: the same object succeeds once it has a
    // buffer.
    EXPECT_FALSE(op->execute());  // no new buffer yet
    wxRichTextBuffer buffer;
    buffer.AddParagraph("new words");
    op->setBuffer(&buffer);
    ASSERT_TRUE(op->execute());
    EXPECT_EQ(text->getRichTextBuffer()->GetText(), "new words");
    op->undo();
    EXPECT_TRUE(text->isEmpty());

    auto had = vesk::create<CGraphicText>();
    had->setText("old", false);
    auto replace = vesk::create<COperationSetRichTextBuffer>(doc, "text");
    // This text was never added to the document. The operation works on its own element list and
    // does not need the element to be in the container.
    replace->addElement(had);
    replace->setBuffer(&buffer);
    ASSERT_TRUE(replace->execute());
    replace->undo();
    EXPECT_EQ(had->getRichTextBuffer()->GetText(), "old");
}

TEST(ElementOperations, ImagesAnimationsAndCircleTypesChangeAndComeBack) {
    auto doc = vesk::create<CGraphicDocument>();
    auto image = vesk::create<CGraphicImage>();
    image->setName("old name");
    doc->addElement(image);
    // The width of 4 is how the new picture is recognised on the element below.
    wxBitmap picture(wxImage(4, 3));
    auto change = vesk::create<COperationImageChangeBitmap>(doc, "image");
    change->addElement(image);
    change->setNewBitmap(&picture);
    change->setNewName("new name");
    // The caller supplies the old name as well as the new one, and undo has to end on it.
    change->setOldName("old name");
    ASSERT_TRUE(change->execute());
    ASSERT_NE(image->getBitmap(), nullptr);
    EXPECT_EQ(image->getBitmap()->GetWidth(), 4);
    EXPECT_EQ(image->getName(), "new name");
    change->undo();
    EXPECT_EQ(image->getBitmap(), nullptr);  // there was no old picture
    EXPECT_EQ(image->getName(), "old name");

    auto circle = vesk::create<CGraphicTextCircle>();
    auto type = vesk::create<COperationSetCircleType>(doc, "type");
    type->addElement(circle);
    // A new circle has type 0, so 1 is a visible change and undo must bring back 0.
    type->setCircleType(1);
    ASSERT_TRUE(type->execute());
    EXPECT_EQ(circle->getCircleType(), 1);
    type->undo();
    EXPECT_EQ(circle->getCircleType(), 0);

    auto player = vesk::create<animation::CGraphicAnimationImage>();
    auto gif = vesk::create<animation::CGIFAnimation>();
    auto animation = vesk::create<COperationChangeAnimation>(doc, "animation");
    animation->addElement(player);
    animation->setAnimation(gif);
    ASSERT_TRUE(animation->execute());
    EXPECT_EQ(player->getAnimation().get(), static_cast<vesk::IBase*>(gif.get()));
    animation->undo();
    // The player had no animation before, so undo must leave it with none.
    EXPECT_FALSE(player->getAnimation());
}

TEST(ElementOperations, DeletingAPlayingAnimationStopsIt) {
    auto doc = vesk::create<CGraphicDocument>();
    auto player = vesk::create<animation::CGraphicAnimationImage>();
    player->setAnimation(vesk::create<animation::CGIFAnimation>());
    // Started before the deletion: taking an element out of the document does not destroy it while
    // this test still holds a reference, so the operation itself has to stop the playback.
    player->startAnimation();
    ASSERT_TRUE(player->isAnimationPlaying());
    doc->addElement(player);
    auto del = vesk::create<COperationDeleteElement>(doc, "delete");
    del->addElement(player);
    ASSERT_TRUE(del->execute());
    EXPECT_FALSE(player->isAnimationPlaying());
    EXPECT_EQ(doc->getCount(), 0);
}

TEST(ElementOperations, WrongKindsRaiseCastErrors) {
    auto doc = vesk::create<CGraphicDocument>();
    // A plain shape is none of the kinds these operations work on, yet addElement accepts it; the
    // type is checked only on execute.
    const Element wrong = shape("shape");
    doc->addElement(wrong);
    // Takes and returns the concrete operation type, so setBuffer can still be called on the
    // result.
    auto with = [&](auto op) {
        op->addElement(wrong);
        return op;
    };
    EXPECT_THROW(with(vesk::create<COperationConvertToTextCircle>(doc, "x"))->execute(), vesk::CCastError);
    EXPECT_THROW(with(vesk::create<COperationImageChangeBitmap>(doc, "x"))->execute(), vesk::CCastError);
    EXPECT_THROW(with(vesk::create<COperationSetCircleType>(doc, "x"))->execute(), vesk::CCastError);
    EXPECT_THROW(with(vesk::create<COperationChangeAnimation>(doc, "x"))->execute(), vesk::CCastError);
    wxRichTextBuffer buffer;
    buffer.AddParagraph("t");
    auto rich = with(vesk::create<COperationSetRichTextBuffer>(doc, "x"));
    // The buffer must be set first. Without one execute returns false, as the test above shows,
    // and the cast would never be tried.
    rich->setBuffer(&buffer);
    EXPECT_THROW(rich->execute(), vesk::CCastError);
}

TEST(ElementOperations, AStackSharesItsElementsOnAskAndRollsBack) {
    Page page;
    auto stack = makeOp<COperationStackElement>(page, "ab");
    // Created without elements of its own; it gets a and b from the stack because it is added with
    // true, hence the count of 2.
    auto move = vesk::create<COperationMove>(page.doc, "");
    move->setOffset(CPointD(1, 0));
    stack->add(move, true);
    auto empty = vesk::create<COperationMove>(page.doc, "");
    stack->add(empty, false);  // no elements: fails
    EXPECT_EQ(move->getElementCount(), 2);
    EXPECT_EQ(stack->getOperationCount(), 2);
    // Read after the operations are added and before the stack runs, so it is the value the
    // rollback has to restore.
    const double x = page.e['a']->getCenter().x;
    // The operations run in the order added: the move shifts a and b by 1, the empty one then
    // fails, and the stack undoes the move before it returns false.
    EXPECT_FALSE(stack->execute());
    EXPECT_DOUBLE_EQ(page.e['a']->getCenter().x, x);  // the move was rolled back
}

}  // namespace
