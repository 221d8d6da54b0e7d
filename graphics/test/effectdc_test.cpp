// Effect DCs in mask, grey and fixed-pen modes, text on a circle, and the matrix painting tools.
#include <gtest/gtest.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/richtext/richtextbuffer.h>

#include "graphics/EffectDC.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// googletest owns the registered environment and deletes it, so nothing may delete it through this
// pointer. The variable exists to run the registration during static initialisation, before the
// tests start.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_effectdc_test"));

// With a depth of 24 the bitmap has no alpha channel. A translucent colour drawn on it therefore
// reads back as the colour scaled by its alpha, and the expected values below rest on that.
wxBitmap blackBitmap(int w, int h) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), 0, 0, 0);
    return wxBitmap(image, 24);
}

// Runs the drawing on an effect DC over a black bitmap and answers the pixels.
template <class F>
wxImage drawn(int w, int h, F draw) {
    wxBitmap target = blackBitmap(w, h);
    {
        // The inner block ends the DC's life before the bitmap is read. While a bitmap is still
        // selected into a memory DC, its drawing may not have reached the pixels that
        // ConvertToImage copies.
        TEffectDC<wxMemoryDC, wxBitmap&> dc(target);
        draw(dc);
    }
    return target.ConvertToImage();
}

wxColour pixel(const wxImage& image, int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); }

}  // namespace

TEST(EffectDC, MaskModeDrawsBitmapsAsTheirCoverage) {
    wxImage masked(10, 10);
    masked.SetRGB(wxRect(0, 0, 10, 10), 200, 30, 30);
    // The second fill overwrites the left five columns with the mask colour. Column 2 is thus
    // masked out and stays black, while column 7 is covered and must come out white, with no trace
    // of the reddish source.
    masked.SetRGB(wxRect(0, 0, 5, 10), 255, 0, 255);
    masked.SetMaskColour(255, 0, 255);
    wxImage plain(10, 10);
    plain.SetRGB(wxRect(0, 0, 10, 10), 10, 200, 10);
    wxImage alpha(10, 10);
    alpha.SetRGB(wxRect(0, 0, 10, 10), 0, 0, 255);
    alpha.InitAlpha();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) alpha.SetAlpha(x, y, 128);

    const wxImage out = drawn(40, 10, [&](CEffectDC& dc) {
        dc.setMaskMode(true);
        dc.DrawBitmap(wxBitmap(masked), 0, 0, true);
        dc.DrawBitmap(wxBitmap(plain), 15, 0, false);
        dc.DrawBitmap(wxBitmap(alpha, 32), 30, 0, false);
    });
    EXPECT_EQ(pixel(out, 2, 5), wxColour(0, 0, 0));
    EXPECT_EQ(pixel(out, 7, 5), wxColour(255, 255, 255));
    EXPECT_EQ(pixel(out, 20, 5), wxColour(255, 255, 255));
    // The source is pure blue, so equal channels show that the colour itself was dropped. The
    // level follows from 128 * 128 / 255, about 64, and the tolerance leaves room for rounding in
    // the blend.
    const wxColour grey = pixel(out, 35, 5);
    EXPECT_EQ(grey.Red(), grey.Green());
    EXPECT_EQ(grey.Green(), grey.Blue());
    EXPECT_NEAR(grey.Red(), 64, 3);  // alpha 128 as grey, drawn over black at alpha 128
}

TEST(EffectDC, PensBrushesAndTextFollowTheModes) {
    const wxPen fixed(wxColour(0, 0, 255), 1);
    const wxImage out = drawn(30, 30, [&](CEffectDC& dc) {
        // The mode is on before the brush is set, and the red brush then paints white. The order
        // of mode changes and setters matters throughout this sequence.
        dc.setMaskMode(true);
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(0, 0, 10, 10);
        // While a pen is fixed, a later SetPen does not replace it: the red pen set next is
        // ignored and the line at y 20 comes out blue. Mask mode was on at that moment, yet the
        // fixed pen keeps its own colour.
        dc.fixPen(&fixed);
        dc.SetPen(wxPen(*wxRED, 1));
        dc.setMaskMode(false);
        dc.fixBrush(nullptr);
        dc.DrawLine(0, 20, 30, 20);
        // Releasing the fixed pen lets SetPen take effect again, so the last rectangle can be
        // drawn without an outline.
        dc.fixPen(nullptr);
        dc.setGreyMode(true);
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(255, 0, 0)));
        dc.DrawRectangle(20, 0, 10, 10);
    });
    EXPECT_EQ(pixel(out, 5, 5), wxColour(255, 255, 255));
    EXPECT_EQ(pixel(out, 15, 20), wxColour(0, 0, 255));
    // Grey mode weighs the channels by luminance instead of averaging them: red counts 0.299, and
    // 255 * 0.299 gives 76. A plain average would give 85.
    EXPECT_EQ(pixel(out, 25, 5), wxColour(76, 76, 76));
}

