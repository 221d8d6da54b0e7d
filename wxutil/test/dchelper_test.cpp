// Text shortening and wrapping measured on the helper's DC, font runs, and text bitmaps.
#include <gtest/gtest.h>

#include <string>

#include <wx/dcmemory.h>
#include <wx/settings.h>

#include "wxutil/DCHelper.h"
#include "wxutil_test_support.h"

using namespace wxutil;

namespace {

std::string s(const wxString& text) { return text.utf8_string(); }

struct Helper : ::testing::Test {
    vesk::P<CDCHelper> helper = vesk::create<CDCHelper>();
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int width(const wxString& text) {
        helper->getDC().SetFont(font);
        return helper->getDC().GetTextExtent(text).GetWidth();
    }
};

std::string runs(const vesk::P<CDCStyle>& style) {
    std::string out;
    for (vesk::P<CDCStyleItem> run = style->getHead(); run; run = run->next)
        out += std::to_string(run->start) + ":" + std::to_string(run->length) + (run->hasFont ? "f" : "") + " ";
    return out;
}

}  // namespace

TEST_F(Helper, EllipsizesOnlyTheLastLine) {
    const wxString two = "abc\nabcdefg";
    const int partial = width("abcd...") + 1;
    wxString shortened = helper->ellipsizeText(two, partial, font);
    EXPECT_TRUE(shortened.StartsWith("abc\n")) << s(shortened);
    EXPECT_TRUE(shortened.EndsWith("...")) << s(shortened);
    EXPECT_LE(width(shortened.AfterLast('\n')), partial);

    const struct {
        wxString text;
        int maxWidth;
        std::string expected;
    } cases[] = {
        {"abcdefg", width("abcdefg"), "abcdefg"},   // fits
        {"abcdefg", 0, ""},                          // no room at all
        {"abcdefg", -5, ""},
        {"abcdefg", width("ab...") - 1, "abcdefg"},  // one letter would remain: left whole
        {"", 10, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(s(helper->ellipsizeText(c.text, c.maxWidth, font)), c.expected) << s(c.text);
}

TEST_F(Helper, WrapsAfterTheBlankAndBreaksLongWords) {
    const int twoWords = width("one two ");
    EXPECT_EQ(s(helper->wrapText("one two six", twoWords, font)), "one two \nsix");
    EXPECT_EQ(s(helper->wrapText("one\ntwo", 1000, font)), "one\ntwo");
    wxString broken = helper->wrapText("abcdef", width("abc"), font);
    EXPECT_EQ(s(broken), "abc\ndef");
    EXPECT_TRUE(helper->wrapText("ab", 0, font).StartsWith("\n"));
}

TEST_F(Helper, FontRunsSplitAndMerge) {
    auto style = vesk::create<CDCStyle>();
    style->setFont(3, 4, font.Bold());
    EXPECT_EQ(runs(style), "0:3 3:4f 7:-1 ");
    style->setFont(3, 4, font.Italic());
    EXPECT_EQ(runs(style), "0:3 3:4f 7:-1 ");
    EXPECT_TRUE(style->getHead()->next->font.GetStyle() == wxFONTSTYLE_ITALIC);
    style->setFont(0, 2, font.Bold());
    EXPECT_EQ(runs(style), "0:2f 2:1 3:4f 7:-1 ");

    wxBitmap target(200, 100);
    wxMemoryDC dc(target);
    wxSize plain = helper->drawTextLines(dc, "ab\ncd", 0, 0, font, true);
    EXPECT_GT(plain.GetHeight(), helper->drawTextLines(dc, "ab", 0, 0, font, true).GetHeight());
    auto lines = vesk::create<CDCStyle>();
    wxSize styled = helper->drawStyledText(dc, "ab\ncd", 5, 5, lines, false);
    EXPECT_EQ(styled.GetHeight(), plain.GetHeight());
}

TEST_F(Helper, TextBitmapsKeepTheirAlphaLimitAndImagesScale) {
    wxBitmap* bitmap = createTextBitmap(font, *wxRED, 128, "Hello\nWorld");
    ASSERT_TRUE(bitmap->IsOk());
    wxImage image = bitmap->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    int maxAlpha = 0;
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); ++i) maxAlpha = std::max(maxAlpha, int(image.GetAlpha()[i]));
    EXPECT_EQ(maxAlpha, 128);
    delete bitmap;

    wxBitmap* halo = createHaloTextBitmap(font, 255, "Hi");
    EXPECT_GT(halo->GetWidth(), 2);
    delete halo;
    wxBitmap* empty = createTextBitmap(font, *wxRED, 255, "");
    EXPECT_FALSE(empty->IsOk());
    delete empty;

    wxBitmap *text = nullptr, *glow = nullptr;
    createGlowTextBitmaps(font, "Glow", *wxWHITE, *wxBLUE, 2.0, text, glow);
    ASSERT_TRUE(text && glow);
    EXPECT_EQ(text->GetWidth(), glow->GetWidth());
    delete text;
    delete glow;

    wxImage square(10, 10);
    square.SetRGB(wxRect(0, 0, 10, 10), 10, 20, 30);
    wxBitmap* rounded = roundBitmapCorners(wxBitmap(square), 4.0);
    wxImage corners = rounded->ConvertToImage();
    EXPECT_EQ(corners.GetAlpha(0, 0), 0);
    EXPECT_EQ(corners.GetAlpha(5, 5), 255);
    delete rounded;

    helper->scaleImage(square, wxSize(20, 5));
    EXPECT_EQ(square.GetSize(), wxSize(20, 5));
    EXPECT_EQ(square.GetRed(19, 4), 10);
    EXPECT_EQ(square.GetAlpha(0, 0), 255);
}

WXUTIL_TEST_MAIN("wxutil_dchelper_test")
