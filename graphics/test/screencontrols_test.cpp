// On-canvas controls: placement, measuring, faces, hover fades, clicks and the fade controllers.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "graphics/EffectDC.h"
#include "graphics/SimpleElements.h"
#include "graphics/components/FadeTransition.h"
#include "graphics/components/GraphicControls.h"
#include "graphics_test_support.h"
#include "vesk/Exception.h"
#include "vesk/gui/WindowSystem.h"

using namespace graphics;
using namespace graphics::components;

namespace {

// The initializer registers the environment during static initialization, before main can call
// RUN_ALL_TESTS, so it is in place for the first test. GoogleTest owns the object and deletes it.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_screencontrols_test"));

// The drawing rectangle goes into updateRect while targetRect stays at 400 x 400, and the
// placement cases expect the anchors to refer to the former. A null dc is enough for calls that
// only place or hit-test a control.
CPaintContext contextFor(wxDC* dc, const CRectD& drawing) {
    CPaintContext c(dc, nullptr);
    c.matrix = CMatrixD::identity();
    c.targetRect = CRectD(0, 0, 400, 400);
    c.updateRect = drawing;
    return c;
}

vesk::P<CGraphicScreenButton> makeButton(int type = 0, wxWindow* owner = nullptr) {
    return vesk::adopt(new CGraphicScreenButton(owner, 7001, type));
}

wxBitmap solid(int w, int h, const wxColour& c, int alpha = 255) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(w) * h, (unsigned char)alpha);
    return wxBitmap(image, 32);
}

// Paints the control into a fresh transparent image of 400 x 400.
wxImage paintOnce(CGraphicBase& control, const CRectD& drawing, int* delay = nullptr) {
    wxImage target(400, 400);
    target.InitAlpha();
    std::fill_n(target.GetAlpha(), size_t(400) * 400, (unsigned char)0);
    {
        // The inner block ends the drawing context before the image is returned. A graphics
        // context made for a wxImage writes its pixels back when it is destroyed, so reading the
        // image earlier could miss the drawing.
        CEffectDC dc(wxGraphicsContext::Create(target));
        CPaintContext c = contextFor(&dc, drawing);
        control.paint(c);
        if (delay) *delay = c.counter;
    }
    return target;
}

struct PlacementCase {
    int anchors;
    double cx, cy;
    CRectD expected;
};

TEST(ScreenControlPlacement, AnchorsPlaceWithinTheDrawingRect) {
    const CRectD drawing(10, 20, 300, 200);
    // Each rectangle is the origin of the drawing rect plus the offset, less half the size of 40 x
    // 20. Anchors 5 with centre (50, 40) give (40, 50); 0x8 with -15 gives y = 20 + 200 - 15 - 10
    // = 195. An axis with none of its anchor bits set is measured from the left or top, as y is
    // for 0x2.
    const PlacementCase cases[] = {
        {5, 50, 40, {10 + 50 - 20, 20 + 40 - 10, 40, 20}},        // left and top
        {0x2, -20, 40, {10 + 300 - 20 - 20, 20 + 40 - 10, 40, 20}},  // right: centre 20 px left of the edge
        {0x8, 50, -15, {10 + 50 - 20, 20 + 200 - 15 - 10, 40, 20}},  // bottom
        {0x10, 7, 40, {10 + 150 - 20 + 7, 20 + 40 - 10, 40, 20}},    // centred, shifted by cx
        {0x20 | 0x10, 0, 0, {10 + 150 - 20, 20 + 100 - 10, 40, 20}},
    };
    for (const auto& c : cases) {
        auto button = makeButton();
        button->setSize(40, 20);
        button->setCenter(c.cx, c.cy);
        button->setAnchors(c.anchors);
        CPaintContext context = contextFor(nullptr, drawing);
        const CRectD r = button->getScreenRect(context);
        EXPECT_DOUBLE_EQ(r.x, c.expected.x) << "anchors " << c.anchors;
        EXPECT_DOUBLE_EQ(r.y, c.expected.y) << "anchors " << c.anchors;
        EXPECT_DOUBLE_EQ(r.width, 40);
        EXPECT_TRUE(button->hitTest(r.x + 1, r.y + 1, context));
        EXPECT_FALSE(button->hitTest(r.x - 1, r.y + 1, context));
    }
    // Right anchor with centre x -20: the centre sits 20 pixels left of the right edge.
    auto button = makeButton();
    button->setSize(40, 20);
    button->setCenter(-20, 0);
    button->setAnchors(0x2);
    const CRectD r = button->getScreenRect(contextFor(nullptr, drawing));
    EXPECT_DOUBLE_EQ(r.x + r.width / 2, drawing.x + drawing.width - 20);
}

