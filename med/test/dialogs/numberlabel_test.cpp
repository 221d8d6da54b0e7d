// The timeline's kept number labels against drawing them afresh: same pixels whatever the number, font,
// colour, skin and background, and a change of any of them shows at the next paint.
#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "med/services/SkinManager.h"
#include "med/timeline/NumberLabel.h"
#include "med/timeline/RenderingHelpers.h"
#include "med_test_support.h"

using namespace med;

namespace {

namespace fs = std::filesystem;

// A skin folder whose counter plate is one colour, its corners see-through, its inside at that opacity.
fs::path plateSkin(const fs::path& folder, const wxColour& colour, unsigned char opacity) {
    fs::create_directories(folder);
    wxImage image(20, 12);
    image.SetRGB(wxRect(0, 0, 20, 12), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) image.SetAlpha(x, y, (x < 2 || x > 17) && (y < 2 || y > 9) ? 0 : opacity);
    image.SaveFile((folder / "timeline_counter_bg.png").string(), wxBITMAP_TYPE_PNG);
    return folder;
}

wxImage paint(const wxColour& background, const std::function<void(wxDC&)>& draw) {
    wxBitmap target(160, 70, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        draw(dc);
    }
    return target.ConvertToImage();
}

// The largest difference of one channel between two pictures of the same size.
int largestDifference(const wxImage& a, const wxImage& b) {
    int largest = 0;
    const unsigned char *p = a.GetData(), *q = b.GetData();
    for (size_t i = 0; i < size_t(a.GetWidth()) * size_t(a.GetHeight()) * 3; ++i)
        largest = std::max(largest, std::abs(int(p[i]) - int(q[i])));
    return largest;
}

// Pixels within the tolerance of the colour on every channel.
int countColour(const wxImage& image, const wxColour& colour, int tolerance = 0) {
    int count = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            count += std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
                     std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
                     std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance;
    return count;
}

class NumberLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "numberlabel_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        CSkinManager::resetSkinFileIndex();
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }
    fs::path m_folder;
};

}  // namespace

// One label object, drawn again and again as the cases change, always matches a fresh drawNumberLabel
// at the point the text ends, and leaves the same font and text colour on the DC.
TEST_F(NumberLabelTest, KeptLabelsMatchFreshlyDrawnOnesAsTheyChange) {
    const fs::path opaque = plateSkin(m_folder / "opaque", wxColour(250, 220, 40), 255);
    const fs::path faint = plateSkin(m_folder / "faint", wxColour(40, 60, 230), 120);
    const wxFont small(wxFontInfo(9)), large(wxFontInfo(20).Bold());
    const struct {
        const fs::path* skin;
        int number;
        const wxFont* font;
        wxColour colour, background;
    } cases[] = {
        {&opaque, 7, &small, *wxBLACK, *wxWHITE},          {&opaque, 7, &small, *wxBLACK, *wxWHITE},
        {&opaque, 123, &small, *wxBLACK, *wxWHITE},        {&opaque, 123, &large, *wxBLACK, *wxWHITE},
        {&opaque, 123, &large, wxColour(220, 0, 0), *wxWHITE}, {&faint, 123, &large, wxColour(220, 0, 0), *wxWHITE},
        {&faint, 123, &large, wxColour(220, 0, 0), wxColour(30, 30, 30)}, {&faint, 9999, &small, *wxWHITE, *wxBLACK},
        {&opaque, 9999, &small, *wxWHITE, *wxBLACK},
    };
    CNumberLabel label;
    vesk::P<CSkinManager> skin;
    const fs::path* skinFolder = nullptr;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.number) + " at " + std::to_string(c.font->GetPointSize()) + " in " +
                     c.colour.GetAsString().ToStdString() + " over " + c.skin->filename().string());
        if (skinFolder != c.skin) {
            CSkinManager::resetSkinFileIndex();
            skin = vesk::create<CSkinManager>(wxFileName::DirName(c.skin->string()), wxFileName());
            skinFolder = c.skin;
        }
        test::ScopedGlobal<CSkinManager> global(skin);
        const wxPoint end(120, 50);
        wxFont fontLeft;
        wxColour colourLeft;
        const wxImage kept = paint(c.background, [&](wxDC& dc) {
            dc.SetFont(wxFontInfo(30));
            dc.SetTextForeground(*wxGREEN);
            label.draw(dc, c.number, *c.font, c.colour, end);
            fontLeft = dc.GetFont();
            colourLeft = dc.GetTextForeground();
        });
        const wxImage fresh = paint(c.background, [&](wxDC& dc) {
            const wxString text = wxString::Format("%i", c.number);
            drawNumberLabel(dc, text, *c.font, c.colour, end - numberLabelExtent(dc, text, *c.font));
        });
        EXPECT_LE(largestDifference(kept, fresh), 2);
        EXPECT_GT(countColour(kept, c.colour, 60), 3);
        EXPECT_EQ(colourLeft, c.colour);
        EXPECT_EQ(fontLeft.GetPointSize(), c.font->GetPointSize());
    }
}

