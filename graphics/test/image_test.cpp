// The image element: stretched, nine-sliced, grey and rotated drawing, its variants, prompt and XML.
#include <gtest/gtest.h>

#include "graphics/EffectDC.h"
#include "graphics/GraphicContainer.h"
#include "graphics/ImageElement.h"
#include "graphics/Xml.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// The initialiser runs before main, which registers the environment in time for the tests.
// GoogleTest takes ownership of the object, so nothing here deletes it, and the variable exists
// for the sake of the call.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_image_test"));

// A 40 x 40 frame picture: red border 10 wide around a blue centre with a green dot.
wxBitmap framePicture() {
    // Later rectangles paint over earlier ones, so the order matters: red fills everything, blue
    // covers pixels 10 to 29 and green covers 18 to 21 on both axes.
    wxImage image(40, 40);
    image.SetRGB(wxRect(0, 0, 40, 40), 220, 30, 30);
    image.SetRGB(wxRect(10, 10, 20, 20), 30, 30, 220);
    image.SetRGB(wxRect(18, 18, 4, 4), 30, 200, 30);
    return wxBitmap(image);
}

// A horizontal ramp with alpha falling from left to right.
wxBitmap alphaRamp() {
    wxImage image(64, 32);
    image.InitAlpha();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            image.SetRGB(x, y, 250, 200, 40);
            // Alpha runs from 255 at x = 0 to 3 at x = 63, since 63 * 4 = 252. A wider picture
            // would make the value wrap around in the cast to unsigned char.
            image.SetAlpha(x, y, (unsigned char)(255 - x * 4));
        }
    return wxBitmap(image, 32);
}

vesk::P<CGraphicImage> imageAt(const wxBitmap& bitmap, const CRectD& rect) {
    return vesk::create<CGraphicImage>(bitmap, rect);
}

using graphics::test::paintInMode;

wxImage render(const vesk::P<CGraphicContainer>& doc, int w, int h) { return graphics::test::renderWithAlpha(doc, w, h); }

// Counts the pixels with some colour in them. The three channels are summed before the comparison,
// and alpha is left out, so an opaque black pixel does not count.
int lit(const wxImage& image) {
    int n = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) n += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) > 0;
    return n;
}

}  // namespace

TEST(GraphicImage, NineSlicedImageMatchesItsGolden) {
    auto doc = vesk::create<CGraphicDocument>();
    auto framed = imageAt(framePicture(), CRectD(10, 10, 140, 60));
    framed->setScaleMargins(CScaleMargins(10, 10, 10, 10));
    doc->addElement(framed);
    auto stretched = imageAt(framePicture(), CRectD(10, 80, 140, 60));
    doc->addElement(stretched);
    const wxImage image = render(doc, 160, 150);
    // The border keeps its width in the sliced picture and stretches in the plain one.
    EXPECT_GT(image.GetRed(15, 40), 200);
    // Both probes lie 15 pixels inside the left edge. The sliced border is still 10 wide there, so
    // the point is blue; the plain picture is stretched by 140 / 40 = 3.5, which makes its border
    // 35 wide, so the point is red.
    EXPECT_GT(image.GetBlue(25, 40), 200);
    EXPECT_GT(image.GetRed(25, 110), 200);
    graphics::test::expectMatchesGolden(image, "image_nine_sliced");
    EXPECT_EQ(framed->getCachedVariantCount(), 1u);
}

TEST(GraphicImage, GreyRotatedImageMatchesItsGolden) {
    auto doc = vesk::create<CGraphicDocument>();
    auto grey = imageAt(framePicture(), CRectD(20, 20, 80, 50));
    grey->setColoured(false);
    grey->setRotation(20);
    grey->setFlag(0, true);
    doc->addElement(grey);
    const wxImage image = render(doc, 120, 90);
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (image.GetAlpha(x, y) == 255) {
                // Partly transparent edge pixels are skipped. Where the picture is fully opaque,
                // grey means equal channels, with a tolerance of 2 for rounding.
                ASSERT_NEAR(image.GetRed(x, y), image.GetGreen(x, y), 2) << x << "," << y;
                ASSERT_NEAR(image.GetGreen(x, y), image.GetBlue(x, y), 2) << x << "," << y;
            }
    // The picture is centred at (60, 45) with a half diagonal of about 47, while (1, 1) is about
    // 74 away, so it stays uncovered at any angle. The centre itself does not move when the
    // picture turns.
    EXPECT_EQ(image.GetAlpha(1, 1), 0);
    EXPECT_EQ(image.GetAlpha(60, 45), 255);
    graphics::test::expectMatchesGolden(image, "image_grey_rotated");
    // Changing the colour mode must empty the variant cache, or a later render could show the grey
    // picture again.
    grey->setColoured(true);
    EXPECT_EQ(grey->getCachedVariantCount(), 0u);
}

TEST(GraphicImage, AlphaComesFromTheMaskPass) {
    auto doc = vesk::create<CGraphicDocument>();
    doc->addElement(imageAt(alphaRamp(), CRectD(0, 0, 128, 64)));
    const wxImage image = render(doc, 128, 64);
    ASSERT_TRUE(image.HasAlpha());
    // The 64 x 32 ramp is drawn at twice its size, so x = 4 reads source column 2 with alpha 247,
    // and x = 124 reads column 62 with alpha 7. The bounds leave room for interpolation.
    EXPECT_GT(image.GetAlpha(4, 30), 230);
    EXPECT_LT(image.GetAlpha(124, 30), 40);
    EXPECT_GT(image.GetAlpha(40, 30), image.GetAlpha(90, 30));
    graphics::test::expectMatchesGolden(image, "image_alpha_mask");
}

