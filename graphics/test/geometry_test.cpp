// Geometry values, matrices and the placement of graphic objects.
#include <gtest/gtest.h>

#include "graphics/GraphicBase.h"

using namespace graphics;

namespace {

// Pins down the numeric conventions of the geometry types and then of CGraphicBase, which builds
// on them: edge rules, tolerances, point numbering, matrix order and angle folding. Expected
// values are worked out by hand, and computed points are mostly compared to within 1e-9. The
// CGraphicBase tests also count listener calls, to fix which setters notify.
void expectPoint(const CPointD& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

}  // namespace

TEST(Geometry, RectangleTestsAreHalfOpenAndUnnormalised) {
    const CRectD r(0, 0, 10, 10);
    EXPECT_FALSE(r.contains({10, 5}));
    EXPECT_TRUE(r.contains({0, 0}));
    EXPECT_FALSE(r.containsRect(r));
    EXPECT_FALSE(r.intersects(CRectD(10, 0, 5, 5)));
    EXPECT_TRUE(r.intersects(CRectD(9.5, 0, 5, 5)));
    // Corners are not sorted: the size is second minus first, 0 - 10 = -10 on both axes.
    const CRectD swapped = CRectD::fromCorners(10, 10, 0, 0);
    EXPECT_EQ(swapped, CRectD(10, 10, -10, -10));
    EXPECT_LT(CMatrixD::transformRect(CMatrixD::scaling(-1, 1), r).width, 0);
    // Indices 7 and 2 both give the centre here, unlike the frame's numbering further down.
    expectPoint(r.getPoint(7), 5, 5);
    expectPoint(r.getPoint(2), 5, 5);
    // Equality has a tolerance: a difference of 0.0009 still matches, 0.001 no longer does.
    EXPECT_TRUE(CRectD(0, 0, 10, 10) == CRectD(0.0009, 0, 10, 10));
    EXPECT_FALSE(CRectD(0, 0, 10, 10) == CRectD(0.001, 0, 10, 10));
    CRectD u(5, 5, 1, 1);
    // An empty rectangle is not ignored: it counts as the point (0, 0) and pulls the union back to
    // the origin.
    u.unite(CRectD());
    EXPECT_EQ(u, CRectD(0, 0, 6, 6));
    // The far edges, 10.7 and 3.5, round up to 11 and 4, and the near ones round down to 0.
    EXPECT_EQ(CRectD(0.5, 0.5, 10.2, 3.0).toOuterPixels(), wxRect(0, 0, 11, 4));
    // Conversion truncates toward zero, so -1.7 becomes -1 and not -2.
    EXPECT_EQ(CPointD(-1.7, 2.9).toWxPoint(), wxPoint(-1, 2));
}

TEST(Geometry, MarginsStoreTopFirstAndResolveFactors) {
    CScaleMargins m(1, 2, 3, 4);
    EXPECT_EQ(m.top, 2);
    EXPECT_EQ(m.left, 1);
    EXPECT_EQ(m.right, 3);
    EXPECT_EQ(m.bottom, 4);
    m.topFactor = m.leftFactor = m.rightFactor = m.bottomFactor = 0.5;
    // A factor takes its share of the space the fixed margins leave. Across, 100 - 1 - 3 = 96, so
    // left is 1 + 48 = 49 and right 3 + 48 = 51; down, 50 - 2 - 4 = 44 gives 24 and 26. The result
    // has its factors cleared.
    const CScaleMargins r = m.resolve(100, 50);
    EXPECT_DOUBLE_EQ(r.left, 49);
    EXPECT_DOUBLE_EQ(r.top, 24);
    EXPECT_DOUBLE_EQ(r.right, 51);
    EXPECT_DOUBLE_EQ(r.bottom, 26);
    EXPECT_EQ(r.leftFactor, 0);
    EXPECT_TRUE(CScaleMargins(0.0009, 0, 0, 0).isZero());
}

TEST(Geometry, MatricesInvertUnlessSingular) {
    CMatrixD out = CMatrixD::identity();
    // The two scales multiply to 1e-6, which already counts as singular. invert reports that by
    // returning false, inverse by an all-zero matrix.
    EXPECT_FALSE(CMatrixD::invert(CMatrixD::scaling(1e-3, 1e-3), out));
    const CMatrixD z = CMatrixD::inverse(CMatrixD::scaling(1e-3, 1e-3));
    for (auto& row : z.m)
        for (double v : row) EXPECT_EQ(v, 0);
    ASSERT_TRUE(CMatrixD::invert(CMatrixD::translation(5, 7), out));
    expectPoint(CMatrixD::transformPoint(out, {0, 0}), -5, -7);
    const CMatrixD rs = CMatrixD::product(CMatrixD::rotation(0.3), CMatrixD::scaling(2, 3));
    const CMatrixD back = CMatrixD::product(rs, CMatrixD::inverse(rs));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(back.m[i][j], i == j ? 1 : 0, 1e-12);
    // Left operand first: translate then scale.
    const CMatrixD ts = CMatrixD::product(CMatrixD::translation(1, 0), CMatrixD::scaling(10, 10));
    // (1, 1) moves to (2, 1) and scales to (20, 10). Reversed, it scales to (10, 10) first and
    // then moves to (11, 10).
    expectPoint(CMatrixD::transformPoint(ts, {1, 1}), 20, 10);
    expectPoint(CMatrixD::transformPoint(CMatrixD::productReversed(CMatrixD::translation(1, 0),
                                                                   CMatrixD::scaling(10, 10)), {1, 1}),
                11, 10);
    const double cols[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The array is read column by column: element 3 ends the first column and element 4 starts the
    // second.
    EXPECT_EQ(CMatrixD::fromColumns(cols).m[3][0], 4);
    EXPECT_EQ(CMatrixD::fromColumns(cols).m[0][1], 5);
}

TEST(Geometry, FramesKeepTheirOrderUnderRotation) {
    const CNinePointFrame f(0, 0, 10, 20);
    expectPoint(f.getPoint(2), 10, 20);
    expectPoint(f.getPoint(5), 0, 10);
    expectPoint(f.getPoint(8), 5, 20);
    const CNinePointFrame turned = CMatrixD::transformFrame(CMatrixD::rotation(M_PI / 2), f);
    // The quarter turn maps (x, y) to (-y, x), so (10, 20) lands on (-20, 10). Index 2 stays with
    // the same corner wherever it ends up.
    expectPoint(turned.getPoint(2), -20, 10);
    CNinePointFrame square = CNinePointFrame::fromCenter(0, 0, 2, 2);
    square = CMatrixD::transformFrame(CMatrixD::rotation(M_PI / 4), square);
    const CRectD b = square.getBounds();
    EXPECT_NEAR(b.width, 2 * std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(b.x, -std::sqrt(2.0), 1e-9);
    CPolygonD poly;
    poly.fromFrame(f);
    // Four corners plus the first one again, which closes the outline.
    EXPECT_EQ(poly.getCount(), 5);
    EXPECT_EQ(poly.wxPoints[4], wxPoint(0, 0));
    expectPoint(CPointD(3, 0).perpendicular(), 0, 3);
    // A vector this short becomes zero instead of being scaled up to length 1.
    expectPoint(CPointD(0.00001, 0).normalized(), 0, 0);
}

namespace {

struct CountingListener : IGraphicListener {
    int calls = 0;
    void onGraphicChanged(CGraphicBase*) override { ++calls; }
};

}  // namespace

TEST(GraphicBase, RotationIsTruncatedAndFolded) {
    struct Case {
        double in, out;
    } cases[] = {{360, 360}, {360.7, 360}, {361, 1}, {-360, 0}, {-1, 359}, {720, 360}, {-90, 270},
                 {45.9, 45}, {-0.5, 0}, {1e308, 296}, {-1e308, 64}, {NAN, 0}};
    auto base = vesk::create<CGraphicBase>();
    CountingListener listener;
    base->addListener(&listener);
    for (const Case& c : cases) {
        base->setRotation(c.in);
        EXPECT_DOUBLE_EQ(base->getRotation(), c.out) << c.in;
    }
    // The total needs a call even where the stored angle does not change, as from 360 to 360.7.
    EXPECT_EQ(listener.calls, int(std::size(cases)));
    base->removeListener(&listener);
}

TEST(GraphicBase, BoundingSizeFollowsRotation) {
    auto base = vesk::create<CGraphicBase>();
    base->setSize(100, 50);
    base->setRotation(90);
    EXPECT_NEAR(base->getBoundingSize().x, 50, 1e-9);
    EXPECT_NEAR(base->getBoundingSize().y, 100, 1e-9);
    // At 90 degrees the sides swap, so a box of 80 by 40 means a size of 40 by 80.
    base->setBoundingSize(80, 40);
    EXPECT_NEAR(base->getSize().x, 40, 1e-9);
    EXPECT_NEAR(base->getSize().y, 80, 1e-9);

    base->setRotation(45);
    base->setSize(30, 20);
    const CPointD b = base->getBoundingSize();
    // At 45 degrees 30 by 20 and 20 by 30 have the same box, so the box alone cannot give the size
    // back; the current size has to help decide.
    base->setBoundingSize(b.x, b.y);
    EXPECT_NEAR(base->getSize().x, 30, 1e-9);
    EXPECT_NEAR(base->getSize().y, 20, 1e-9);
    base->setBoundingSize(0, 0);
    EXPECT_EQ(base->getSize(), CPointD(1, 1));
    // Right-angle tests of huge rotations (as XML may store them) stay defined.
    EXPECT_EQ(CGraphicBase::wholeDegrees(1e308), 296);
    // Unlike setRotation, this keeps the sign: -450.5 truncates to -450 and folds to -90.
    EXPECT_EQ(CGraphicBase::wholeDegrees(-450.5), -90);
    EXPECT_TRUE(base->isRotated());
    EXPECT_EQ(base->getCursor(), -1);
}

TEST(GraphicBase, FlagsTagsAndListeners) {
    auto base = vesk::create<CGraphicBase>();
    CountingListener listener;
    base->addListener(&listener);
    // Added twice, the listener gets two calls from the single setVisible below, and one
    // removeListener clears it completely. setFlag changes visibility without notifying.
    base->addListener(&listener);
    base->setFlag(2, false);
    EXPECT_FALSE(base->isVisible());
    EXPECT_EQ(listener.calls, 0);
    base->setVisible(false);
    EXPECT_EQ(listener.calls, 2);
    base->removeListener(&listener);
    EXPECT_FALSE(base->hasListener(&listener));

    EXPECT_FALSE(base->hasTag("new"));
    EXPECT_TRUE(base->getTags().empty());
    base->addTag("b");
    base->addTag("a");
    base->removeTag("b");
    base->addTag("c");
    EXPECT_EQ(base->getTagsText(), "a,c");
    base->setStyleBit20(true);
    EXPECT_EQ(base->getFlags(), 0x21);
    base->removeStyleFlags(0x01);
    EXPECT_EQ(base->getFlags(), 0x20);

    base->setSize(10, 20);
    base->setPosition(0, 0);
    EXPECT_EQ(base->getCenter(), CPointD(5, 10));
    // The centre's x goes from 5 to -10, but the mirrored width stays positive: 10 * 2 = 20.
    base->transform(CMatrixD::scaling(-2, 1));
    EXPECT_EQ(base->getCenter(), CPointD(-10, 10));
    EXPECT_EQ(base->getSize(), CPointD(20, 20));
}
