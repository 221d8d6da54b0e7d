// The editor's rendering helpers: Ken Burns rectangles, preview sizes and the diagonal split.
#include <filesystem>
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/image.h>
#include <wx/log.h>

#include <cmath>
#include <memory>
#include <vector>

#include "med/timeline/RenderingHelpers.h"
#include "med/project/CreditsWizardResult.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/media/KMFVideoManager.h"
#include "med/project/KenBurnsParams.h"
#include "med/project/ProjectParts.h"
#include "quillmere/KenBurns.h"
#include "med/controls/MovieDetailEditorCutDisplayItem.h"
#include "med/services/MovieDiscHandler.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/services/SkinManager.h"

#include <stdlib.h>
#include <wx/filefn.h>
#include "med_test_support.h"

using namespace med;

namespace {

// Filling through wxImage at depth 24 gives an opaque bitmap with no alpha channel, so pixels read
// back later depend on the colour alone.
wxBitmap solid(int w, int h, unsigned char r, unsigned char g, unsigned char b) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), r, g, b);
    return wxBitmap(image, 24);
}

}  // namespace

// Parameters come from a rectangle in picture pixels. z follows from how much of the width is
// shown, z = (1 - shown / full) * 0.55, so the whole picture gives 0 and a centred half of 1000
// out of 2000 gives 0.5 * 0.55 = 0.275. x and y are 0 as long as the rectangle shares the
// picture's centre.
TEST(RenderingHelpers, KenBurnsRectanglesAndParameters) {
    KenBurnsTriple whole = kenBurnsParamsFromRect(2000, 1125, wxRect2DDouble(0, 0, 2000, 1125));
    EXPECT_DOUBLE_EQ(whole.x, 0);
    EXPECT_DOUBLE_EQ(whole.y, 0);
    EXPECT_DOUBLE_EQ(whole.z, 0);
    KenBurnsTriple half = kenBurnsParamsFromRect(2000, 1125, wxRect2DDouble(500, 281.25, 1000, 562.5));
    EXPECT_NEAR(half.z, 0.275, 1e-12);
    EXPECT_NEAR(half.x, 0, 1e-12);
    EXPECT_NEAR(half.y, 0, 1e-12);
    // The reverse conversion must restore the rectangle that produced the parameters. z = 0.275
    // gives back the width 1000, and the zero offsets centre it at (2000 - 1000) / 2 = 500.
    const wxRect2DDouble back = kenBurnsRectFromParams(2000, 1125, half.x, half.y, half.z);
    EXPECT_NEAR(back.m_x, 500, 1e-9);
    EXPECT_NEAR(back.m_y, 281.25, 1e-9);
    EXPECT_NEAR(back.m_width, 1000, 1e-9);
    EXPECT_NEAR(back.m_height, 562.5, 1e-9);
    // Off centre: x runs against the picture's x axis, y with it.
    KenBurnsTriple left = kenBurnsParamsFromRect(2000, 1000, wxRect2DDouble(0, 500, 1000, 500));
    // The rectangle's centre is (500, 750) and the picture's is (1000, 500), so it lies 500 to the
    // left and 250 below. Over 1000 that gives x = +0.5, positive for left, and y = +0.25,
    // positive for down.
    EXPECT_NEAR(left.x, 0.5, 1e-12);
    EXPECT_NEAR(left.y, 0.25, 1e-12);

    // A tall picture fills the height: the view moves from the top to the bottom.
    KenBurnsTriple start, end;
    // The 600 x 900 picture is narrower than the 1600 x 900 frame, so the start view is as wide as
    // the picture: z = 1000 / 1600 * 0.55 = 0.34375. It is centred across, and a negative y puts
    // it above the centre, with the end mirrored below.
    computeKenBurnsRectangles(1600, 900, 600, 900, 1, start, end);
    EXPECT_NEAR(start.z, (1600.0 - 600) / 1600 * 0.55, 1e-12);
    EXPECT_NEAR(start.x, 0, 1e-12);
    EXPECT_LT(start.y, 0);
    EXPECT_NEAR(end.y, -start.y, 1e-12);
    // A wide picture fills the width: from the left to the right, with some border.
    computeKenBurnsRectangles(1600, 900, 1600, 600, 2, start, end);
    // Because x runs against the picture's axis, a positive start value means the view begins on
    // the left, and the mirrored negative end value puts it on the right.
    EXPECT_GT(start.x, 0);
    EXPECT_NEAR(end.x, -start.x, 1e-12);
    EXPECT_NEAR(start.y, 0, 1e-12);
    // The same two variables are passed again, and end.x still holds a negative value from the
    // call before. A zero here therefore shows that a kind without a movement of its own still
    // writes its outputs and doesn't leave them as they were.
    computeKenBurnsRectangles(1600, 900, 1600, 600, 9, start, end);
    EXPECT_EQ(start.z, 0);
    EXPECT_EQ(end.x, 0);
}

