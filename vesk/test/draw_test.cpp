// Drawing surfaces, the blending routines, the text tools and mask conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "vesk/Exception.h"
#include "vesk/gui/DrawHelpers.h"
#include "vesk/gui/win32/DCDraw.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {
// Initialised before main, because an environment has to be registered before RUN_ALL_TESTS
// starts. googletest takes ownership of the object, so this pointer must not be deleted.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_draw_test"));

// No bounds are checked: x and y must lie inside the image. The stride counts bytes, so the row
// offset is added before the cast to 32-bit pixels, and y is widened first so that the product is
// computed at pointer width.
uint32_t pixelAt(IRGBAImage* image, int32_t x, int32_t y) {
    return reinterpret_cast<const uint32_t*>(image->getFirstRow() + intptr_t(y) * image->getStride())[x];
}

// The blend as the formulas read, one channel at a time.
uint32_t referenceBlend(uint32_t s, uint32_t d, double opacity, bool opaque) {
    const auto& F = COpacityFactorTable::global();
    const uint32_t sa = s >> 24;
    // The product is truncated, not rounded: 0.5 of alpha 255 is 127.5 and gives 127.
    const uint32_t a = opacity == 1 ? sa : uint32_t(opacity * sa);
    uint32_t out = 0;
    if (opaque) {
        for (int c = 0; c < 3; ++c) {
            const uint32_t sc = (s >> (8 * c)) & 0xFF, dc = (d >> (8 * c)) & 0xFF;
            // The weights are 16-bit fractions. White over black with a = 255 gives 255 * 65537 +
            // 0 * 1 = 16711935, and >> 16 brings back 255. With a = 0 the source still has weight
            // 1, but it adds at most 255, too little to reach the next step of 65536.
            out |= ((sc * F[int(a)] + dc * F[int(255 - a)]) >> 16) << (8 * c);
        }
        return out | 0xFF000000u;
    }
    const uint32_t da = d >> 24;
    // The destination counts by its own alpha times what the source leaves. Dividing by 4 first
    // keeps the product within 32 bits: 65537 * 65537 would overflow, 16384 * 65537 does not.
    // Shifting by 14 instead of 16 makes up for it, so a = 0 and da = 255 give 65537.
    const uint32_t w = ((F[int(255 - a)] / 4) * F[int(da)]) >> 14;
    for (int c = 0; c < 3; ++c) {
        const uint32_t sc = (s >> (8 * c)) & 0xFF, dc = (d >> (8 * c)) & 0xFF;
        out |= ((dc * w + sc * F[int(a)]) >> 16) << (8 * c);
    }
    // For a = 127 and da = 128 the alpha is 255 - ((128 * 127) >> 8) = 255 - 63 = 192.
    return out | ((255 - (((255 - a) * (255 - da)) >> 8)) << 24);
}

P<CRGBAImage> solidImage(int32_t w, int32_t h, uint32_t bgra) {
    auto image = create<CRGBAImage>(CImageSize{w, h}, formatBGRA32());
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(image->getFirstRow() + intptr_t(y) * image->getStride())[x] = bgra;
    image->updateOpaque();
    return image;
}
}  // namespace

