// Nine-slice and tiled drawing: the pieces, their sources and targets, and real pixels.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <vector>

#include "graphics/EffectDC.h"
#include "graphics/ImagePainter.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_imagepainter_test"));

// Besides source and target, a piece records the size of the bitmap it was cut from. That shows
// whether the painter scaled the picture down before slicing it.
struct Piece {
    wxRect source;
    wxRect dest;
    wxSize bitmap;
};

// Records every piece instead of drawing it.
class CRecorder : public CImagePainter {
public:
    CRecorder() : CImagePainter(0) {}
    // A null source stands for the whole bitmap. Drawing at a point does not scale, so the target
    // takes the size of the source.
    void drawAt(const wxPoint& at, const wxBitmap& b, const wxRect* source, bool) override {
        const wxRect s = source ? *source : wxRect(0, 0, b.GetWidth(), b.GetHeight());
        pieces.push_back({s, wxRect(at.x, at.y, s.width, s.height), b.GetSize()});
    }
    void drawScaled(const wxRect& dest, const wxBitmap& b, const wxRect* source, bool) override {
        pieces.push_back({source ? *source : wxRect(0, 0, b.GetWidth(), b.GetHeight()), dest, b.GetSize()});
    }
    // Looks for an exact pair of rectangles anywhere in the list, so the tests do not depend on
    // the order in which the pieces are drawn.
    bool has(const wxRect& source, const wxRect& dest) const {
        for (const Piece& p : pieces)
            if (p.source == source && p.dest == dest) return true;
        return false;
    }
    std::vector<Piece> pieces;
};

}  // namespace

TEST(ImagePainter, NineSlicesKeepTheCornersAndStretchTheRest) {
    CRecorder painter;
    // With margins of 10, the middle of the 40 x 40 bitmap is 20 wide and 20 high. It has to fill
    // 100 - 20 = 80 by 60 - 20 = 40, while the corners stay 10 x 10.
    painter.paint(CRectD(0, 0, 100, 60), wxBitmap(40, 40), CScaleMargins(10, 10, 10, 10), 1.0);
    ASSERT_EQ(painter.pieces.size(), 9u);
    const std::pair<wxRect, wxRect> expected[] = {
        {{0, 0, 10, 10}, {0, 0, 10, 10}},     {{30, 0, 10, 10}, {90, 0, 10, 10}},
        {{30, 30, 10, 10}, {90, 50, 10, 10}}, {{0, 30, 10, 10}, {0, 50, 10, 10}},
        {{0, 10, 10, 20}, {0, 10, 10, 40}},   {{30, 10, 10, 20}, {90, 10, 10, 40}},
        {{10, 0, 20, 10}, {10, 0, 80, 10}},   {{10, 30, 20, 10}, {10, 50, 80, 10}},
        {{10, 10, 20, 20}, {10, 10, 80, 40}}};
    for (const auto& [source, dest] : expected) EXPECT_TRUE(painter.has(source, dest)) << source.x << "," << source.y;

    CRecorder shrunk;
    // The target is half as high as the bitmap, so the bitmap is first scaled to 100 x 50 and the
    // margins shrink with it from 20 to 10. The last corner is therefore cut at (90, 40).
    shrunk.paint(CRectD(0, 0, 150, 50), wxBitmap(200, 100), CScaleMargins(20, 20, 20, 20), 1.0);
    ASSERT_FALSE(shrunk.pieces.empty());
    EXPECT_EQ(shrunk.pieces[0].bitmap, wxSize(100, 50));
    EXPECT_TRUE(shrunk.has({0, 0, 10, 10}, {0, 0, 10, 10}));
    EXPECT_TRUE(shrunk.has({90, 40, 10, 10}, {140, 40, 10, 10}));

    CRecorder wide;
    // Here the target is narrower than the bitmap but just as high. The bitmap keeps its size and
    // the margins stay 20, so a lack of width alone does not shrink them.
    wide.paint(CRectD(0, 0, 150, 100), wxBitmap(200, 100), CScaleMargins(20, 20, 20, 20), 1.0);
    EXPECT_EQ(wide.pieces[0].bitmap, wxSize(200, 100));
    EXPECT_TRUE(wide.has({180, 0, 20, 20}, {130, 0, 20, 20}));

    CRecorder plain;
    // Fractions are cut off, not rounded: 0.9 becomes 0 and 10.9 becomes 10. Without margins the
    // picture is a single piece.
    plain.paint(CRectD(0.9, 0.9, 10.9, 10.9), wxBitmap(10, 10), CScaleMargins(), 1.0);
    ASSERT_EQ(plain.pieces.size(), 1u);
    EXPECT_EQ(plain.pieces[0].dest, wxRect(0, 0, 10, 10));
    // The recorder is used again, so this piece is the second in the list.
    plain.paint(CRectD(0, 0, 20, 10), wxBitmap(10, 10), CScaleMargins(), 1.0);
    EXPECT_EQ(plain.pieces[1].dest, wxRect(0, 0, 20, 10));
}

