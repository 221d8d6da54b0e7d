// Tiles over tall documents, rolling credits, page sequences and their fades.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>

#include <cmath>

#include "graphics/BitmapTiling.h"
#include "graphics/SimpleElements.h"
#include "graphics_test_support.h"
#include "vesk/Exception.h"

using namespace graphics;

namespace {

// Checks how documents turn into frames: CGraphicBitmapTiling renders and keeps tiles, fadeAlpha
// gives the opacity near the ends of a page's time, and renderPageFrame and renderRollingFrame
// turn a time into a bitmap. The documents come from page(), whose small square leaves the rest
// transparent, so the frame tests read alpha at chosen pixels to learn what was drawn and where.
// The environment registered here is set up by gtest before the first test runs.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_bitmaptiling_test"));

// A black square of side 10 at the centre, on a content box of the given size.
vesk::P<CGraphicContainer> page(double width, double height) {
    auto document = vesk::create<CGraphicDocument>();
    document->setContentBox(CRectD(0, 0, width, height));
    auto square = vesk::create<CGraphicRectangle>();
    square->setSize(10, 10);
    square->setCenter(width / 2, height / 2);
    document->addElement(square);
    return document;
}

wxBitmap canvas(int w, int h) {
    wxImage image(w, h, true);
    return wxBitmap(image, 32);
}

}  // namespace

TEST(BitmapTiling, TilesNeededCachedAndTrimmed) {
    // A tile is 50 by 50 pixels and covers 100 by 100 units of the document; the last argument
    // lets 2 tiles stay after a draw.
    CGraphicBitmapTiling tiling(page(100, 1000), wxSize(50, 50), CPointD(100, 100), 2);
    wxBitmap target = canvas(50, 50);
    {
        wxMemoryDC dc(target);
        tiling.draw(dc, CRectD(0, 0, 100, 100));
    }
    EXPECT_EQ(tiling.getRenderedCount(), 1);
    {
        wxMemoryDC dc(target);
        // The same area again is served from the kept tile, so the count stays at 1.
        tiling.draw(dc, CRectD(0, 0, 100, 100));
    }
    EXPECT_EQ(tiling.getRenderedCount(), 1);

    // Half a tile off in both directions: four tiles; two remain, the newest.
    CGraphicBitmapTiling wide(page(1000, 1000), wxSize(50, 50), CPointD(100, 100), 2);
    {
        wxMemoryDC dc(target);
        // The area runs from 50 to 150 on both axes and so touches the tiles at 0 and at 100. They
        // are rendered column by column, which is why the trim to 2 leaves the column at x = 100,
        // the tile at y = 0 being the older.
        wide.draw(dc, CRectD(50, 50, 100, 100));
    }
    EXPECT_EQ(wide.getRenderedCount(), 4);
    ASSERT_EQ(wide.getTileCount(), 2);
    EXPECT_EQ(wide.getTileRect(0).x, 100);
    EXPECT_EQ(wide.getTileRect(0).y, 0);
    EXPECT_EQ(wide.getTileRect(1).x, 100);
    EXPECT_EQ(wide.getTileRect(1).y, 100);

    // 41 tiles at once are refused.
    CGraphicBitmapTiling tall(page(10, 4100), wxSize(4, 4), CPointD(10, 10), 50);
    wxMemoryDC dc(target);
    try {
        // An area 410 high over tiles 10 high needs 41 tiles. The 50 passed above does not raise
        // the limit for one draw, and the 40 tiles rendered before the error stay in the cache.
        tall.draw(dc, CRectD(0, 0, 10, 410));
        ADD_FAILURE() << "no error for 41 tiles";
    } catch (const vesk::CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "Cache size exceeded for CGraphicBitmapTiling");
    }
    EXPECT_EQ(tall.getTileCount(), 40);
}