// Pins the table and the blend to written-out numbers, then checks the same arithmetic through
// drawing surfaces. referenceBlend takes its weights from this very table, so a wrong table entry
// has to be caught here.
TEST(DrawTest, OpacityAndSurfaceTable) {
    const auto& F = COpacityFactorTable::global();
    EXPECT_EQ(F[0], 1u);
    EXPECT_EQ(F[1], 258u);
    EXPECT_EQ(F[128], 32897u);
    EXPECT_EQ(F[255], 65537u);

    struct Case {
        const char* name;
        uint32_t source, destination;
        double opacity;
        bool destinationOpaque;
        uint32_t expected;
    } cases[] = {
        {"opaque source covers", 0xFF336699u, 0xFF000000u, 1.0, true, 0xFF336699u},
        {"transparent source keeps", 0x00FFFFFFu, 0xFF102030u, 1.0, true, 0xFF102030u},
        {"half opacity, opaque white on black", 0xFFFFFFFFu, 0xFF000000u, 0.5, true, 0xFF7F7F7Fu},
        {"opacity 0 keeps", 0xFFFFFFFFu, 0xFF102030u, 0.0, true, 0xFF102030u},
        {"half onto alpha", 0xFFFFFFFFu, 0x80000000u, 0.5, false, referenceBlend(0xFFFFFFFFu, 0x80000000u, 0.5, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t d = c.destination;
        // The last argument forbids the plain copy, so even opacity 1 runs through the weights.
        blendRow(&d, &c.source, 1, c.opacity, c.destinationOpaque, false);
        EXPECT_EQ(d, c.expected);
    }
    // Copy allowed at opacity 1 copies every byte, alpha too.
    uint32_t d = 0xFF000000u, s = 0x12345678u;
    blendRow(&d, &s, 1, 1.0, true, true);
    EXPECT_EQ(d, s);

    // Surfaces: a new DIB is opaque black, an image surface transparent black.
    auto dib = create<CDIBDraw>(CSize{4, 3});
    EXPECT_EQ(pixelAt(dib->getImage().get(), 3, 2), 0xFF000000u);
    EXPECT_TRUE(dib->getImage()->isOpaque());
    auto transparent = createTransparentImageDraw(CSize{4, 3});
    EXPECT_EQ(pixelAt(transparent->getImage().get(), 0, 0), 0u);
    EXPECT_FALSE(transparent->getImage()->isOpaque());

    // White at 0.5 over black gives 127 and keeps alpha, also on a transparent surface.
    for (CDIBDraw* surface : {dib.get(), transparent.get()}) {
        const uint32_t alpha = pixelAt(surface->getImage().get(), 1, 1) & 0xFF000000u;
        surface->setColour(0xFFFFFF);
        surface->setOpacity(0.5);
        surface->fillRect(CRect{0, 0, 4, 3});
        EXPECT_EQ(pixelAt(surface->getImage().get(), 1, 1), alpha | 0x7F7F7Fu);
    }

    dib->setOpacity(2);
    EXPECT_EQ(dib->getOpacity(), 1.0);
    dib->multiplyOpacity(0.5);
    dib->multiplyOpacity(0.5);
    // The 2 was cut to 1 and the two halvings multiply up to 0.25; 0.25 * 255 = 63.75 truncates to
    // 63.
    EXPECT_EQ(dib->getOpacityByte(), 63);

    // Opacity 0: no primitive, text or image changes a pixel.
    auto still = create<CDIBDraw>(CSize{20, 20});
    still->setColour(0xFFFFFF);
    still->setOpacity(0);
    still->fillRect(CRect{0, 0, 20, 20});
    still->drawLine(CPoint{0, 0}, CPoint{19, 19});
    still->drawEllipse(CRect{0, 0, 20, 20}, 2);
    still->fillEllipse(CRect{0, 0, 20, 20});
    still->drawText(CPoint{0, 0}, u"Xy");
    still->drawImage(CPoint{0, 0}, solidImage(5, 5, 0xFFFFFFFFu).get(), nullptr);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 20; ++x) ASSERT_EQ(pixelAt(still->getImage().get(), x, y), 0xFF000000u);
}

// The seed is fixed and mt19937 is specified exactly, so a failure repeats with the same pixels. A
// length of 333 is no multiple of 4, 8 or 16, which leaves pixels over for a routine that works in
// groups.
TEST(DrawTest, BlendMatchesTheFormulasOnRandomPixels) {
    std::mt19937 random(7);
    for (double opacity : {1.0, 0.5, 0.25, 0.0}) {
        for (bool opaque : {true, false}) {
            std::vector<uint32_t> source(333), destination(333), expected(333);
            for (size_t i = 0; i < source.size(); ++i) {
                source[i] = random();
                destination[i] = opaque ? (random() | 0xFF000000u) : random();
                // Computed before the call, since blendRow overwrites the destination in place.
                expected[i] = referenceBlend(source[i], destination[i], opacity, opaque);
            }
            blendRow(destination.data(), source.data(), int32_t(source.size()), opacity, opaque, false);
            EXPECT_EQ(destination, expected) << opacity << " " << opaque;
        }
    }
}

// Several lengths sit just below, on and above a multiple of 16, where a block copy and its
// remainder meet. Each buffer holds one pixel more than the row, so a copy that ran too far would
// replace the destination's opaque black with the source's random pixel.
TEST(DrawTest, CopiedRowsOfEveryLengthAreTheSource) {
    std::mt19937 random(11);
    for (int32_t width : {1, 15, 16, 17, 31, 333, 1920}) {
        std::vector<uint32_t> source(size_t(width) + 1), destination(size_t(width) + 1, 0xFF000000u);
        for (uint32_t& p : source) p = random();
        const uint32_t beyond = destination[size_t(width)];
        blendRow(destination.data(), source.data(), width, 1.0, true, true);
        EXPECT_TRUE(std::equal(source.begin(), source.begin() + width, destination.begin())) << width;
        EXPECT_EQ(destination[size_t(width)], beyond) << width;  // nothing past the row
    }
}

TEST(DrawTest, ScanRowsAndImagesAreClipped) {
    // A scan that ends early answers false; the rows before stay blended.
    auto source = solidImage(4, 2, 0xFF0000FFu);
    std::vector<uint32_t> target(4 * 3, 0xFF000000u);
    P<IImageScan> scan = source->getScan(formatBGRA32());
    // The 1 skips a source column; then three rows of three pixels are asked for, while the image
    // has only two rows. The 16 is the target's stride in bytes: four pixels of four bytes.
    EXPECT_FALSE(blendScanRows(reinterpret_cast<uint8_t*>(target.data()), 16, scan.get(), 1, 3, 3, 1.0, true, true));
    EXPECT_EQ(target[0], 0xFF0000FFu);
    EXPECT_EQ(target[4 + 2], 0xFF0000FFu);
    EXPECT_EQ(target[3], 0xFF000000u);  // three columns only
    EXPECT_EQ(target[8], 0xFF000000u);  // the third row never came

    // A source rectangle beyond the image is cut to it, the destination moving with the cut.
    auto dib = create<CDIBDraw>(CSize{10, 10});
    auto red = solidImage(4, 4, 0xFFFF0000u);
    // Covers -2 to 7 on both axes and is cut to 0 to 3. Two columns and two rows are lost at the
    // start, so the destination moves from (0, 0) to (2, 2) and the red square covers 2 to 5.
    const CRect beyond{-2, -2, 10, 10};
    dib->drawImage(CPoint{0, 0}, red.get(), &beyond);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 1, 1), 0xFF000000u);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 2, 2), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 5, 5), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 6, 6), 0xFF000000u);
    // Unlike in the unscaled call, the destination does not move: its corner (0, 0), black until
    // now, turns red.
    dib->drawImageScaled(CRect{0, 0, 3, 3}, red.get(), &beyond);  // scaled from the cut source
    EXPECT_EQ(pixelAt(dib->getImage().get(), 0, 0), 0xFFFF0000u);

    // Partly outside the clip: only the clipped part, from the matching part of the source.
    auto clipped = create<CDIBDraw>(CSize{10, 10});
    auto gradient = create<CRGBAImage>(CImageSize{4, 1}, formatBGRA32());
    for (int x = 0; x < 4; ++x) reinterpret_cast<uint32_t*>(gradient->getFirstRow())[x] = 0xFF000000u | uint32_t(x + 1);
    gradient->updateOpaque();
    // Leaves columns 2 and 3 of row 0. Source column x holds x + 1, so they must receive 3 and 4;
    // drawing from the start of the source would put 1 and 2 there.
    clipped->clip(CRect{2, 0, 2, 1});
    clipped->drawImage(CPoint{0, 0}, gradient.get(), nullptr);
    EXPECT_EQ(pixelAt(clipped->getImage().get(), 1, 0), 0xFF000000u);
    EXPECT_EQ(pixelAt(clipped->getImage().get(), 2, 0), 0xFF000003u);
    EXPECT_EQ(pixelAt(clipped->getImage().get(), 3, 0), 0xFF000004u);
    EXPECT_EQ(pixelAt(clipped->getImage().get(), 4, 0), 0xFF000000u);
    clipped->unclip();
    clipped->unclip();  // the base clip stays
    EXPECT_EQ(clipped->getClipRect(), (CRect{0, 0, 10, 10}));
}