TEST(ScreenButton, StartsUnmeasuredAndClickableWithTypeColours) {
    auto button = makeButton(2);
    EXPECT_EQ(button->getSize().x, -1);
    // The mask checks three bits and leaves the others open. Of these, 0x10 is the one whose
    // removal gives the inactive face in the tests below.
    EXPECT_EQ(button->getFlags() & 0x51, 0x51);
    EXPECT_EQ(button->getControlKind(), 5);
    EXPECT_EQ(button->getCursor(), 6);
    EXPECT_EQ(button->getButtonLabel(), "Button");
    EXPECT_EQ(button->getFill().colour1, wxColour(239, 27, 16));
    EXPECT_EQ(makeButton(3)->getHoverFactor(), 1.9);
    EXPECT_EQ(makeButton(3)->getFill().kind, 0);
}

// With its size still at -1 the button may neither draw nor build a cached face. The image starts
// fully transparent, so a visible mark would show as a non-zero alpha.
TEST(ScreenButton, WithoutPositiveSizePaintsNothing) {
    auto button = makeButton();
    const wxImage out = paintOnce(*button, CRectD(0, 0, 400, 400));
    for (int i = 0; i < 400 * 400; ++i) ASSERT_EQ(out.GetAlpha()[i], 0);
    EXPECT_EQ(button->getCache(), nullptr);
}

// Text extents are rounded up to even before the padding is added: text of 37 x 15 pixels gives 38
// + 8 = 46 wide and 16 + 4 = 20 high. The height does not go below 20.
TEST(ScreenButton, MeasuresEvenSizesAndFitToContentKeepsTheMeasuredWidth) {
    if (vesk::gui::getScreenDpi() != 96) GTEST_SKIP() << "the sizes below hold at 96 DPI";
    wxFrame frame(nullptr, wxID_ANY, "buttons");
    auto button = makeButton(0, &frame);
    wxClientDC dc(&frame);
    const CPointD measured = button->measure(dc);
    dc.SetFont(*wxNORMAL_FONT);
    wxCoord tw, th;
    dc.GetMultiLineTextExtent("Button", &tw, &th);
    EXPECT_EQ(measured.y, std::max(20, th + (th & 1) + 4));
    EXPECT_EQ(measured.x, tw + (tw & 1) + 8);
    EXPECT_EQ(int(measured.x) % 2, 0);

    // A width of 0 leaves the measured width in place, while the height of 30 is the one the
    // button ends up with.
    button->fitToContent(&frame, 0, 30);
    EXPECT_EQ(button->getSize().x, measured.x);
    EXPECT_EQ(button->getSize().y, 30);

    button->setImage(solid(16, 16, *wxGREEN));
    const CPointD withImage = button->measure(dc);
    EXPECT_EQ(withImage.x, (tw + 16 + 4) + ((tw + 16 + 4) & 1) + 8);
}

TEST(ScreenButton, ActiveAndInactiveFacesWithClearCorners) {
    auto button = makeButton(1);
    button->setSize(60, 24);
    button->setCenter(30, 12);
    // With fading off, the change of flags further down shows in the very next paint; with it on,
    // the second picture could be a blend of both faces.
    button->setFadeOnChange(0);
    wxImage active = paintOnce(*button, CRectD(0, 0, 400, 400));
    EXPECT_EQ(active.GetAlpha(30, 2), 200);
    for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {59, 0}, {58, 0}, {59, 1}, {0, 23}, {59, 23}, {58, 23}, {59, 22}})
        EXPECT_EQ(active.GetAlpha(x, y), 0) << x << "," << y;
    EXPECT_GT(active.GetAlpha(2, 2), 0);

    button->setFlags(button->getFlags() & ~0x10);
    wxImage inactive = paintOnce(*button, CRectD(0, 0, 400, 400));
    EXPECT_EQ(inactive.GetAlpha(30, 2), 150);
    // The grey gradient: equal channels, light at the bottom.
    EXPECT_EQ(inactive.GetRed(5, 20), inactive.GetBlue(5, 20));
    EXPECT_GT(inactive.GetRed(5, 20), inactive.GetRed(5, 3));
    // A blue active face is not grey.
    EXPECT_GT(active.GetBlue(5, 12), active.GetRed(5, 12));
}