TEST(EffectDC, RichTextThroughAPlainDCComesOutWhiteInMaskMode) {
    wxRichTextBuffer buffer;
    buffer.SetFontTable(wxRichTextFontTable());
    wxRichTextAttr style;
    style.SetFontFaceName("Arial");
    style.SetFontSize(24);
    style.SetTextColour(wxColour(255, 0, 0));
    buffer.SetDefaultStyle(style);
    buffer.SetBasicStyle(style);
    buffer.AddParagraph("Frameloom");
    const wxImage out = drawn(200, 60, [&](CEffectDC& effect) {
        effect.setMaskMode(true);
        // The buffer gets the DC as a plain wxDC, so the conversion to white has to work for
        // callers that know nothing of the effect modes.
        wxDC& dc = effect;
        wxRichTextDrawingContext context(&buffer);
        const wxRect rect(0, 0, 200, 60);
        // Layout has to come before Draw, which uses the line positions and sizes it computes.
        buffer.Layout(dc, context, rect, rect, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
        buffer.Draw(dc, context, buffer.GetOwnRange(), wxRichTextSelection(), rect, 0, 0);
    });
    int lit = 0;
    for (int y = 0; y < out.GetHeight(); ++y)
        for (int x = 0; x < out.GetWidth(); ++x) {
            const wxColour c = pixel(out, x, y);
            // Antialiased edges make many greys, so the check asks for equal channels, not for
            // pure white. Any leftover of the red text would lift red above green. The fatal form
            // ends the test at the first bad pixel and avoids thousands of messages.
            ASSERT_EQ(c.Red(), c.Green()) << x << "," << y;
            ASSERT_EQ(c.Green(), c.Blue()) << x << "," << y;
            if (c.Red() > 200) ++lit;
        }
    // A black picture would also pass the channel check, so this count proves that text was really
    // drawn.
    EXPECT_GT(lit, 100);
}

TEST(EffectDC, TextIsOpaqueAndFontsAreCached) {
    const wxImage out = drawn(60, 30, [&](CEffectDC& dc) {
        dc.setFontCaching(true);
        dc.SetFont(wxFont(wxFontInfo(20).FaceName("Arial").Bold()));
        // The alpha of 60 must be discarded. If it were kept, white over black would reach a level
        // of about 60 and the count of pixels at 255 would be zero.
        dc.SetTextForeground(wxColour(255, 255, 255, 60));
        dc.DrawText("MM", 0, 0);
        EXPECT_TRUE(dc.isFontCaching());
        EXPECT_EQ(dc.GetTextForeground().Alpha(), 255);
    });
    int white = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x) white += out.GetRed(x, y) == 255;
    EXPECT_GT(white, 20);
}

TEST(EffectDC, TextCircleStopsWhenTheCircleIsFull) {
    drawn(100, 100, [&](CEffectDC& dc) {
        dc.SetFont(wxFont(wxFontInfo(10).FaceName("Arial")));
        // The radius sits just under the limit of 15, so the layout reports a full circle at once.
        const CCircleState tiny = dc.layoutCircleText("abc", 50, 50, 14.9, 0, 0, 0);
        EXPECT_TRUE(tiny.full);
        dc.beginTextCircle(true, 0);
        dc.setCircleRadius(14.9);
        dc.setCircleCentre({50, 50});
        dc.DrawText("abc", 0, 0);
        // This fails only if circle mode is still on and the radius has changed. Text that does
        // not fit may end the mode, but it must not shrink the radius while the mode lasts.
        EXPECT_FALSE(dc.isTextCircle() && dc.getCircleRadius() != 14.9);
        dc.beginTextCircle(true, 0);
        dc.setCircleRadius(40);
        dc.setCircleAngle(0);
        // The circle is about 2 * pi * 40 = 251 pixels round, far too short for 400 wide letters.
        // The text has to continue on smaller circles, which the reduced radius shows.
        std::string longText(400, 'W');
        dc.DrawText(longText, 0, 0);
        EXPECT_LT(dc.getCircleRadius(), 40);
        dc.beginTextCircle(false, 1);
        const CCircleState concave = dc.layoutCircleText("ab", 50, 50, 40, 1, 0, 0);
        // With the first argument of beginTextCircle false, the text runs towards smaller angles,
        // so the end lies below the starting angle of 1.
        EXPECT_LT(concave.angle, 1);
        EXPECT_GT(concave.lineHeight, 0);
    });
}