// The built-in pans and zooms on pictures of every shape in a 16:9 frame: each frame stays inside the
// picture, a pan still goes its way and a zoom still zooms.
TEST(RenderingHelpers, TemplatesMovedOntoThePictureStayInsideIt) {
    const double u = 16.0 / 9.0;
    // A falling x moves the view to the right, since x runs against the picture, while a rising y
    // moves it down and a rising z narrows it. The checks at the end of the loop use these
    // relations to decide which movement a template has to show.
    const struct {
        const char* name;
        KenBurnsTriple start, end;
    } templates[] = {{"pan right", {0.2, 0, 0.1}, {-0.2, 0, 0.1}},
                     {"pan down", {0, -0.1, 0.1}, {0, 0.1, 0.1}},
                     {"zoom in", {0, 0, 0}, {0, 0, 0.15}}};
    // The aspects are 1.33, 1.78, 0.75 and 2.33, so there are pictures with empty space at the
    // sides, one with none and one with space above and below.
    const wxSize pictures[] = {{400, 300}, {1920, 1080}, {300, 400}, {2100, 900}};
    for (const auto& t : templates)
        for (const wxSize& picture : pictures) {
            SCOPED_TRACE(std::string(t.name) + " on " + std::to_string(picture.x) + "x" + std::to_string(picture.y));
            // The fit changes both triples in place, so it works on copies. The untouched template
            // is still needed afterwards to tell which direction was asked for.
            KenBurnsTriple start = t.start, end = t.end;
            fitKenBurnsIntoPicture(u, picture.x, picture.y, start, end);
            // The picture fitted into the u x 1 view.
            const double a = double(picture.x) / picture.y, pw = std::min(a, u), ph = pw / a;
            // px and py are the empty margins around the fitted picture in a view 1 high and u =
            // 1.778 wide. For 400 x 300, pw = 1.333 and ph = 1, so px = 0.222 and py = 0. For 2100
            // x 900, pw = 1.778 and ph = 0.762, so px = 0 and py = 0.119.
            const double px = (u - pw) / 2, py = (1 - ph) / 2;
            const auto first = quillmere::kenburns::viewOf(u, 1, start.x, start.y, start.z);
            const auto last = quillmere::kenburns::viewOf(u, 1, end.x, end.y, end.z);
            for (const auto& f : {first, last}) {
                // Both end positions must lie within the picture's own area, not just within the
                // view, or the empty margins would show. The 1e-9 allows for rounding where an
                // edge coincides with the picture's edge.
                EXPECT_GE(f.left, px - 1e-9);
                EXPECT_LE(f.left + f.width, px + pw + 1e-9);
                EXPECT_GE(f.top, py - 1e-9);
                EXPECT_LE(f.top + f.height, py + ph + 1e-9);
                // Fitting may shrink a view but must keep its 16:9 shape, otherwise the picture
                // would be shown distorted.
                EXPECT_NEAR(f.width / f.height, u, 1e-9);
            }
            // Movement is measured between the centres of the two views, so a change in size alone
            // doesn't count as a pan.
            const double dx = (last.left + last.width / 2) - (first.left + first.width / 2);
            const double dy = (last.top + last.height / 2) - (first.top + first.height / 2);
            // Staying inside could be met by a view that stands still, so a pan must also cover a
            // minimum distance relative to the fitted picture. For 300 x 400, pw = 0.75 and the
            // centre has to move by more than 0.0375.
            if (t.start.x > t.end.x) { EXPECT_GT(dx, 0.05 * pw); }
            if (t.start.y < t.end.y) { EXPECT_GT(dy, 0.02 * ph); }
            // A zoom passes only if the last view is less than four fifths as wide as the first.
            // Fitting both ends to the same size would lose the effect.
            if (t.start.z < t.end.z) { EXPECT_LT(last.width, first.width * 0.8); }
        }
}

TEST(RenderingHelpers, PreviewSizes) {
    test::ScopedDpi dpi(96);
    // With no window the width is 400 at 96 DPI. The height would be 400 / (16 / 9) = 225, but 224
    // is expected, an even number just below it; at 4:3 the height of 300 is already even.
    EXPECT_EQ(computePreviewSize(nullptr, 16.0 / 9.0), wxSize(400, 224));
    EXPECT_EQ(computePreviewSize(nullptr, 4.0 / 3.0), wxSize(400, 300));
    // An aspect of 0 can't be divided by, and it gives the same size as 16:9.
    EXPECT_EQ(computePreviewSize(nullptr, 0), wxSize(400, 224));
    // Widths come in steps instead of following the client width exactly: 300 and 363 share the
    // step 400, while 500 moves up to 640. In these cases the step is wider than the client width
    // passed in.
    const struct {
        int client;
        int width;
    } cases[] = {{300, 400}, {363, 400}, {500, 640}, {700, 800}, {900, 1024}};
    for (const auto& c : cases)
        EXPECT_EQ(computePreviewSizeForWidth(c.client, true, 16.0 / 9.0).x, c.width) << c.client;
    // With the flag off, the large client width is ignored and the base width stays, where the
    // table above expects 1024 for the same 900.
    EXPECT_EQ(computePreviewSizeForWidth(900, false, 16.0 / 9.0).x, 400);
    // 144 DPI is 1.5 times 96, so the width becomes 600. The height is worked out from the scaled
    // width, 600 / (16 / 9) = 337.5, and again ends on an even number, 336. This object is
    // destroyed before the 96 DPI one above.
    test::ScopedDpi high(144);
    EXPECT_EQ(computePreviewSize(nullptr, 16.0 / 9.0), wxSize(600, 336));
}

TEST(RenderingHelpers, SplitDiagonallyEqualsTheGoldenImage) {
    // The second bitmap has half the size of the first, so the result also depends on how the
    // helper brings the two to a common size. The returned bitmap belongs to the caller, hence the
    // unique_ptr.
    std::unique_ptr<wxBitmap> split(splitDiagonally(solid(40, 30, 200, 30, 30), solid(20, 15, 30, 30, 200)));
    ASSERT_TRUE(split);
    wxImage golden;
    ASSERT_TRUE(golden.LoadFile(MED_TEST_DATA "/golden/split_diagonally.png", wxBITMAP_TYPE_PNG));
    const wxImage made = split->ConvertToImage();
    // The sizes are fatal checks because the loop below reads both images at the same coordinates.
    ASSERT_EQ(made.GetWidth(), golden.GetWidth());
    ASSERT_EQ(made.GetHeight(), golden.GetHeight());
    // Differing pixels are counted and checked once, so a failure reports how much of the image
    // changed instead of one message per pixel. The match is exact in all three channels, which
    // works because PNG stores pixels without loss.
    int different = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (made.GetRed(x, y) != golden.GetRed(x, y) || made.GetGreen(x, y) != golden.GetGreen(x, y) ||
                made.GetBlue(x, y) != golden.GetBlue(x, y))
                ++different;
    EXPECT_EQ(different, 0);
}

TEST(RenderingHelpers, BackgroundsAtTheWorkingWidth) {
    std::unique_ptr<wxBitmap> colour(renderBackgroundBitmap(1, 16.0 / 9.0, wxString(), wxColour(10, 20, 30)));
    ASSERT_TRUE(colour);
    // The width is fixed at 2000 and the height follows the aspect: 2000 / (16 / 9) = 1125 here,
    // and 2000 / (4 / 3) = 1500 below.
    EXPECT_EQ(colour->GetSize(), wxSize(2000, 1125));
    EXPECT_EQ(colour->ConvertToImage().GetGreen(1000, 600), 20);
    std::unique_ptr<wxBitmap> fourThree(renderBackgroundBitmap(1, 4.0 / 3.0, wxString(), *wxBLACK));
    EXPECT_EQ(fourThree->GetSize(), wxSize(2000, 1500));
    // A kind the function doesn't know yields a null pointer and not an empty bitmap, so callers
    // have to test the result.
    EXPECT_FALSE(renderBackgroundBitmap(7, 16.0 / 9.0, wxString(), *wxBLACK));
}

