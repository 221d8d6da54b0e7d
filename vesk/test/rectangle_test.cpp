/*
 * Compares getIntersection and overlaps of CRect with a table of hand-written results, then checks
 * the two methods against each other. The table covers nested, touching, distant, empty and
 * negative-sized rectangles as well as edges near INT_MAX. The second test pairs each of a few
 * positive-sized rectangles with every one of them, itself included, so it needs no written
 * results.
 */
#include <gtest/gtest.h>

#include <climits>

#include "vesk/Rectangle.h"

namespace vesk {
// Readable failure messages.
std::ostream& operator<<(std::ostream& os, const CRect& r) {
    return os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace vesk

using vesk::CRect;

namespace {

struct Case {
    CRect a, b;
    CRect intersection;
    bool overlaps;
};

// Each rectangle is x, y, width, height. In the third row a ends at 10 on both axes and b starts
// at 9, so they share only the cell {9, 9, 1, 1}.
const Case kCases[] = {
    {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
    {{5, 5, 10, 10}, {0, 0, 10, 10}, {5, 5, 5, 5}, true},
    {{0, 0, 10, 10}, {9, 9, 5, 5}, {9, 9, 1, 1}, true},
    {{2, 3, 4, 5}, {0, 0, 100, 100}, {2, 3, 4, 5}, true},
    {{0, 0, 100, 100}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},
    // Touching edges share no cell.
    {{0, 0, 10, 10}, {10, 0, 5, 5}, {0, 0, 0, 0}, false},
    {{0, 0, 10, 10}, {-1, -1, 1, 1}, {0, 0, 0, 0}, false},
    {{0, 0, 10, 10}, {-1, -1, 2, 2}, {0, 0, 1, 1}, true},
    {{0, 0, 10, 10}, {20, 20, 5, 5}, {0, 0, 0, 0}, false},
    // Empty rectangles: the inclusive test still sees a corner on the edge or inside.
    {{0, 0, 10, 10}, {10, 10, 0, 0}, {0, 0, 0, 0}, true},
    {{0, 0, 10, 10}, {5, 5, 0, 0}, {0, 0, 0, 0}, true},
    {{0, 0, 10, 10}, {11, 0, 0, 0}, {0, 0, 0, 0}, false},
    {{0, 0, 0, 10}, {0, 0, 10, 10}, {0, 0, 0, 0}, false},
    {{0, 0, 10, -3}, {0, 0, 10, 10}, {0, 0, 0, 0}, false},
    {{0, 0, 10, 10}, {3, 3, -2, 5}, {0, 0, 0, 0}, true},
    // Far edges are summed without wrapping around.
    {{INT_MAX - 10, 0, 10, 10}, {INT_MAX - 5, 0, 100, 10}, {INT_MAX - 5, 0, 5, 10}, true},
};

}  // namespace

TEST(Rectangle, IntersectionAndOverlapFollowTheEdges) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.a << " with " << c.b);
        const CRect a = c.a, b = c.b;
        EXPECT_EQ(a.getIntersection(b), c.intersection);
        EXPECT_EQ(a.overlaps(b), c.overlaps);
        // Neither operand changes.
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(b, c.b);
    }
}

TEST(Rectangle, IntersectionIsSymmetricForPositiveSizes) {
    const CRect rects[] = {{0, 0, 10, 10}, {5, -5, 3, 30}, {-20, 4, 25, 2}, {9, 9, 1, 1}, {40, 40, 2, 2}};
    for (const CRect& a : rects)
        for (const CRect& b : rects) {
            SCOPED_TRACE(::testing::Message() << a << " with " << b);
            EXPECT_EQ(a.getIntersection(b), b.getIntersection(a));
            EXPECT_EQ(a.overlaps(b), b.overlaps(a));
            // This link holds for positive sizes only: in the table, {5, 5, 0, 0} inside {0, 0,
            // 10, 10} overlaps although the intersection is all zero.
            EXPECT_EQ(a.overlaps(b), a.getIntersection(b) != CRect{});
        }
}