TEST(EffectDC, EffectDCsOverEffectDCsInheritTheirModes) {
    wxBitmap target = blackBitmap(10, 10);
    wxMemoryDC memory(target);
    TEffectDC<wxGCDC, wxMemoryDC&> outer(memory);
    const wxPen fixed(*wxGREEN, 3);
    outer.setMaskMode(true);
    outer.fixPen(&fixed);
    // This DC is built on the same memory DC but not on the outer effect DC, so it starts without
    // mask mode. The modes belong to the effect DC, not to the DC beneath it.
    TEffectDC<wxGCDC, wxMemoryDC&> plain(memory);
    EXPECT_FALSE(plain.isMaskMode());
    auto context = createEffectGraphicsContext(outer);
    EXPECT_TRUE(context->isMaskMode());
    outer.setMaskMode(false);
    // The context takes the mode when it is created and does not follow later changes to the DC.
    // Set the modes first, then create the context.
    EXPECT_TRUE(context->isMaskMode());
}

TEST(MatrixPainting, PaintToDCTurnsAboutTheCentre) {
    auto element = vesk::create<CGraphicBase>();
    element->setRotation(90);
    const CRectD r(0, 0, 100, 50);
    // No DC is needed here because the test reads the matrix and draws nothing. The centre is (50,
    // 25), so (100, 25) lies 50 to its right, and a quarter turn with y pointing down puts it 50
    // below, at (50, 75).
    CPaintToDC paint(nullptr, CMatrixD::identity(), *element, r, r);
    const CPointD p = CMatrixD::transformPoint(paint.getMatrix(), {100, 25});
    EXPECT_NEAR(p.x, 50, 1e-9);
    EXPECT_NEAR(p.y, 75, 1e-9);
    element->setRotation(0);
    // The rotation is back at 0, so the flag acts alone. It mirrors x about the centre, which
    // takes 0 to 100.
    element->setFlag(1, true);
    CPaintToDC mirrored(nullptr, CMatrixD::identity(), *element, r, r);
    EXPECT_NEAR(CMatrixD::transformPoint(mirrored.getMatrix(), {0, 0}).x, 100, 1e-9);

    const wxImage out = drawn(20, 20, [&](CEffectDC& dc) {
        dc.SetPen(wxPen(*wxWHITE, 1));
        CPaintMatrixDC line(&dc, CMatrixD::identity());
        // Cut to whole numbers, both ends lie in row 5 and the line crosses pixel (5, 5). Rounded,
        // it would start in row 6 and still be there at x 5.
        line.drawLine(0.9, 5.9, 10.5, 5.2);
    });
    EXPECT_EQ(out.GetRed(5, 5), 255);
}

TEST(EffectDC, PaintsAWindowFromItsPaintHandler) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "paint", wxDefaultPosition, wxSize(120, 80));
    auto* panel = new wxPanel(frame);
    bool painted = false, masked = false;
    panel->Bind(wxEVT_PAINT, [&](wxPaintEvent&) {
        // A wxPaintDC may be created only inside a paint handler, so the drawing happens here and
        // its results go out through the captured flags.
        TEffectDCBase<wxPaintDC, wxWindow*> dc(panel);
        dc.setMaskMode(true);
        dc.SetBrush(*wxRED_BRUSH);
        dc.DrawRectangle(0, 0, 20, 20);
        masked = dc.GetBrush().GetColour() == wxColour(255, 255, 255);
        painted = true;
    });
    frame->Show();
    panel->Refresh();
    panel->Update();
    // No event loop runs during the tests, so a temporary one is made active to dispatch pending
    // events. The wait is bounded: 200 rounds of 5 ms, about one second.
    for (int i = 0; i < 200 && !painted; ++i) {
        wxEventLoop loop;
        wxEventLoopActivator active(&loop);
        while (loop.Pending()) loop.Dispatch();
        wxMilliSleep(5);
    }
    frame->Destroy();
    if (!painted) GTEST_SKIP() << "the display sent no paint event";
    EXPECT_TRUE(masked);
}

