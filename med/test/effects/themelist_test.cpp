// The theme list over the user's and the downloaded themes: which themes each category and slot shows,
// their order, and the pictures made for the tiles (opaque thumbnail, transparent thumbnail over the
// dynamic background, the background alone, the download badge).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <wx/frame.h>
#include <wx/panel.h>

#include "../../../vesk/test/pump_support.h"
#include "graphics/Shape.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/SkinManager.h"
#include "med/effects/ThemeList.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
// Handed to runInPrivateHome by main and used for the downloaded themes, so it has a value only
// once main runs.
fs::path g_root;
const wxString kProgram = MED_BIN_DIR;

wxFileName fileAt(const fs::path& path) { return wxFileName(wxString::FromUTF8(path.string())); }

// One colour and one alpha value over the whole picture, so a test may probe any pixel. InitAlpha
// has to come before GetAlpha, which has no buffer to return otherwise, and the depth of 32 keeps
// the alpha channel in the bitmap.
wxBitmap solid(const wxColour& colour, int alpha = 255) {
    wxImage image(176, 132);
    image.SetRGB(wxRect(0, 0, 176, 132), colour.Red(), colour.Green(), colour.Blue());
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), 176 * 132, (unsigned char)alpha);
    return wxBitmap(image, 32);
}

// Describes one package by what the list filters on and draws from: its category, its formats, a
// tag, and which kinds of thumbnail it has.
struct SThemeSpec {
    const char* name;
    int category;
    bool wide, narrow;      // 16:9 and 4:3 formats
    const char* narrowTag;  // a tag of the 4:3 format's element
    bool opaque, transparent;
};

// Format 1 is the wide one and format 0 the narrow one. A format that the spec leaves out gets no
// element and no pictures. The method returns nothing because ASSERT_TRUE leaves it with a plain
// return.
void writeTheme(const fs::path& folder, const SThemeSpec& spec) {
    fs::create_directories(folder);
    med::theme::CTheme theme;
    theme.setCategory(spec.category);
    for (int format : {0, 1}) {
        if (!(format == 1 ? spec.wide : spec.narrow)) continue;
        auto* shape = new graphics::CGraphicShape();
        // The tag goes only into the 4:3 format. A test in 16:9 mode that still finds it proves
        // that the list looks there whatever the current aspect.
        if (format == 0 && spec.narrowTag) shape->addTag(spec.narrowTag);
        theme.getFormat(format)->getDocument()->addElement(vesk::adopt(shape));
        for (int slot = 0; slot < 3; ++slot) {
            if (spec.opaque) theme.getFormat(format)->setThumbnail(slot, solid(wxColour(200, 0, 0)));
            // Blue with alpha 0: if the list ignored the alpha, blue would appear and the
            // comparison with the background would fail.
            if (spec.transparent) theme.getFormat(format)->setTransparentThumbnail(slot, solid(wxColour(0, 0, 250), 0));
        }
    }
    ASSERT_TRUE(theme.write(fileAt(folder / (std::string(spec.name) + ".medtheme"))));
}

