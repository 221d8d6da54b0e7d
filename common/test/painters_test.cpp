// The skin's drawing functions, headless: each control kind drawn into a memory DC from a state and a
// size, checked by its pixels; and the painters reading real windows' state.
#include <gtest/gtest.h>

#include <cstring>

#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>

#include <memory>
#include <string>

#include "common/skin/PainterLayout.h"
#include "common/skin/Painters.h"
#include "common/skin/SkinMessageOverride.h"
#include "common/skin/SkinTraverser.h"
#include "skin_test_support.h"

using namespace common::skin;

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in wxColour's own
// namespace, the global one, and not in the unnamed namespace below. Failed comparisons then print
// #RRGGBB.
void PrintTo(const wxColour& c, std::ostream* os) { *os << c.GetAsString(wxC2S_HTML_SYNTAX).utf8_string(); }

namespace {

// Each call makes a provider of its own, which the painter cache test relies on to get two
// different keys for the same skin.
vesk::P<CBaseSkinProvider> defaultProvider() { return vesk::create<CBaseSkinProvider>(*common::test::defaultSkinUri()); }

wxColour skin(vesk::gui::IBaseSkinProvider& provider, int id) { return toWxColour(provider.getColour(id)); }

// Draws into a fresh image of the size, on a background of the given colour.
template <class Draw>
wxImage drawn(const wxSize& size, Draw draw, const wxColour& ground = *wxWHITE) {
    // At 24 bits there is no alpha channel, so what is drawn ends up blended with the ground and
    // the pixels can be compared as plain colours.
    wxBitmap bitmap(size.x, size.y, 24);
    {
        // The DC lives in its own block, so the bitmap is released from it before it is converted
        // to an image.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(ground));
        dc.Clear();
        // Drawing text needs a valid font in the DC; draw may select another.
        dc.SetFont(*wxNORMAL_FONT);
        draw(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour at(const wxImage& image, int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); }

// The sum of the three channel differences, from 0 for equal colours to 765 between black and
// white. The tests use it with a tolerance where scaling or antialiasing shifts the colours a
// little.
int distance(const wxColour& a, const wxColour& b) {
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
}

// A solid image with alpha, or one whose top row alone is opaque.
wxBitmap solid(const wxSize& size, const wxColour& colour, bool topRowOnly = false) {
    wxImage image(size.x, size.y);
    // The alpha channel has to exist before SetAlpha may be called.
    image.InitAlpha();
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            image.SetRGB(x, y, colour.Red(), colour.Green(), colour.Blue());
            // The condition groups as (!topRowOnly || y == 0): a full image gets 255 throughout, a
            // top-row image 255 in row 0 and 0 below. The transparent rows let a test see what
            // lies underneath and which way a glyph was turned.
            image.SetAlpha(x, y, !topRowOnly || y == 0 ? 255 : 0);
        }
    // A depth of 32 keeps the alpha channel in the bitmap.
    return wxBitmap(image, 32);
}

// The empty margins mean that the whole image is stretched, with no fixed corners.
SkinBitmap solidSkin(const wxSize& size, const wxColour& colour) { return {solid(size, colour), {}}; }

// The middle colour of a skin image, as its nine-sliced fill shows it.
wxColour middleOf(vesk::gui::IBaseSkinProvider& provider, int image) {
    SkinBitmap b = loadSkinBitmap(provider, image);
    wxImage i = b.bitmap.ConvertToImage();
    return at(i, i.GetWidth() / 2, i.GetHeight() / 2);
}

TEST(ButtonDrawing, StateImageAndTextColour) {
    auto provider = defaultProvider();
    // Holds the resolution at 96 dpi for the test, so that the pixel positions below do not depend
    // on the screen it runs on.
    common::test::ScopedDpi dpi(96);
    const ButtonLook look = makeButtonLook(*provider, false, ButtonFont, ButtonFontDisabled, ButtonFontEmboss,
                                           Button_Normal, Button_Hover, Button_Pressed, Button_Disabled, 96);
    // The order of precedence: disabled beats everything, then pressed, then hover. A pressed
    // button shows its pressed image even when the pointer has left it, and a disabled one under
    // the pointer does not light up.
    const struct {
        bool enabled, hover, pressed;
        int image;
    } cases[] = {{true, false, false, Button_Normal}, {true, true, false, Button_Hover},
                 {true, true, true, Button_Pressed}, {true, false, true, Button_Pressed},
                 {false, true, false, Button_Disabled}, {false, false, false, Button_Disabled}};
    for (const auto& c : cases) {
        ButtonState state;
        state.enabled = c.enabled, state.hover = c.hover, state.pressed = c.pressed;
        // Red is unlike the expected fills, so a spot the button left uncovered would show.
        state.background = *wxRED;
        state.text = "OK";
        const wxImage image = drawn(wxSize(100, 30), [&](wxDC& dc) { drawButton(dc, look, state, wxSize(100, 30)); });
        const std::string what = std::string(skinImageName(c.image));
        // The point (10, 15) is at middle height and left of the centred text, so it shows the
        // bare fill.
        EXPECT_LT(distance(at(image, 10, 15), middleOf(*provider, c.image)), 12) << what;
        // The text's colour: the one pixel colour in the text's box that is neither fill nor frame.
        bool textColour = false;
        const wxColour want = c.enabled ? look.text : look.disabledText;
        // Antialiased letters have few pixels in the pure text colour, and where they fall depends
        // on the font. So a box of 20 by 14 around the button's centre is searched until one is
        // found.
        for (int x = 40; x < 60 && !textColour; ++x)
            for (int y = 8; y < 22 && !textColour; ++y) textColour = distance(at(image, x, y), want) < 12;
        EXPECT_TRUE(textColour) << what;
    }
}

TEST(ButtonDrawing, TextPositionAndPadding) {
    auto provider = defaultProvider();
    // The resolution is handed in as an argument here, so the global one need not be fixed.
    const ButtonLook at120 = makeButtonLook(*provider, false, ButtonFont, ButtonFontDisabled, ButtonFontEmboss,
                                            Button_Normal, Button_Hover, Button_Pressed, Button_Disabled, 120);
    EXPECT_EQ(at120.padLeft, 5);
    EXPECT_EQ(at120.padRight, 5);
    EXPECT_EQ(at120.padTop, 2);
    // For a text of 20 by 10 in 100 by 30, centred means (100 - 20) / 2 = 40 and (30 - 10) / 2 =
    // 10. Left is the padding of 5, right is 100 - 20 - 5 = 75, top is 2 and bottom 30 - 10 - 2 =
    // 18. Left and right together cancel out to centred.
    const struct {
        long style;
        wxPoint where;
    } cases[] = {{0, {40, 10}}, {wxBU_LEFT, {5, 10}}, {wxBU_RIGHT, {75, 10}}, {wxBU_LEFT | wxBU_RIGHT, {40, 10}},
                 {wxBU_TOP, {40, 2}}, {wxBU_BOTTOM | wxBU_RIGHT, {75, 18}}};
    for (const auto& c : cases) {
        ButtonState state;
        buttonAlignment(c.style, state.horizontal, state.vertical);
        EXPECT_EQ(buttonTextPosition(wxSize(100, 30), wxSize(20, 10), at120, state), c.where) << c.style;
    }
}

TEST(ChoiceDrawing, ArrowAndShortenedText) {
    auto provider = defaultProvider();
    ButtonLook look = makeButtonLook(*provider, false, ChoiceFont, ChoiceFontDisabled, ChoiceFont, Choice_Normal,
                                     Choice_Hover, Choice_Pressed, Choice_Disabled, 96);
    const wxBitmap arrow = loadSkinBitmap(*provider, Choice_Arrow).bitmap;
    ButtonState state;
    state.background = *wxRED;
    // The text is much wider than the 120 pixel control, so without shortening it would run under
    // the arrow.
    state.text = "A long entry that does not fit the choice at all";
    const wxSize size(120, 30);
    const wxImage image = drawn(size, [&](wxDC& dc) { drawChoice(dc, look, arrow, 96, state, size); });
    // With PAINTER_SHOT set to a path, the rendered choice is also written there as a PNG to look
    // at. The checks do not depend on it.
    if (std::getenv("PAINTER_SHOT")) image.SaveFile(std::getenv("PAINTER_SHOT"), wxBITMAP_TYPE_PNG);
    // The arrow 10 by 10 at (w - 14, 10): bright glyph pixels inside its box, the choice's fill around it.
    const wxColour fill = middleOf(*provider, Choice_Normal);
    int glyphPixels = 0, strayPixels = 0;
    for (int x = 100; x < size.x - 2; ++x)
        for (int y = 3; y < 27; ++y) {
            // An arrow pixel is both far from the fill and close to light grey, so half-blended
            // edge pixels are not counted on either side.
            const bool bright = distance(at(image, x, y), fill) > 150 && distance(at(image, x, y), wxColour(0xE0, 0xE0, 0xE0)) < 60;
            const bool inBox = x >= 106 && x < 116 && y >= 10 && y < 20;
            // Bright pixels in columns 100 to 105 are left out of both counts, as the shortened
            // text may reach up to column 105.
            if (bright && x >= 106) (inBox ? glyphPixels : strayPixels)++;
        }
    EXPECT_GT(glyphPixels, 4);
    EXPECT_EQ(strayPixels, 0);
    // The text is shortened to end before the arrow's padding: none of it at x >= w - 14.
    const wxColour text = skin(*provider, ChoiceFont);
    // textPixels counts the text left of column 106, textAfter what spills beyond it. The first
    // must not be 0 either, or a choice that draws no text at all would pass.
    int textPixels = 0, textAfter = 0;
    for (int x = 0; x < size.x; ++x)
        for (int y = 4; y < 26; ++y)
            if (distance(at(image, x, y), text) < 20) (x >= 106 ? textAfter : textPixels)++;
    EXPECT_GT(textPixels, 20);
    EXPECT_EQ(textAfter, 0);
}

TEST(RadioCheckDrawing, GlyphSidesAndLayers) {
    common::test::ScopedDpi dpi(96);
    // A control 16 high expects a glyph of 11, and one 40 high a glyph of half its height.
    EXPECT_EQ(radioCheckGlyphSide(wxSize(100, 16)), 11);
    EXPECT_EQ(radioCheckGlyphSide(wxSize(40, 40)), 20);
    // Checked and disabled shows its own glyph alone: the normal one (red) is not beneath it.
    RadioCheckGlyphs glyphs{solid({11, 11}, *wxRED), solid({11, 11}, *wxGREEN), solid({11, 11}, *wxBLUE, true),
                            solid({11, 11}, *wxCYAN), solid({11, 11}, *wxBLACK, true)};
    RadioCheckState state;
    state.background = *wxWHITE;
    state.foreground = *wxBLACK;
    state.disabledForeground = *wxLIGHT_GREY;
    // The two checked glyphs are opaque in their top row alone, so the row under it tells what was
    // drawn beneath. Checked and enabled, the blue mark lies over the red normal glyph. Checked
    // and disabled, white shows below the black row: nothing but the background is there.
    const struct {
        bool enabled, hover, checked;
        wxColour top, below;
    } cases[] = {{true, false, false, *wxRED, *wxRED},    {true, true, false, *wxGREEN, *wxGREEN},
                 {true, false, true, *wxBLUE, *wxRED},    {false, false, false, *wxCYAN, *wxCYAN},
                 {false, true, true, *wxBLACK, *wxWHITE}};
    for (const auto& c : cases) {
        state.enabled = c.enabled, state.hover = c.hover, state.checked = c.checked;
        // A height of 21 puts the 11 pixel glyph in rows 5 to 15.
        const wxImage image = drawn(wxSize(60, 21), [&](wxDC& dc) { drawRadioCheck(dc, glyphs, state, wxSize(60, 21)); });
        // The glyph sits at (0, (21 - 11) / 2).
        EXPECT_EQ(at(image, 5, 5), c.top) << c.enabled << c.hover << c.checked;
        // Row 10 is inside the glyph but below its top row.
        EXPECT_EQ(at(image, 5, 10), c.below) << c.enabled << c.hover << c.checked;
        // Row 2 is above the glyph and has to keep the background.
        EXPECT_EQ(at(image, 5, 2), *wxWHITE);
    }
}

TEST(RadioCheckDrawing, GlyphsRenderedOncePerSide) {
    auto provider = defaultProvider();
    CSkinnedRadioCheckButtonPainter painter(provider.get(), true);
    // Copies of a wxBitmap share their data, so this copy can later tell whether the painter still
    // hands out the same rendering.
    const wxBitmap first = painter.glyphsFor(11).normal;
    EXPECT_EQ(first.GetSize(), wxSize(11, 11));
    // IsSameAs compares the shared data, not the pixels: a second rendering with equal pixels
    // would fail here.
    EXPECT_TRUE(painter.glyphsFor(11).normal.IsSameAs(first));
    EXPECT_EQ(painter.glyphsFor(20).checked.GetSize(), wxSize(20, 20));
}

TEST(LineDrawing, UpperHalfTopRestBottom) {
    // The upper part is height / 2 rows, rounded down, so one row is red for a height of 2 and
    // also for 3.
    for (int height : {2, 3}) {
        const wxImage image =
            drawn(wxSize(10, height), [&](wxDC& dc) { drawStaticLine(dc, *wxRED, *wxBLUE, wxSize(10, height)); });
        EXPECT_EQ(at(image, 5, 0), *wxRED) << height;
        for (int y = 1; y < height; ++y) EXPECT_EQ(at(image, 5, y), *wxBLUE) << height << " row " << y;
    }
}

TEST(ProgressDrawing, DonePartLaidOutAndCut) {
    auto provider = defaultProvider();
    ProgressLook look{loadSkinBitmap(*provider, ProgressBar_Background), loadSkinBitmap(*provider, ProgressBar_Done),
                      loadSkinBitmap(*provider, ProgressBar_ProgressOverlayRepeat).bitmap};
    // The 3 pixel case below counts on margins of 4, so a skin with other margins stops the test
    // here.
    ASSERT_EQ(look.done.margins.left, 4);
    // The blue channel at middle height tells the two fills apart: above 100 in the done part,
    // below 80 in the background.
    auto blue = [](const wxImage& i, int x) { return i.GetBlue(x, i.GetHeight() / 2); };
    // 50 of 100 on 200 by 20: the done part is 100 wide.
    wxImage half = composeProgressBar(look, 0, 100, 50, wxSize(200, 20)).ConvertToImage();
    EXPECT_GT(blue(half, 50), 100);
    // Column 99 is the last of the done part and column 100 the first of the background, so an
    // error of one pixel shows.
    EXPECT_GT(blue(half, 99), 100);
    EXPECT_LT(blue(half, 100), 80);
    EXPECT_LT(blue(half, 150), 80);
    // 3 of 200 on 200: laid out 8 wide (its margins) and cut to 3.
    wxImage three = composeProgressBar(look, 0, 200, 3, wxSize(200, 20)).ConvertToImage();
    EXPECT_GT(blue(three, 1), 100);
    // 200 * 3 / 200 = 3, so columns 0 to 2 are filled and column 3 is not. Laid out at 3 pixels
    // the margins would not fit, hence the wider layout that is then cut.
    EXPECT_GT(blue(three, 2), 100);
    EXPECT_LT(blue(three, 3), 80);
    // Position 1 on 50 pixels and a range of 0 draw no done part.
    for (auto [width, high, position] : {std::tuple{50, 100, 1}, std::tuple{200, 0, 0}}) {
        wxImage none = composeProgressBar(look, 0, high, position, wxSize(width, 20)).ConvertToImage();
        EXPECT_LT(blue(none, 1), 80) << width << " " << high;
    }
    // The overlay only shows over the done part: its white lightens the done fill, not the background.
    ProgressLook plain = look;
    // An invalid bitmap stands for a skin without an overlay. The change is made on a copy,
    // because look is used again below.
    plain.overlayTile = wxBitmap();
    wxImage without = composeProgressBar(plain, 0, 100, 50, wxSize(200, 20)).ConvertToImage();
    // Column 50 is in the done part, column 150 beyond it.
    EXPECT_GT(half.GetRed(50, 10), without.GetRed(50, 10));
    EXPECT_EQ(half.GetRed(150, 10), without.GetRed(150, 10));
    // Disabled: the composite at half its alpha.
    const wxBitmap composite = composeProgressBar(look, 0, 100, 50, wxSize(200, 20));
    // The faded bitmap is a new object that the caller owns.
    std::unique_ptr<wxBitmap> faded(createFadedBitmap(&composite, 0.5));
    // 255 * 0.5 = 127.5, cut to 127, so the composite was fully opaque at this point.
    EXPECT_EQ(faded->ConvertToImage().GetAlpha(50, 10), 127);
}

TEST(TrackBarDrawing, TrackLeftTrackAndThumb) {
    auto provider = defaultProvider();
    const wxColour trackFill(0x3D, 0x6F, 0xB6), leftFill(0x26, 0x29, 0x2E), thumbFill(0x8A, 0x90, 0x99);
    TrackBarLook look{solidSkin({16, 6}, trackFill), solidSkin({16, 6}, leftFill), solidSkin({20, 20}, thumbFill)};
    // 100 by 20, thumb centred at 60: track 10 to 90, the left track 10 to 70, the thumb (50, 0, 20, 20).
    wxImage image = composeTrackBar(look, 60, wxSize(100, 20)).ConvertToImage();
    // GetAlpha may be called only on an image that has an alpha channel.
    ASSERT_TRUE(image.HasAlpha());
    // Edges are smoothed by the scaling.
    EXPECT_LT(distance(at(image, 15, 10), leftFill), 6);
    // Columns 0 to 9 and 90 to 99 are outside the track and stay transparent, so the window's
    // background shows through there.
    EXPECT_EQ(image.GetAlpha(8, 10), 0);
    EXPECT_EQ(at(image, 49, 10), leftFill);
    // The thumb is drawn last and covers columns 50 to 69. The left track reaches to 70 beneath
    // it, so the main track is first seen at column 70.
    EXPECT_EQ(at(image, 50, 10), thumbFill);
    EXPECT_EQ(at(image, 69, 10), thumbFill);
    EXPECT_EQ(at(image, 70, 10), trackFill);
    EXPECT_LT(distance(at(image, 85, 10), trackFill), 6);
    EXPECT_EQ(image.GetAlpha(91, 10), 0);
    // The centre moves over the 80 pixels between 10 and 90: 10 + 80 * 5 / 10 = 50.
    EXPECT_EQ(trackBarThumbCentre(wxSize(100, 20), 0, 10, 5), 50);
    EXPECT_EQ(trackBarThumbCentre(wxSize(100, 20), 0, 10, 10), 90);
    // Minimum and maximum are equal, so there is nothing to divide by and the thumb stays at the
    // left end.
    EXPECT_EQ(trackBarThumbCentre(wxSize(100, 20), 3, 3, 3), 10);
    // Disabled: drawn faded onto the background.
    const wxImage disabled = drawn(wxSize(100, 20), [&](wxDC& dc) { drawTrackBar(dc, look, 60, false, *wxWHITE, wxSize(100, 20)); });
    // The track's red is 0x3D, 61; any mix with the white background raises it, and 40 more is
    // asked for, so that a track drawn at full strength fails.
    EXPECT_GT(disabled.GetRed(80, 10), trackFill.Red() + 40);
}

TEST(UpDownDrawing, HalvesGlyphsAndTurns) {
    UpDownLook look;
    // The index is the image number that upDownStateOf returns: 0 normal, 1 hover, 2 pressed, 3
    // disabled.
    const wxColour backgrounds[] = {*wxBLUE, *wxGREEN, *wxRED, *wxLIGHT_GREY};
    for (int i = 0; i < 4; ++i) {
        look.background[i] = solidSkin({16, 12}, backgrounds[i]);
        look.glyphs[i] = solid({12, 8}, *wxBLACK, true);  // the arrow's top row
    }
    UpDownState state;
    // Parts are numbered 1 for the upper or left half and 2 for the lower or right one; 0 means
    // neither.
    state.pressedPart = 2;
    const wxImage image = drawn(wxSize(16, 24), [&](wxDC& dc) { drawUpDown(dc, look, state, 2, wxSize(16, 24)); });
    EXPECT_EQ(at(image, 0, 0), *wxBLUE) << "the upper half normal";
    EXPECT_EQ(at(image, 0, 23), *wxRED) << "the lower half pressed";
    // Glyphs 12 by 8 at (2, 2) unturned and at (2, 14) turned by 180 degrees.
    EXPECT_EQ(at(image, 2, 2), *wxBLACK);
    // The glyph is 12 wide from x = 2, so 13 is its last column.
    EXPECT_EQ(at(image, 13, 2), *wxBLACK);
    // One row below the glyph's opaque top row the half's own background shows through.
    EXPECT_EQ(at(image, 2, 3), *wxBLUE);
    // Turned by 180 degrees, the opaque top row becomes the bottom one: 14 + 8 - 1 = 21. Row 14,
    // the glyph's first, is now transparent and shows the red of the half.
    EXPECT_EQ(at(image, 2, 21), *wxBLACK);
    EXPECT_EQ(at(image, 2, 14), *wxRED);
    // Column 14 is just right of the glyph.
    EXPECT_EQ(at(image, 14, 21), *wxRED);

    // The last two numbers of a state are the hot and the pressed part. Part 1 under the pointer
    // while part 2 is pressed shows hover, and a press on part 1 beats its hover. A disabled
    // control shows image 3 whatever the pointer does.
    const struct {
        UpDownState state;
        int part, image;
    } states[] = {{{true, false, 1, 0}, 1, 1}, {{true, false, 1, 2}, 1, 1}, {{true, false, 1, 1}, 1, 2},
                  {{false, false, 1, 1}, 1, 3}, {{true, false, 0, 0}, 2, 0}};
    for (const auto& s : states) EXPECT_EQ(upDownStateOf(s.state, s.part), s.image) << s.part;
    // Of 24 pixels, rows 0 to 11 are the upper half and row 12 starts the lower one. Horizontally
    // the x coordinate decides instead: 13 is past 12, so it is the right half.
    EXPECT_EQ(upDownPartAt(wxPoint(5, 11), wxSize(16, 24), false), 1);
    EXPECT_EQ(upDownPartAt(wxPoint(5, 12), wxSize(16, 24), false), 2);
    EXPECT_EQ(upDownPartAt(wxPoint(13, 2), wxSize(24, 16), true), 2);
}

TEST(UpDownDrawing, PainterRendersTheSkinGlyphsOncePerSize) {
    common::test::ScopedDpi dpi(96);
    auto provider = defaultProvider();
    CSkinnedUpDownControlPainter painter(provider.get());
    const UpDownLook& look = painter.lookFor(wxSize(16, 24), false);
    EXPECT_EQ(look.glyphs[0].GetSize(), wxSize(12, 8));
    // Comparing addresses shows that the painter returned its stored look and did not build an
    // equal one.
    EXPECT_EQ(&painter.lookFor(wxSize(16, 24), false), &look);
    // The horizontal half is 12 by 16, which leaves 8 by 12 for the glyph. It is rendered as 12 by
    // 8, the size before its quarter turn.
    EXPECT_EQ(painter.lookFor(wxSize(24, 16), true).glyphs[0].GetSize(), wxSize(12, 8)) << "rendered upright, turned when drawn";
}

// Pressing the lower half shows its pressed images on that half only; releasing brings hover back.
TEST(UpDownDrawing, PainterFollowsThePointer) {
    common::test::ScopedDpi dpi(96);
    auto provider = defaultProvider();
    CSkinnedUpDownControlPainter painter(provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "updown");
    // A plain window is enough: the painter takes the size as an argument and gets its events from
    // send.
    auto* control = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(16, 24));
    // Hands a made-up mouse event straight to the painter. The x of 8 is in the middle of the
    // control, and y picks the half: below 12 the upper, from 12 on the lower.
    auto send = [&](wxEventType type, int y) {
        wxMouseEvent event(type);
        event.SetEventObject(control);
        event.SetPosition(wxPoint(8, y));
        bool handled = false;
        painter.handleMessage(control, event, handled);
    };
    auto paint = [&] { return drawn(wxSize(16, 24), [&](wxDC& dc) { painter.paint(control, wxSize(16, 24), dc); }); };
    send(wxEVT_MOTION, 20);
    EXPECT_EQ(painter.getHotPart(), 2);
    send(wxEVT_LEFT_DOWN, 20);
    EXPECT_EQ(painter.getPressedPart(), 2);
    wxImage pressed = paint();
    // Column 1 is inside the 2 pixel border around the glyph, so both samples show background
    // alone, row 18 in the lower half and row 6 in the upper.
    EXPECT_LT(distance(at(pressed, 1, 18), middleOf(*provider, UpDownButton_Background_Pressed)), 30);
    EXPECT_LT(distance(at(pressed, 1, 6), middleOf(*provider, UpDownButton_Background_Normal)), 30);
    send(wxEVT_LEFT_UP, 20);
    EXPECT_EQ(painter.getPressedPart(), 0);
    // The pointer is still over the lower half after the release, so the hot part remains and the
    // hover image returns.
    EXPECT_LT(distance(at(paint(), 1, 18), middleOf(*provider, UpDownButton_Background_Hover)), 30);
    send(wxEVT_MOTION, 3);
    EXPECT_EQ(painter.getHotPart(), 1);
    send(wxEVT_LEAVE_WINDOW, 3);
    EXPECT_EQ(painter.getHotPart(), 0);
    // The painter learns this from the window when it paints; no event is sent to it.
    control->Disable();
    EXPECT_LT(distance(at(paint(), 1, 18), middleOf(*provider, UpDownButton_Background_Disabled)), 30);
    frame->Destroy();
    // A frame's deletion is put off until pending events are processed. Yielding here lets that
    // happen while the painter and the provider are still alive.
    wxYield();
}

TEST(NotebookDrawing, PageFillTabsAndBorders) {
    // Fill, header, active header and border all differ, so a single pixel tells which of them was
    // drawn last. The tab titles are empty to keep text out of the samples.
    const NotebookColours colours{wxColour(10, 10, 10), wxColour(60, 60, 60), wxColour(100, 100, 100),
                                  wxColour(200, 0, 0), *wxWHITE, *wxWHITE};
    NotebookState state;
    state.tabs = {{"", wxRect(0, 0, 60, 20)}, {"", wxRect(60, 0, 60, 20)}};
    // The display area starts 2 pixels below the tab row.
    state.page = wxRect(4, 22, 192, 74);
    state.selection = 0;
    // The display area covers columns 4 to 195 and rows 22 to 95. The page fill goes 2 pixels
    // beyond it, with the border around that, and the tab row ends at row 20.
    const wxImage image = drawn(wxSize(200, 100), [&](wxDC& dc) { drawNotebook(dc, colours, state, wxSize(200, 100)); });
    EXPECT_EQ(at(image, 3, 21), colours.background) << "the page fill starts at the tab row's bottom";
    EXPECT_EQ(at(image, 196, 50), colours.background) << "2 beyond the display area";
    EXPECT_EQ(at(image, 1, 50), colours.headerBackground);
    // Going outwards on the left, column 2 holds the border and column 1 is already the header's
    // background.
    EXPECT_EQ(at(image, 2, 50), colours.border);
    EXPECT_EQ(at(image, 198, 50), colours.border);
    EXPECT_EQ(at(image, 100, 96), colours.border);
    // Tab 0 is the selected one and takes the active colour; tab 1, starting at column 60, keeps
    // the plain header colour.
    EXPECT_EQ(at(image, 5, 3), colours.headerBackgroundActive);
    EXPECT_EQ(at(image, 30, 0), colours.border);
    EXPECT_EQ(at(image, 30, 20), colours.background) << "the active tab is open to the page";
    EXPECT_EQ(at(image, 65, 3), colours.headerBackground);
    // Under an inactive tab the page's top border stays closed, unlike under the active one.
    EXPECT_EQ(at(image, 65, 20), colours.border);
    EXPECT_EQ(at(image, 150, 20), colours.border) << "the page border right of the last tab";
    EXPECT_EQ(at(image, 150, 10), colours.headerBackground);

    // A notebook without tabs gets neither header nor tab row: the border runs along the window's
    // edge with the page's fill inside.
    NotebookState none;
    const wxImage empty = drawn(wxSize(50, 50), [&](wxDC& dc) { drawNotebook(dc, colours, none, wxSize(50, 50)); });
    EXPECT_EQ(at(empty, 0, 25), colours.border);
    EXPECT_EQ(at(empty, 25, 25), colours.background);
}

TEST(ScrollBarDrawing, PartsAndArrows) {
    auto provider = defaultProvider();
    ScrollBarLook look;
    look.thumbNormal = solidSkin({16, 16}, *wxBLUE);
    look.thumbHot = solidSkin({16, 16}, *wxGREEN);
    look.thumbDisabled = solidSkin({16, 16}, *wxLIGHT_GREY);
    look.buttonBackground = *wxRED;
    look.background = *wxCYAN;
    look.corner = *wxBLACK;
    // The arrow is given as the address of its image and not as a bitmap, because it is rendered
    // at the size of the button.
    look.arrowNormal = provider->getImage(ScrollbarButton_Normal).uri;
    // A thumb that is both hot and disabled shows as hot. The tracks before and after the thumb
    // share one colour, and part 9, which is neither arrow, track nor thumb, is filled as the
    // corner.
    const struct {
        int part;
        unsigned state;
        wxColour colour;
    } cases[] = {{ScrollThumb, 0, *wxBLUE},           {ScrollThumb, ScrollHot, *wxGREEN},
                 {ScrollThumb, ScrollDisabled, *wxLIGHT_GREY}, {ScrollThumb, ScrollHot | ScrollDisabled, *wxGREEN},
                 {ScrollTrackBefore, 0, *wxCYAN},     {ScrollTrackAfter, 0, *wxCYAN},
                 {9, 0, *wxBLACK},                    {ScrollStartArrow, 0, *wxRED}};
    for (const auto& c : cases) {
        const wxImage image = drawn(wxSize(16, 16), [&](wxDC& dc) {
            drawScrollPart(dc, look, c.part, c.state, true, wxRect(0, 0, 16, 16));
        });
        // The pixel in the corner is outside the arrow glyph, so an arrow button shows its
        // background here.
        EXPECT_EQ(at(image, 0, 0), c.colour) << c.part << " " << c.state;
    }
    // The skin's arrow points up, and the turns are clockwise quarters: 0 up, 1 right, 2 down, 3
    // left.
    const struct {
        int part;
        bool vertical;
        int turns;
    } turns[] = {{ScrollStartArrow, true, 0}, {ScrollEndArrow, true, 2}, {ScrollStartArrow, false, 3}, {ScrollEndArrow, false, 1}};
    for (const auto& t : turns) EXPECT_EQ(scrollArrowTurns(t.part, t.vertical), t.turns);
    // The turned glyph: a bitmap whose top row alone is set shows it on the left after three turns.
    const wxImage left = rotateQuarterTurns(solid({4, 4}, *wxBLACK, true), 3).ConvertToImage();
    EXPECT_EQ(left.GetAlpha(0, 3), 255);
    EXPECT_EQ(left.GetAlpha(3, 0), 0);
}

TEST(ListScrolling, TargetsAndStretchedColumns) {
    // The last position is maximum - page + 1 = 99 - 10 + 1 = 90. PageDown from 85 would reach 95
    // and stops at 90, LineUp at 0 stays there, and Top goes to the minimum, 3 in its row.
    // ThumbTrack takes the thumb's value, and request 4 leaves the position as it was.
    const struct {
        int request, thumb, old, minimum, maximum, page, want;
    } cases[] = {{LineDown, 0, 0, 0, 99, 10, 1}, {Bottom, 0, 0, 0, 99, 10, 90}, {ThumbTrack, 5, 0, 0, 99, 10, 5},
                 {LineUp, 0, 0, 0, 99, 10, 0},   {PageDown, 0, 85, 0, 99, 10, 90}, {PageUp, 0, 15, 0, 99, 10, 5},
                 {Top, 0, 40, 3, 99, 10, 3},      {4, 0, 40, 0, 99, 10, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(scrollTarget(c.request, c.thumb, c.old, c.minimum, c.maximum, c.page), c.want) << c.request;
    // The last column gets what the others leave, 400 - 100 = 300, but not less than its first
    // width: 150 - 100 = 50 gives way to 80.
    EXPECT_EQ(stretchedLastColumnWidth(80, 400, 100), 300);
    EXPECT_EQ(stretchedLastColumnWidth(80, 150, 100), 80);
}

// A scroll bar's arrow buttons show the skin's up-arrow glyph of the state, rendered at the button's inner
// size once per size and turned to point along the bar.
TEST(ListScrolling, ArrowsRenderedOncePerButtonSizeAndTurned) {
    common::test::ScopedDpi dpi(96);
    auto provider = defaultProvider();
    CSkinnedListViewPainter painter(provider.get(), 0);
    const wxColour button = skin(*provider, ScrollbarButtonBackground);
    // The glyph's pixels by halves of the button; an arrow has less of them on the side it points to.
    struct Ink {
        int top = 0, bottom = 0, left = 0, right = 0;
        // Sums of the coordinates and the number of glyph pixels, from which the glyph's centre is
        // worked out.
        long x = 0, y = 0, count = 0;
    };
    auto inkOf = [&](const wxImage& image) {
        Ink ink;
        const int w = image.GetWidth(), h = image.GetHeight();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Pixels close to the button's colour are background or faint edge blending and do
                // not count as glyph.
                if (distance(at(image, x, y), button) < 60) continue;
                // The comparisons add 0 or 1. With an odd size the middle row or column falls in
                // neither half, so both halves cover equal areas: for 5 rows, 0 and 1 against 3
                // and 4.
                ink.top += y < h / 2, ink.bottom += y >= (h + 1) / 2;
                ink.left += x < w / 2, ink.right += x >= (w + 1) / 2;
                ink.x += x, ink.y += y, ++ink.count;
            }
        return ink;
    };
    enum Way { Up, Down, Left, Right };
    // Pressed decides the colour even on a disabled button, while hot alone keeps the normal one.
    const struct {
        int part;
        bool vertical;
        unsigned state;
        Way way;
        const char* colour;
    } cases[] = {{ScrollStartArrow, true, 0, Up, "#C8C8C8"},
                 {ScrollEndArrow, true, ScrollPressed, Down, "#A8CBFF"},
                 {ScrollStartArrow, false, ScrollDisabled, Left, "#606060"},
                 {ScrollEndArrow, false, ScrollPressed | ScrollDisabled, Right, "#A8CBFF"},
                 {ScrollEndArrow, false, ScrollHot, Right, "#C8C8C8"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "part " << c.part << (c.vertical ? " vertical" : " horizontal") << " state " << c.state);
        const wxImage image = drawn(wxSize(24, 24), [&](wxDC& dc) {
            painter.drawScrollPart(dc, c.part, c.state, c.vertical, wxRect(0, 0, 24, 24));
        });
        const Ink ink = inkOf(image);
        // Stops an empty drawing here, before the sums are divided by the count below.
        ASSERT_GT(ink.count, 20);
        // less is the ink on the side the arrow points to, where its tip is, and more the ink on
        // the opposite side, at its base.
        const int less = c.way == Up ? ink.top : c.way == Down ? ink.bottom : c.way == Left ? ink.left : ink.right;
        const int more = c.way == Up ? ink.bottom : c.way == Down ? ink.top : c.way == Left ? ink.right : ink.left;
        EXPECT_LT(less * 2, more);
        // The average position of the glyph's pixels falls inside the arrow's body, away from its
        // blended edges, so the colour there is nearly pure.
        EXPECT_LT(distance(at(image, int(ink.x / ink.count), int(ink.y / ink.count)), wxColour(c.colour)), 30);
        EXPECT_EQ(at(image, 0, 0), button);
    }
    // Five drawings in different states and directions made a single rendering, so the count goes
    // by size and not by state or turn.
    EXPECT_EQ(painter.arrowRenderings(), 1) << "one button size";
    // A horizontal bar's button of 20 x 16: the glyph rendered at 16 x 12, turned to 12 x 16 and centred.
    const wxImage wide = drawn(wxSize(20, 16), [&](wxDC& dc) { painter.drawArrow(wxRect(0, 0, 20, 16), 0, dc, 3); });
    EXPECT_EQ(painter.arrowRenderings(), 2);
    // The glyph's first and last column. A width of 12 centred in 20 covers columns 4 to 15. Had
    // the glyph been left unturned it would be 16 wide and reach columns 2 to 17.
    int first = 20, last = -1;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x)
            if (distance(at(wide, x, y), *wxWHITE) > 60) first = std::min(first, x), last = std::max(last, x);
    EXPECT_GE(first, 4);
    EXPECT_LE(last, 15);
    // Another state and another direction at the same button size reuse the rendering.
    drawn(wxSize(20, 16), [&](wxDC& dc) { painter.drawArrow(wxRect(0, 0, 20, 16), ScrollPressed, dc, 1); });
    EXPECT_EQ(painter.arrowRenderings(), 2);
    drawn(wxSize(24, 24), [&](wxDC& dc) { painter.drawArrow(wxRect(0, 0, 24, 24), 0, dc, 0); });
    // Only the latest size is kept, so going back to 24 by 24 renders the glyph again.
    EXPECT_EQ(painter.arrowRenderings(), 3) << "the size changed back";
}

// Setting a bar back to itself: a bar without a page is handed an empty range; a wx-drawn list keeps
// its position, thumb and range.
TEST(ListScrolling, SyncScrollBarsEmptiesABarWithoutPage) {
    // A page of 0 turns any range into 0; from a page of 1 on the range is passed through, even
    // where it is smaller than the page, as with 10 and 5.
    const struct {
        int page, range, want;
    } cases[] = {{0, 100, 0}, {0, 0, 0}, {1, 100, 100}, {10, 100, 100}, {10, 5, 5}};
    for (const auto& c : cases) EXPECT_EQ(syncedScrollRange(c.page, c.range), c.want) << c.page << " " << c.range;

    auto provider = defaultProvider();
    CSkinnedListViewPainter painter(provider.get(), 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(300, 200));
    auto* list = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxLC_REPORT);
    list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 100);
    // Sixty rows are far more than 200 pixels can show, so the list needs its vertical bar.
    for (int i = 0; i < 60; ++i) list->InsertItem(i, wxString::Format("item %d", i));
    frame->Show();
    // The native list sets its scroll range only when it is laid out. This processes events for
    // about two seconds at most and goes on as soon as a range appears.
    for (int i = 0; i < 200 && list->GetScrollRange(wxVERTICAL) == 0; ++i) wxYield(), wxMilliSleep(10);
    ASSERT_GT(list->GetScrollRange(wxVERTICAL), 0) << "the list's vertical bar";
    // Moves the list away from the top, because a position reset to 0 could not be told from one
    // that was kept.
    list->EnsureVisible(40);
    wxYield();
    // The values are read before the call, to be compared with what the list reports after it.
    const int position = list->GetScrollPos(wxVERTICAL), thumb = list->GetScrollThumb(wxVERTICAL),
              range = list->GetScrollRange(wxVERTICAL);
    EXPECT_GT(position, 0);
    painter.syncScrollBars(list);
    EXPECT_EQ(list->GetScrollPos(wxVERTICAL), position);
    EXPECT_EQ(list->GetScrollThumb(wxVERTICAL), thumb);
    EXPECT_EQ(list->GetScrollRange(wxVERTICAL), range);
    frame->Destroy();
    wxYield();
}

