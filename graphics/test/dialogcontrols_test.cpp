// The colour combo, the image display and the animation control of the editor's dialogs, for real.
#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include "graphics/components/AnimationControl.h"
#include "graphics/components/ColorComboBox.h"
#include "graphics/components/ImageDisplay.h"
#include "graphics_test_support.h"
#include "pump_support.h"

using namespace graphics::components;

namespace {

// Runs three dialog controls as real child windows of a wxFrame and checks their state, their
// geometry and the pixels they draw. The fixture makes a new frame for each windowed test, and the
// controls are created with plain new because wx deletes children along with their parent. Time,
// the colour dialog and the animation steps are driven by hand, so the expected values don't
// depend on the speed of the machine. The environment is registered during static initialisation,
// before gtest starts running tests, so that wx is up by the time a frame is built.
const auto* const g_wx =
    ::testing::AddGlobalTestEnvironment(new graphics::test::GraphicsEnvironment("graphics_dialogcontrols_test", true));

// A combo whose clock and colour dialog the test sets.
class CTestCombo : public CColorComboBox {
public:
    using CColorComboBox::CColorComboBox;
    // The clock stands still until a test adds to it, so the time between two selections is
    // exactly the number added.
    uint32_t now = 10000;
    int dialogs = 0;
    // The dialog answers as cancelled until a test sets this; chosen is read only when it is true.
    bool accept = false;
    wxColour chosen;
    // SetSelection sends no event in wx, so the event a user's pick would cause is built here.
    // ProcessEvent runs the handlers before it returns, and the counters can be checked right
    // after the call.
    void select(int item) {
        SetSelection(item);
        wxCommandEvent event(wxEVT_COMBOBOX, GetId());
        event.SetEventObject(this);
        event.SetInt(item);
        GetEventHandler()->ProcessEvent(event);
    }

protected:
    uint32_t getTickCount() const override { return now; }
    // Replaces the modal dialog, which would block the test. The colour is written into data only
    // on acceptance, and the return value tells the combo whether to take it.
    bool runColourDialog(wxColourData& data) override {
        ++dialogs;
        if (accept) data.SetColour(chosen);
        return accept;
    }
};

// The suites below are aliases of this fixture: TEST_F takes the alias as the suite's name, so
// they share the frame code and still report separately.
struct FrameFixture : ::testing::Test {
    wxFrame* frame = nullptr;
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(20, 20), wxSize(400, 300));
        frame->Show();
    }
    // wx deletes a destroyed top-level window later, from its pending list, and the child controls
    // go with it. No test may delete its control itself.
    void TearDown() override { frame->Destroy(); }
};

using ColorCombo = FrameFixture;

TEST_F(ColorCombo, FindsAppendsAndReportsNoSelection) {
    auto* combo = new CTestCombo(frame, 1100);
    // The indices below rest on this count: entries 0 to 28 exist, so an appended colour must land
    // on 29.
    ASSERT_EQ(combo->GetCount(), 29u);
    EXPECT_EQ(combo->GetString(28), "Select Color");
    // An empty selection gives a transparent colour, which alpha 0 tells apart from the black
    // swatch.
    EXPECT_EQ(combo->getColour(), wxColour(0, 0, 0, 0)) << "no selection";
    EXPECT_EQ(combo->getColour().Alpha(), 0);

    EXPECT_TRUE(combo->setColour(*wxBLACK));
    EXPECT_EQ(combo->GetSelection(), 0) << "black is the first swatch, not the custom entry";
    EXPECT_TRUE(combo->setColour(wxColour(123, 123, 123)));
    EXPECT_EQ(combo->GetSelection(), 15);

    const wxColour odd(1, 2, 3);
    // False means that the colour was not in the list; it is still appended and selected.
    EXPECT_FALSE(combo->setColour(odd));
    EXPECT_EQ(combo->GetCount(), 30u);
    EXPECT_EQ(combo->GetSelection(), 29) << "appended after Select Color";
    EXPECT_EQ(combo->getColour(), odd);
    // Selecting white first makes the next call look for the colour again. The unchanged count of
    // 30 then shows that the entry was reused and not added twice.
    combo->setColour(*wxWHITE);
    EXPECT_TRUE(combo->setColour(odd));
    EXPECT_EQ(combo->GetSelection(), 29);
    EXPECT_EQ(combo->GetCount(), 30u);
}