// The application and the packages are made once for all tests, as writing them is slow work; the
// window, the list and the skin manager are new for each test.
class ThemeList : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_app = vesk::create<med::CDivadAvidavApp>(wxFileName::DirName(kProgram));
        const fs::path user = fs::path(s_app->getUserThemesDir().GetPath().utf8_string());
        const fs::path downloads = g_root / "downloaded";
        // Each theme covers a gap: Forest has no wide format, Lake has no narrow one and no
        // thumbnail, and Alpine has both kinds. The two tags are written in different case on
        // purpose of the comparison.
        const SThemeSpec themes[] = {
            {"Beach", 1, true, true, nullptr, true, false},
            {"Forest", 2, false, true, "MED.CThemeCategory.TC_SUBTITLE", true, false},
            {"Alpine", 2, true, true, "MED.CThemeCategory.TC_SUBTITLE", true, true},
            {"Lake", 3, true, false, nullptr, false, false},
            {"Meadow", 3, true, true, "med.CThemeCategory.logo", true, false},
        };
        for (const auto& theme : themes) writeTheme(user, theme);
        // Snow goes into the downloads folder, so it is the one theme that should carry the badge.
        // The packages are written before the managers are pointed at the folders or told to load.
        writeTheme(downloads, {"Snow", 1, true, false, nullptr, true, false});
        s_app->getUserThemeManager()->load();
        s_app->setDownloadedThemesDir(wxFileName::DirName(wxString::FromUTF8(downloads.string())));
    }
    static void TearDownTestSuite() { s_app = nullptr; }

    void SetUp() override {
        // The list finds its application and skin through globals. The previous application is
        // kept and put back in TearDown, so tests of other suites do not see this one.
        saved = vesk::getGlobal<med::CDivadAvidavApp>();
        vesk::getGlobal<med::CDivadAvidavApp>() = s_app;
        med::CSkinManager::resetSkinFileIndex();
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(kProgram + "/skins/default"), wxFileName()));
        // Set again for each test because the application is shared and the table test leaves
        // another mode behind.
        s_app->setAspectMode(1);
        frame = new wxFrame(nullptr, wxID_ANY, "themes", wxDefaultPosition, wxSize(400, 400));
        // The frame owns the panel and the list as child windows, so the raw pointers need no
        // delete and are dead once the frame is gone.
        list = new med::CThemeList(new wxPanel(frame), 6217);
        list->SetSize(0, 0, 300, 300);
    }
    // Destroy only queues the frame for deletion, which happens in the event loop. Events are
    // therefore pumped before the skin manager goes and the old application returns, so the
    // windows do not outlive what they draw with.
    void TearDown() override {
        frame->Destroy();
        vesk::test::pumpEvents([] { return false; }, 20, true);
        skin.reset();
        med::CSkinManager::resetSkinFileIndex();
        vesk::getGlobal<med::CDivadAvidavApp>() = saved;
    }
    // Asks the list for its texts as the control would, so the order seen is the one on screen.
    std::vector<wxString> rows() const {
        std::vector<wxString> out;
        for (long row = 0; row < list->getItemCount(); ++row) out.push_back(list->OnGetItemText(row));
        return out;
    }
    // Asking for the item's image is what makes the picture; reading the image list directly would
    // find a tile that is not prepared yet.
    wxImage picture(long row) const {
        return list->getImageList()->GetBitmap(list->OnGetItemImage(row)).ConvertToImage();
    }
    // Loads and scales the background to the tile size, which gives the reference that transparent
    // tiles are compared with pixel by pixel.
    wxImage background() const {
        const wxSize size = list->getThumbnailSize();
        return vesk::getGlobal<med::CSkinManager>()->loadBitmap("theme_thumb_dynamic_background.png", false, false, size)
            ->getBitmap().ConvertToImage().Scale(size.x, size.y, wxIMAGE_QUALITY_HIGH);
    }

    static inline vesk::P<med::CDivadAvidavApp> s_app;
    vesk::P<med::CDivadAvidavApp> saved;
    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    wxFrame* frame = nullptr;
    med::CThemeList* list = nullptr;
};

using Names = std::vector<wxString>;

// Aspect 1 drops Forest and aspect 2 drops Lake and Snow, for lack of the format. Category 0 with
// slot 0 shows all the rest. For slot 2, Beach and Snow come from category 1 and Alpine through
// its tag; slot 1 works the same way and finds Meadow.
TEST_F(ThemeList, CategoriesAndSlotsChooseTheThemesSortedByName) {
    const struct {
        int aspect, category, slot;
        bool noTheme;
        Names rows;
    } cases[] = {
        {1, 0, 0, false, {"Alpine", "Beach", "Lake", "Meadow", "Snow"}},
        {1, 0, 0, true, {"No Theme", "Alpine", "Beach", "Lake", "Meadow", "Snow"}},
        // Subtitles: category 1 and the themes whose 4:3 format carries the tag in any case.
        {1, 0, 2, false, {"Alpine", "Beach", "Snow"}},
        {1, 0, 1, false, {"Beach", "Meadow", "Snow"}},
        {1, 2, 0, false, {"Alpine"}},
        {2, 0, 0, false, {"Alpine", "Beach", "Forest", "Meadow"}},
        {2, 2, 2, false, {"Alpine", "Forest"}},
    };
    for (const auto& c : cases) {
        s_app->setAspectMode(c.aspect);
        list->setNoThemeRow(c.noTheme);
        list->setThemes(c.category, c.slot);
        EXPECT_EQ(rows(), c.rows) << c.aspect << " " << c.category << " " << c.slot;
        EXPECT_EQ(list->getSlot(), c.slot);
        EXPECT_EQ(list->getItemCount(), long(c.rows.size()));
        // The image list needs one place per row, the "No Theme" row included, even while the
        // pictures are not made.
        EXPECT_EQ(list->getImageList()->GetImageCount(), int(c.rows.size()));
    }
}