TEST(MenuDrawing, MeasureAndDraw) {
    auto provider = defaultProvider();
    CSkinnedMenuPainter painter(provider.get());
    const MenuColours colours = makeMenuColours(*provider);
    // Measuring text needs a DC with a bitmap selected; nothing is drawn on it, so one pixel will
    // do.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(painter.getFont());
    MenuItemState open;
    // The '&' marks the mnemonic and is not drawn; the tab separates the label from its
    // accelerator.
    open.text = "&Open\tCtrl+O";
    const wxSize measured = painter.measure(dc, open);
    // The width is that of the text without its '&', plus 16 for the space around it.
    EXPECT_EQ(measured.x, dc.GetTextExtent("Open\tCtrl+O").x + 16);
    MenuItemState withBitmap;
    withBitmap.text = "Save";
    withBitmap.bitmap = solid({16, 16}, *wxRED);
    // A bitmap 16 high raises the item to at least 24, which leaves 4 above and below.
    EXPECT_GE(painter.measure(dc, withBitmap).y, 24);

    const wxRect rect(0, 0, 200, 24);
    // Finds the first and last column that differ from the background, leaving out a 2 pixel
    // frame. With nothing drawn it returns first = 200 and last = -1, which fails the checks that
    // follow.
    auto textSpan = [&](const wxImage& image, const wxColour& background) {
        int first = rect.width, last = -1;
        for (int x = 2; x < rect.width - 2; ++x)
            for (int y = 2; y < rect.height - 2; ++y)
                if (at(image, x, y) != background) first = std::min(first, x), last = std::max(last, x);
        return std::make_pair(first, last);
    };
    // Label centred, accelerator 4 before the right edge.
    const wxImage centred = drawn(rect.GetSize(), [&](wxDC& d) { painter.draw(d, open, rect); });
    const auto [first, last] = textSpan(centred, colours.background);
    // The accelerator ends 4 before 200, so 195 is the last column it may touch. The lower limit
    // of 190 allows for the blank space a font leaves beside its last letter.
    EXPECT_LE(last, 195);
    EXPECT_GE(last, 190);
    // The painter was given this DC for measuring in the meantime, so the font is selected again
    // before the label is measured.
    dc.SetFont(painter.getFont());
    const int labelWidth = dc.GetTextExtent("Open").x;
    EXPECT_NEAR(first, (200 - labelWidth) / 2, 2);
    // With a bitmap the label starts 24 right of the item's left edge.
    const wxImage shifted = drawn(rect.GetSize(), [&](wxDC& d) { painter.draw(d, withBitmap, rect); });
    // The bitmap is drawn 4 in from the left and the top.
    EXPECT_EQ(at(shifted, 4, 4), *wxRED);
    int labelStart = rect.width;
    // The bitmap covers columns 4 to 19, so the search for the label begins behind it at 21.
    for (int x = 21; x < rect.width - 2; ++x)
        for (int y = 2; y < rect.height - 2; ++y)
            if (at(shifted, x, y) != colours.background) labelStart = std::min(labelStart, x);
    EXPECT_NEAR(labelStart, 24, 2);
    // A separator, and disabled winning over selected.
    MenuItemState separator;
    // An item with neither text nor bitmap is taken as a separator: a line at half the height of
    // 24, with plain background around it.
    const wxImage line = drawn(rect.GetSize(), [&](wxDC& d) { painter.draw(d, separator, rect); });
    EXPECT_EQ(at(line, 100, 12), colours.separator);
    EXPECT_EQ(at(line, 100, 5), colours.background);
    MenuItemState disabled;
    disabled.text = "MMMM";
    disabled.disabled = disabled.selected = true;
    const wxImage grey = drawn(rect.GetSize(), [&](wxDC& d) { painter.draw(d, disabled, rect); });
    // The selection colour would show here if selected were looked at before disabled.
    EXPECT_EQ(at(grey, 2, 2), colours.background);
    bool disabledText = false;
    // Searches a band around the centre at 100, where the centred label must be, for a pixel in
    // nearly the pure disabled colour.
    for (int x = 80; x < 120 && !disabledText; ++x)
        for (int y = 0; y < 24 && !disabledText; ++y) disabledText = distance(at(grey, x, y), colours.disabled) < 10;
    EXPECT_TRUE(disabledText);
}