// A picture that cannot be read gives no background and logs no wx error: under the GUI log an error
// opens a modal box at the next idle time (the credits wizard's pages render such pictures on every move).
TEST(RenderingHelpers, AnUnreadablePictureGivesNoBackgroundAndNoErrorBox) {
    // Overriding DoLogRecord replaces the whole output step, so records are only counted and
    // nothing is displayed. In wx a lower level is more severe, so the comparison takes in
    // warnings, errors and fatal errors.
    struct CCountingLog : wxLog {
        int errors = 0;
        void DoLogRecord(wxLogLevel level, const wxString&, const wxLogRecordInfo&) override {
            if (level <= wxLOG_Warning) ++errors;
        }
    };
    const wxString broken = wxFileName::CreateTempFileName("med-broken");
    {
        // CreateTempFileName has already created the file, and opening it for writing fills it
        // with text. The enclosing block closes it, so the bytes are on disk before the renderer
        // tries to read them.
        wxFile file(broken, wxFile::write);
        file.Write("not a picture at all", 20);
    }
    // SetActiveTarget hands back the old target without deleting it and doesn't take over cleaning
    // up the new one. The counter therefore has to be taken out as the active target before it is
    // deleted.
    auto* counting = new CCountingLog;
    wxLog* previous = wxLog::SetActiveTarget(counting);
    // Logging is switched on explicitly, because with it off the counter would stay at 0 whatever
    // the renderer did. The former state is kept and put back afterwards.
    const bool logging = wxLog::EnableLogging(true);
    // Three ways to fail: an empty path, a file that doesn't exist, and one that exists but holds
    // no image. The check in the loop is not fatal, so the log target is restored even after a
    // failure.
    for (const wxString& path : {wxString(), wxString("/no/such/picture.jpg"), broken})
        EXPECT_FALSE(std::unique_ptr<wxBitmap>(renderBackgroundBitmap(0, 16.0 / 9.0, path, *wxBLACK))) << path;
    wxLog::EnableLogging(logging);
    wxLog::SetActiveTarget(previous);
    EXPECT_EQ(counting->errors, 0);
    delete counting;
    wxRemoveFile(broken);
}

// A picture with its own transparency (a PNG thumbnail) must not trip wx's alpha check; its corners round.
TEST(RenderingHelpers, AStripOfATransparentPictureHasRoundedCorners) {
    // The handler has to convert to a plain function pointer, so the lambda can't capture
    // anything; a static local can be used without a capture. It is set to 0 separately because a
    // static keeps its value if the test runs again in the same process.
    static int asserts = 0;
    asserts = 0;
    const wxAssertHandler_t previous =
        wxSetAssertHandler([](const wxString&, int, const wxString&, const wxString&, const wxString&) { ++asserts; });
    wxImage picture(40, 30);
    picture.SetRGB(wxRect(0, 0, 40, 30), 30, 160, 30);
    picture.InitAlpha();
    // An alpha of 200 is neither clear nor opaque. A corner alpha of 0 in the result therefore
    // can't come from the picture and has to come from the rounding.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) picture.SetAlpha(x, y, 200);
    // Depth 32 carries the alpha channel into the bitmap, which is the case that has to get
    // through the strip drawing without an assert.
    const wxBitmap transparent(picture, 32);
    std::unique_ptr<wxBitmap> strip(renderItemStrip(&transparent, 120, 30, 4));
    // The old handler goes back before the first check, since a fatal check leaves the function
    // and would otherwise leave the counting handler installed.
    wxSetAssertHandler(previous);
    EXPECT_EQ(asserts, 0);
    ASSERT_TRUE(strip);
    const wxImage image = strip->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    // (0, 0) and (119, 29) are the outermost pixels of the 120 x 30 strip. The strip is three
    // times as wide as the picture, so its right end lies well beyond a single copy.
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
    EXPECT_EQ(image.GetAlpha(119, 29), 0);
}

TEST(RenderingHelpers, CounterLabelsInTheirCorner) {
    // The skin file index is reset through the class and not through an instance, so it doesn't
    // belong to one manager. It is cleared before this test's manager is set up and again at the
    // end, so that neighbouring tests don't work from each other's entries.
    CSkinManager::resetSkinFileIndex();
    test::ScopedGlobal<CSkinManager> skin(
        vesk::create<CSkinManager>(wxFileName::DirName(MED_BIN_DIR "/skins/default"), wxFileName()));
    // Corner 0 is the top left and 3 the bottom right. With 7 both probed corners have to stay
    // white, so a value outside the known corners must not fall back to either of them.
    for (int corner : {0, 3, 7}) {
        wxBitmap target(200, 60, 24);
        {
            // The DC lives in its own block so that the bitmap is released from it before it is
            // converted to an image.
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            drawCounterLabel(dc, "12", wxFont(wxFontInfo(12)), *wxBLACK, corner);
        }
        const wxImage image = target.ConvertToImage();
        auto white = [&](int x, int y) { return image.GetRed(x, y) == 255 && image.GetGreen(x, y) == 255 && image.GetBlue(x, y) == 255; };
        // The probes sit three pixels in from the edges of the 200 x 60 target. White means
        // untouched, so each probe must be non-white for its own corner and white for the others.
        EXPECT_EQ(white(2, 2), corner != 0) << corner;
        EXPECT_EQ(white(197, 57), corner != 3) << corner;
        EXPECT_TRUE(white(100, 30));
    }
    CSkinManager::resetSkinFileIndex();
}

// The number is drawn in its colour over the plate, on plain and graphics-backed DCs alike.
TEST(RenderingHelpers, NumberLabelsDrawTheirTextInItsColour) {
    CSkinManager::resetSkinFileIndex();
    test::ScopedGlobal<CSkinManager> skin(
        vesk::create<CSkinManager>(wxFileName::DirName(MED_BIN_DIR "/skins/default"), wxFileName()));
    const wxFont font(wxFontInfo(28).Bold());
    for (const wxColour& colour : {wxColour(255, 0, 0), wxColour(0, 0, 255)}) {
        SCOPED_TRACE(colour.GetAsString().ToStdString());
        wxBitmap target(120, 60, 24);
        {
            wxMemoryDC dc(target);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // The DC starts with a small font and green text, so the label comes out right only if
            // the call sets its own font and colour. Afterwards the DC is left with the label's
            // text colour, so a caller drawing more text has to set its own again.
            dc.SetFont(wxFontInfo(9));
            dc.SetTextForeground(*wxGREEN);
            drawNumberLabel(dc, "88", font, colour, wxPoint(20, 5));
            EXPECT_EQ(dc.GetTextForeground(), colour);
        }
        const wxImage image = target.ConvertToImage();
        // Only exact matches count. Smoothed glyph edges blend with the plate and are left out,
        // which is why the threshold is a modest 20 pixels, well below what two bold digits at 28
        // points cover.
        int inColour = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x)
                inColour += wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour;
        EXPECT_GT(inColour, 20);
    }
    CSkinManager::resetSkinFileIndex();
}

