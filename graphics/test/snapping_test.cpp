// Alignment candidates and the snap queries of the drag state, without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>
#include <vector>

#include "drag_test_support.h"
#include "graphics/Shape.h"
#include "graphics/components/Drag.h"
#include "graphics_test_support.h"

using namespace graphics;
using namespace graphics::components;
using graphics::test::box;
using graphics::test::line;

namespace {

// Checks which alignment candidates the drag state collects and which of them a snap query picks.
// Candidates come from the content box, elements, free-form points, controls and guide lines, and
// a type mask selects those a query may use. A query gives a correction for x and y and the list
// of candidates that tie for it. Small tables pin down the threshold and tie rules by hand, and a
// plain search over the whole list then serves as the reference for random, crowded cases. Rule
// shared by them: offsets are signed, candidate minus point, and list order matters.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_snapping_test"));

vesk::P<CGraphicContainer> page() { return vesk::create<CGraphicDocument>(); }

// A candidate counts when its type shares a bit with the mask, so one call can cover several
// kinds.
int countOfType(CDragInfos& infos, int mask) {
    int n = 0;
    for (int i = 0; i < infos.getCandidateCount(); ++i) n += (infos.getCandidate(i)->type & mask) ? 1 : 0;
    return n;
}

TEST(Snapping, CandidatesOfTheContentBoxElementsFreeFormsControlsAndLines) {
    auto doc = page();
    doc->setContentBox(CRectD(0, 0, 400, 300));
    auto infos = graphics::test::infosFor(doc);
    // The content box alone gives six: two centres and four edges.
    EXPECT_EQ(infos->getCandidateCount(), 6);
    EXPECT_EQ(countOfType(*infos, kContentCentreX | kContentCentreY), 2);
    EXPECT_EQ(countOfType(*infos, kContentEdgeX | kContentEdgeY), 4);

    auto selected = box(10, 10, 20, 20);
    // With this bit set the element adds no candidates until setIncludeSelected(true), which then
    // brings its six: 6 + 6 = 12.
    selected->setStyleBit02(true);
    doc->addElement(selected);
    infos = graphics::test::infosFor(doc);
    EXPECT_EQ(infos->getCandidateCount(), 6);
    infos->setIncludeSelected(true);
    EXPECT_EQ(infos->getCandidateCount(), 12);

    auto star = box(100, 100, 50, 50);
    star->setShapeType(CGraphicShape::FREE_FORM);
    star->setFreeForm(CFreeFormStar::create().get());
    const int points = int(star->getFreeFormPoints().size());
    ASSERT_GT(points, 0);
    doc->addElement(star);
    infos = graphics::test::infosFor(doc);
    // Six from the content box, six from the star's own box, and an x and a y candidate for each
    // free-form point. The selected box adds none, as the new drag state starts with selected
    // elements left out.
    EXPECT_EQ(infos->getCandidateCount(), 6 + 6 + 2 * points);

    // A page-control entry that is no control is skipped, not thrown on.
    auto controls = vesk::create<CGraphicControls>();
    controls->addElement(box(0, 0, 5, 5));
    controls->addElement(vesk::create<CGraphicHotspot>(CRectD(50, 50, 10, 10)));
    infos->setTargetControls(controls.get());
    EXPECT_NO_THROW(infos->getCandidateCount());
    // The six belong to the hotspot; had the plain box counted as well, there would be twelve.
    EXPECT_EQ(countOfType(*infos, kControlCentreX | kControlCentreY | kControlEdgeX | kControlEdgeY), 6);

    // A first argument of 1 makes a vertical line at that x, 0 a horizontal one at that y.
    infos->addGuideLine(line(1, 33));
    infos->addGuideLine(line(0, 44));
    EXPECT_EQ(countOfType(*infos, kGuideLineX), 1);
    EXPECT_EQ(countOfType(*infos, kGuideLineY), 1);
    EXPECT_TRUE(infos->hasCandidateOfType(kMaskGuideLines));

    auto empty = createDragInfos();
    // Starting at 1 shows that a query without candidates still writes 0 to both corrections.
    double dx = 1, dy = 1;
    DragResults results;
    EXPECT_EQ(empty->getCandidateCount(), 0);
    EXPECT_FALSE(empty->alignPoint(0xFFFF, CPointD(0, 0), 100, dx, dy, results));
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

// One row of the threshold table: the guide lines to add, the x of the queried point, and the
// expected answer, dx and number of tied results.
struct SnapCase {
    const char* what;
    std::vector<double> lines;  // x of vertical guide lines, in order
    double px;
    bool snaps;
    double dx;
    size_t results;
};

TEST(Snapping, OffsetsAgainstTheThreshold) {
    // With threshold 4 and the point at x 10, a line at 14 has offset +4 and ties with the
    // starting best of +4, so it snaps. A line at 6 has offset -4, which is neither nearer than 4
    // nor equal to +4. For {13, 13, 9} the two offsets of 3 are dropped once -1 turns up.
    const SnapCase cases[] = {
        {"exactly +threshold snaps", {14}, 10, true, 4, 1},
        {"exactly -threshold does not", {6}, 10, false, 0, 0},
        {"nearer than the threshold", {12.5}, 10, true, 2.5, 1},
        {"equal offsets both stay", {13, 13}, 10, true, 3, 2},
        {"the same distance on the other side does not join", {13, 7}, 10, true, 3, 1},
        {"a strictly nearer one replaces them", {13, 13, 9}, 10, true, -1, 1},
        {"a later farther one is ignored", {11, 13}, 10, true, 1, 1},
    };
    for (const auto& c : cases) {
        auto doc = page();
        auto infos = createDragInfos();
        infos->setDocument(doc);
        for (double x : c.lines) infos->addGuideLine(line(1, x));
        double dx = 0, dy = 0;
        DragResults results;
        EXPECT_EQ(infos->alignPoint(kMaskGuideLines, CPointD(c.px, 500), 4, dx, dy, results), c.snaps) << c.what;
        EXPECT_DOUBLE_EQ(dx, c.dx) << c.what;
        EXPECT_EQ(dy, 0) << c.what;
        EXPECT_EQ(results.size(), c.results) << c.what;
        for (const auto& r : results) {
            EXPECT_TRUE(r->guideLine) << c.what;
            // For a vertical line the projected point takes its x from the line and keeps the
            // queried point's y.
            EXPECT_DOUBLE_EQ(r->projectedPoint.y, 500) << c.what;
            EXPECT_DOUBLE_EQ(r->projectedPoint.x, r->candidatePoint.x) << c.what;
        }
    }
}

// One row of the crowded table. Unlike the smaller table it lists the x of the results, so their
// order is checked as well as their number.
struct CrowdCase {
    const char* what;
    std::vector<double> lines;  // x of the nearby vertical guide lines, in order
    bool rect;                  // the rectangle x 10..60 (centre 35) instead of the point x 10
    bool snaps;
    double dx;
    std::vector<double> found;  // x of the results, in order
};

// Among many lines far away, the same ties and chains as on a bare page.
TEST(Snapping, TiesAmongManyCandidatesAsInOnePass) {
    // Comparisons with NaN are false, so a line at this x is neither nearer nor a tie, and it must
    // not disturb the lines around it.
    const double kFar = std::nan("");
    // In the chain, the offsets 4, 4.00008, 4.00016 and so on lie 0.00008 apart, under the tie
    // distance of 0.0001. Each joins and becomes the new best, so dx ends at 4.00032, beyond the
    // threshold. With {63, 13} both edges of the rectangle are 3 away, and 13 is listed first
    // because the left edge is searched before the right one, whatever the order of the lines.
    const CrowdCase cases[] = {
        {"exactly +threshold snaps", {14}, false, true, 4, {14}},
        {"exactly -threshold does not", {6}, false, false, 0, {}},
        {"equal offsets both stay", {13, 13}, false, true, 3, {13, 13}},
        {"the same distance on the other side does not join", {13, 7}, false, true, 3, {13}},
        {"the other side first wins", {7, 13}, false, true, -3, {7}},
        {"a strictly nearer one replaces them", {13, 13, 9}, false, true, -1, {9}},
        {"a chain of near-equal offsets past the threshold joins",
         {14, 14.00008, 14.00016, 14.00024, 14.00032}, false, true, 4.00032,
         {14, 14.00008, 14.00016, 14.00024, 14.00032}},
        {"a line that never snaps", {kFar, 12}, false, true, 2, {12}},
        {"both edges at the same offset", {63, 13}, true, true, 3, {13, 63}},
        {"the right edge on the other side does not join", {13, 57}, true, true, 3, {13}},
        {"the centre nearer than both edges", {13, 36}, true, true, 1, {36}},
    };
    for (const auto& c : cases) {
        auto infos = createDragInfos();
        infos->setDocument(page());
        // The row's own lines go in at i = 150, with far lines before and after them in the list.
        for (int i = 0; i < 300; ++i) {
            if (i == 150)
                for (double x : c.lines) infos->addGuideLine(line(1, x));
            // 37 and 300 have no common factor, so i * 37 % 300 takes each value from 0 to 299
            // once, in mixed order. The far lines thus stand at distinct x from 1000 to 3093, well
            // out of reach.
            infos->addGuideLine(line(1, 1000 + 7 * ((i * 37) % 300)));
            infos->addGuideLine(line(0, 10 + i));  // the other axis, crowding y
        }
        double dx = 0, dy = 0;
        DragResults results;
        const bool snapped = c.rect ? infos->alignRect(kGuideLineX, CRectD(10, 500, 50, 10), 4, dx, dy, results)
                                    : infos->alignPoint(kGuideLineX, CPointD(10, 500), 4, dx, dy, results);
        EXPECT_EQ(snapped, c.snaps) << c.what;
        EXPECT_DOUBLE_EQ(dx, c.dx) << c.what;
        std::vector<double> found;
        for (const auto& r : results) found.push_back(r->candidatePoint.x);
        EXPECT_EQ(found, c.found) << c.what;
    }
}

namespace {

// What a snap query answers, read the way the candidates are meant to be searched: every candidate in
// list order for every point.
struct Answer {
    bool found = false;
    double dx = 0, dy = 0;
    std::vector<std::tuple<double, double, double, double, int>> results;  // candidate, projected, kind
    // The doubles are compared exactly and the results in order, so a different tie or sequence
    // counts as a mismatch.
    bool operator==(const Answer&) const = default;
};

// The reference answer. The best offset of each axis carries over from one point to the next, so a
// later point can tie with, replace or lose to an earlier one.
Answer searchEveryCandidate(CDragInfos& infos, int mask, const std::vector<CPointD>& points, double threshold) {
    Answer answer;
    // The best starts at plus threshold rather than at infinity. That one signed start value gives
    // both limits: +threshold ties with it, -threshold does not.
    double best[2] = {threshold, threshold}, correction[2] = {0, 0};
    std::vector<std::tuple<double, double, double, double, int>> lists[2];
    for (const CPointD& p : points)
        for (int i = 0; i < infos.getCandidateCount(); ++i) {
            const auto c = infos.getCandidate(i);
            if (!(c->type & mask)) continue;
            const bool x = isXKind(c->type);
            const int axis = x ? 0 : 1;
            const double d = x ? c->point.x - p.x : c->point.y - p.y;
            // The tie compares signed offsets, so 3 and -3 do not tie although they are equally
            // far away.
            const bool same = std::fabs(d - best[axis]) < 0.0001;
            if (!(std::fabs(d) < std::fabs(best[axis]) || same)) continue;
            // A strictly nearer offset outside the tie distance empties the list; a tie keeps what
            // is there and appends.
            if (!same) lists[axis].clear();
            // A tie moves the best as well, even to a slightly larger offset. This is what lets a
            // chain of near ties drift.
            best[axis] = correction[axis] = d;
            lists[axis].emplace_back(c->point.x, c->point.y, x ? c->point.x : p.x, x ? p.y : c->point.y, c->type);
            answer.found = true;
        }
    answer.dx = correction[0];
    answer.dy = correction[1];
    // Results of the x axis come before those of the y axis, regardless of the order in which they
    // were found.
    answer.results = lists[0];
    answer.results.insert(answer.results.end(), lists[1].begin(), lists[1].end());
    return answer;
}

// Puts the real query's answer into the same form. The results list belongs to the caller and
// still holds the previous query's entries, so leftovers would show up as a mismatch.
Answer asked(CDragInfos& infos, int mask, const CRectD& rect, double threshold, bool asRect, DragResults& results) {
    Answer answer;
    answer.found = asRect ? infos.alignRect(mask, rect, threshold, answer.dx, answer.dy, results)
                          : infos.alignPoint(mask, rect.getPosition(), threshold, answer.dx, answer.dy, results);
    for (const auto& r : results)
        answer.results.emplace_back(r->candidatePoint.x, r->candidatePoint.y, r->projectedPoint.x, r->projectedPoint.y,
                                    r->type);
    return answer;
}

}  // namespace

// Lines crowded at offsets a fraction of the tie distance apart, on both sides, near the threshold and
// near zero, in shuffled list order: the search answers as a pass over every candidate does.
TEST(Snapping, CrowdedNearTiesAnswerAsAPassOverEveryCandidate) {
    // Equal to the tie distance, so the steps below fall just under, at and just over one, two and
    // more tie distances.
    constexpr double k = 0.0001;
    const double steps[] = {0,       k / 3,   0.8 * k, 0.9 * k, k,       1.1 * k, 1.5 * k, 1.6 * k,
                           1.8 * k, 1.9 * k, 2 * k,   2.1 * k, 2.5 * k, 2.7 * k, 3.5 * k, 4.5 * k};
    const double bases[] = {0, 1, 2, 3.9998, 4, 4.0001};
    // The fixed seed repeats the same rounds on each run of a build, so the round number in a
    // failure message is enough to find the case again.
    std::mt19937 random(20261230);
    DragResults results;  // kept from query to query, as a controller keeps its own
    // A tie with the first point's best taken at the second point, then a chain of ties back to the
    // nearest: a far candidate of the chain is taken only after the tie.
    const std::vector<double> chainAfterATie = {100 - 1 - 1.6 * k, 130 - 1 - 2.5 * k, 131 + 1.8 * k, 131 + 0.9 * k,
                                                131};
    for (int round = 0; round < 3000; ++round) {
        auto infos = createDragInfos();
        infos->setDocument(page());
        // Widening by 0, 0.00005 or 0.0001 moves the right edge by a fraction of the tie distance
        // against the left one. Round 0 keeps exactly 30, which its fixed lines rely on.
        const CRectD rect(100, 200, 30 + double(round ? random() % 3 : 0) * 0.00005, 20);
        const int count = round ? 2 + int(random() % 12) : 0;
        // Round 0 traced, with k = 0.0001: the left edge at 100 finds offset -(1 + 1.6k). The
        // right edge at 130 ties with -(1 + 2.5k), 0.9k away, and the best grows to that. Now 1 +
        // 1.8k is nearer and replaces both, then 1 + 0.9k and 1 join by ties, which leaves three
        // results and dx 1. Without the growth, 1 + 1.8k would be refused, being farther than 1 +
        // 1.6k.
        if (!round)
            for (double x : chainAfterATie) infos->addGuideLine(line(1, x));
        for (int i = 0; i < count; ++i) {
            const double offset = (random() % 2 ? 1 : -1) * (bases[random() % 6] + steps[random() % 16]);
            const CPointD from = rect.getPoint(int(random() % 3));
            infos->addGuideLine(line(1, from.x + offset));
            // The y line gets the opposite sign, so the two axes meet the same distance on
            // different sides.
            infos->addGuideLine(line(0, from.y - offset));
            if (random() % 4 == 0) infos->addGuideLine(line(1, 500 + i));  // far away, in between
        }
        // In about one round in five the y lines are masked out and must leave dy and the results
        // untouched.
        const int mask = random() % 5 ? kGuideLineX | kGuideLineY : kGuideLineX;
        const double threshold = random() % 3 ? 4 : 2;
        for (bool asRect : {true, false}) {
            std::vector<CPointD> points = {rect.getPoint(0)};
            if (asRect) points = {rect.getPoint(0), rect.getPoint(1), rect.getPoint(2)};
            const Answer want = searchEveryCandidate(*infos, mask, points, threshold);
            // ASSERT ends the test at the first mismatch, so one broken rule does not print
            // thousands of failures.
            ASSERT_EQ(asked(*infos, mask, rect, threshold, asRect, results), want)
                << "round " << round << (asRect ? " rectangle" : " point");
        }
    }
}

TEST(Snapping, ARectangleSnapsByItsNearestEdge) {
    auto doc = page();
    auto infos = createDragInfos();
    infos->setDocument(doc);
    // Left edge at 10 is 3 away from 13, right edge at 60 is 2 away from 62.
    infos->addGuideLine(line(1, 13));
    infos->addGuideLine(line(1, 62));
    double dx = 0, dy = 0;
    DragResults results;
    ASSERT_TRUE(infos->alignRect(kMaskGuideLines, CRectD(10, 0, 50, 10), 4, dx, dy, results));
    EXPECT_DOUBLE_EQ(dx, 2);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_DOUBLE_EQ(results[0]->candidatePoint.x, 62);

    // Y candidates of the content box: X results come first, Y ones after.
    doc->setContentBox(CRectD(0, 0, 400, 300));
    infos->setIncludeSelected(false);
    ASSERT_TRUE(infos->alignRect(kMaskGuideLines | kContentEdgeY, CRectD(10, 297, 50, 20), 4, dx, dy, results));
    // The top edge at 297 is 3 short of the content box's bottom at 300. The rectangle's own
    // bottom at 317 is 17 away, out of reach.
    EXPECT_DOUBLE_EQ(dy, 3);
    EXPECT_TRUE(isXKind(results.front()->type));
    EXPECT_FALSE(isXKind(results.back()->type));
}

TEST(Snapping, CommonRotationAndTheRightAngleTest) {
    auto infos = createDragInfos();
    auto a = box(0, 0, 10, 10), b = box(20, 0, 10, 10), c = box(40, 0, 10, 10);
    a->setRotation(30);
    b->setRotation(30);
    c->setRotation(45);
    infos->addDraggedElement(a);
    infos->addDraggedElement(b);
    EXPECT_DOUBLE_EQ(infos->getCommonRotation(), 30);
    EXPECT_TRUE(infos->isOffRightAngle());
    infos->addDraggedElement(c);
    // One element at 45 degrees among two at 30 leaves no common rotation. The answer is then 0,
    // which also counts as a right angle.
    EXPECT_DOUBLE_EQ(infos->getCommonRotation(), 0);
    EXPECT_FALSE(infos->isOffRightAngle());
    const CRectD bounds = infos->getBoundingRect();
    // Unrotated, the three boxes span exactly x 0 to 50, so the bounds pass both ends only because
    // rotation is taken into account.
    EXPECT_LT(bounds.x, 0);
    EXPECT_GT(bounds.x + bounds.width, 50);
    infos->clearDraggedElements();
    EXPECT_EQ(infos->getDraggedCount(), 0);
    EXPECT_DOUBLE_EQ(infos->getCommonRotation(), 0);  // kept as it was
}

TEST(Snapping, RemovingALineTakesTheFirstEntryOfIt) {
    auto infos = createDragInfos();
    infos->setDocument(page());
    auto l = line(1, 5), other = line(1, 8);
    infos->addGuideLine(l);
    infos->addGuideLine(other);
    infos->addGuideLine(l);
    infos->removeGuideLine(l.get());
    ASSERT_EQ(infos->getGuideLineCount(), 2);
    // The list was l, other, l. Removing l takes the first entry and leaves other, l.
    EXPECT_EQ(infos->getGuideLine(0), other);
    // Lines are matched by identity: this new line has the same position as l but is a different
    // object.
    infos->removeGuideLine(line(1, 5).get());  // absent: nothing
    EXPECT_EQ(infos->getGuideLineCount(), 2);
    // One candidate for each remaining line; the page adds none, as its content box was not set.
    EXPECT_EQ(infos->getCandidateCount(), 2);
}

}  // namespace