// One painter per kind and skin, made on first use; a painter that cannot be made is not kept.
TEST(PainterCache, OnePerKindAndProvider) {
    // Both providers load the same skin but are separate objects, and the cache tells them apart
    // by object.
    auto a = defaultProvider(), b = defaultProvider();
    CBaseSkinMessageOverride override;
    auto button = override.getPainter(PainterButton, a.get());
    EXPECT_EQ(override.getPainter(PainterButton, a.get()), button);
    EXPECT_NE(override.getPainter(PainterButton, b.get()), button);
    // Check boxes and radio buttons share a painter class, yet each kind gets a painter of its
    // own.
    auto check = override.getPainter(PainterCheckBox, a.get()), radio = override.getPainter(PainterRadioButton, a.get());
    EXPECT_NE(check, radio);
    EXPECT_TRUE(std::dynamic_pointer_cast<CSkinnedRadioCheckButtonPainter>(check));
    EXPECT_TRUE(std::dynamic_pointer_cast<CSkinnedRadioCheckButtonPainter>(radio));
    auto list = override.getPainter(PainterListView, a.get()), tree = override.getPainter(PainterTreeView, a.get()),
         box = override.getPainter(PainterListBox, a.get());
    EXPECT_NE(list, tree);
    EXPECT_NE(list, box);
    EXPECT_NE(tree, box);
    // Two button painters, one for each provider, plus check box, radio button, list view, tree
    // view and list box, all for a. The repeated request added none.
    EXPECT_EQ(override.painterCount(), 7u);
    // Runs through all the kinds from first to last, so a kind that the factory does not handle
    // shows up here. The kinds must stay consecutive numbers for this.
    for (int kind = PainterButton; kind <= PainterPanel; ++kind) EXPECT_TRUE(override.getPainter(kind, a.get())) << kind;

    common::test::ScratchFolder folder;
    // A skin without this one image cannot supply a button painter, but can still supply the
    // painters that do not use it.
    ASSERT_TRUE(common::test::makeSkinWithout(folder, "Button_Hover"));
    auto lacking = vesk::create<CBaseSkinProvider>(*folder.uri());
    const size_t before = override.painterCount();
    EXPECT_THROW(override.getPainter(PainterButton, lacking.get()), std::out_of_range);
    // The failed attempt must not leave an empty entry behind, or the next request would return
    // null in place of throwing again.
    EXPECT_EQ(override.painterCount(), before);
    EXPECT_THROW(override.getPainter(PainterButton, lacking.get()), std::out_of_range) << "tried again";
    EXPECT_TRUE(override.getPainter(PainterCheckBox, lacking.get()));
}