namespace {

// What a drawing through the effect graphics context of a mask-mode DC leaves on black.
template <class F>
wxImage drawnThroughContext(int w, int h, bool mask, F draw) {
    return drawn(w, h, [&](CEffectDC& dc) {
        // The mode must be set before the context is created, because the context keeps the mode
        // it finds then.
        dc.setMaskMode(mask);
        auto context = createEffectGraphicsContext(dc);
        draw(*context);
    });
}

// The comparison is exact, so even a faint antialiased pixel counts.
int countNonBlack(const wxImage& image) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) n += pixel(image, x, y) != wxColour(0, 0, 0);
    return n;
}

}  // namespace

TEST(EffectGraphicsContext, MaskModeTurnsBrushesIntoTheGreyOfTheirAlpha) {
    struct Case {
        wxColour brush;
        bool mask;
        wxColour painted;
    };
    // Alpha 64 must give an opaque grey of 64. If that grey were also blended at alpha 64, it
    // would drop to about 16 on black.
    for (const Case& c : std::vector<Case>{{wxColour(255, 0, 0, 255), true, wxColour(255, 255, 255)},
                                           {wxColour(255, 0, 0, 64), true, wxColour(64, 64, 64)},
                                           {wxColour(255, 0, 0, 255), false, wxColour(255, 0, 0)}}) {
        // The trace number joins alpha and mode: 2551, 641 and 2550 for the three cases.
        SCOPED_TRACE(int(c.brush.Alpha()) * 10 + c.mask);
        const wxImage out = drawnThroughContext(20, 20, c.mask, [&](TEffectGraphicsContext& gc) {
            gc.SetPen(*wxTRANSPARENT_PEN);
            gc.SetBrush(wxBrush(c.brush));
            gc.DrawRectangle(2, 2, 16, 16);
        });
        EXPECT_EQ(pixel(out, 10, 10), c.painted);
        EXPECT_EQ(pixel(out, 0, 0), wxColour(0, 0, 0));
    }
}

TEST(EffectGraphicsContext, MaskModeDrawsBitmapsAsWhiteWithTheirCoverage) {
    wxImage half(10, 10);
    half.SetRGB(wxRect(0, 0, 10, 10), 0, 0, 255);
    half.InitAlpha();
    std::fill_n(half.GetAlpha(), 100, 128);
    wxImage masked(10, 10);
    masked.SetRGB(wxRect(0, 0, 10, 10), 30, 200, 30);
    masked.SetRGB(wxRect(0, 0, 5, 10), 255, 0, 255);
    masked.SetMaskColour(255, 0, 255);
    wxImage opaque(10, 10);
    opaque.SetRGB(wxRect(0, 0, 10, 10), 200, 10, 10);
    const wxImage out = drawnThroughContext(60, 20, true, [&](TEffectGraphicsContext& gc) {
        gc.DrawBitmap(wxBitmap(half, 32), 0, 0, 10, 10);
        gc.DrawBitmap(wxBitmap(masked), 20, 0, 10, 10);
        gc.DrawBitmap(wxBitmap(opaque), 41, 1, 10, 10);
        gc.DrawBitmap(wxNullBitmap, 0, 12, 10, 10);
    });
    // White at alpha 128 over black: 128 (the DC itself paints grey 128 at alpha 128, so 64).
    EXPECT_NEAR(pixel(out, 5, 5).Red(), 128, 2);
    EXPECT_EQ(pixel(out, 5, 5).Red(), pixel(out, 5, 5).Blue());
    EXPECT_EQ(pixel(out, 22, 5), wxColour(0, 0, 0));
    EXPECT_EQ(pixel(out, 27, 5), wxColour(255, 255, 255));
    // Neither mask nor alpha: a white rectangle one unit up and left of the position.
    EXPECT_EQ(pixel(out, 40, 0), wxColour(255, 255, 255));
    EXPECT_EQ(pixel(out, 45, 5), wxColour(255, 255, 255));
    // The area checked starts at row 12, below the other bitmaps, so any lit pixel could come only
    // from the invalid one.
    EXPECT_EQ(countNonBlack(out.GetSubImage(wxRect(0, 12, 12, 8))), 0) << "an invalid bitmap draws nothing";
}