// Remembered extents follow the font and text asked for, in any order, and leave the DC's font alone.
TEST(RenderingHelpers, NumberLabelExtentsFollowTheirFontAndText) {
    const wxFont small(wxFontInfo(8)), large(wxFontInfo(20).Bold()), other(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE));
    // The order mixes the two parts of the lookup: the same text in another font, another text in
    // the same font, and returns to earlier pairs. An answer remembered by text alone, or kept
    // from the last call, would fail on one of these rows.
    const struct {
        const wxFont* font;
        const char* text;
    } cases[] = {{&small, "7"}, {&small, "1234"}, {&large, "7"}, {&small, "7"}, {&large, "1234"},
                 {&other, "88"}, {&large, "1234"}, {&small, "1234"}};
    wxBitmap target(10, 10, 24);
    wxMemoryDC dc(target);
    // 30 points is a size none of the measured fonts has, so a font left selected by the measuring
    // call shows up in the size check.
    const wxFont own(wxFontInfo(30));
    dc.SetFont(own);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.font->GetPointSize()));
        wxMemoryDC fresh(target);
        fresh.SetFont(*c.font);
        EXPECT_EQ(numberLabelExtent(dc, c.text, *c.font), fresh.GetTextExtent(c.text));
        EXPECT_EQ(dc.GetFont().GetPointSize(), 30);
    }
    // The loop compares with wx's own measurement; this check makes sure the two fonts really give
    // different extents, without which mixing them up would go unnoticed.
    EXPECT_NE(numberLabelExtent(dc, "1234", small), numberLabelExtent(dc, "1234", large));
}

TEST(RenderingHelpers, PictureFramesFollowTheKenBurnsMovement) {
    CSkinManager::resetSkinFileIndex();
    test::ScopedGlobal<CSkinManager> skin(
        vesk::create<CSkinManager>(wxFileName::DirName(MED_BIN_DIR "/skins/default"), wxFileName()));
    std::string folder = (std::filesystem::temp_directory_path() / "med_pictureframe.XXXXXX").string();
    // mkdtemp writes the generated name over the X characters in the string's own buffer, so
    // folder holds the real path from here on.
    ASSERT_TRUE(mkdtemp(folder.data()));
    const wxString path = wxString(folder) + "/halves.jpg";
    wxImage halves(1600, 900);
    halves.SetRGB(wxRect(0, 0, 800, 900), 220, 20, 20);
    halves.SetRGB(wxRect(800, 0, 800, 900), 20, 20, 220);
    ASSERT_TRUE(halves.SaveFile(path, wxBITMAP_TYPE_JPEG));
    // JPEG changes colours slightly, so red is judged by a threshold between the two halves'
    // values of 220 and 20. Row 560 is close to the middle of the 1125 high frame.
    auto redAt = [](const wxBitmap& b, int x) { return b.ConvertToImage().GetRed(x, 560) > 150; };

    std::unique_ptr<wxBitmap> still(renderPictureFrameOf(wxFileName(path), 0, nullptr, nullptr, 16.0 / 9.0, 0, false,
                                                         *wxBLACK, false, true));
    ASSERT_TRUE(still);
    EXPECT_EQ(still->GetSize(), wxSize(2000, 1125));
    EXPECT_TRUE(redAt(*still, 10));
    EXPECT_FALSE(redAt(*still, 1990));
    // A rendered still is kept by the skin manager under the path followed by 0.0000, the width
    // 2000 and the aspect with four decimals. Changing any of these formats makes lookups miss the
    // stored image.
    EXPECT_TRUE(vesk::getGlobal<CSkinManager>()->getCachedImage(path + "-0.0000-2000-1.7778"));

    // Half the width, from the left half to the right half.
    CKenBurnsParams kenBurns;
    // z = 0.275 shows half the width (1 - 0.275 / 0.55), and x = 0.5 puts that view on the left
    // half, columns 0 to 800. Even frame column 1990 then comes from about source column 796,
    // still red.
    kenBurns.setStart(0.5, 0, 0.275);
    kenBurns.setEnd(-0.5, 0, 0.275);
    std::unique_ptr<wxBitmap> start(renderPictureFrameOf(wxFileName(path), 0, &kenBurns, nullptr, 16.0 / 9.0, 0, false,
                                                         *wxBLACK, false, true));
    EXPECT_TRUE(redAt(*start, 1990));
    // Halfway through, x is 0 and the view covers columns 400 to 1200, so the colour boundary runs
    // down the middle of the frame: red at the left edge, blue at the right.
    std::unique_ptr<wxBitmap> middle(renderPictureFrameOf(wxFileName(path), 0, &kenBurns, nullptr, 16.0 / 9.0, 0.5, false,
                                                          *wxBLACK, false, true));
    EXPECT_TRUE(redAt(*middle, 10));
    EXPECT_FALSE(redAt(*middle, 1990));
    // At the end the view covers columns 800 to 1600, so the left edge has turned blue as well.
    std::unique_ptr<wxBitmap> end(renderPictureFrameOf(wxFileName(path), 0, &kenBurns, nullptr, 16.0 / 9.0, 1, false,
                                                       *wxBLACK, false, true));
    EXPECT_FALSE(redAt(*end, 10));

    // Past the formula's range the view is the smallest one around the values' centre (red, left of the
    // middle), not a flipped one beside it.
    CKenBurnsParams deep;
    // 1 - 0.8 / 0.55 is about -0.45, and 2.0 gives an even larger negative width, which would
    // mirror the view. Both edges of the frame have to be red because a tiny view just left of the
    // middle lies wholly in the red half.
    deep.setStart(0.1, 0, 0.8);
    deep.setEnd(0.1, 0, 2.0);
    for (const double t : {0.0, 1.0}) {
        std::unique_ptr<wxBitmap> zoomed(renderPictureFrameOf(wxFileName(path), 0, &deep, nullptr, 16.0 / 9.0, t, false,
                                                              *wxBLACK, false, true));
        EXPECT_TRUE(redAt(*zoomed, 10)) << t;
        EXPECT_TRUE(redAt(*zoomed, 1990)) << t;
    }

    // A picture that does not load: an empty frame.
    std::unique_ptr<wxBitmap> none(renderPictureFrameOf(wxFileName("/no/such.jpg"), 0, nullptr, nullptr, 16.0 / 9.0, 0,
                                                        false, *wxBLACK, false, true));
    // Unlike a background, a picture frame is returned even when its file can't be loaded. It is
    // fully transparent, so callers can't use a null test to find out that the picture was
    // missing.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->ConvertToImage().GetAlpha(1000, 500), 0);
    // wxRmdir removes only an empty directory, so the picture has to go first.
    wxRemoveFile(path);
    wxRmdir(folder);
    CSkinManager::resetSkinFileIndex();
}