// The painters read the state of real windows.
TEST(Painters, ReadTheWindowsState) {
    auto provider = defaultProvider();
    auto override = std::make_shared<CBaseSkinMessageOverride>();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "painters", wxPoint(0, 0), wxSize(300, 200));
    auto* button = new wxButton(frame, wxID_ANY, "Go", wxPoint(0, 0), wxSize(100, 30));
    auto* gauge = new wxGauge(frame, wxID_ANY, 100, wxPoint(0, 40), wxSize(200, 20));
    // The painter is told nothing about this; it has to read the state from the window.
    button->Disable();
    auto buttonPainter = override->getPainter(PainterButton, provider.get());
    const wxImage shot = drawn(wxSize(100, 30), [&](wxDC& dc) { buttonPainter->paint(button, wxSize(100, 30), dc); });
    EXPECT_LT(distance(at(shot, 10, 15), middleOf(*provider, Button_Disabled)), 12);

    // The cast gives access to the counter of compositions, which the general painter type does
    // not offer.
    auto painter = std::dynamic_pointer_cast<CSkinnedProgressBarPainter>(override->getPainter(PainterProgressBar, provider.get()));
    ASSERT_TRUE(painter);
    gauge->SetValue(50);
    auto paintGauge = [&] {
        return drawn(wxSize(200, 20), [&](wxDC& dc) { painter->paint(gauge, wxSize(200, 20), dc); });
    };
    const wxImage half = paintGauge();
    // At 50 of 100 the done part of 200 pixels ends at column 100, so 60 is inside it and 150
    // outside.
    EXPECT_GT(half.GetBlue(60, 10), 100);
    EXPECT_LT(half.GetBlue(150, 10), 80);
    paintGauge();
    EXPECT_EQ(painter->compositions(), 1) << "the same size, range and position reuse the composite";
    gauge->SetValue(80);
    // At 80 the done part ends at 160 and now takes in column 150. The changed position also has
    // to force a new composite.
    EXPECT_GT(paintGauge().GetBlue(150, 10), 100);
    EXPECT_EQ(painter->compositions(), 2);
    // On a notebook page FormBackground is TabsheetBackground.
    auto* book = new wxNotebook(frame, wxID_ANY, wxPoint(0, 70));
    auto* page = new wxPanel(book);
    book->AddPage(page, "Page");
    // The button is a child of the page, so its colour depends on what it sits in, while the
    // button directly on the frame keeps the plain form colour.
    auto* pageButton = new wxButton(page, wxID_ANY, "In page");
    EXPECT_EQ(buttonPainter->getWindowColour(pageButton, FormBackground), skin(*provider, TabsheetBackground));
    EXPECT_EQ(buttonPainter->getWindowColour(button, FormBackground), skin(*provider, FormBackground));
    // Native widgets are left to GTK's paint; wx-drawn windows are painted by the skin.
    EXPECT_FALSE(paintsItself(button));
    EXPECT_TRUE(paintsItself(frame));
    frame->Destroy();
    wxYield();
}