// A label object keeps its picture for one skin manager only: a new skin's plate shows at once.
TEST_F(NumberLabelTest, ANewSkinBringsItsOwnPlate) {
    const wxColour yellow(250, 220, 40), blue(40, 60, 230);
    const fs::path first = plateSkin(m_folder / "first", yellow, 255);
    const fs::path second = plateSkin(m_folder / "second", blue, 255);
    CNumberLabel label;
    for (const auto& [folder, shown, gone] : {std::tuple{&first, yellow, blue}, std::tuple{&second, blue, yellow}}) {
        CSkinManager::resetSkinFileIndex();
        test::ScopedGlobal<CSkinManager> global(
            vesk::create<CSkinManager>(wxFileName::DirName(folder->string()), wxFileName()));
        const wxImage image =
            paint(*wxWHITE, [&](wxDC& dc) { label.draw(dc, 42, wxFont(wxFontInfo(12)), *wxBLACK, wxPoint(100, 40)); });
        EXPECT_GT(countColour(image, shown), 20);
        EXPECT_EQ(countColour(image, gone), 0);
    }
}

// Kept texts look as DrawText draws them, for each font, colour and text asked for in any order, and the
// DC keeps its own font and text colour; an opaque text background is still drawn.
TEST_F(NumberLabelTest, KeptTextsMatchDrawnText) {
    const wxFont ruler(wxFontInfo(10)), large(wxFontInfo(22).Italic()), mono(wxFontInfo(12).Family(wxFONTFAMILY_TELETYPE));
    const struct {
        const wxFont* font;
        const char* text;
        wxColour colour, background;
    } cases[] = {
        {&ruler, "00:05", *wxBLACK, *wxWHITE},     {&ruler, "00:10", *wxBLACK, *wxWHITE},
        {&ruler, "00:05", *wxBLACK, *wxWHITE},     {&ruler, "00:05", wxColour(200, 30, 30), *wxWHITE},
        {&large, "fjord", wxColour(20, 200, 20), wxColour(40, 40, 40)}, {&mono, "10:00", *wxWHITE, *wxBLACK},
        {&ruler, "00:10", *wxBLACK, *wxWHITE},     {&large, "fjord", wxColour(20, 200, 20), *wxWHITE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.font->GetPointSize()) + " in " +
                     c.colour.GetAsString().ToStdString());
        const wxPoint at(30, 20);
        const wxImage kept = paint(c.background, [&](wxDC& dc) {
            dc.SetFont(wxFontInfo(30));
            dc.SetTextForeground(*wxBLUE);
            drawKeptText(dc, c.text, *c.font, c.colour, at);
            EXPECT_EQ(dc.GetFont().GetPointSize(), 30);
            EXPECT_EQ(dc.GetTextForeground(), *wxBLUE);
        });
        const wxImage drawn = paint(c.background, [&](wxDC& dc) {
            dc.SetFont(*c.font);
            dc.SetTextForeground(c.colour);
            dc.DrawText(c.text, at);
        });
        EXPECT_LE(largestDifference(kept, drawn), 2);
        EXPECT_GT(countColour(kept, c.colour, 60), 3);
    }
    const wxImage opaque = paint(*wxWHITE, [&](wxDC& dc) {
        dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
        dc.SetTextBackground(wxColour(255, 0, 255));
        drawKeptText(dc, "00:05", ruler, *wxBLACK, wxPoint(30, 20));
    });
    EXPECT_GT(countColour(opaque, wxColour(255, 0, 255)), 20);
}

MED_TEST_MAIN("med_numberlabel_test")