TEST(EffectDC, MaskModeDrawsAnAlphaBitmapAsGreyOfItsAlpha) {
    wxImage half(10, 10);
    half.SetRGB(wxRect(0, 0, 10, 10), 0, 0, 255);
    half.InitAlpha();
    std::fill_n(half.GetAlpha(), 100, 128);
    // On a fully transparent target the grey and the alpha stay apart.
    wxImage clear(10, 10);
    clear.InitAlpha();
    std::fill_n(clear.GetAlpha(), 100, 0);
    wxBitmap target(clear, 32);
    {
        TEffectDC<wxMemoryDC, wxBitmap&> dc(target);
        dc.setMaskMode(true);
        dc.DrawBitmap(wxBitmap(half, 32), 0, 0, false);
    }
    const wxImage out = target.ConvertToImage();
    // This is fatal because GetAlpha may not be called on an image without an alpha channel.
    ASSERT_TRUE(out.HasAlpha());
    EXPECT_NEAR(out.GetAlpha(5, 5), 128, 2);
    // Premultiplied storage gives back about 128 for the colour itself.
    EXPECT_NEAR(out.GetRed(5, 5), 128, 3);
    EXPECT_EQ(out.GetRed(5, 5), out.GetGreen(5, 5));
}

TEST(EffectDC, CurvedTextOnNoCircleDrawsNothingAndReportsOverflow) {
    // A radius below 15, a radius as high as the given line, and one as high as "Q" itself.
    const wxImage out = drawn(100, 100, [&](CEffectDC& dc) {
        dc.SetFont(wxFont(wxFontInfo(20).FaceName("DejaVu Sans")));
        dc.SetTextForeground(*wxWHITE);
        dc.beginTextCircle(true, 0);
        const CCircleState small = dc.layoutCircleText("abc", 50, 50, 10, 0, 0, 0);
        EXPECT_TRUE(small.full);
        EXPECT_DOUBLE_EQ(small.radius, 10);
        // The last argument is the line height. At 30 it equals the radius and leaves no room for
        // an inner edge, so the layout gives up and returns the starting angle unchanged.
        const CCircleState flat = dc.layoutCircleText("abc", 50, 50, 30, 0.5, 0, 30);
        EXPECT_TRUE(flat.full);
        EXPECT_DOUBLE_EQ(flat.angle, 0.5);
        dc.beginTextCircle(true, 1);
        const double q = dc.GetTextExtent("Q").GetHeight();
        // The height must reach 15, or the lower radius limit could cause the overflow and the
        // next check would prove nothing about the height of "Q". A fatal failure here leaves just
        // the lambda, not the whole test.
        ASSERT_GE(q, 15);
        EXPECT_TRUE(dc.layoutCircleText("abc", 50, 50, q, 0, 0, 0).full);
        // Through DrawText the overflow sticks and nothing more is drawn.
        dc.setCircleRadius(q);
        dc.setCircleCentre({50, 50});
        dc.DrawText("abc", 0, 0);
        dc.DrawText("def", 0, 0);
    });
    EXPECT_EQ(countNonBlack(out), 0);
    // A real circle does draw.
    const wxImage drawnText = drawn(100, 100, [&](CEffectDC& dc) {
        dc.SetFont(wxFont(wxFontInfo(10).FaceName("DejaVu Sans")));
        dc.SetTextForeground(*wxWHITE);
        dc.beginTextCircle(true, 0);
        EXPECT_FALSE(dc.layoutCircleText("abc", 50, 50, 40, 0, 0, 0).full);
    });
    EXPECT_GT(countNonBlack(drawnText), 0);
}

TEST(EffectDC, HaloTextRingsWhiteTextOnAnEmptyBackground) {
    const auto draw = [](const wxColour& text, bool halo) {
        return drawn(60, 30, [&](CEffectDC& dc) {
            dc.SetFont(wxFont(wxFontInfo(14).FaceName("DejaVu Sans")));
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            dc.SetTextForeground(text);
            dc.setHaloText(halo);
            dc.DrawText("Hi", 5, 5);
        });
    };
    // The halo colour of white is (128, 128, 128): it shows where the plain text leaves black.
    const auto greys = [](const wxImage& image) {
        int n = 0;
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x) {
                const wxColour c = pixel(image, x, y);
                // Antialiased edges of plain white text fall into this range too, so the count
                // means something only in comparison with the plain drawing, hence the margin of
                // 10 below.
                n += c.Red() > 100 && c.Red() < 160 && c.Red() == c.Blue();
            }
        return n;
    };
    const wxImage plain = draw(*wxWHITE, false), ringed = draw(*wxWHITE, true), red = draw(*wxRED, true);
    EXPECT_GT(countNonBlack(ringed), countNonBlack(plain) + 20);
    EXPECT_GT(greys(ringed), greys(plain) + 10);
    EXPECT_EQ(countNonBlack(red), countNonBlack(draw(*wxRED, false))) << "only text of the reference colour";
}