// A notebook's up-down child is skinned on the notebook's first size change, once: its presses reach the
// up-down painter, and it leaves the table when it is destroyed.
TEST(Painters, NotebooksSkinTheirUpDownChildOnce) {
    auto provider = defaultProvider();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "notebook", wxPoint(0, 0), wxSize(300, 200));
    auto* plain = new wxButton(frame, wxID_ANY, "plain");
    auto* first = new wxSpinButton(frame, wxID_ANY, wxPoint(0, 40), wxSize(16, 24));
    auto* second = new wxSpinButton(frame, wxID_ANY, wxPoint(40, 40), wxSize(16, 24));
    // The first spin button in the order given is the one found, whichever it is; an empty list or
    // one without a spin button gives null.
    const struct {
        std::vector<wxWindow*> windows;
        wxWindow* found;
    } cases[] = {{{}, nullptr}, {{plain}, nullptr}, {{plain, second, first}, second}, {{first, second}, first}};
    for (const auto& c : cases) EXPECT_EQ(findUpDownChild(c.windows), c.found);

    auto* book = new wxNotebook(frame, wxID_ANY, wxPoint(0, 70), wxSize(200, 100));
    book->AddPage(new wxPanel(book), "Page");
    // Made as a direct child of the notebook, which is where the painter looks for it.
    auto* upDown = new wxSpinButton(book, wxID_ANY, wxPoint(150, 0), wxSize(16, 24));
    CSkinnedNotebookPainter notebook(provider.get());
    // Counts the handlers pushed in front of the window. The chain begins at GetEventHandler and
    // ends at the window itself, so an unskinned window gives 0.
    auto handlers = [](wxWindow* w) {
        int n = 0;
        for (wxEvtHandler* h = w->GetEventHandler(); h && h != w; h = h->GetNextHandler()) ++n;
        return n;
    };
    // Repeated size changes must find the child already in the table. Pushing another handler each
    // time would let one click reach the painter more than once.
    for (int round = 0; round < 3; ++round) {
        wxSizeEvent size(wxSize(200, 100), book->GetId());
        size.SetEventObject(book);
        bool handled = false;
        notebook.handleMessage(book, size, handled);
        EXPECT_EQ(upDownWindowTable().count(upDown), 1u);
        EXPECT_EQ(handlers(upDown), 1) << "round " << round;
    }
    auto mapping = upDownWindowTable()[upDown];
    // The mapping holds the override through which the child is painted, and its cache leads to
    // the painter that the events will reach.
    auto override = std::dynamic_pointer_cast<CBaseSkinMessageOverride>(mapping->override);
    ASSERT_TRUE(override);
    // The cache keeps one painter per kind and provider, so this is the same object the child's
    // handler uses and its pressed part can be watched from here.
    auto painter = std::dynamic_pointer_cast<CSkinnedUpDownControlPainter>(
        override->getPainter(PainterUpDownControl, provider.get()));
    ASSERT_TRUE(painter);
    // A press on the lower half, then the release.
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    // Row 20 is in the lower half of the 24 pixel control.
    down.SetPosition(wxPoint(8, 20));
    down.SetEventObject(upDown);
    // The event goes in at the front of the handler chain, so it passes the pushed handler as a
    // real click would.
    upDown->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(painter->getPressedPart(), 2);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetPosition(wxPoint(8, 20));
    up.SetEventObject(upDown);
    upDown->GetEventHandler()->ProcessEvent(up);
    EXPECT_EQ(painter->getPressedPart(), 0);
    // A window the table does not hold reaches no painter.
    bool handled = false;
    // The event is reported as handled and the result is 0, although nothing was painted or
    // recorded.
    EXPECT_EQ(upDownWindowProc(first, down, handled), 0);
    EXPECT_TRUE(handled);
    upDown->Destroy();
    // A child window is deleted at once, unlike a frame, so the table can be checked without
    // yielding. The pointer is dangling by now and serves as a key only.
    EXPECT_EQ(upDownWindowTable().count(upDown), 0u);
    frame->Destroy();
    wxYield();
}

