// The graphics skin manager: art bitmaps and their caches, key caps, styled text, the style sheet.
#include <gtest/gtest.h>

#include <cstdlib>

#include "graphics/SkinManager.h"
#include "graphics/TextWrapper.h"
#include "graphics/WXError.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Checks the skin manager through what its callers get back: bitmap pointers, pixels, colours and
// text attributes. Equal pointers prove a cache hit, while image tests read the pixels themselves.
// The art tests start from a manager with its art folder already set; the language test swaps a
// global language source and then restores it. The environment is registered during static
// initialisation, before the tests run, and googletest takes ownership of it.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_skinmanager_test"));

// DirName reads the whole string as a directory; the plain wxFileName constructor would take the
// last part for a file name.
vesk::P<CSkinManager> managerWithArt() {
    auto manager = vesk::create<CSkinManager>();
    manager->setArtFolder(wxFileName::DirName(graphics::test::artFolder()));
    return manager;
}

}  // namespace

TEST(SkinManager, BitmapsAreCachedPerKey) {
    auto manager = managerWithArt();
    wxBitmap* enabled = manager->getBitmap("arrows_left.png", true);
    // The enabled flag is part of the cache key, so one file name yields two distinct bitmaps.
    wxBitmap* disabled = manager->getBitmap("arrows_left.png", false);
    ASSERT_TRUE(enabled);
    ASSERT_TRUE(disabled);
    EXPECT_NE(enabled, disabled);
    EXPECT_EQ(manager->getBitmap("arrows_left.png", true), enabled);
    // Arrow 0 resolves to the same cache entry as the file name; index 4 has no arrow and gives
    // null.
    EXPECT_EQ(manager->getArrowBitmap(0), enabled);
    EXPECT_EQ(manager->getArrowBitmap(4), nullptr);
    EXPECT_EQ(manager->getBitmap("missing.png", true), nullptr);

    // A size of -1 by -1 falls back to 16 by 16.
    wxBitmap* icon = manager->getElementTypeIcon(GT_TEXT_CIRCLE, -1, -1);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->GetSize(), wxSize(16, 16));
    wxBitmap* big = manager->getElementTypeIcon(GT_IMAGE, 32, 24);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->GetSize(), wxSize(32, 24));
    for (const char* name : {"22x22_ClickText.png", "22x22_ClickImage.png", "16x16_Fit.png"})
        EXPECT_TRUE(manager->getBitmap(name, true)) << name;

    wxBitmap* cap = manager->getBitmap("KEY_SHIFT", true);
    ASSERT_TRUE(cap);
    EXPECT_TRUE(cap->GetMask() || cap->ConvertToImage().HasMask());
    EXPECT_EQ(manager->getFrameColour(2), wxColour(0, 0, 0));
    EXPECT_EQ(manager->getFrameColour(0), wxColour(191, 191, 191));
    EXPECT_TRUE(manager->getCursor(6));
    EXPECT_EQ(manager->getCursor(28), nullptr);
}

TEST(SkinManager, ShapeIconsAreDrawnInTheIconColoursAndCached) {
    auto manager = managerWithArt();
    manager->setShapeIconLineColour(wxColour(0, 0, 255));
    manager->setShapeIconFillColour(wxColour(255, 0, 0));
    wxBitmap* shape = manager->getElementTypeIcon(GT_SHAPE, 20, 16);
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->GetSize(), wxSize(20, 16));
    // The GT_SHAPE icon shares its cache entry with shape type 1 of the same size.
    EXPECT_EQ(manager->getShapeBitmap(20, 16, 1, wxString()), shape);
    wxBitmap* ellipse = manager->getShapeBitmap(20, 16, 2, wxString());
    ASSERT_TRUE(ellipse);
    EXPECT_NE(ellipse, shape);
    // The fill stands in the middle; the ellipse leaves its corners empty.
    wxImage image = ellipse->ConvertToImage();
    // Point (10, 8) is the middle of the 20 by 16 icon, so it shows the red fill and not the blue
    // line.
    EXPECT_GT(image.GetRed(10, 8), 200);
    EXPECT_LT(image.GetBlue(10, 8), 60);
    ASSERT_TRUE(image.HasAlpha());
    EXPECT_EQ(image.GetAlpha(0, 0), 0);
}

TEST(SkinManager, StyledTextShrinksThenWraps) {
    auto manager = managerWithArt();
    try {
        // Styles 1 and 2 are used below; 3 is refused by an exception. FAIL returns from the test
        // and does not throw, so the catch cannot swallow it.
        manager->GetStyledText("x", 3, 100);
        FAIL();
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(e.getMessage(), "CSkinManager.GetStyledText: Unknown style");
    }
    wxBitmap* wide = manager->GetStyledText("Double click to edit!", 1, 400);
    ASSERT_TRUE(wide);
    EXPECT_EQ(manager->GetStyledText("Double click to edit!", 1, 400), wide);
    const wxImage image = wide->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    wxBitmap* narrow = manager->GetStyledText("Double click to edit!", 2, 40);
    ASSERT_TRUE(narrow);
    // Narrower and taller together show that the text went onto more lines.
    EXPECT_LT(narrow->GetWidth(), wide->GetWidth());
    EXPECT_GT(narrow->GetHeight(), wide->GetHeight());
}

TEST(SkinManager, BasicStyleFollowsTheLanguage) {
    setLanguageIdSource([] { return wxString("ja-JP"); });
    auto japanese = vesk::create<CSkinManager>();
    const wxRichTextAttr ja = japanese->getBasicStyle();
    EXPECT_EQ(ja.GetFontFaceName(), "MS Gothic");
    EXPECT_EQ(ja.GetFontSize(), 20);
    EXPECT_EQ(ja.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(ja.GetTextColour(), *wxBLACK);
    // The source is global, so it is reset before the second manager is created; otherwise that
    // one would be Japanese too.
    setLanguageIdSource(nullptr);
    auto other = vesk::create<CSkinManager>();
    EXPECT_EQ(other->getBasicStyle().GetFontSize(), 10);
    EXPECT_FALSE(other->canStoreBasicStyle());
    std::unique_ptr<wxRichTextBuffer> buffer(other->createBuffer(nullptr));
    EXPECT_EQ(buffer->GetBasicStyle().GetFontSize(), 10);
    EXPECT_TRUE(other->getStyleSheet()->FindListStyle("Numbered List 1"));
    EXPECT_TRUE(other->getStyleSheet()->FindCharacterStyle("Red Bold"));
}

TEST(TextWrapper, BreaksAtDelimitersAndKeepsLineBreaks) {
    CTextWrapper wrapper(wxFont(wxFontInfo(12).FaceName("Arial")));
    // The limit is measured with the wrapper's own DC, so the test does not depend on the font's
    // metrics. It fits "alpha " exactly, trailing space included.
    const int first = wrapper.getDC().GetTextExtent("alpha ").GetWidth();
    EXPECT_EQ(wrapper.wrap("alpha beta", first), "alpha \nbeta");
    // A word wider than the limit is not split; the break goes before it, even at the start of the
    // text.
    EXPECT_EQ(wrapper.wrap("unbreakable", 5), "\nunbreakable");
    EXPECT_EQ(wrapper.wrap("a\nb", 1000), "a\nb");
    const int ab = wrapper.getDC().GetTextExtent("ab-").GetWidth();
    // The hyphen stays on the line it ends, and the measured width starts again after an existing
    // line break.
    EXPECT_EQ(wrapper.wrap("ab-cd\nab-cd", ab), "ab-\ncd\nab-\ncd");
}