TEST(ImagePainter, TilesClipTheLastRowAndColumn) {
    CRecorder painter;
    // A width of 70 takes tiles of 30, 30 and 10, and a height of 40 takes rows of 30 and 10,
    // which makes six pieces. The last ones use a smaller part of the source, so they are clipped
    // and not squeezed.
    painter.tile(CRectD(0, 0, 70, 40), wxBitmap(30, 30));
    ASSERT_EQ(painter.pieces.size(), 6u);
    EXPECT_TRUE(painter.has({0, 0, 30, 30}, {0, 0, 30, 30}));
    EXPECT_TRUE(painter.has({0, 0, 10, 30}, {60, 0, 10, 30}));
    EXPECT_TRUE(painter.has({0, 0, 30, 10}, {30, 30, 30, 10}));
    EXPECT_TRUE(painter.has({0, 0, 10, 10}, {60, 30, 10, 10}));

    CRecorder none;
    // An invalid bitmap or an area without width must produce no piece at all.
    none.tile(CRectD(0, 0, 70, 40), wxBitmap());
    none.paint(CRectD(0, 0, 70, 40), wxBitmap(), CScaleMargins(5, 5, 5, 5), 1.0);
    none.tile(CRectD(0, 0, 0, 40), wxBitmap(30, 30));
    EXPECT_TRUE(none.pieces.empty());
    // There is nothing to compare here: the check is that painting with a null context returns.
    CImagePainterContext nowhere(nullptr);
    nowhere.paint(CRectD(0, 0, 10, 10), wxBitmap(4, 4), CScaleMargins(1, 1, 1, 1), 1.0);
}

TEST(ImagePainter, DrawsRealPixelsThroughADCAndAContext) {
    wxImage source(40, 40);
    source.SetRGB(wxRect(0, 0, 40, 40), 255, 0, 0);
    source.SetRGB(wxRect(10, 10, 20, 20), 0, 0, 255);
    const wxBitmap bitmap(source);
    wxBitmap target(100, 60);
    {
        // The inner scope destroys the painter and then the DC, which releases the bitmap before
        // it is converted to an image.
        wxMemoryDC dc(target);
        CImagePainterDC painter(&dc, 0);
        painter.paint(CRectD(0, 0, 100, 60), bitmap, CScaleMargins(10, 10, 10, 10), 1.0);
    }
    wxImage out = target.ConvertToImage();
    EXPECT_EQ(out.GetRed(5, 5), 255);
    EXPECT_EQ(out.GetBlue(50, 30), 255);
    EXPECT_EQ(out.GetRed(95, 55), 255);

    wxBitmap gcTarget(100, 60);
    {
        TEffectDC<wxGCDC, wxBitmap&> dc(gcTarget);
        // The context belongs to the DC, so the painter borrows it and must not outlive the DC.
        // Leaving the scope also finishes the drawing before the pixels are read.
        CImagePainterContext painter(dc.GetGraphicsContext());
        painter.paint(CRectD(0, 0, 100, 60), bitmap, CScaleMargins(10, 10, 10, 10), 1.0);
    }
    out = gcTarget.ConvertToImage();
    EXPECT_EQ(out.GetRed(5, 5), 255);
    EXPECT_EQ(out.GetBlue(50, 30), 255);
}
