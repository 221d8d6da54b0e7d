// The caption position picker: cells hit by clicks, positions set from outside, its size by DPI and the
// faded picture while disabled.
#include <gtest/gtest.h>

#include <filesystem>

#include <wx/frame.h>

#include "med/controls/PositionSelectionWindow.h"
#include "med_test_support.h"

namespace {

namespace fs = std::filesystem;
// Handed to runInPrivateHome by main. SetUp builds the skin folder below it, so it has to be set
// before the tests run.
std::filesystem::path g_root;

class PositionPicker : public ::testing::Test {
protected:
    void SetUp() override {
        // Saving the pictures needs the PNG handler; once it is registered, later tests skip this.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxInitAllImageHandlers();
        const fs::path folder = g_root / "skin";
        fs::create_directories(folder);
        int shade = 0;
        for (const char* row : {"top_", "", "bottom_"})
            for (const char* column : {"left", "center", "right"}) {
                std::string name = std::string("text_position_") + row + column + ".png";
                // The middle row drops "center" but keeps the centre cell's name.
                if (!*row && std::string(column) != "center") name = std::string("text_position_") + column + ".png";
                // Opaque in its upper half, half see-through below, a colour per cell.
                wxImage image(48, 48);
                // Red rises by 25 per picture, from 25 to 225, so it still fits a byte and no two
                // cells share a colour. The third picture, top right, gets 75.
                image.SetRGB(wxRect(0, 0, 48, 48), (unsigned char)(shade += 25), 100, 100);
                image.InitAlpha();
                for (int y = 0; y < 48; ++y)
                    for (int x = 0; x < 48; ++x) image.SetAlpha(x, y, y < 24 ? 255 : 40);
                image.SaveFile(wxString::FromUTF8((folder / name).string()), wxBITMAP_TYPE_PNG);
            }
        // The skin manager must be in place before a test creates a picker. It is held by pointer
        // so that a test can drop it early and install another.
        skin = std::make_unique<med::test::ScopedGlobal<med::CSkinManager>>(
            vesk::create<med::CSkinManager>(wxFileName::DirName(wxString::FromUTF8(folder.string())), wxFileName()));
        frame = new wxFrame(nullptr, wxID_ANY, "picker");
    }
    // The pickers are children of the frame and are deleted with it, so the tests never delete
    // them.
    void TearDown() override { frame->Destroy(); }

    // Passes the event straight to the window's handler, with no real mouse involved, which also
    // allows points outside the picker.
    static void click(med::CPositionSelectionWindow* picker, int x, int y) {
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(picker);
        down.m_x = x;
        down.m_y = y;
        picker->GetEventHandler()->ProcessEvent(down);
    }

    std::unique_ptr<med::test::ScopedGlobal<med::CSkinManager>> skin;
    wxFrame* frame = nullptr;
};

TEST_F(PositionPicker, ClicksChooseTheCellUnderThem) {
    med::test::ScopedDpi dpi(96);
    auto* picker = new med::CPositionSelectionWindow(frame);
    EXPECT_EQ(picker->getPosition(), 4);
    EXPECT_EQ(picker->GetSize(), wxSize(48, 48));
    // Positions count row by row from 0, in cells of 16 pixels: (15, 32) is column 0, row 2, so 6.
    // Points outside go to the nearest cell, as (200, -5) does to 2. Each expected value differs
    // from the one before, so a click without effect would show.
    struct Case {
        int x, y, position;
    } cases[] = {{47, 0, 2}, {47, 47, 8}, {0, 0, 0}, {16, 16, 4}, {15, 32, 6}, {200, -5, 2}, {-1, 200, 6}};
    for (const Case& c : cases) {
        click(picker, c.x, c.y);
        EXPECT_EQ(picker->getPosition(), c.position) << c.x << "," << c.y;
    }
}

TEST_F(PositionPicker, OnlyTheNinePositionsCanBeSet) {
    med::test::ScopedDpi dpi(96);
    auto* picker = new med::CPositionSelectionWindow(frame);
    // Starting from 7 and not from the default 4 shows that a refused value keeps the current
    // position and does not reset it.
    picker->setPosition(7);
    EXPECT_EQ(picker->getPosition(), 7);
    for (int wrong : {9, -1, 100}) {
        picker->setPosition(wrong);
        EXPECT_EQ(picker->getPosition(), 7) << wrong;
    }
    picker->setPosition(0);
    EXPECT_EQ(picker->getPosition(), 0);
}

TEST_F(PositionPicker, ItGrowsWithTheScreensDpi) {
    // Twice 96 DPI, so the 48 pixel side becomes 96 and a cell 32.
    med::test::ScopedDpi dpi(192);
    auto* picker = new med::CPositionSelectionWindow(frame);
    EXPECT_EQ(picker->GetSize(), wxSize(96, 96));
    EXPECT_EQ(picker->GetMinSize(), wxSize(96, 96));
    EXPECT_EQ(picker->GetMaxSize(), wxSize(96, 96));
    // Cells are a third of the scaled size.
    click(picker, 95, 40);
    // Column 95 / 32 = 2 and row 40 / 32 = 1 give 3 + 2 = 5. Unscaled cells of 16 would put the
    // click in the bottom row and give 8.
    EXPECT_EQ(picker->getPosition(), 5);
    EXPECT_EQ(picker->currentPicture().GetSize(), wxSize(96, 96));
}

TEST_F(PositionPicker, ADisabledPickerShowsItsCellFaded) {
    med::test::ScopedDpi dpi(96);
    auto* picker = new med::CPositionSelectionWindow(frame);
    picker->setPosition(2);
    // ConvertToImage makes a separate image, so this one keeps the enabled look for the comparison
    // below.
    const wxImage shown = picker->currentPicture().ConvertToImage();
    ASSERT_TRUE(shown.HasAlpha());
    EXPECT_EQ(shown.GetAlpha(10, 10), 255);
    picker->Enable(false);
    const wxImage faded = picker->currentPicture().ConvertToImage();
    ASSERT_TRUE(faded.HasAlpha());
    // Fading caps the opacity at 60: the upper half drops from 255 to 60, while the lower half at
    // 40 is already under the cap.
    EXPECT_EQ(faded.GetAlpha(10, 10), 60);
    // Opacities below the limit stay as they are; the colours are the cell's own.
    EXPECT_EQ(faded.GetAlpha(10, 40), 40);
    EXPECT_EQ(faded.GetRed(10, 10), shown.GetRed(10, 10));
    picker->Enable(true);
    // Full opacity has to return, so fading must not permanently change the cell's picture.
    EXPECT_EQ(picker->currentPicture().ConvertToImage().GetAlpha(10, 10), 255);
}

TEST_F(PositionPicker, ASkinWithoutThePicturesStillMakesAPicker) {
    skin.reset();
    med::test::ScopedGlobal<med::CSkinManager> empty(
        vesk::create<med::CSkinManager>(wxFileName::DirName(wxString::FromUTF8((g_root / "none").string())), wxFileName()));
    med::test::ScopedDpi dpi(96);
    auto* picker = new med::CPositionSelectionWindow(frame);
    EXPECT_FALSE(picker->currentPicture().IsOk());
    // The click still lands in the last cell, so the cell size cannot depend on a loaded picture.
    click(picker, 47, 47);
    EXPECT_EQ(picker->getPosition(), 8);
}

}  // namespace

int main(int argc, char** argv) { return med::test::runInPrivateHome(argc, argv, "med_positionpicker_test", g_root); }