// The progress bar's overlay tile is scaled once per bar height, whatever the width and the position; the
// bar looks as the composition that scales the tile itself.
TEST(Painters, ProgressOverlayTileScaledOncePerHeight) {
    auto provider = defaultProvider();
    auto override = std::make_shared<CBaseSkinMessageOverride>();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "progress", wxPoint(0, 0), wxSize(300, 200));
    auto* gauge = new wxGauge(frame, wxID_ANY, 100, wxPoint(0, 0), wxSize(200, 20));
    auto painter = std::dynamic_pointer_cast<CSkinnedProgressBarPainter>(override->getPainter(PainterProgressBar, provider.get()));
    ASSERT_TRUE(painter);
    // A look loaded afresh from the same skin images, as the reference that does not go through
    // the painter's stored tile.
    ProgressLook look;
    look.background = loadSkinBitmap(*provider, ProgressBar_Background);
    look.done = loadSkinBitmap(*provider, ProgressBar_Done);
    look.overlayTile = loadSkinBitmap(*provider, ProgressBar_ProgressOverlayRepeat).bitmap;
    ASSERT_TRUE(look.overlayTile.IsOk());
    // scalings is the running total. Changes of width or value at height 20 leave it at 1, height
    // 26 makes it 2, and returning to 20 makes it 3, since only the tile for the latest height is
    // kept.
    const struct {
        int width, height, value, scalings;
    } cases[] = {{200, 20, 50, 1}, {200, 20, 80, 1}, {150, 20, 30, 1}, {150, 26, 30, 2}, {200, 26, 90, 2}, {200, 20, 90, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.value);
        gauge->SetValue(c.value);
        const wxSize size(c.width, c.height);
        const wxImage shown = drawn(size, [&](wxDC& dc) { painter->paint(gauge, size, dc); });
        EXPECT_EQ(painter->overlayScalings(), c.scalings);
        // Draws the reference with the background colour the painter itself would use, so that the
        // two can differ in nothing but the way the tile was obtained.
        const wxImage expected = drawn(size, [&](wxDC& dc) {
            drawProgressBar(dc, look, 0, 100, c.value, true, painter->getWindowColour(gauge, FormBackground), size);
        });
        // The comparison of the raw data reads the same number of bytes from both images, so their
        // sizes have to agree first.
        ASSERT_EQ(shown.GetSize(), expected.GetSize());
        // Three bytes per pixel, compared without tolerance: using the stored tile must not change
        // a single channel.
        EXPECT_EQ(memcmp(shown.GetData(), expected.GetData(), size_t(c.width) * c.height * 3), 0);
    }
    frame->Destroy();
    wxYield();
}