TEST(DrawTest, PrimitivesClipAndState) {
    auto dib = create<CDIBDraw>(CSize{8, 8});
    // Colours are 0x00BBGGRR while pixels read as 0xAARRGGBB, so 0x0000FF here shows up as
    // 0xFFFF0000.
    dib->setColour(0x0000FF);  // red
    dib->drawLine(CPoint{3, 3}, CPoint{3, 3});
    EXPECT_EQ(pixelAt(dib->getImage().get(), 3, 3), 0xFFFF0000u);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 4, 3), 0xFF000000u);
    dib->drawLine(CPoint{0, 7}, CPoint{7, 7});
    EXPECT_EQ(pixelAt(dib->getImage().get(), 7, 7), 0xFFFF0000u);  // the end point is drawn
    dib->drawPoint(CPoint{20, 20});                                  // outside: nothing, no fault

    // Taken before the clip and the colour change, so that restoreState undoes both without a
    // matching unclip.
    P<IDrawState> saved = dib->saveState();
    dib->translate(2, 2);
    // The rectangle is in translated coordinates, so it lies at 2 to 3 on the surface. The fill
    // below would reach from -3 to 16 there and is cut to those four pixels.
    dib->clip(CRect{0, 0, 2, 2});
    dib->setColour(0x00FF00);
    dib->fillRect(CRect{-5, -5, 20, 20});
    EXPECT_EQ(pixelAt(dib->getImage().get(), 2, 2), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 3, 3), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(dib->getImage().get(), 4, 4), 0xFF000000u);
    dib->restoreState(saved.get());
    EXPECT_EQ(dib->getClipRect(), (CRect{0, 0, 8, 8}));
    EXPECT_EQ(dib->getColour(), 0x0000FFu);

    // A software outline on a transparent surface draws the four sides only.
    auto surface = createTransparentImageDraw(CSize{6, 6});
    surface->setColour(0xFFFFFF);
    surface->drawRect(CRect{1, 1, 4, 4});
    EXPECT_EQ(pixelAt(surface->getImage().get(), 1, 1) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(pixelAt(surface->getImage().get(), 4, 4) & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(pixelAt(surface->getImage().get(), 2, 2), 0u);

    // Text on a transparent surface gets alpha from the glyphs' coverage.
    auto text = createTransparentImageDraw(CSize{40, 30});
    text->setColour(0xFFFFFF);
    text->drawText(CPoint{2, 2}, u"HH");
    int covered = 0;
    for (int32_t y = 0; y < 30; ++y)
        for (int32_t x = 0; x < 40; ++x) covered += (pixelAt(text->getImage().get(), x, y) >> 24) != 0;
    // Glyph shapes depend on the font in use, so a low bound is asked for rather than exact
    // pixels.
    EXPECT_GT(covered, 10);
}

// Negative sides are refused, and so are sizes too large: 32768 * 16384 pixels of 4 bytes are 2^31
// bytes, one more than a signed 32-bit count can hold. The zero size at the end is legal.
TEST(DrawTest, SurfacesRefuseImpossibleSizes) {
    for (CSize size : {CSize{-1, 10}, CSize{10, -1}, CSize{1 << 15, 1 << 14}, CSize{0x7FFFFFFF, 0x7FFFFFFF}}) {
        try {
            create<CDIBDraw>(size);
            ADD_FAILURE() << size.width << "x" << size.height;
        } catch (const CError& e) {
            EXPECT_STREQ(e.what(), "Error creating a GDI object of type 'DIBSection'.");
        }
    }
    EXPECT_NO_THROW(create<CDIBDraw>(CSize{0, 0}));
}

TEST(DrawTest, DoubleBufferTakesTheTargetsClip) {
    auto target = create<CDIBDraw>(CSize{50, 40});
    target->clip(CRect{10, 5, 20, 10});
    // Has to come before attach: the buffer is never given a colour of its own, yet its fill comes
    // out green.
    target->setColour(0x00FF00);
    auto buffer = create<CDoubleBuffer>(CSize{30, 30});
    buffer->attach(target.get(), CSize{20, 10});
    EXPECT_EQ(buffer->getTargetRect(), (CRect{10, 5, 20, 10}));
    buffer->fillRect(CRect{0, 0, 50, 40});  // the target's coordinates
    buffer->copyTo(target.get());
    EXPECT_EQ(pixelAt(target->getImage().get(), 10, 5), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(target->getImage().get(), 29, 14), 0xFF00FF00u);
    EXPECT_EQ(pixelAt(target->getImage().get(), 30, 14), 0xFF000000u);
    buffer->detach();
    EXPECT_EQ(pixelAt(buffer->getImage().get(), 0, 0), 0xFF000000u);

    // An empty clip takes the requested size at (0, 0).
    auto empty = create<CDIBDraw>(CSize{50, 40});
    empty->clip(CRect{100, 100, 5, 5});
    buffer->attach(empty.get(), CSize{7, 3});
    EXPECT_EQ(buffer->getTargetRect(), (CRect{0, 0, 7, 3}));
}

// A target with fixed metrics: every character 10 wide, lines 15 high (ascent 12, descent 3).
namespace {
// The metrics add up: ascent 12, descent 2 and leading 1 make the size of 15, the line height that
// CFixedDraw::measureText reports.
class CFixedFont : public CObject, public virtual IFont {
public:
    String getName() const override { return u"fixed"; }
    uint32_t getStyle() const override { return 0; }
    int32_t getSmoothing() const override { return -1; }
    int32_t getSize() const override { return 15; }
    int32_t getAscent() const override { return 12; }
    int32_t getDescent() const override { return 2; }
    int32_t getLeading() const override { return 1; }
    P<IFont> createDerivedFont(int32_t, int32_t) const override { return nullptr; }
};

// Records text instead of drawing it. Measuring, the two single-line text calls, the clip counter
// and the font do real work; the other members ignore their input or give a fixed value.
class CFixedDraw : public CObject, public virtual IDraw {
public:
    std::vector<std::pair<CPoint, std::string>> drawn;
    // Pushes minus pops, so a balanced caller ends at 0. setClip does not count.
    int clips = 0;
    P<IFont> font = create<CFixedFont>();

    void setColour(uint32_t) override {}
    uint32_t getColour() const override { return 0; }
    void setOpacity(double) override {}
    double getOpacity() const override { return 1; }
    void multiplyOpacity(double) override {}
    void setFont(IFont* f) override { font = f; }
    P<IFont> getFont() const override { return font; }
    void translate(int32_t, int32_t) override {}
    void clip(const CRect&) override { ++clips; }
    void unclip() override { --clips; }
    void setClip(const CRect&) override {}
    CRect getClipRect() const override { return {}; }
    P<IDrawState> saveState() override { return nullptr; }
    void restoreState(IDrawState*) override {}
    int32_t getTextWidth(const String& t) override { return measureText(t).width; }
    CSize measureText(const String& t) override { return CSize{10 * t.length(), 15}; }
    void drawPoint(const CPoint&) override {}
    void drawLine(const CPoint&, const CPoint&) override {}
    void drawRect(const CRect&) override {}
    void fillRect(const CRect&) override {}
    void drawEllipse(const CRect&, int32_t) override {}
    void fillEllipse(const CRect&) override {}
    void drawText(const CPoint& p, const String& t) override { drawn.emplace_back(p, t.toStdString()); }
    void drawTextAligned(const CRect& r, const String& t, double h, double, bool) override {
        // At h = 0 the text starts at the left edge, at 1 it ends at the right one: "three" is 50
        // wide, so in a width of 75 at 0.5 it moves by 12.5, truncated to 12. Going through
        // drawText puts both kinds of call in the same list.
        drawText(CPoint{r.x + int32_t((r.width - 10 * t.length()) * h), r.y}, t);
    }
    CSize measureTextBlock(const String&, int32_t, int32_t, double, int32_t*) override { return {}; }
    void drawTextBlock(const CRect&, const String&, double, double, int32_t, int32_t, double) override {}
    void drawImage(const CPoint&, IImage*, const CRect*) override {}
    void drawImageScaled(const CRect&, IImage*, const CRect*) override {}
    void drawIcon(const CPoint&, IIcon*) override {}
    void flush() override {}
};

// nextLine advances position itself, so the variable must be kept between calls. A null String
// ends the text, whereas an empty one is a real line; testing for emptiness would stop too early
// at "ab\r\ncd".
std::vector<std::string> linesOf(CTextTools& tools, const String& text, int32_t width) {
    std::vector<std::string> lines;
    int32_t position = 0;
    for (String line = tools.nextLine(text, nullptr, position, width, nullptr, nullptr, nullptr); !line.isNull();
         line = tools.nextLine(text, nullptr, position, width, nullptr, nullptr, nullptr))
        lines.push_back(line.toStdString());
    return lines;
}
}  // namespace

TEST(DrawTest, TextToolsWrapMeasureAndDraw) {
    auto target = create<CFixedDraw>();
    CTextTools tools(target);
    using Lines = std::vector<std::string>;
    EXPECT_EQ(linesOf(tools, u"one two three", 75), (Lines{"one two", "three"}));
    // The long word needs 120 where only 50 is available; it gets a line of its own and is not
    // broken.
    EXPECT_EQ(linesOf(tools, u"a enormousword b", 50), (Lines{"a", "enormousword", "b"}));
    EXPECT_EQ(linesOf(tools, u"ab\ncd", 500), (Lines{"ab", "cd"}));
    // CR and LF each end a line, so the pair leaves an empty line between them.
    EXPECT_EQ(linesOf(tools, u"ab\r\ncd", 500), (Lines{"ab", "", "cd"}));
    EXPECT_EQ(linesOf(tools, u"", 500), (Lines{""}));

    int32_t widest = 0, total = 0;
    // Width 0 means no limit, so all 130 units stay on one line.
    EXPECT_EQ(tools.measureLines(u"one two three", nullptr, 0, &widest, 1.0, &total), 1);
    EXPECT_EQ(tools.measureLines(u"one two three", nullptr, 75, &widest, 1.5, &total), 2);
    EXPECT_EQ(widest, 70);
    EXPECT_EQ(total, 2 * 23);  // 15 x 1.5 + 0.5, truncated

    tools.drawText(target.get(), CRect{5, 10, 75, 100}, u"one two three", nullptr, 1.5, 0.0, 0.0, true);
    ASSERT_EQ(target->drawn.size(), 2u);
    EXPECT_EQ(target->drawn[0].first, (CPoint{5, 10}));
    EXPECT_EQ(target->drawn[1].first, (CPoint{5, 33}));
    EXPECT_EQ(target->clips, 0);  // the clip was popped again
}

// Checks three promises: a set pixel lies in exactly one rectangle, a clear pixel in none, and the
// rectangles come ordered by y, then x.
TEST(DrawTest, RandomMasksBecomeExactSortedRectangles) {
    std::mt19937 random(11);
    for (int round = 0; round < 60; ++round) {
        const int32_t w = 1 + int32_t(random() % 256), h = 1 + int32_t(random() % 256);
        std::vector<uint8_t> mask(size_t(w) * size_t(h));
        const int density = int(random() % 5);
        // Densities 0 and 4 give an all-clear and an all-set mask; 1 to 3 set a quarter, a half or
        // three quarters of the pixels on average.
        for (auto& b : mask) b = density == 0 ? 0 : density == 4 ? 1 : uint8_t((random() % 4) < unsigned(density));
        CMaskToRects rects;
        rects.convert(CMask{w, h, mask.data()});
        std::vector<int> covered(mask.size(), 0);
        CRect previous{-1, -1, 0, 0};
        for (int32_t i = 0; i < rects.getRectCount(); ++i) {
            const CRect r = rects.getRect(i);
            ASSERT_TRUE(r.y > previous.y || (r.y == previous.y && r.x >= previous.x));
            previous = r;
            for (int32_t y = r.y; y < r.y + r.height; ++y)
                for (int32_t x = r.x; x < r.x + r.width; ++x) ++covered[size_t(y) * size_t(w) + size_t(x)];
        }
        // A count of 2 would mean overlapping rectangles, and 0 on a set pixel a gap.
        for (size_t i = 0; i < mask.size(); ++i) ASSERT_EQ(covered[i], mask[i] ? 1 : 0) << "round " << round;
    }
    const uint8_t full[6] = {1, 1, 1, 1, 1, 1};
    CMaskToRects one;
    one.convert(CMask{3, 2, full});
    // Two equal rows must merge into one rectangle, not give one per row.
    ASSERT_EQ(one.getRectCount(), 1);
    EXPECT_EQ(one.getRect(0), (CRect{0, 0, 3, 2}));
}
