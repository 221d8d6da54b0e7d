// The editor's skinned buttons: the new-element buttons at high DPI, the play/stop toggle, sizes.
#include <gtest/gtest.h>

#include <wx/frame.h>

#include "med/controls/SkinnedButtons.h"
#include "med_test_support.h"

using namespace med;

namespace {

// Each test runs with a skin manager of its own, built on the default skin folder without a second
// folder, and the test body reads it back through vesk::getGlobal. The index of skin files is
// reset before and after, so a test doesn't work with what an earlier one indexed.
class SkinnedButtons : public ::testing::Test {
protected:
    void SetUp() override {
        CSkinManager::resetSkinFileIndex();
        m_skin = std::make_unique<test::ScopedGlobal<CSkinManager>>(
            vesk::create<CSkinManager>(wxFileName::DirName(MED_BIN_DIR "/skins/default"), wxFileName()));
    }
    void TearDown() override {
        // Dropped by hand rather than left to the fixture's destructor, so that the index is reset
        // after the manager has gone.
        m_skin.reset();
        CSkinManager::resetSkinFileIndex();
    }

private:
    std::unique_ptr<test::ScopedGlobal<CSkinManager>> m_skin;
};

}  // namespace

TEST_F(SkinnedButtons, NewElementButtonsAt144Dpi) {
    // Holds to the end of the test; 144 / 96 gives the factor 1.5 behind the pixel sizes below.
    test::ScopedDpi dpi(144);
    auto container = vesk::create<graphics::components::CGraphicScreenControls>();
    addNewElementButtons(nullptr, container.get());
    // Ends the test on a wrong count, because the loop below fetches elements 0 to 2 by index.
    ASSERT_EQ(container->getCount(), 3);
    double nextTop = 0;
    const int ids[] = {6205, 6206, 6207};
    const char* labels[] = {"New text", "New image", "New shape"};
    for (int i = 0; i < 3; ++i) {
        auto* button = dynamic_cast<graphics::components::CGraphicScreenButton*>(container->getElement(i).get());
        ASSERT_TRUE(button);
        EXPECT_EQ(button->getSize().x, 120);
        // A button gives its centre and size, so the rectangle is worked out here to compare its
        // left and top edges.
        const graphics::CRectD r = graphics::CRectD::fromCenter(button->getCenter(), button->getSize());
        EXPECT_EQ(r.x, 4);
        EXPECT_EQ(r.y, nextTop);
        // The buttons stack downwards with a gap of 5, measured from the real height: a first
        // button 30 high would put the second at 35.
        nextTop = r.y + r.height + 5;
        EXPECT_EQ(button->getButtonLabel(), labels[i]);
        EXPECT_EQ(button->getAnchors(), 5);
        EXPECT_EQ(button->getActiveAlpha(), 255);
        EXPECT_EQ(button->getHoverFactor(), 1.5);
        (void)ids;
    }
    // The icons: 48 x 48 at 96 DPI, so 72 x 72 here.
    EXPECT_EQ(vesk::getGlobal<CSkinManager>()->loadBitmap("TextButton.png", false, false, wxSize(72, 72))->getBitmap().GetSize(),
              wxSize(72, 72));
}

TEST_F(SkinnedButtons, PlayStopToggleAndLayout) {
    // A null button must be accepted; there is nothing to compare, so this passes by returning.
    createPlayStopToggleButton(nullptr);
    test::ScopedDpi dpi(120);
    // The frame owns the three buttons created on it, which is why they come from plain new and
    // one Destroy() at the end takes them all.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "buttons");
    auto* toggle = new CDivadAvidavBitmapToggleButton(frame, wxID_ANY, "x");
    createPlayStopToggleButton(toggle);
    EXPECT_FALSE(toggle->GetValue());
    // Off shows the play state's text.
    EXPECT_EQ(toggle->GetLabel(), "Play");
    // The bitmaps are kept in a map whose keys have gaps: 9 is present while 2 isn't, so the size
    // can't be used as a range of keys.
    EXPECT_EQ(toggle->keptBitmaps().size(), 8u);
    EXPECT_TRUE(toggle->keptBitmaps().count(9));
    EXPECT_FALSE(toggle->keptBitmaps().count(2));
    auto* button = new CDivadAvidavBitmapButton(frame, wxID_ANY, "y");
    layoutSkinnedButton(button, "Next", "44x44_button_play_normal.png", "44x44_button_play_hover.png",
                        "44x44_button_play_pressed.png", "44x44_button_play_disabled.png", wxPoint(), wxPoint(),
                        wxSize(34, 34), *wxWHITE);
    // 34 × 120 / 96 is 42.5, and the button ends up with 42, not 43.
    EXPECT_EQ(button->GetMinSize(), wxSize(42, 42));
    EXPECT_EQ(button->keptBitmaps().size(), 4u);
    // Fixed: the size as given, whatever the DPI.
    auto* fixed = new CDivadAvidavBitmapButton(frame, wxID_ANY, "z");
    layoutFixedSkinnedButton(fixed, "Add", "44x44_button_play_normal.png", "44x44_button_play_hover.png",
                             "44x44_button_play_pressed.png", "44x44_button_play_disabled.png", wxPoint(), wxPoint(),
                             wxSize(30, 30), *wxWHITE, *wxBLACK);
    EXPECT_EQ(fixed->GetMinSize(), wxSize(30, 30));
    EXPECT_EQ(fixed->GetMaxSize(), wxSize(30, 30));
    // Checked first because at() throws when the key is missing.
    ASSERT_TRUE(fixed->keptBitmaps().count(3));
    EXPECT_EQ(fixed->keptBitmaps().at(3)->getBitmap().GetSize(), wxSize(30, 30));
    frame->Destroy();

    // A fitted bitmap keeps its ratio and the size it came from.
    wxImage wide(80, 40);
    vesk::P<CSkinManagerBitmap> fitted = fitSkinBitmap(wxBitmap(wide), wxSize(44, 44));
    // The width is the tighter side: 44 / 80 = 0.55, and 40 × 0.55 = 22. The bitmap therefore
    // doesn't fill the 44 × 44 box, while getSize() still reports the source.
    EXPECT_EQ(fitted->getBitmap().GetSize(), wxSize(44, 22));
    EXPECT_EQ(fitted->getSize(), wxSize(80, 40));
}

MED_TEST_MAIN("med_skinnedbuttons_test")