// Large bold letters have stems wide enough to hold pixels of the pure text colour. Smoothed edges
// mix with what lies below, so only exact matches of 200 in all three channels are counted.
TEST(ScreenButton, InactiveTextIsLightGrey) {
    auto button = makeButton(3);
    button->setSize(120, 40);
    button->setCenter(60, 20);
    button->setLabel("MMMM");
    button->setButtonFont(wxFont(wxFontInfo(16).Bold()));
    button->setFlags(button->getFlags() & ~0x10);
    const wxImage face = button->getCache() ? button->getCache()->ConvertToImage() : paintOnce(*button, CRectD(0, 0, 400, 400));
    int light = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (face.GetRed(x, y) == 200 && face.GetGreen(x, y) == 200 && face.GetBlue(x, y) == 200) ++light;
    EXPECT_GT(light, 10);
}

TEST(ScreenButton, HoverFadesInTenPaintsOrSwitchesAtOnce) {
    for (int fadeOnChange : {1, 0}) {
        auto button = makeButton(0);
        button->setSize(60, 24);
        button->setCenter(30, 12);
        button->setFadeOnChange(fadeOnChange);
        const wxImage before = paintOnce(*button, CRectD(0, 0, 400, 400));
        button->setFlags(button->getFlags() | 0x4);
        if (!fadeOnChange) {
            EXPECT_FALSE(button->getFade());
            const wxImage lit = paintOnce(*button, CRectD(0, 0, 400, 400));
            EXPECT_GT(lit.GetRed(30, 18), before.GetRed(30, 18));
            continue;
        }
        ASSERT_TRUE(button->getFade());
        int previous = before.GetRed(30, 18);
        // Painting alone drives the fade here, one step for each paint. Paints 1 to 9 leave a
        // delay of 5 and keep the fade object; the tenth drops it and leaves 10. The red value may
        // stay equal between two paints, because a small step can round to the same byte.
        for (int paintNo = 1; paintNo <= 10; ++paintNo) {
            int delay = 0;
            const wxImage frame = paintOnce(*button, CRectD(0, 0, 400, 400), &delay);
            EXPECT_GE(frame.GetRed(30, 18), previous) << paintNo;
            previous = frame.GetRed(30, 18);
            EXPECT_EQ(delay, paintNo < 10 ? 5 : 10) << paintNo;
            EXPECT_EQ(bool(button->getFade()), paintNo < 10) << paintNo;
        }
        EXPECT_GT(previous, before.GetRed(30, 18));
    }
}

TEST(ScreenButton, ClickSendsTheCommandToTheOwner) {
    wxFrame frame(nullptr, wxID_ANY, "owner");
    int got = 0;
    long extra = 0;
    wxObject* source = nullptr;
    frame.Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        got = e.GetId();
        extra = e.GetExtraLong();
        source = e.GetEventObject();
    });
    auto button = makeButton(0, &frame);
    // The results are read right after the call and no event loop runs, so the event has to be
    // delivered before onClick returns. It carries the id of the button but names the window as
    // its source.
    button->onClick(&frame);
    EXPECT_EQ(got, 7001);
    EXPECT_EQ(extra, long(wxEVT_LEFT_UP));
    EXPECT_EQ(source, &frame);
}

TEST(Hotspot, TakesItsRectAndFlagsAndHitsInDocumentUnits) {
    CGraphicHotspot spot(CRectD(10, 10, 20, 10));
    EXPECT_EQ(spot.getFlags(), 0x92);
    EXPECT_EQ(spot.getControlKind(), 2);
    CPaintContext c(nullptr, nullptr);
    // The matrix doubles, so a point is halved before the comparison. Compared as given, both
    // points would answer the other way round: (25, 25) lies below the rectangle, which ends at y
    // = 20, and (15, 15) lies inside it.
    c.matrix = CMatrixD::scaling(2, 2);
    EXPECT_TRUE(spot.hitTest(25, 25, c));   // (12.5, 12.5)
    EXPECT_FALSE(spot.hitTest(15, 15, c));  // (7.5, 7.5)
}