// The last column of a skinned report list reaches the list's right edge and never gets narrower
// than it first was.
TEST(Painters, ListViewLastColumnIsStretched) {
    auto provider = defaultProvider();
    auto override = std::make_shared<CBaseSkinMessageOverride>();
    CBaseSkinTraverser traverser(override, provider.get());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "list", wxPoint(0, 0), wxSize(400, 200));
    // Without a border the client area is not narrowed by a frame.
    auto* list = new wxListCtrl(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 200), wxLC_REPORT | wxBORDER_NONE);
    list->AppendColumn("Name", wxLIST_FORMAT_LEFT, 100);
    // The 80 given here is the width the column must not fall below later.
    list->AppendColumn("Size", wxLIST_FORMAT_LEFT, 80);
    // The window is skinned before it is shown, while the columns still have the widths given
    // above.
    traverser.skinWindow(frame);
    frame->Show();
    // GTK gives the list its new size when it next lays out; wait for the column, a while at most.
    auto resize = [&](int width, auto wanted) {
        list->SetSize(wxSize(width, 200));
        // wanted is called again in each round because the client width it is based on may itself
        // change while the list is laid out. The wait ends after about two seconds at most.
        for (int i = 0; i < 200 && list->GetColumnWidth(1) != wanted(); ++i) wxYield(), wxMilliSleep(10);
        return list->GetColumnWidth(1);
    };
    // 100 is the width of the first column, so this is what remains for the last one.
    auto edge = [&] { return list->GetClientSize().x - 100; };
    // The second width is smaller, so the column must be able to shrink again and not just grow.
    for (int width : {400, 300}) {
        const int got = resize(width, edge);
        EXPECT_EQ(got, edge()) << width;
    }
    // 150 - 100 would leave 50, less than the first width of 80.
    EXPECT_EQ(resize(150, [] { return 80; }), 80) << "never below its first width";
    auto painter = std::dynamic_pointer_cast<CSkinnedListViewPainter>(override->getPainter(PainterListView, provider.get()));
    ASSERT_TRUE(painter);
    // The entry must exist before at() is called on it, as at() throws for an unknown key.
    ASSERT_EQ(painter->recordedColumnWidths().count(list), 1u);
    // The record keeps the width from before the first stretch; storing the stretched one would
    // stop the column from shrinking.
    EXPECT_EQ(painter->recordedColumnWidths().at(list), 80);
    frame->Destroy();
    wxYield();
    // The list is gone after the yield, and its address is used only to look up the entry. An
    // entry left behind could be taken for that of a new window at the same address.
    EXPECT_EQ(painter->recordedColumnWidths().count(list), 0u) << "erased with its window";
}

}  // namespace

// GoogleTest owns the environments and sets them up in the order they are added, so wx is running
// before the handlers and the image loaders are prepared. They are taken down in reverse order.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("painters_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    ::testing::AddGlobalTestEnvironment(new common::test::SkinImageLoaders());
    return RUN_ALL_TESTS();
}