TEST(GraphicImage, EmptyImageShowsItsPromptOnlyInTheEditor) {
    auto doc = vesk::create<CGraphicDocument>();
    auto empty = vesk::create<CGraphicImage>();
    // A size of 180 x 90 around (100, 50) puts the left edge at x = 10, which is where the frame
    // colour is sampled below.
    empty->setCenter(100, 50);
    empty->setSize(180, 90);
    doc->addElement(empty);
    EXPECT_EQ(lit(paintInMode(doc, 200, 100, 0)), 0);
    const wxImage editor = paintInMode(doc, 200, 100, 1);
    EXPECT_GT(lit(editor), 200);
    // The frame in frame colour 0.
    EXPECT_EQ(editor.GetRed(10, 50), 191);
    EXPECT_EQ(empty->getHint(), "Double click to load an image");
}

TEST(GraphicImage, XmlKeepsMarginsFlagsAndFileName) {
    auto image = imageAt(framePicture(), CRectD(0, 0, 40, 40));
    // Four different margins make a mixed-up order visible: the bottom one is the last argument
    // and must come back as 4.
    image->setScaleMargins(CScaleMargins(1, 2, 3, 4));
    image->setNoScale(true);
    image->setFileName(wxFileName("/nonexistent/frame.png"));
    wxXmlNode node(wxXML_ELEMENT_NODE, "image");
    image->writeXml(&node, vesk::create<CBase64Resources>().get());
    EXPECT_EQ(node.GetAttribute("noscale"), "true");
    EXPECT_EQ(node.GetAttribute("filename"), "/nonexistent/frame.png");
    EXPECT_EQ(xml::findChild(&node, "attachment-bitmap")->GetAttribute("extension"), "jpg");
    auto back = vesk::create<CGraphicImage>();
    back->readXml(&node, vesk::create<CBase64Resources>().get());
    // The path names no file, so the bitmap can come back only from the attachment stored in the
    // XML.
    ASSERT_TRUE(back->getBitmap());
    EXPECT_EQ(back->getBitmap()->GetSize(), wxSize(40, 40));
    EXPECT_EQ(back->getScaleMargins().bottom, 4);
    EXPECT_TRUE(back->isNoScale());
    EXPECT_FALSE(back->getFileName().IsOk());

    auto fit = imageAt(alphaRamp(), CRectD(0, 0, 100, 100));
    // The bitmap is twice as wide as it is high, so inside the 100 x 100 box the width stays 100
    // and the height becomes 100 * 32 / 64 = 50.
    fit->fitSizeToBitmap();
    EXPECT_EQ(fit->getSize(), CPointD(100, 50));
    auto copy = vesk::P<CGraphicElement>(fit->clone());
    EXPECT_TRUE(copy->getType() == GT_IMAGE && !copy->isEmpty());
}

namespace {

// Returns the largest difference in a single channel, alpha included, over all pixels. The second
// image is read at the coordinates of the first, so it must be at least as large, and both need an
// alpha channel.
int largestDifference(const wxImage& a, const wxImage& b) {
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x) {
            worst = std::max({worst, std::abs(a.GetRed(x, y) - b.GetRed(x, y)), std::abs(a.GetGreen(x, y) - b.GetGreen(x, y)),
                              std::abs(a.GetBlue(x, y) - b.GetBlue(x, y)), std::abs(a.GetAlpha(x, y) - b.GetAlpha(x, y))});
        }
    return worst;
}

// The same picture moved by a hair off the whole pixels, which Cairo draws straight from the bitmap.
wxImage renderMovedByAHair(const wxBitmap& bitmap, CRectD rect, int w, int h) {
    auto doc = vesk::create<CGraphicDocument>();
    // The rectangle is a copy, so the caller's stays on whole pixels. A shift of 0.00001 is too
    // small to change the look but is enough to make the position fractional.
    rect.x += 1e-5;
    doc->addElement(imageAt(bitmap, rect));
    return render(doc, w, h);
}

}  // namespace

// An enlarged picture on whole pixels is scaled once and then copied: it looks as drawn straight, again
// at the next render, and follows a new size and a new bitmap.
TEST(GraphicImage, PictureScaledOnceLooksAsDrawnStraight) {
    auto doc = vesk::create<CGraphicDocument>();
    auto image = imageAt(alphaRamp(), CRectD(2, 3, 100, 50));
    doc->addElement(image);
    const wxImage first = render(doc, 110, 70);
    // The rectangle covers 5000 pixels. Requiring more than 3000 lit ones keeps two blank images
    // from passing as equal.
    EXPECT_GT(lit(first), 3000);
    EXPECT_LE(largestDifference(first, renderMovedByAHair(alphaRamp(), CRectD(2, 3, 100, 50), 110, 70)), 3);
    // The second render of an unchanged document must be identical to the first, whereas the
    // comparison with the other way of drawing allows a difference of 3.
    EXPECT_EQ(largestDifference(first, render(doc, 110, 70)), 0);
    image->setSize(80, 60);
    image->setCenter(60, 35);
    // The size 80 x 60 around (60, 35) starts at (60 - 40, 35 - 30), hence the rectangle (20, 5,
    // 80, 60). A scaled copy left over from the old size would fail here.
    EXPECT_LE(largestDifference(render(doc, 110, 70), renderMovedByAHair(alphaRamp(), CRectD(20, 5, 80, 60), 110, 70)), 3);
    // A new bitmap leaves the size of the element alone, so the square picture is stretched into
    // the same 80 x 60 rectangle.
    image->setBitmap(framePicture());
    EXPECT_LE(largestDifference(render(doc, 110, 70), renderMovedByAHair(framePicture(), CRectD(20, 5, 80, 60), 110, 70)), 3);
}