// With background and shadow a black band 10 pixels deep lies along the two edges the picture shares
// with the background, from alpha 0 at its outer edge to 162 next to the picture.
TEST(RenderingHelpers, PictureFramesCastTheirShadowOnTheBackground) {
    CSkinManager::resetSkinFileIndex();
    test::ScopedGlobal<CSkinManager> skin(
        vesk::create<CSkinManager>(wxFileName::DirName(MED_BIN_DIR "/skins/default"), wxFileName()));
    std::string folder = (std::filesystem::temp_directory_path() / "med_pictureshadow.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    // The lambda returns a path, and the fatal checks of the test library work only in functions
    // returning void, so a failed save is reported with EXPECT_TRUE.
    auto white = [&](const char* name, int w, int h) {
        const wxString path = wxString(folder) + "/" + name;
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), 255, 255, 255);
        EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
        return path;
    };
    // In the 2000 x 1125 frame the square leaves background at the left and right, and the wide
    // picture leaves it above and below, so together they cover all four edges. White on grey lets
    // the scans below find the picture by brightness.
    const wxString square = white("square.png", 900, 900), wide = white("wide.png", 2000, 500);
    const wxColour grey(128, 128, 128);
    std::unique_ptr<wxBitmap> tall(renderPictureFrameOf(wxFileName(square), 0, nullptr, nullptr, 16.0 / 9.0, 0, true,
                                                        grey, true, true));
    std::unique_ptr<wxBitmap> flat(renderPictureFrameOf(wxFileName(wide), 0, nullptr, nullptr, 16.0 / 9.0, 0, true,
                                                        grey, true, true));
    std::unique_ptr<wxBitmap> none(renderPictureFrameOf(wxFileName(square), 0, nullptr, nullptr, 16.0 / 9.0, 0, true,
                                                        grey, false, true));
    // With Ken Burns the bands follow the picture: the whole view, and zoomed in.
    CKenBurnsParams whole, zoomed;
    whole.setStart(0, 0, 0);
    whole.setEnd(0, 0, 0);
    // z = 0.1 shows 1 - 0.1 / 0.55 = 0.818 of the width, so the square grows from 1125 to about
    // 1375 pixels and its sides move out to about 312 and 1687. The bands have to move out with
    // them.
    zoomed.setStart(0, 0, 0.1);
    zoomed.setEnd(0, 0, 0.1);
    std::unique_ptr<wxBitmap> moving(renderPictureFrameOf(wxFileName(square), 0, &whole, nullptr, 16.0 / 9.0, 0.5,
                                                          true, grey, true, true));
    std::unique_ptr<wxBitmap> closer(renderPictureFrameOf(wxFileName(square), 0, &zoomed, nullptr, 16.0 / 9.0, 0.5,
                                                          true, grey, true, true));
    ASSERT_TRUE(tall && flat && none && moving && closer);
    const wxImage t = tall->ConvertToImage(), f = flat->ConvertToImage(), n = none->ConvertToImage();
    for (const wxImage& k : {moving->ConvertToImage(), closer->ConvertToImage()}) {
        // The edges are searched for rather than assumed, because they differ between the two
        // views. l ends on the first nearly white column from the left and r on the first from the
        // right.
        int l = 0, r = 1999;
        while (l < 2000 && k.GetRed(l, 560) < 250) ++l;
        while (r > 0 && k.GetRed(r, 560) < 250) --r;
        // The limits leave room for the probes below: with l above 20 and r below 1980, reading 12
        // pixels outside the picture stays within the image.
        ASSERT_GT(l, 20);
        ASSERT_LT(r, 1980);
        // The scaled picture's edge is soft: the band is judged a pixel either way.
        auto darkest = [&](int from, int to) {
            int value = 255;
            for (int x = from; x <= to; ++x) value = std::min(value, int(k.GetRed(x, 560)));
            return value;
        };
        // 12 pixels out is 2 beyond the 10 pixel band, so the plain background grey must be back
        // there.
        EXPECT_NEAR(k.GetRed(l - 12, 560), 128, 2) << "left of the band, picture " << l << ".." << r;
        EXPECT_NEAR(k.GetRed(r + 12, 560), 128, 2) << "right of the band, picture " << l << ".." << r;
        // The band gains 18 of alpha per pixel, so 144 is the value one pixel short of its deep
        // end. Black at that alpha over grey 128 leaves 128 * 111 / 255 = 55, and one of the three
        // columns by the edge must be at least that dark, give or take 2.
        EXPECT_LE(darkest(l - 3, l - 1), 128 * (255 - 144) / 255 + 2) << "the deep end left, picture " << l << ".." << r;
        EXPECT_LE(darkest(r + 1, r + 3), 128 * (255 - 144) / 255 + 2) << "the deep end right, picture " << l << ".." << r;
        // Six pixels out the alpha is 72, which leaves 128 * 183 / 255 = 91. One pixel changes the
        // grey by about 9, so the tolerance of 14 absorbs an edge found about a pixel off.
        EXPECT_NEAR(k.GetRed(l - 6, 560), 128 * (255 - 72) / 255, 14) << "mid band left";
        EXPECT_NEAR(k.GetRed(r + 6, 560), 128 * (255 - 72) / 255, 14) << "mid band right";
    }
    // The picture's own edges in the frame (2000 x 1125): the square about 1125 wide, the wide picture 500 high.
    int left = 0, right = 1999, top = 0, bottom = 1124;
    while (left < 2000 && t.GetRed(left, 560) < 250) ++left;
    while (right > 0 && t.GetRed(right, 560) < 250) --right;
    while (top < 1125 && f.GetRed(1000, top) < 250) ++top;
    while (bottom > 0 && f.GetRed(1000, bottom) < 250) --bottom;
    // The square is 1125 wide, so its edges lie near (2000 - 1125) / 2 = 437.5 and 1562.5. The
    // wide picture is 500 high and lies between about 312.5 and 812.5. A tolerance of 2 takes up
    // the rounding of the half pixels.
    ASSERT_NEAR(left, 437, 2);
    ASSERT_NEAR(right, 1562, 2);
    ASSERT_NEAR(top, 312, 2);
    ASSERT_NEAR(bottom, 811, 2);
    // alpha is the expected shadow strength at a distance d from the picture, 18 * (10 - d): 0 at
    // 10 pixels, 72 at 6 and 162 at 1. The probes at 11 and those in the frame drawn without a
    // shadow carry -1.
    struct Case {
        const wxImage* image;
        int x, y, alpha;
    } cases[] = {
        {&t, left - 11, 560, -1},  {&t, left - 10, 560, 0},  {&t, left - 6, 560, 72},  {&t, left - 1, 560, 162},
        {&t, right + 1, 560, 162}, {&t, right + 6, 560, 72}, {&t, right + 10, 560, 0}, {&t, right + 11, 560, -1},
        {&f, 1000, top - 11, -1},  {&f, 1000, top - 10, 0},  {&f, 1000, top - 1, 162}, {&f, 1000, bottom + 1, 162},
        {&f, 1000, bottom + 10, 0}, {&f, 1000, bottom + 11, -1}, {&n, left - 1, 560, -1}, {&n, right + 1, 560, -1},
    };
    for (const Case& c : cases) {
        // -1: the background alone.
        const int expected = c.alpha < 0 ? 128 : 128 * (255 - c.alpha) / 255;
        // For alpha 162 the expected grey is 128 * 93 / 255 = 46. Alpha 0 gives 128, the same as
        // the background, so the outermost band pixel is checked to add no visible step.
        EXPECT_NEAR(c.image->GetRed(c.x, c.y), expected, 2) << "at " << c.x << "," << c.y << " alpha " << c.alpha;
    }
    wxRemoveFile(square);
    wxRemoveFile(wide);
    wxRmdir(folder);
    CSkinManager::resetSkinFileIndex();
}

