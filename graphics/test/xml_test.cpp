// Value texts of graphic XML, enumeration texts and the small shared helpers.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>

#include <clocale>
#include <memory>

#include "graphics/Helpers.h"
#include "graphics/WXError.h"
#include "graphics/Xml.h"
#include "graphics_test_support.h"

using namespace graphics;

namespace {

// Registering from a static initialiser puts the environment in place before main runs the tests.
// gtest owns the object and deletes it, so the pointer kept here must not be deleted.
const auto* const g_wx = ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_xml_test"));

// Switches the C runtime to German (decimal comma, metric) for one test.
class GermanLocale {
public:
    // setlocale returns null and leaves the locale as it was when the German one is not installed.
    // The test must therefore ask ok() before it expects a comma.
    GermanLocale() {
        m_ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    // The locale belongs to the whole process, so it has to go back even when an ASSERT leaves the
    // test early. GraphicsHelpers below expects "2.50" with a point and would fail if the comma
    // stayed.
    ~GermanLocale() { std::setlocale(LC_ALL, "C"); }
    bool ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// A detached node owned by the caller. Children appended to it are deleted with it, so pointers to
// them end with the test.
std::unique_ptr<wxXmlNode> element() { return std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "e"); }

}  // namespace

TEST(GraphicsXml, DoublesAreWrittenWithAPointUnderEveryLocale) {
    GermanLocale german;
    if (!german.ok()) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    // Proves that the locale took effect. With a point here, the checks below would say nothing
    // about the comma.
    ASSERT_EQ(getDecimalPoint(), ",");
    auto node = element();
    struct Case {
        double value;
        // Six significant digits are kept, so 1234567 becomes 1.23457e+06 and loses its last
        // digit.
        const char* text;
    } cases[] = {{0.1, "0.1"}, {1234567, "1.23457e+06"}, {2.5, "2.5"}, {-0.000012, "-1.2e-05"}};
    for (const Case& c : cases) {
        // The attribute is not deleted between writes. GetAttribute returns the first match, so
        // the check holds only if writeDouble replaces the earlier value.
        xml::writeDouble(node.get(), "v", c.value);
        EXPECT_EQ(node->GetAttribute("v"), c.text);
    }
    struct Read {
        const char* text;
        bool ok;
        // Both separators are read alike. Refused texts, among them nan, inf and the overflowing
        // 1e999, set the output to 0 instead of leaving it alone.
        double value;
    } reads[] = {{"1,5", true, 1.5}, {"1.5", true, 1.5}, {"abc", false, 0}, {"nan", false, 0},
                 {"inf", false, 0},  {"1e999", false, 0}, {"-2", true, -2}};
    for (const Read& r : reads) {
        // AddAttribute appends without looking for the same name, so the old value has to go first
        // or it would be found again.
        node->DeleteAttribute("v");
        node->AddAttribute("v", r.text);
        double out = 7;
        EXPECT_EQ(xml::readDouble(node.get(), "v", &out), r.ok) << r.text;
        EXPECT_EQ(out, r.value) << r.text;
    }
    node->DeleteAttribute("v");
    node->AddAttribute("v", "");
    // An empty attribute differs from a bad one: the read fails too, but the 7 stays, where "abc"
    // gives 0.
    double out = 7;
    EXPECT_FALSE(xml::readDouble(node.get(), "v", &out));
    EXPECT_EQ(out, 7);
    EXPECT_EQ(formatNumber(2.5, 1, 2), "2,50");
    EXPECT_EQ(getMeasurementSystem(), 1);
    // 25 is shown as a tenth of itself, and with one decimal where formatNumber above pads 2.5 to
    // two.
    EXPECT_EQ(formatLength(25, false, 1, 2), "2,5");
}

TEST(GraphicsXml, ScalarsAndCompoundValues) {
    auto node = element();
    struct BoolCase {
        const char* text;
        bool value;
    } bools[] = {{"TRUE", true}, {"true", true}, {"1", false}, {"yes", false}};
    for (const BoolCase& b : bools) {
        node->DeleteAttribute("b");
        node->AddAttribute("b", b.text);
        // Starts as the opposite of the expected value, so a read that stores nothing is noticed.
        // The result repeats the value read, so false does not tell a failed read from a stored
        // false.
        bool out = !b.value;
        EXPECT_EQ(xml::readBool(node.get(), "b", &out), b.value);
        EXPECT_EQ(out, b.value);
    }
    int i = 5;
    EXPECT_FALSE(xml::readInt(node.get(), "missing", &i));
    EXPECT_EQ(i, 5);
    // A failed read can still change the output: the leading digits 12 are stored although the
    // result is false. Callers who want to keep their default must test the result.
    node->AddAttribute("i", "12abc");
    EXPECT_FALSE(xml::readInt(node.get(), "i", &i));
    EXPECT_EQ(i, 12);
    node->DeleteAttribute("i");
    node->AddAttribute("i", "99999999999");
    EXPECT_FALSE(xml::readInt(node.get(), "i", &i));
    node->AddAttribute("big", "x9");
    int64_t big = 0;
    // Unlike readInt, the 64-bit reader reports bad text by throwing.
    EXPECT_THROW(xml::readInt64(node.get(), "big", &big), vesk::CParseError);

    xml::writeString(node.get(), "s", "text");
    // Writing an empty text removes the attribute that the line before has set.
    xml::writeString(node.get(), "s", "");
    EXPECT_FALSE(node->HasAttribute("s"));

    // This element has only a red attribute and comes before the blue one. The look-up ignores
    // case and takes this one, and the absent channels, alpha included, are read as 0.
    wxXmlNode* red = xml::appendElement(node.get(), "Colour");
    red->AddAttribute("red", "255");
    xml::writeColour(node.get(), "colour", *wxBLUE);
    wxColour c;
    ASSERT_TRUE(xml::readColour(node.get(), "COLOUR", &c));
    EXPECT_EQ(c, wxColour(255, 0, 0, 0));

    xml::writeFont(node.get(), "font", wxFont(wxFontInfo(14).FaceName("Arial").Bold().Italic().Underlined()));
    wxFont font;
    ASSERT_TRUE(xml::readFont(node.get(), "font", &font));
    const wxXmlNode* fontNode = xml::findChild(node.get(), "font");
    // Weight and style are stored as the numbers 92 and 93, and readFont has to turn these back
    // into the wx constants checked below.
    EXPECT_EQ(fontNode->GetAttribute("weight"), "92");
    EXPECT_EQ(fontNode->GetAttribute("style"), "93");
    EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_EQ(font.GetPointSize(), 14);
    EXPECT_TRUE(font.GetUnderlined());

    xml::writePen(node.get(), "pen", wxPen(wxColour(1, 2, 3), 4, wxPENSTYLE_DOT));
    wxPen pen;
    ASSERT_TRUE(xml::readPen(node.get(), "pen", &pen));
    EXPECT_EQ(pen.GetWidth(), 4);
    EXPECT_EQ(pen.GetStyle(), wxPENSTYLE_DOT);
    EXPECT_EQ(pen.GetColour(), wxColour(1, 2, 3));

    // One element is read both as a pen and as a brush. An unknown style falls back to solid and a
    // negative width to 0, and the reads still succeed.
    wxXmlNode* odd = xml::appendElement(node.get(), "odd");
    odd->AddAttribute("style", "4242");
    odd->AddAttribute("width", "-3");
    ASSERT_TRUE(xml::readPen(node.get(), "odd", &pen));
    EXPECT_EQ(pen.GetStyle(), wxPENSTYLE_SOLID);
    EXPECT_EQ(pen.GetWidth(), 0);
    wxBrush brush;
    ASSERT_TRUE(xml::readBrush(node.get(), "odd", &brush));
    EXPECT_EQ(brush.GetStyle(), wxBRUSHSTYLE_SOLID);

    CScaleMargins margins(1, 2, 3, 4);
    margins.bottomFactor = 0.25;
    xml::writeScaleMargins(node.get(), "m", margins);
    CScaleMargins back;
    ASSERT_TRUE(xml::readScaleMargins(node.get(), "m", &back));
    EXPECT_EQ(back.left, 1);
    EXPECT_EQ(back.bottom, 4);
    EXPECT_EQ(back.bottomFactor, 0.25);
    CRectD rect;
    EXPECT_FALSE(xml::readRectD(node.get(), "none", &rect));
}

TEST(GraphicsXml, EnumerationTextsAndTheirErrors) {
    EXPECT_EQ(CircleTypeFromXml("CONVEX"), 0);
    EXPECT_EQ(CircleTypeFromXml("concav"), 1);
    try {
        // Only "concav" without the final e is a known text, so this call must throw. FAIL() is
        // reached when it does not, and it ends the test.
        CircleTypeFromXml("concave");
        FAIL();
    } catch (const wxutil::CWXError& e) {
        EXPECT_EQ(e.getMessage(), "CircleTypeFromXml. Unknwown type:concave");
        EXPECT_STREQ(e.what(), "CircleTypeFromXml. Unknwown type:concave");
    }
    EXPECT_THROW(CircleTypeToXml(2), wxutil::CWXError);
    EXPECT_EQ(ArrangeTypeToStr(4), "Fit to (Vertical)");
    EXPECT_THROW(ArrangeTypeToStr(6), wxutil::CWXError);
}

TEST(GraphicsHelpers, ColoursAnglesAndTexts) {
    // 255 * 0.299 = 76.2, stored as 76 in all three channels.
    EXPECT_EQ(toGrey(wxColour(255, 0, 0), 0.299, 0.587, 0.114, 255), wxColour(76, 76, 76));
    wxColour parsed;
    EXPECT_TRUE(colourFromText("rgb(1, 2, 3)", &parsed));
    EXPECT_EQ(parsed, wxColour(1, 2, 3));
    EXPECT_TRUE(colourFromText(colourToText(*wxRED), &parsed));
    EXPECT_EQ(parsed, *wxRED);
    EXPECT_TRUE(colourFromText("#0A0b0C", &parsed));
    // A digit that is not hexadecimal, a wrong length, an empty text and an unknown name are each
    // refused.
    for (const char* bad : {"#zz0000", "#12", "", "no such colour"}) EXPECT_FALSE(colourFromText(bad, &parsed)) << bad;
    // 250 * 1.2 = 300 is capped at 255, while 100 and 50 become 120 and 60.
    EXPECT_EQ(scaleColour(wxColour(250, 100, 50), 1.2), wxColour(255, 120, 60));
    // The pair fits an angle cut to whole degrees: -90.5 becomes -90, and 89.9 becomes 89.
    // Rounding would accept both.
    EXPECT_TRUE(isRightAngle(-90.5));
    EXPECT_FALSE(isRightAngle(89.9));
    // The angle is given as a positive turn: -90 degrees comes back as 270.
    EXPECT_NEAR(angleOfLine({0, 0}, {0, -1}), 3 * M_PI / 2, 1e-12);
    // The sizes act as diameters: two discs of 10 touch at a distance of 5 + 5 = 10, and touching
    // is no overlap.
    EXPECT_TRUE(discsOverlap({0, 0}, 10, {9.99, 0}, 10));
    EXPECT_FALSE(discsOverlap({0, 0}, 10, {10, 0}, 10));
    // The turn is about the centre (50, 5). At 90 degrees the rectangle covers x 45 to 55 and y
    // -45 to 55, which takes in (50, 40); unturned it ends at y = 10.
    EXPECT_TRUE(rotatedRectContains(CRectD(0, 0, 100, 10), 90, {50, 40}));
    EXPECT_FALSE(rotatedRectContains(CRectD(0, 0, 100, 10), 0, {50, 40}));
    EXPECT_EQ(formatNumber(2.5, 1, 2), "2.50");
    EXPECT_EQ(formatNumber(2.5, 0, 2), "2.500000");
    double out = 0;
    EXPECT_TRUE(parseNumber("150", &out, 0, 100));
    EXPECT_EQ(out, 100);
    // 150 was cut to 100 above, yet -5 passes unchanged: the -1 given here does not act as a lower
    // bound.
    EXPECT_TRUE(parseNumber("-5", &out, -1, 100));
    EXPECT_EQ(out, -5);

    wxMenu menu;
    appendSeparatorOnce(&menu);
    appendSeparatorOnce(&menu);
    EXPECT_EQ(menu.GetMenuItemCount(), 1u);
    wxMenuItem* item = appendMenuItemWithShortcut(&menu, 7, "Open", "Ctrl+O", wxNullBitmap);
    EXPECT_EQ(item->GetItemLabel(), "Open\tCtrl+O");

    wxBitmap plain(4, 3, 24);
    wxBitmap mask(4, 3, 24);
    {
        // The inner scope destroys the DC, which releases the bitmap, before the mask is read.
        wxMemoryDC dc(mask);
        dc.SetBackground(wxBrush(wxColour(200, 0, 0)));
        dc.Clear();
    }
    std::unique_ptr<wxBitmap> alpha(makeAlphaBitmap(plain, mask, 100));
    const wxImage image = alpha->ConvertToImage();
    ASSERT_TRUE(image.HasAlpha());
    // (3, 2) is the last pixel of the 4 x 3 bitmap, so the whole area must have been filled. A
    // mask red of 200 with the argument 100 gives alpha 100, not 200.
    EXPECT_EQ(image.GetAlpha(3, 2), 100);
}