TEST(BitmapTiling, FadeAlphaAndPageFrames) {
    EXPECT_EQ(fadeAlpha(0, 10, 1, 255), 0);
    // The fade is steeper than a straight line: halfway through its one second it gives 190, not
    // 127, and at 0.9 it is already full. The end mirrors the start, so 9.5 of 10 gives 190 again.
    EXPECT_EQ(fadeAlpha(0.5, 10, 1, 255), 190);
    EXPECT_EQ(fadeAlpha(0.9, 10, 1, 255), 255);
    EXPECT_EQ(fadeAlpha(5, 10, 1, 120), 120);
    EXPECT_EQ(fadeAlpha(9.5, 10, 1, 255), 190);

    // Three pages over 30 s: 10 s still page 0 (fading out), 10.5 page 1, 31 none.
    std::vector<vesk::P<CGraphicContainer>> pages = {page(160, 90), page(160, 90), page(160, 90)};
    // Moving the square of page 1 lets a single pixel tell the pages apart: (80, 45) belongs to
    // page 0, (20, 20) to page 1.
    pages[1]->getElement(0)->setCenter(20, 20);
    auto redAt = [](wxBitmap* frame, int x, int y) { return frame->ConvertToImage().GetAlpha(x, y); };
    std::unique_ptr<wxBitmap> first(renderPageFrame(pages, nullptr, "bt_transparent", 30, 160, 90, 5, 255));
    ASSERT_TRUE(first);
    EXPECT_EQ(redAt(first.get(), 80, 45), 255);
    EXPECT_EQ(redAt(first.get(), 20, 20), 0);
    std::unique_ptr<wxBitmap> end(renderPageFrame(pages, nullptr, "bt_transparent", 30, 160, 90, 10, 255));
    ASSERT_TRUE(end);
    EXPECT_EQ(redAt(end.get(), 80, 45), 0);
    // Half a second into page 1 the fade is still running, so the check below asks for some alpha,
    // not for 255.
    std::unique_ptr<wxBitmap> second(renderPageFrame(pages, nullptr, "bt_transparent", 30, 160, 90, 10.5, 255));
    ASSERT_TRUE(second);
    EXPECT_EQ(redAt(second.get(), 80, 45), 0);
    EXPECT_GT(redAt(second.get(), 20, 20), 0);
    EXPECT_FALSE(renderPageFrame(pages, nullptr, "bt_transparent", 30, 160, 90, 31, 255));
    // Capped in transparent mode.
    std::unique_ptr<wxBitmap> capped(renderPageFrame(pages, nullptr, "bt_transparent", 30, 160, 90, 5, 100));
    EXPECT_EQ(redAt(capped.get(), 80, 45), 100);
    // No pages or no length: nothing, instead of a page that is never reached.
    EXPECT_FALSE(renderPageFrame({}, nullptr, "bt_transparent", 30, 160, 90, 1, 255));
    EXPECT_FALSE(renderPageFrame(pages, nullptr, "bt_transparent", 0, 160, 90, 1, 255));
    EXPECT_FALSE(renderPageFrame(pages, nullptr, "bt_transparent", 30, 160, 90, 1e300, 255));
}

TEST(BitmapTiling, RollingCreditsEnterFromBelow) {
    auto credits = page(160, 90);
    // One tile is as large as the whole page.
    CGraphicBitmapTiling tiling(credits, wxSize(160, 90), CPointD(160, 90), 4);
    const CRectD content(0, 0, 160, 90);
    // The page travels 180 in 10 s, the frame height plus its own height: it starts just below the
    // frame, fills it at 5 s and has left it at 10 s.
    std::unique_ptr<wxBitmap> start(renderRollingFrame(&tiling, 160, 90, 10, nullptr, content, CPointD(160, 90), 0));
    EXPECT_EQ(start->ConvertToImage().GetAlpha(80, 45), 0);
    std::unique_ptr<wxBitmap> middle(renderRollingFrame(&tiling, 160, 90, 10, nullptr, content, CPointD(160, 90), 5));
    EXPECT_EQ(middle->ConvertToImage().GetAlpha(80, 45), 255);
    // Past the end the credits have left at the top.
    std::unique_ptr<wxBitmap> gone(renderRollingFrame(&tiling, 160, 90, 10, nullptr, content, CPointD(160, 90), 10));
    EXPECT_EQ(gone->ConvertToImage().GetAlpha(80, 45), 0);
}