// The name matches without regard to case, moves to the front and leaves the others in order. It
// appears once, not twice. With five rows the last index is 4, so asking for 5 gives null.
TEST_F(ThemeList, AHighlightedNameInCapitalsMovesFirst) {
    list->setThemes(0, 0);
    list->addHighlightedName("SNOW");
    EXPECT_EQ(rows(), (Names{"Snow", "Alpine", "Beach", "Lake", "Meadow"}));
    EXPECT_EQ(list->getTheme(0)->getName(), "Snow");
    EXPECT_EQ(list->getTheme(5), nullptr);
}

TEST_F(ThemeList, TilePicturesAreMadeWhenFirstAskedFor) {
    list->setNoThemeRow(true);
    list->setThemes(0, 0);
    // Fixes the row numbers that the checks below use: 2 is Beach, 3 is Lake and 5 is Snow.
    ASSERT_EQ(rows(), (Names{"No Theme", "Alpine", "Beach", "Lake", "Meadow", "Snow"}));
    EXPECT_TRUE(list->isPrepared(0));
    // Only row 0 is ready from the start. The others stay unprepared until their image is asked
    // for, so a long list need not read every thumbnail when it opens.
    for (long row = 1; row < 6; ++row) EXPECT_FALSE(list->isPrepared(row)) << row;
    const wxSize size = list->getThumbnailSize();
    const wxImage back = background();
    // Compares colour only and leaves out alpha.
    const auto sameAt = [](const wxImage& a, const wxImage& b, int x, int y) {
        return a.GetRed(x, y) == b.GetRed(x, y) && a.GetGreen(x, y) == b.GetGreen(x, y) &&
               a.GetBlue(x, y) == b.GetBlue(x, y);
    };

    const wxImage beach = picture(2);
    EXPECT_TRUE(list->isPrepared(2));
    EXPECT_EQ(beach.GetSize(), size);
    EXPECT_EQ(beach.GetRed(size.x / 2, size.y / 2), 200);
    EXPECT_EQ(beach.GetAlpha(size.x / 2, size.y / 2), 255);
    EXPECT_EQ(beach.GetRed(10, 10), 200) << "a program theme has no badge";

    // A fully transparent thumbnail leaves the dynamic background; neither thumbnail shows it alone.
    for (long row : {0L, 1L, 3L}) {
        const wxImage image = picture(row);
        ASSERT_EQ(image.GetSize(), size) << row;
        for (const wxPoint& p : {wxPoint(1, 1), wxPoint(size.x / 2, size.y / 2), wxPoint(size.x - 2, size.y - 2)})
            EXPECT_TRUE(sameAt(image, back, p.x, p.y)) << row << " at " << p.x << "," << p.y;
    }

    // The downloaded theme carries the badge from (5, 5); elsewhere it is the same red.
    const wxImage snow = picture(5);
    EXPECT_EQ(snow.GetRed(size.x - 5, size.y - 5), 200);
    bool badge = false;
    // One differing pixel in the 32 × 32 area is enough, so the test does not depend on how the
    // badge is drawn.
    for (int y = 5; y < 37 && !badge; ++y)
        for (int x = 5; x < 37 && !badge; ++x) badge = !sameAt(snow, beach, x, y);
    EXPECT_TRUE(badge);
    for (int y = 0; y < 5; ++y) EXPECT_TRUE(sameAt(snow, beach, 20, y)) << y;
}

}  // namespace

// The handlers must be registered before any picture is loaded, as the skin's images are PNG
// files.
int main(int argc, char** argv) {
    wxInitAllImageHandlers();
    return med::test::runInPrivateHome(argc, argv, "med_themelist_test", g_root);
}