TEST(ControlContainers, HitTheLastQualifyingAndCastOrRaise) {
    vesk::P<CGraphicScreenControls> controls(vesk::adopt(new CGraphicScreenControls()));
    auto a = makeButton();
    auto b = makeButton();
    auto hidden = makeButton();
    // All three buttons cover the same rectangle, so only order, visibility and flags decide which
    // one is hit. The list copies the pointers, and the settings still reach the same buttons.
    for (auto& x : {a, b, hidden}) {
        x->setSize(40, 20);
        x->setCenter(20, 10);
    }
    hidden->setVisible(false);
    controls->addElement(a);
    controls->addElement(b);
    controls->addElement(hidden);
    CPaintContext c = contextFor(nullptr, CRectD(0, 0, 400, 400));
    EXPECT_EQ(controls->hitTest(5, 5, c, 0x11).get(), b.get());
    // 0x40 shares no bit with the mask 0x11, so the search passes over this button and finds the
    // one added before it. Access by index ignores the flags and still returns it.
    b->setFlags(0x40);
    EXPECT_EQ(controls->hitTest(5, 5, c, 0x11).get(), a.get());
    EXPECT_FALSE(controls->hitTest(100, 100, c, 0x11));
    EXPECT_EQ(controls->getScreenControl(1).get(), b.get());

    vesk::P<CGraphicControls> mixed(vesk::adopt(new CGraphicControls()));
    mixed->addElement(vesk::adopt<CGraphicElement>(new CGraphicRectangle()));
    EXPECT_THROW(mixed->getControl(0), vesk::CCastError);
}

TEST(FadeControllers, BlendInTenStepsAndFinish) {
    CFadeTransitionController fade;
    EXPECT_EQ(fade.getInterval(), 5);
    EXPECT_FALSE(fade.isRunning());
    fade.setImages(new wxBitmap(solid(8, 8, wxColour(0, 0, 0))), new wxBitmap(solid(8, 8, wxColour(200, 100, 50))));
    EXPECT_TRUE(fade.isRunning());
    // isFinished is asked before each step, so it has to turn true with the tenth and no earlier.
    // Red climbs by 20 a step, up to 200. The added 1e-9 keeps the conversion to int from cutting
    // off a product that lands just below a whole number.
    for (int i = 1; i <= 10; ++i) {
        EXPECT_FALSE(fade.isFinished());
        fade.step();
        EXPECT_EQ(fade.getFrame()->GetRed(3, 3), int(i * 0.1 * 200 + 1e-9)) << i;
    }
    EXPECT_TRUE(fade.isFinished());
    EXPECT_EQ(fade.getFrame()->GetGreen(0, 0), 100);
}

TEST(FadeControllers, PicturesOfDifferentSizesShowTheNewOneAtOnce) {
    CFadeTransitionController fade;
    // Pictures of 4 x 4 and 8 x 6 have no pixel-by-pixel match, so the fade counts as finished
    // from the start. A step after that must still give a frame; pixel (7, 5) lies outside the old
    // picture.
    fade.setImages(new wxBitmap(solid(4, 4, *wxBLACK)), new wxBitmap(solid(8, 6, *wxWHITE)));
    EXPECT_TRUE(fade.isFinished());
    fade.step();
    ASSERT_TRUE(fade.getFrame());
    EXPECT_EQ(fade.getFrame()->GetSize(), wxSize(8, 6));
    EXPECT_EQ(fade.getFrame()->GetRed(7, 5), 255);
}

TEST(FadeControllers, FastFadeReachesTheTargetAlphaAndKeepsClearPixelsUnderAThreshold) {
    // The first argument is the alpha threshold, the second the alpha reached at the end. The
    // overlay gains a tenth a step, cut to whole numbers: 25 after the first, 127 after the fifth,
    // 255 after the tenth.
    CFastFadeTransitionController fast(0, 255);
    fast.setImages(new wxBitmap(solid(4, 4, *wxBLACK)), new wxBitmap(solid(4, 4, *wxWHITE)));
    for (int i = 1; i <= 10; ++i) {
        fast.step();
        EXPECT_EQ(fast.getOverlay()->GetAlpha(1, 1), std::min(int(255 * i * 10 / 100.0), 255)) << i;
    }
    EXPECT_TRUE(fast.isFinished());
    EXPECT_EQ(fast.getOverlay()->GetAlpha(1, 1), 255);

    wxImage partly = solid(4, 4, *wxWHITE).ConvertToImage();
    // This one pixel lies under the threshold of 10 and stays clear, while the opaque ones end at
    // the target of 200.
    partly.SetAlpha(0, 0, 0);
    CFastFadeTransitionController thresholded(10, 200);
    thresholded.setImages(new wxBitmap(solid(4, 4, *wxBLACK)), new wxBitmap(partly, 32));
    for (int i = 0; i < 10; ++i) thresholded.step();
    EXPECT_EQ(thresholded.getOverlay()->GetAlpha(0, 0), 0);
    EXPECT_EQ(thresholded.getOverlay()->GetAlpha(2, 2), 200);
}

}  // namespace