// The clock reads 10000 at the first pick, 10400 at the second, which is too soon, and 10901 at
// the third. The third is over 500 ms after either of the others, so the dialog opens again.
TEST_F(ColorCombo, CustomEntryOpensTheDialogOnceWithinHalfASecond) {
    auto* combo = new CTestCombo(frame, 1100);
    int seen = 0;
    // Command events travel from the combo up to its frame, so this counts the picks that the
    // combo lets through to its owner.
    frame->Bind(wxEVT_COMBOBOX, [&](wxCommandEvent&) { ++seen; });

    combo->select(28);
    EXPECT_EQ(combo->dialogs, 1);
    EXPECT_EQ(combo->getColour(), *wxBLACK) << "a cancelled dialog keeps black";

    combo->now += 400;
    combo->accept = true;
    combo->chosen = wxColour(10, 20, 30);
    combo->select(28);
    EXPECT_EQ(combo->dialogs, 1) << "within 500 ms of the dialog closing";
    EXPECT_EQ(seen, 2) << "the owner sees every selection";

    combo->now += 501;
    combo->select(28);
    EXPECT_EQ(combo->dialogs, 2);
    EXPECT_EQ(combo->getColour(), wxColour(10, 20, 30));
    EXPECT_TRUE(combo->setColour(wxColour(10, 20, 30)));
    EXPECT_EQ(combo->GetSelection(), 28) << "the custom entry is found by its colour";
}

// The table fits a tenth added to each channel, the fraction dropped, and 255 taken off above 255:
// 255 gives 280 and then 25, 240 gives 264 and then 9. 232 gives exactly 255 and does not wrap.
TEST(ColorComboOutline, WrapsAbove255) {
    const struct {
        wxColour in;
        wxColour out;
    } cases[] = {{*wxWHITE, wxColour(25, 25, 25)},
                 {wxColour(0, 0, 0), wxColour(0, 0, 0)},
                 {wxColour(200, 100, 232), wxColour(220, 110, 255)},
                 {wxColour(233, 10, 240), wxColour(1, 11, 9)}};
    for (const auto& c : cases) EXPECT_EQ(CColorComboBox::outlineColour(c.in), c.out) << c.in.GetAsString();
}

TEST_F(ColorCombo, DrawsTheWhiteSwatchWithItsOutline) {
    auto* combo = new CTestCombo(frame, 1100);
    wxBitmap bitmap(40, 20, 24);
    {
        // The inner block ends the memory DC before the bitmap is converted, because a bitmap
        // should not be read while it is still selected into a DC.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        combo->OnDrawItem(dc, wxRect(0, 0, 40, 20), 1, 0);
    }
    const wxImage image = bitmap.ConvertToImage();
    // The swatch is (1, 2, 36, 16): outline on its edge, colour inside, the rest untouched.
    EXPECT_EQ(wxColour(image.GetRed(1, 10), image.GetGreen(1, 10), image.GetBlue(1, 10)), wxColour(25, 25, 25));
    EXPECT_EQ(wxColour(image.GetRed(20, 10), image.GetGreen(20, 10), image.GetBlue(20, 10)), *wxWHITE);
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetGreen(0, 0), 0);

    combo->Disable();
    wxBitmap blank(40, 20, 24);
    {
        wxMemoryDC dc(blank);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        combo->OnDrawItem(dc, wxRect(0, 0, 40, 20), 1, 0);
    }
    // Green 0 is the red background; a painted white swatch would give 255 here.
    EXPECT_EQ(blank.ConvertToImage().GetGreen(20, 10), 0) << "disabled swatches stay blank";
}

using ImageDisplay = FrameFixture;

// In a control of 200 x 100, 400 x 100 shrinks by half and leaves 50 rows, so it sits at y 25. 100
// x 400 becomes 25 wide, and half of the remaining 175 is cut to 87. The small 20 x 10 picture is
// enlarged to fill the control.
TEST_F(ImageDisplay, FitsAndCentresPictures) {
    auto* display = new CImageDisplay(frame);
    display->SetSize(0, 0, 200, 100);
    const struct {
        wxSize picture;
        wxSize shown;
        wxPoint at;
    } cases[] = {{{400, 100}, {200, 50}, {0, 25}}, {{100, 400}, {25, 100}, {87, 0}}, {{20, 10}, {200, 100}, {0, 0}}};
    for (const auto& c : cases) {
        display->setBitmap(wxBitmap(c.picture.x, c.picture.y, 24));
        ASSERT_NE(display->getDisplayBitmap(), nullptr);
        EXPECT_EQ(display->getDisplayBitmap()->GetSize(), c.shown) << c.picture.x << "x" << c.picture.y;
        EXPECT_EQ(display->getDisplayPosition(), c.at) << c.picture.x << "x" << c.picture.y;
    }
    display->setBitmap(wxBitmap());
    EXPECT_EQ(display->getDisplayBitmap(), nullptr) << "an invalid picture clears it";

    // The fit size now takes the place of the control's own size: 400 x 100 scaled to a width of
    // 50 is 12.5 high, rounded to 13.
    display->setFitSize(wxSize(50, 50));
    display->setBitmap(wxBitmap(400, 100, 24));
    EXPECT_EQ(display->getDisplayBitmap()->GetSize(), wxSize(50, 13));
}

