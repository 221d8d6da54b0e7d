// A saved theme's preview pictures: where the design lands for each format, which elements each slot
// shows, placeholders replaced, and the opaque and transparent variants' alpha.
#include <gtest/gtest.h>

#include "graphics/Shape.h"
#include "graphics/TextElement.h"
#include "med/effects/ThemeThumbnails.h"
#include "med_test_support.h"

namespace {

using med::theme::CTheme;
using med::theme::CThumbnailCreator;

const wxRect kTarget(10, 10, 130, 66);

// 150 x 86, half of it see-through, so that the opaque pictures must make it whole.
wxBitmap background() {
    wxImage image(150, 86);
    image.SetRGB(wxRect(0, 0, 150, 86), 30, 60, 90);
    image.InitAlpha();
    for (int y = 0; y < 86; ++y)
        for (int x = 0; x < 150; ++x) image.SetAlpha(x, y, x < 75 ? 0 : 200);
    return wxBitmap(image, 32);
}

vesk::P<graphics::CGraphicShape> block(const graphics::CRectD& box, const wxColour& colour) {
    return vesk::adopt<graphics::CGraphicShape>(new graphics::CGraphicShape(box, wxPen(colour, 1), wxBrush(colour)));
}

// Left half red and untagged, right half blue with both category tags, and a title placeholder.
void fill(graphics::CGraphicDocument& doc, double height) {
    doc.addElement(block(graphics::CRectD(0, 0, 80, height), *wxRED));
    auto both = block(graphics::CRectD(80, 0, 80, height), *wxBLUE);
    both->addTag("med.CThemeCategory.logo");
    both->addTag("MED.CThemeCategory.TC_SUBTITLE");
    both->addTag("med.CThemeCategory.tc_subtitle");
    doc.addElement(both);
    auto text = vesk::adopt(new graphics::CGraphicText());
    text->setText("$$INSERTTITLE$$", false);
    doc.addElement(text);
}

wxImage imageOf(const wxBitmap* bitmap) {
    EXPECT_NE(bitmap, nullptr);
    return bitmap ? bitmap->ConvertToImage() : wxImage();
}

bool near(const wxImage& image, int x, int y, const wxColour& colour) {
    return std::abs(image.GetRed(x, y) - colour.Red()) < 40 && std::abs(image.GetGreen(x, y) - colour.Green()) < 40 &&
           std::abs(image.GetBlue(x, y) - colour.Blue()) < 40;
}

TEST(ThemeThumbnails, TheDesignIsFittedAndCentredInTheTarget) {
    CThumbnailCreator creator(kTarget, background());
    struct Case {
        double aspect;
        wxRect placed;
    } cases[] = {{4.0 / 3.0, wxRect(31, 10, 88, 66)}, {16.0 / 9.0, wxRect(16, 10, 118, 66)}};
    for (const Case& c : cases) {
        EXPECT_EQ(creator.placement(c.aspect), c.placed) << c.aspect;
        auto doc = vesk::adopt(new graphics::CGraphicDocument());
        const double height = int(160 / c.aspect);
        doc->setContentBox(graphics::CRectD(0, 0, 160, height));
        doc->addElement(block(graphics::CRectD(0, 0, 160, height), *wxRED));
        auto pictures = creator.renderThumbnails(doc, c.aspect);
        const wxImage opaque = imageOf(pictures.first.get()), clear = imageOf(pictures.second.get());
        ASSERT_EQ(opaque.GetSize(), wxSize(150, 86));
        ASSERT_EQ(clear.GetSize(), wxSize(150, 86));
        ASSERT_TRUE(clear.HasAlpha());
        const wxRect p = c.placed;
        // Inside the placed rectangle the design, a pixel beside it the background (opaque) or nothing.
        for (const wxPoint& inside : {wxPoint(p.x + 3, p.y + 3), wxPoint(p.GetRight() - 3, p.GetBottom() - 3)}) {
            EXPECT_TRUE(near(opaque, inside.x, inside.y, *wxRED)) << c.aspect << " " << inside.x << "," << inside.y;
            EXPECT_TRUE(near(clear, inside.x, inside.y, *wxRED)) << c.aspect;
            EXPECT_GT(clear.GetAlpha(inside.x, inside.y), 200) << c.aspect;
        }
        for (const wxPoint& outside : {wxPoint(p.x - 2, p.y + 20), wxPoint(p.GetRight() + 2, p.y + 20), wxPoint(5, 5)}) {
            EXPECT_TRUE(near(opaque, outside.x, outside.y, wxColour(30, 60, 90))) << c.aspect << " " << outside.x;
            EXPECT_EQ(clear.GetAlpha(outside.x, outside.y), 0) << c.aspect << " " << outside.x;
        }
        // Opaque throughout, also where the background was see-through.
        ASSERT_TRUE(opaque.HasAlpha());
        const unsigned char* alpha = opaque.GetAlpha();
        EXPECT_TRUE(std::all_of(alpha, alpha + 150 * 86, [](unsigned char a) { return a == 255; })) << c.aspect;
    }
}

TEST(ThemeThumbnails, EachSlotShowsItsPartOfTheDesign) {
    CTheme theme;
    fill(*theme.getFormat(0)->getDocument(), 120);
    CThumbnailCreator creator(kTarget, background());
    creator.createThemeThumbnails(theme);

    for (int f = 0; f < 2; ++f)
        for (int slot = 0; slot < 3; ++slot) {
            EXPECT_NE(theme.getFormat(f)->getThumbnail(slot), nullptr) << f << slot;
            EXPECT_NE(theme.getFormat(f)->getTransparentThumbnail(slot), nullptr) << f << slot;
        }
    const wxPoint left(31 + 15, 40), right(31 + 88 - 15, 40);
    struct Case {
        int slot;
        bool red, blue;
    } cases[] = {{0, true, true}, {1, false, true}, {2, false, true}};
    auto format = theme.getFormat(0);
    for (const Case& c : cases) {
        const wxImage clear = imageOf(format->getTransparentThumbnail(c.slot));
        const wxImage opaque = imageOf(format->getThumbnail(c.slot));
        EXPECT_EQ(clear.GetAlpha(left.x, left.y) > 200, c.red) << c.slot;
        EXPECT_EQ(near(clear, right.x, right.y, *wxBLUE) && clear.GetAlpha(right.x, right.y) > 200, c.blue) << c.slot;
        // Where nothing is drawn the opaque picture shows the grey box.
        if (!c.red) {
            EXPECT_EQ(opaque.GetRed(left.x, left.y), opaque.GetBlue(left.x, left.y)) << c.slot;
            EXPECT_GE(opaque.GetRed(left.x, left.y), 210) << c.slot;
        }
    }
    // The 16:9 format had no document: its pictures are the empty box and nothing.
    const wxImage empty = imageOf(theme.getFormat(1)->getTransparentThumbnail(0));
    EXPECT_EQ(empty.GetAlpha(75, 43), 0);
    const wxImage box = imageOf(theme.getFormat(1)->getThumbnail(0));
    EXPECT_EQ(box.GetRed(75, 10), 255);
    EXPECT_LT(box.GetRed(75, 74), 215);

    // The document keeps the replaced texts.
    auto* text = dynamic_cast<graphics::CGraphicText*>(format->getDocument()->getElement(2).get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getPlainText(), "Click here to edit title");
}

}  // namespace

MED_TEST_MAIN("med_themethumbnails_test")