// A picture item with a crop shows only the cropped part, prepared and cached under a key of its own.
TEST(RenderingHelpers, PictureItemFramesShowTheirCrop) {
    CSkinManager::resetSkinFileIndex();
    test::ScopedGlobal<CSkinManager> skin(
        vesk::create<CSkinManager>(wxFileName::DirName(MED_BIN_DIR "/skins/default"), wxFileName()));
    std::string folder = (std::filesystem::temp_directory_path() / "med_pictureframecrop.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    const wxString path = wxString(folder) + "/quarters.png";
    // Red, blue / green, white quarters.
    wxImage quarters(1600, 900);
    quarters.SetRGB(wxRect(0, 0, 800, 450), 220, 20, 20);
    quarters.SetRGB(wxRect(800, 0, 800, 450), 20, 20, 220);
    quarters.SetRGB(wxRect(0, 450, 800, 450), 20, 220, 20);
    quarters.SetRGB(wxRect(800, 450, 800, 450), 240, 240, 240);
    ASSERT_TRUE(quarters.SaveFile(path, wxBITMAP_TYPE_PNG));
    const wxColour red(220, 20, 20), blue(20, 20, 220), green(20, 220, 20), white(240, 240, 240);
    // A pixel matches only if it is fully opaque, so the frame's transparent parts can't pass for
    // a colour. The tolerance below 12 can't confuse the quarters, since any two of them differ by
    // 200 or more in at least one channel.
    const auto near = [](const wxImage& image, int x, int y, const wxColour& c) {
        return image.GetAlpha(x, y) == 255 && std::abs(image.GetRed(x, y) - c.Red()) < 12 &&
               std::abs(image.GetGreen(x, y) - c.Green()) < 12 && std::abs(image.GetBlue(x, y) - c.Blue()) < 12;
    };
    // The aspect is taken from the project, because the picture item path has no aspect argument.
    // The expected height and the cache key are derived from the same value.
    const double aspect = projectAspectRatio();
    const int H = int(2000 / aspect);

    struct Case {
        const char* name;
        // The crop is left, top, width and height as fractions of the picture, so {0.5, 0, 0.5,
        // 0.5} cuts out the top right quarter.
        double crop[4];
        bool hasCrop;
        wxColour left, centre, right;  // along the frame's middle row, just right of its centre
    };
    const Case cases[] = {
        {"top right quarter", {0.5, 0, 0.5, 0.5}, true, blue, blue, blue},
        {"bottom left quarter", {0, 0.5, 0.5, 0.5}, true, green, green, green},
        {"bottom half", {0, 0.5, 1, 0.5}, true, green, white, white},
        {"no crop", {0, 0, 1, 1}, false, red, blue, blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto item = vesk::create<CTrackListBoxPictureItem>(nullptr, nullptr, wxFileName(path), 0, 5, false);
        if (c.hasCrop)
            item->setCropParams(vesk::create<CPictureCropParams>(c.crop[0], c.crop[1], c.crop[2], c.crop[3]));
        std::unique_ptr<wxBitmap> frame(renderPictureFrame(item.get(), 0, false, false, false, *wxBLACK, true));
        ASSERT_TRUE(frame && frame->IsOk());
        EXPECT_EQ(frame->GetSize(), wxSize(2000, H));
        const wxImage image = frame->ConvertToImage();
        ASSERT_TRUE(image.HasAlpha());
        // Without a crop the middle row runs along the line between the halves: test just above it.
        const int y = c.hasCrop ? H / 2 : H / 2 - 20;
        // The probes lie 20 pixels in from either side and 20 past the centre column 1000, clear
        // of the vertical boundary where scaling may mix the colours.
        EXPECT_TRUE(near(image, 20, y, c.left));
        EXPECT_TRUE(near(image, 1020, y, c.centre));
        EXPECT_TRUE(near(image, 1979, y, c.right));
        if (c.hasCrop) {
            // The crop fills the frame's width; nothing of the rest of the picture is anywhere in it.
            for (int x = 0; x < 2000; x += 37)
                for (int yy = 0; yy < H; yy += 37) {
                    // In a 16:9 frame the bottom half, 1600 x 450, is scaled to 2000 x 562.5 and
                    // leaves transparent strips above and below. Those pixels say nothing about
                    // the crop and are passed over.
                    if (image.GetAlpha(x, yy) == 0) continue;
                    // A left fraction of at least 0.5 cuts the red quarter away, and a top
                    // fraction of at least 0.5 cuts away red and blue. Finding one of them means
                    // pixels from outside the crop got in.
                    ASSERT_FALSE(c.crop[0] >= 0.5 && near(image, x, yy, red)) << x << "," << yy;
                    ASSERT_FALSE(c.crop[1] >= 0.5 && (near(image, x, yy, red) || near(image, x, yy, blue)))
                        << x << "," << yy;
                }
            // The key extends the one for an uncropped still by the four crop values. For the top
            // right quarter it ends in -0.5000-0.0000-0.5000-0.5000, so two crops of the same file
            // don't share a stored image.
            const wxString key = wxString::Format("%s-%2.4f-%d-%2.4f-%2.4f-%2.4f-%2.4f-%2.4f", path, 0.0, 2000, aspect,
                                                  c.crop[0], c.crop[1], c.crop[2], c.crop[3]);
            EXPECT_TRUE(vesk::getGlobal<CSkinManager>()->getCachedImage(key)) << key;
        }
    }

    // Ken Burns moves over the cropped picture: from the left of the bottom half to its right.
    auto moving = vesk::create<CTrackListBoxPictureItem>(nullptr, nullptr, wxFileName(path), 0, 5, false);
    moving->setCropParams(vesk::create<CPictureCropParams>(0, 0.5, 1, 0.5));
    auto kenBurns = vesk::create<CKenBurnsParams>();
    // The half-width view is taken from the cropped picture, 1600 wide. At time 0 its centre is
    // source column 400, in green, and at time 1 it is column 1200, in white. Taken from the
    // uncropped picture, the frame's middle would fall on the line between the rows of quarters.
    kenBurns->setStart(0.5, 0, 0.275);
    kenBurns->setEnd(-0.5, 0, 0.275);
    moving->setKenBurnsParams(kenBurns);
    std::unique_ptr<wxBitmap> start(renderPictureFrame(moving.get(), 0, false, false, false, *wxBLACK, true));
    std::unique_ptr<wxBitmap> end(renderPictureFrame(moving.get(), 1, false, false, false, *wxBLACK, true));
    ASSERT_TRUE(start && end);
    EXPECT_TRUE(near(start->ConvertToImage(), 1000, H / 2, green));
    EXPECT_TRUE(near(end->ConvertToImage(), 1000, H / 2, white));

    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    CSkinManager::resetSkinFileIndex();
}

// A still video source that remembers the times it was asked for.
class CStillVideo : public vesk::CObject, public virtual IKMFVideo {
public:
    explicit CStillVideo(const wxImage& frame) : m_frame(frame) {}
    void open() override {}
    void close() override {}
    void seek(double) override {}
    // The returned pointer refers to the member image, so it stays owned by this object and is
    // valid only as long as the object lives.
    const wxImage* getBitmap(double time) override {
        asked.push_back(time);
        return &m_frame;
    }
    const std::vector<CVideoBitmapEntry>* getBitmapRange(double, double, IBitmapRangeListener*) override {
        return nullptr;
    }
    vesk::P<CMovieDiscHandlerDisplaySystemInfo> getDisplayInfo() override { return nullptr; }
    std::vector<double> asked;

private:
    wxImage m_frame;
};

// A source whose clip gives no picture.
class CUnreadableVideo : public CStillVideo {
public:
    CUnreadableVideo() : CStillVideo(wxImage()) {}
    const wxImage* getBitmap(double time) override {
        // The time is noted before the throw, so attempts that fail are counted too; the timeline
        // test relies on this to tell one attempt from two.
        asked.push_back(time);
        throw CError(CError::kFileNotReadable, "CKMFVideo: the clip gives no picture");
    }
};

TEST(RenderingHelpers, TimelineStillsOfBlankSlidesClipsAndCredits) {
    std::string folder = (std::filesystem::temp_directory_path() / "med_timelineframe.XXXXXX").string();
    ASSERT_TRUE(mkdtemp(folder.data()));
    // The folders are created before the application object is given this root. wxPATH_MKDIR_FULL
    // also creates parents such as skins, and it accepts one that already exists from an earlier
    // entry.
    for (const char* sub : {"skins/default", "animations", "profile", "filter", "lang", "themes", "skins/graphics",
                            "skins/wxpreview"})
        wxFileName::Mkdir(wxString(folder) + "/" + sub, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    auto app = vesk::create<CDivadAvidavApp>(wxFileName::DirName(folder));
    test::ScopedGlobal<CDivadAvidavApp> scoped(app);
    using Items = std::vector<vesk::P<CDynamicRowListBoxRowItem>>;
    auto colourAt = [](const wxBitmap& b, int x, int y) {
        const wxImage image = b.ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    };
    auto blankOf = [](const wxColour& colour) {
        auto data = vesk::create<CEmptyItemData>();
        data->setColour(colour);
        return vesk::create<CTrackListBoxBlankItem>(nullptr, nullptr, data, 0, 20);
    };

    // The working frame follows the project: aspect mode 2 is 4:3, the others 16:9.
    for (const auto& [mode, size] : {std::pair{1, wxSize(2000, 1125)}, std::pair{2, wxSize(2000, 1500)}}) {
        app->setAspectMode(mode);
        std::unique_ptr<wxBitmap> one(renderTimelineFrame(Items{blankOf(wxColour(10, 200, 30))}, 3, nullptr, false,
                                                          false, false, *wxBLACK, true));
        ASSERT_TRUE(one) << mode;
        EXPECT_EQ(one->GetSize(), size) << mode;
        EXPECT_EQ(colourAt(*one, 1000, 500), wxColour(10, 200, 30)) << mode;
    }
    // The loop ends in 4:3 mode. The sizes and probe points further down assume 2000 x 1125, so
    // 16:9 has to be set again.
    app->setAspectMode(1);
    // With no items there is nothing to draw, and the result is null instead of a black frame.
    EXPECT_FALSE(renderTimelineFrame(Items{}, 3, nullptr, false, false, false, *wxBLACK, true));
    // A cut row of the movie detail editor adds no frame: the blank slide after it stays whole, unsplit.
    {
        Items cutFirst{vesk::create<CMovieDetailEditorCutDisplayItem>(nullptr, 0, 20), blankOf(wxColour(10, 200, 30))};
        std::unique_ptr<wxBitmap> whole(renderTimelineFrame(cutFirst, 3, nullptr, false, false, false, *wxBLACK, true));
        ASSERT_TRUE(whole);
        // The two probes are near the top right and bottom left corners, on opposite sides of the
        // dividing diagonal. The same colour at both means that the frame was not split.
        EXPECT_EQ(colourAt(*whole, 1990, 10), wxColour(10, 200, 30));
        EXPECT_EQ(colourAt(*whole, 10, 1110), wxColour(10, 200, 30));
        EXPECT_FALSE(renderTimelineFrame(Items{vesk::create<CMovieDetailEditorCutDisplayItem>(nullptr, 0, 20)}, 3,
                                         nullptr, false, false, false, *wxBLACK, true));
    }

    // A blank slide and a clip: split along the diagonal, the clip right of it. The clip's frame is the one
    // at its in-point plus the time into the item, never later than 0.2 s before its end.
    wxImage blue(320, 180);
    blue.SetRGB(wxRect(0, 0, 320, 180), 20, 20, 220);
    auto video = vesk::create<CStillVideo>(blue);
    auto clip = vesk::create<CTrackListBoxVideoClipItem>(
        nullptr, nullptr, wxFileName("/clips/sea.mp4"), 10, 20, video,
        vesk::create<CMovieDiscHandlerMovieInfo>("<media-info><video width=\"320\" height=\"180\" duration=\"10\"/>"
                                                 "</media-info>",
                                                 0, 0));
    clip->setStart(0.5);
    wxBitmap green(100, 100, 24);
    {
        wxMemoryDC dc(green);
        dc.SetBackground(*wxGREEN_BRUSH);
        dc.Clear();
    }
    // Time 12 is 2 seconds into the clip, which starts at 10, so with the in-point of 0.5 the
    // source is asked for 2.5. The first item takes the lower left and the second the upper right,
    // and the 100 x 100 overlay covers only the area around (1000, 562).
    std::unique_ptr<wxBitmap> split(renderTimelineFrame(Items{blankOf(wxColour(220, 20, 20)), clip}, 12, &green,
                                                        false, false, false, *wxBLACK, true));
    ASSERT_TRUE(split);
    EXPECT_EQ(split->GetSize(), wxSize(2000, 1125));
    EXPECT_EQ(colourAt(*split, 1900, 10), wxColour(20, 20, 220));
    EXPECT_EQ(colourAt(*split, 100, 1100), wxColour(220, 20, 20));
    EXPECT_EQ(colourAt(*split, 1000, 562), wxColour(*wxGREEN)) << "the overlay is centred on top";
    ASSERT_EQ(video->asked.size(), 1u);
    EXPECT_NEAR(video->asked[0], 2.5, 1e-9);
    // At time 40 the clip would be asked for 30 + 0.5 = 30.5, far beyond its 10 seconds, so the
    // request is held at 10 - 0.2 = 9.8 and a picture still comes back.
    std::unique_ptr<wxBitmap> late(renderTimelineFrame(Items{clip}, 40, nullptr, false, false, false, *wxBLACK, true));
    ASSERT_TRUE(late);
    EXPECT_NEAR(video->asked.back(), 9.8, 1e-9);
    EXPECT_EQ(late->GetSize(), wxSize(320, 180)) << "one frame is returned as it is";

    // Credits on a single colour are a frame of their own; a missing picture gives none.
    auto credits = vesk::create<CCreditsWizardResult>();
    credits->setColourBackground(wxColour(250, 250, 10));
    credits->setDuration(5);
    auto creditsItem = vesk::create<CTrackListBoxCreditsItem>(nullptr, nullptr, nullptr, credits, 0, 5);
    auto missing = vesk::create<CTrackListBoxPictureItem>(nullptr, nullptr, wxFileName("/gone.jpg"), 0, 5, false);
    missing->setMissing();
    // Of the three items only two give frames, so they are split as a pair: the credits move up to
    // first place at the lower left and the blank slide takes the upper right. A gap kept for the
    // missing picture would shift these colours.
    std::unique_ptr<wxBitmap> withCredits(
        renderTimelineFrame(Items{missing, creditsItem, blankOf(wxColour(220, 20, 20))}, 1, nullptr, false, false,
                            false, *wxBLACK, true));
    ASSERT_TRUE(withCredits);
    EXPECT_EQ(colourAt(*withCredits, 100, 1100), wxColour(250, 250, 10));
    EXPECT_EQ(colourAt(*withCredits, 1900, 10), wxColour(220, 20, 20));

    // A clip that gives no picture adds no frame; once the time line marked it unreadable it is not asked.
    auto unreadable = vesk::create<CUnreadableVideo>();
    auto broken = vesk::create<CTrackListBoxVideoClipItem>(nullptr, nullptr, wxFileName("/clips/broken.mp4"), 0, 20,
                                                           unreadable, nullptr);
    // In the first pass the source throws, and the renderer has to handle the error itself and
    // carry on with the blank slide. In the second pass the item is marked, so the source must not
    // be reached at all.
    for (bool marked : {false, true}) {
        if (marked) broken->setMissing();
        std::unique_ptr<wxBitmap> without;
        EXPECT_NO_THROW(without.reset(renderTimelineFrame(Items{broken, blankOf(wxColour(10, 200, 30))}, 3, nullptr,
                                                          false, false, false, *wxBLACK, true)))
            << marked;
        ASSERT_TRUE(without) << marked;
        EXPECT_EQ(colourAt(*without, 1990, 10), wxColour(10, 200, 30)) << marked;
        EXPECT_EQ(colourAt(*without, 10, 1110), wxColour(10, 200, 30)) << marked;
    }
    // One request over both passes: the unmarked attempt that failed. A count of 2 would mean that
    // the mark was ignored and the broken clip was tried again.
    EXPECT_EQ(unreadable->asked.size(), 1u);
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

MED_TEST_MAIN("med_renderinghelpers_test")