TEST(FitImage, KeepsTheRatioAndLeavesEmptyImages) {
    wxImage wide(400, 100);
    CImageDisplay::fitImage(wide, wxSize(200, 100));
    EXPECT_EQ(wide.GetSize(), wxSize(200, 50));
    wxImage empty;
    CImageDisplay::fitImage(empty, wxSize(200, 100));
    EXPECT_FALSE(empty.IsOk()) << "no height to divide by: left as it is";
}

// The bitmaps are allocated here and no test deletes them; each list goes straight to setFrames or
// addFrame.
std::vector<wxBitmap*> frames(int n) {
    std::vector<wxBitmap*> out;
    for (int i = 0; i < n; ++i) out.push_back(new wxBitmap(8, 8, 24));
    return out;
}

using AnimationControl = FrameFixture;

TEST_F(AnimationControl, HoldsTheLastFrameWithoutLooping) {
    auto* control = new CAnimationControl(frame);
    control->setLoop(false);
    control->setFrames(frames(3), 1000, true);
    auto* animation = vesk::dynamicCast<graphics::animation::CAnimation>(control->getAnimation());
    ASSERT_NE(animation, nullptr);
    animation->setLoop(false);
    control->play();
    ASSERT_TRUE(control->isPlaying());
    // With three frames, two steps reach index 2 and the other two must hold it there. No events
    // are pumped, so these calls alone move the index.
    for (int i = 0; i < 4; ++i) control->step();
    EXPECT_EQ(animation->getCurrentIndex(), 2);
    EXPECT_TRUE(control->isPlaying()) << "the timer keeps running on the last frame";

    animation->setLoop(true);
    control->step();
    EXPECT_EQ(animation->getCurrentIndex(), 0) << "the animation's own loop flag rewinds";
}

TEST_F(AnimationControl, ANewAnimationWhilePlayingStartsAtItsFirstFrame) {
    auto* control = new CAnimationControl(frame);
    control->setFrames(frames(3), 1000, true);
    control->play();
    control->step();
    auto second = vesk::create<graphics::animation::CAnimation>(500);
    for (wxBitmap* b : frames(3)) second->addFrame(b, true);
    // Moves the new animation to index 2 beforehand, so that the 0 below can only come from
    // setAnimation rewinding it.
    second->next();
    second->next();
    control->setAnimation(second);
    EXPECT_EQ(second->getCurrentIndex(), 0);
    EXPECT_TRUE(control->isPlaying());
    EXPECT_TRUE(second->isPlaying());

    // A control that is not playing also rewinds the animation it is given, but does not start it.
    auto idle = new CAnimationControl(frame);
    auto third = vesk::create<graphics::animation::CAnimation>(500);
    for (wxBitmap* b : frames(2)) third->addFrame(b, true);
    third->next();
    idle->setAnimation(third);
    EXPECT_EQ(third->getCurrentIndex(), 0);
    EXPECT_FALSE(idle->isPlaying());
}

TEST_F(AnimationControl, PaintsTheFrameCentredAtItsSize) {
    auto* control = new CAnimationControl(frame);
    control->SetBackgroundColour(*wxBLUE);
    control->SetSize(0, 0, 40, 20);
    wxImage red(8, 8);
    red.SetRGB(wxRect(0, 0, 8, 8), 255, 0, 0);
    control->setFrames({new wxBitmap(red)}, 100, true);
    control->setAnimationSize(wxSize(10, 10));
    // Sets the size again after setAnimationSize, so that the sampled points refer to a control of
    // 40 x 20: (20, 10) is its centre and (2, 2) lies outside the centred 10 x 10 area.
    control->SetSize(0, 0, 40, 20);
    control->Refresh();
    control->Update();
    // The window has to be drawn before its pixels can be read back through the client DC, so
    // pending events are handled first.
    vesk::test::pumpEvents([] { return false; }, 50, true);
    wxClientDC dc(control);
    wxColour centre, corner;
    dc.GetPixel(20, 10, &centre);
    dc.GetPixel(2, 2, &corner);
    EXPECT_EQ(centre, wxColour(255, 0, 0));
    EXPECT_EQ(corner, *wxBLUE);
}

TEST_F(AnimationControl, AnEmptyAnimationLeavesTheTimerStopped) {
    auto* control = new CAnimationControl(frame);
    control->setAnimation(vesk::create<graphics::animation::CAnimation>(100));
    control->play();
    EXPECT_FALSE(control->isPlaying());
    // Stepping without any frame must be harmless too; an empty frame list then behaves like the
    // empty animation.
    control->step();
    control->setFrames({}, 100, true);
    control->play();
    EXPECT_FALSE(control->isPlaying());
}

}  // namespace
