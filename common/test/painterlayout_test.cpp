// The painters' numbers, headless.
#include <gtest/gtest.h>

#include <vector>

#include "common/skin/PainterLayout.h"

using namespace common::skin;

TEST(PainterLayout, ChoiceArrow) {
    // The arrow's side is a third of the height, 30 / 3 = 10, and centred: (30 - 10) / 2 = 10. The
    // padding is the side plus 4 at 96 dpi, 14, or plus 6 at 144 dpi, 16, and the arrow starts
    // that far from the right edge: 120 - 14 = 106.
    struct {
        wxSize size;
        int dpi;
        wxRect arrow;
        int padding;
    } cases[] = {{{120, 30}, 96, {106, 10, 10, 10}, 14}, {{120, 30}, 144, {104, 10, 10, 10}, 16},
                 {{80, 24}, 96, {68, 8, 8, 8}, 12}};
    for (auto& c : cases) {
        ChoiceLayout l = layoutChoice(c.size, c.dpi);
        EXPECT_EQ(l.arrow, c.arrow) << c.size.x << "x" << c.size.y << " at " << c.dpi;
        EXPECT_EQ(l.rightPadding, c.padding);
    }
}

TEST(PainterLayout, ProgressDoneWidth) {
    // The width is width * (position - minimum) / (maximum - minimum), rounded down: 50 * 1 / 100
    // gives 0. An empty range gives 0 without dividing, and positions outside the range are held
    // to its ends, so 150 of 100 fills all 200.
    struct {
        int width, minimum, maximum, position, done;
    } cases[] = {{200, 0, 100, 50, 100}, {50, 0, 100, 1, 0}, {200, 0, 0, 0, 0}, {200, 10, 10, 10, 0},
                 {200, 0, 100, 150, 200}, {200, 0, 100, -5, 0}, {200, 50, 150, 100, 100}};
    for (auto& c : cases)
        EXPECT_EQ(progressDoneWidth(c.width, c.minimum, c.maximum, c.position), c.done)
            << c.width << " " << c.minimum << ".." << c.maximum << " at " << c.position;
    // The done part is laid out at least as wide as its two margins, 4 + 4 = 8.
    EXPECT_EQ(progressLayoutWidth(3, 4, 4), 8);
    EXPECT_EQ(progressLayoutWidth(100, 4, 4), 100);
}

TEST(PainterLayout, TrackBar) {
    // The thumb is as wide as the bar is high, 20, and the track is inset by half of that at both
    // ends. Centred at 60 the thumb starts at 50, and the left track runs from 10 to the thumb's
    // right edge at 70.
    TrackBarLayout l = layoutTrackBar(wxSize(100, 20), 60);
    EXPECT_EQ(l.track, wxRect(10, 0, 80, 20));
    EXPECT_EQ(l.trackLeft, wxRect(10, 0, 60, 20));
    EXPECT_EQ(l.thumb, wxRect(50, 0, 20, 20));
    // At the leftmost centre, 10, there is no left part to draw.
    EXPECT_TRUE(layoutTrackBar(wxSize(100, 20), 10).trackLeft.IsEmpty());
}

TEST(PainterLayout, UpDown) {
    // Each half is 16 by 12, and a border of 2 on all sides leaves a glyph of 12 by 8. The second
    // glyph is the same picture turned by two quarters.
    UpDownLayout v = layoutUpDown(wxSize(16, 24), 2, false);
    EXPECT_EQ(v.halves[0], wxRect(0, 0, 16, 12));
    EXPECT_EQ(v.halves[1], wxRect(0, 12, 16, 12));
    EXPECT_EQ(v.glyph, wxSize(12, 8));
    EXPECT_EQ(v.glyphAt[0], wxPoint(2, 2));
    EXPECT_EQ(v.glyphAt[1], wxPoint(2, 14));
    EXPECT_EQ(v.quarterTurns[0], 0);
    EXPECT_EQ(v.quarterTurns[1], 2);
    UpDownLayout h = layoutUpDown(wxSize(24, 16), 2, true);
    EXPECT_EQ(h.halves[1], wxRect(12, 0, 12, 16));
    EXPECT_EQ(h.glyph, wxSize(8, 12));
    EXPECT_EQ(h.quarterTurns[0], 3);
    EXPECT_EQ(h.quarterTurns[1], 1);
    // A border of 2 would leave a negative size here, so the glyph is held to 1 by 1.
    EXPECT_EQ(layoutUpDown(wxSize(2, 2), 2, false).glyph, wxSize(1, 1));
}

TEST(PainterLayout, StatusBarParts) {
    // Negative widths are shares of what the fixed parts leave: of 350 less 50, -1 gets 100 and -2
    // gets 200. Three equal shares of 100 end at 33, 66 and 100, so the rounding loss does not
    // leave a gap at the end. Where the fixed parts already exceed the total, a share is 0 wide.
    const struct {
        std::vector<int> widths;
        int total;
        std::vector<int> edges;
    } cases[] = {{{100, 150}, 400, {100, 250}},
                 {{100, -1}, 400, {100, 400}},
                 {{-1, -2, 50}, 350, {100, 300, 350}},
                 {{-1, -1, -1}, 100, {33, 66, 100}},
                 {{300, -1}, 200, {300, 300}},
                 {{}, 100, {}}};
    for (const auto& c : cases) EXPECT_EQ(statusBarPartEdges(c.widths, c.total), c.edges) << c.total;
    const std::vector<int> edges{100, 250};
    // Text starts 4 after the left edge of its part, which is 0 for the first and the preceding
    // part's edge for the others.
    EXPECT_EQ(statusBarTextX(edges, 0), 4);
    EXPECT_EQ(statusBarTextX(edges, 1), 104);
}

// The layouts work on plain sizes and rectangles, so no wx application is started.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
