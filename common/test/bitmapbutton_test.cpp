// The program-drawn buttons, gauge, splitter and title strip: made from layout resources, clicked
// with the real pointer, drawn from their states, and failing to plain drawing instead of throwing.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/panel.h>
#include <wx/uiaction.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "../../vesk/test/pump_support.h"
#include "common/components/wx/BitmapButton.h"
#include "graphics/ImagePainter.h"
#include "common/components/wx/QualityBitmapGauge.h"
#include "common/components/wx/SplitterWindow.h"
#include "common/components/wx/TitleWindow.h"
#include "common/components/wx/XmlHandlers.h"
#include "skin_test_support.h"

using namespace common::components::wx;

namespace {

wxBitmap solid(int w, int h, const wxColour& c) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return wxBitmap(image);
}

// Runs a drawing function on a black 24-bit bitmap and returns the pixels, so a test can check a
// control without a visible window. The inner block ends the DC first: a bitmap should not be
// converted while it is still selected into one.
wxImage drawn(std::function<void(wxDC&)> draw, const wxSize& size) {
    wxBitmap target(size.x, size.y, 24);
    {
        wxMemoryDC dc(target);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        draw(dc);
    }
    return target.ConvertToImage();
}

wxColour at(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// A subclass the layout names; the handler must make it, not its base.
class CMyButton : public CBitmapButton {
    wxDECLARE_DYNAMIC_CLASS(CMyButton);
};
// Registers the class name with wx's run-time type information, through which the layout's
// subclass attribute creates the object. The class therefore needs a default constructor.
wxIMPLEMENT_DYNAMIC_CLASS(CMyButton, CBitmapButton);

// Covers both ways to name a class in a layout: directly, as for push and gauge, and through
// subclass on a wx class, as for toggle, mine and split. The two buttons that get clicked have a
// fixed size of 120x40, so that a point 20 pixels in lies on them. The toggle starts checked.
const char* kLayout = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="panel">
    <object class="wxBoxSizer"><orient>wxVERTICAL</orient>
      <object class="sizeritem"><object class="CBitmapButton" name="push"><label>Push</label><size>120,40</size></object></object>
      <object class="sizeritem"><object class="wxToggleButton" name="toggle" subclass="CBitmapToggleButton"><label>Toggle</label><size>120,40</size><checked>1</checked></object></object>
      <object class="sizeritem"><object class="wxButton" name="mine" subclass="CMyButton"><label>Mine</label></object></object>
      <object class="sizeritem"><object class="CQualityBitmapGauge" name="gauge"><range>50</range><value>20</value></object></object>
      <object class="sizeritem"><object class="wxSplitterWindow" name="split" subclass="CSplitterWindow"><object class="wxPanel"/></object></object>
    </object>
  </object>
</resource>)";

// A wx error would otherwise wait in a message box.
class StderrLog : public ::testing::Environment {
public:
    // SetActiveTarget hands back the previous target, which the caller then owns and has to
    // delete.
    void SetUp() override { delete wxLog::SetActiveTarget(new wxLogStderr()); }
};

// Gives each test a fresh frame at the screen's origin. Controls created as its children are
// deleted with it, so the tests don't free them.
class Controls : public ::testing::Test {
protected:
    void SetUp() override {
        frame = new wxFrame(nullptr, wxID_ANY, "controls", wxPoint(0, 0), wxSize(400, 400));
    }
    void TearDown() override {
        frame->Destroy();
        // Destroy only queues a top-level window for deletion. Yielding lets pending events run
        // before the next test makes its frame.
        wxYield();
    }
    void show() {
        frame->Show();
        frame->Raise();
        // Waits up to 5000 for the frame to appear, then pumps for a fixed 200 more, since being
        // shown doesn't mean that the first layout and paint events are done.
        vesk::test::pumpEvents([&] { return frame->IsShownOnScreen(); }, 5000, true);
        vesk::test::pumpEvents([] { return false; }, 200, true);
    }
    wxFrame* frame = nullptr;
};

TEST_F(Controls, LayoutMakesThemAndAClickSendsTheirEvent) {
    addBitmapControlXmlHandler();
    // The second registration is deliberate: asking for the handler twice must leave the resources
    // loading as usual.
    addBitmapControlXmlHandler();
    wxXmlResource::Get()->InitAllHandlers();
    wxMemoryInputStream stream(kLayout, strlen(kLayout));
    // On the heap because LoadDocument takes the document over; it must not be deleted here.
    auto* doc = new wxXmlDocument(stream);
    ASSERT_TRUE(doc->IsOk());
    ASSERT_TRUE(wxXmlResource::Get()->LoadDocument(doc, "controls.xrc"));
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(frame, "panel");
    ASSERT_NE(panel, nullptr);
    auto* push = wxDynamicCast(wxWindow::FindWindowByName("push", panel), CBitmapButton);
    auto* toggle = wxDynamicCast(wxWindow::FindWindowByName("toggle", panel), CBitmapToggleButton);
    auto* gauge = wxDynamicCast(wxWindow::FindWindowByName("gauge", panel), CQualityBitmapGauge);
    ASSERT_TRUE(push && toggle && gauge);
    EXPECT_NE(wxDynamicCast(wxWindow::FindWindowByName("mine", panel), CMyButton), nullptr);
    EXPECT_NE(wxDynamicCast(wxWindow::FindWindowByName("split", panel), CSplitterWindow), nullptr);
    EXPECT_EQ(push->GetLabel().utf8_string(), "Push");
    EXPECT_TRUE(toggle->GetValue());
    EXPECT_EQ(gauge->GetRange(), 50);
    EXPECT_EQ(gauge->GetValue(), 20);
    // The windows are already built, so the document can go. Unloading keeps its names out of the
    // global resource object for later tests.
    wxXmlResource::Get()->Unload("controls.xrc");

    int clicks = 0, toggles = 0;
    bool toggledTo = true;
    push->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetEventObject(), push);
        ++clicks;
    });
    toggle->Bind(wxEVT_TOGGLEBUTTON, [&](wxCommandEvent& e) {
        toggledTo = e.IsChecked();
        ++toggles;
    });
    frame->Layout();
    show();
    wxUIActionSimulator simulator;
    // One button at a time. The sum of both counters must reach 1 after the push button and 2
    // after the toggle, so a click that lands on the wrong control shows up in the separate counts
    // below.
    for (auto* w : std::initializer_list<wxWindow*>{push, toggle}) {
        simulator.MouseMove(w->GetScreenRect().GetPosition() + wxPoint(20, 20));
        // Lets the pointer's arrival be handled before the press, since the button's state depends
        // on hovering.
        vesk::test::pumpEvents([] { return false; }, 100, true);
        simulator.MouseClick();
        vesk::test::pumpEvents([&] { return clicks + toggles == (w == push ? 1 : 2); }, 3000, true);
    }
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(toggles, 1);
    // The layout created the toggle checked, so a single click unchecks it.
    EXPECT_FALSE(toggledTo);
    EXPECT_FALSE(toggle->GetValue());
    // The pointer now rests on the toggle button: hover, and checked hover after a key press.
    EXPECT_EQ(toggle->getCurrentState(), 1);
    // The checked states lie 5 above the unchecked ones: hovering goes from 1 to 6, and disabled
    // is 4 on the push button but 9 on the checked toggle. Disabled wins over hovering, as the
    // pointer is still on the toggle.
    toggle->SetValue(true);
    EXPECT_EQ(toggle->getCurrentState(), 6);
    toggle->Disable();
    EXPECT_EQ(toggle->getCurrentState(), 9);
    push->Disable();
    EXPECT_EQ(push->getCurrentState(), 4);
}

TEST_F(Controls, StatesDrawInheritingFromTheirParents) {
    auto* button = new CBitmapButton(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(100, 40));
    // The true hands the bitmap over to the button, so it is made with new and not deleted here.
    // The two points are the slice margins: left and top, then right and bottom.
    button->setStateBitmap(0, new wxBitmap(solid(30, 30, *wxRED)), true, wxPoint(5, 5), wxPoint(5, 5));
    button->setStateLabel(0, "Label");
    button->setStateForegroundColour(0, *wxWHITE);
    button->setStateBitmap(1, new wxBitmap(solid(30, 30, *wxBLUE)), true);
    // State 4 gets a bitmap but no label or text colour, so drawing it shows whether what is
    // missing comes from state 0.
    button->setStateBitmap(4, new wxBitmap(solid(30, 30, *wxGREEN)), true);
    EXPECT_EQ(button->GetSize(), wxSize(30, 30)) << "state 0's bitmap gives the size";
    // Setting the bitmap has just shrunk the button to 30x30, so the size is restored.
    button->SetSize(100, 40);

    wxImage normal = drawn([&](wxDC& dc) { button->drawState(dc, wxSize(100, 40)); }, wxSize(100, 40));
    EXPECT_EQ(at(normal, 2, 2), *wxRED);
    // Counts pixels bright in both red and green. The red face has no green, so only the white
    // label can supply them.
    int white = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 40; ++y) white += normal.GetRed(x, y) > 200 && normal.GetGreen(x, y) > 200;
    EXPECT_GT(white, 10) << "the label is drawn";

    button->Disable();
    wxImage disabled = drawn([&](wxDC& dc) { button->drawState(dc, wxSize(100, 40)); }, wxSize(100, 40));
    EXPECT_EQ(at(disabled, 2, 2), *wxGREEN);
    // The face is green now, so the test looks for red and blue together, which again only the
    // white label has.
    int whiteDisabled = 0;
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 40; ++y) whiteDisabled += disabled.GetRed(x, y) > 200 && disabled.GetBlue(x, y) > 200;
    EXPECT_GT(whiteDisabled, 10) << "the disabled state shows state 0's label";

    // Backgrounds: a gradient needs its second colour, else the fill is solid.
    auto* plain = new CBitmapButton(frame, wxID_ANY, "", wxPoint(0, 0), wxSize(50, 50));
    // This button has no bitmap, so it must be allowed to draw from its background colours alone.
    plain->requireBitmap = false;
    plain->setStateBackground(0, *wxBLUE, wxNullColour, 1);
    wxImage solidFill = drawn([&](wxDC& dc) { plain->drawState(dc, wxSize(50, 50)); }, wxSize(50, 50));
    // Opposite corners are compared, which catches a gradient in either direction.
    EXPECT_EQ(at(solidFill, 0, 0), at(solidFill, 49, 49));
    plain->setStateBackground(0, *wxBLUE, *wxRED, 2);
    wxImage gradient = drawn([&](wxDC& dc) { plain->drawState(dc, wxSize(50, 50)); }, wxSize(50, 50));
    // Same column, top against bottom: direction 2 has to change the colour down the button.
    EXPECT_NE(at(gradient, 25, 0), at(gradient, 25, 49));

    // The badge carries the counter only while it is above 0.
    plain->setStateBadge(0, new wxBitmap(solid(16, 16, *wxGREEN)), true);
    // The count is still 0, so the badge bitmap that was set must not appear.
    wxImage noBadge = drawn([&](wxDC& dc) { plain->drawState(dc, wxSize(50, 50)); }, wxSize(50, 50));
    EXPECT_NE(at(noBadge, 40, 40), *wxGREEN);
    plain->setBadgeCount(3);
    wxImage badge = drawn([&](wxDC& dc) { plain->drawState(dc, wxSize(50, 50)); }, wxSize(50, 50));
    EXPECT_EQ(at(badge, 35, 35), *wxGREEN);
}

TEST_F(Controls, BestSizeCoversEveryState) {
    auto* button = new CBitmapButton(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->setStateBitmap(0, new wxBitmap(solid(20, 10, *wxRED)), true);
    button->setStateBitmap(3, new wxBitmap(solid(12, 30, *wxRED)), true);
    EXPECT_EQ(button->measureState(3), wxSize(12, 30));
    // The best size takes the maximum in each direction separately: 20 wide from state 0 and 30
    // high from state 3. No single state has that size, but the button then needn't resize when
    // its state changes.
    EXPECT_EQ(button->GetBestSize(), wxSize(20, 30));
    // Null removes the state's bitmap, and the best size falls back to 20x10 from state 0, so it
    // isn't kept from the earlier measurement.
    button->setStateBitmap(3, nullptr, false);
    EXPECT_EQ(button->GetBestSize(), wxSize(20, 10));
    auto* wide = new CBitmapButton(frame, wxID_ANY, "");
    wide->setStateBitmap(0, new wxBitmap(solid(4, 4, *wxRED)), true);
    EXPECT_GE(wide->GetBestSize().x, wxButton::GetDefaultSize().x) << "wx's default size counts without exact fit";
}

// Label, icon and badge layout; each button paints on black in white so pixels tell what was drawn.
class Layout : public Controls {
protected:
    // Makes a button of class B with just state 0 set up. Other states are left empty, so whatever
    // state the button is in, its look comes from state 0.
    template <class B = CBitmapButton>
    B* make(const wxString& label, const wxSize& size = wxSize(200, 40)) {
        auto* b = new B(frame, wxID_ANY, "", wxPoint(0, 0), size);
        b->requireBitmap = false;
        b->setStateBackground(0, *wxBLACK);
        b->setStateForegroundColour(0, *wxWHITE);
        b->setStateLabel(0, label);
        return b;
    }
    // Draws straight into an image at the given size, whatever size the window has, and without
    // showing it.
    template <class B>
    wxImage paint(B* b, const wxSize& size = wxSize(200, 40)) {
        return drawn([&](wxDC& dc) { b->drawState(dc, size); }, size);
    }
    // Compares three bytes per pixel. The sizes are compared first, because equal would otherwise
    // read past the end of a smaller image.
    static bool same(const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() && std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    }
    // Counts the columns with at least one pixel of exactly this colour. For a solid shape that is
    // its width; blended edge pixels of text don't match and so don't count.
    static int litColumns(const wxImage& image, const wxColour& colour) {
        int n = 0;
        for (int x = 0; x < image.GetWidth(); ++x) {
            bool lit = false;
            for (int y = 0; y < image.GetHeight(); ++y) lit = lit || at(image, x, y) == colour;
            n += lit;
        }
        return n;
    }
};

TEST_F(Layout, AsterisksMakeBoldAndAmpersandsGo) {
    auto* starred = make("*bold*");
    auto* bold = make("bold");
    // The bold font is derived from the starred button's own font, so face and size agree and only
    // the weight can differ.
    bold->setStateFont(0, starred->GetFont().Bold());
    EXPECT_TRUE(same(paint(starred), paint(bold))) << "the starred word is drawn bold, without its asterisks";
    EXPECT_FALSE(same(paint(starred), paint(make("bold")))) << "and not in the plain font";
    EXPECT_TRUE(same(paint(make("&File")), paint(make("File"))));
    // The expected text has two spaces, since dropping the asterisk leaves the space on each side
    // of it.
    EXPECT_TRUE(same(paint(make("odd * star")), paint(make("odd  star")))) << "an unpaired asterisk is dropped";

    wxClientDC dc(starred);
    dc.SetFont(starred->GetFont());
    // A label's width is its text plus three average character widths. The text is measured in the
    // plain font, though it is drawn bold.
    EXPECT_EQ(starred->measureState(0).x, dc.GetTextExtent("bold").x + 3 * dc.GetCharWidth())
        << "measured without the asterisks";
}

TEST_F(Layout, BestSizeFromTheTextAndItsOffsets) {
    auto* button = make("Xy");
    wxClientDC dc(button);
    dc.SetFont(button->GetFont());
    const wxSize text = dc.GetMultiLineTextExtent("Xy");
    // The height is text height times 1.1 plus 8.8 in whole numbers, then the offsets. Horizontal
    // offsets count when they aren't negative: 4 and 6 replace the three character widths with 10,
    // while -5 leaves them. Negative vertical offsets count only with the text beside the icon: -4
    // and -4 then take 8 off, and -10 and 5 take 5 off.
    const struct {
        wxPoint before, after;
        bool beside;
        int width, height;
    } cases[] = {
        {{-1, -1}, {-1, -1}, false, text.x + 3 * dc.GetCharWidth(), (text.y * 11 + 88) / 10},
        {{4, 3}, {6, 2}, false, text.x + 10, (text.y * 11 + 88) / 10 + 5},
        {{-5, -4}, {-5, -4}, false, text.x + 3 * dc.GetCharWidth(), (text.y * 11 + 88) / 10},
        {{-5, -4}, {-5, -4}, true, text.x + 3 * dc.GetCharWidth(), (text.y * 11 + 88) / 10 - 8},
        {{10, -10}, {10, 5}, true, text.x + 20, (text.y * 11 + 88) / 10 - 5},
    };
    for (const auto& c : cases) {
        button->textBesideIcon = c.beside;
        button->setStateTextMargins(0, c.before, c.after);
        EXPECT_EQ(button->measureState(0), wxSize(c.width, c.height)) << c.before.x << "," << c.before.y << " " << c.beside;
    }
    // Pins the integer arithmetic with one value: a text 13 high gives 143 + 88 = 231, divided by
    // 10 and cut to 23.
    EXPECT_EQ((13 * 11 + 88) / 10, 23);
}

TEST_F(Layout, IconPlacementAndPictureWidths) {
    auto* button = make("", wxSize(100, 20));
    button->setStateIcon(0, solid(16, 16, *wxRED), wxALIGN_RIGHT);
    button->setStateIconOffset(0, wxPoint(4, 0));
    // A 16 pixel icon, right-aligned and moved 4 in from the edge, starts at 100 - 4 - 16 = 80 and
    // ends at column 95. The checks take the first and last column inside and their neighbours
    // outside.
    const wxImage image = paint(button, wxSize(100, 20));
    EXPECT_NE(at(image, 79, 5), *wxRED);
    EXPECT_EQ(at(image, 80, 5), *wxRED);
    EXPECT_EQ(at(image, 95, 5), *wxRED);
    EXPECT_NE(at(image, 96, 5), *wxRED);

    // A background wider than the label widens a push button, not a toggle.
    auto* push = make("ab");
    auto* toggle = make<CBitmapToggleButton>("ab");
    for (auto* b : std::initializer_list<wxWindow*>{push, toggle}) (void)b;
    push->setStateBitmap(0, new wxBitmap(solid(300, 10, *wxRED)), true);
    toggle->setStateBitmap(0, new wxBitmap(solid(300, 10, *wxRED)), true);
    wxClientDC dc(push);
    dc.SetFont(push->GetFont());
    // What both buttons would need for the label alone. It is far below the picture's 300, so the
    // two results can't be confused.
    const int label = dc.GetTextExtent("ab").x + 3 * dc.GetCharWidth();
    EXPECT_EQ(push->measureState(0).x, 300);
    EXPECT_EQ(toggle->measureState(0).x, label);
}

TEST_F(Layout, BackBufferGrowsOnlyWhenOutgrown) {
    auto* button = make("grow", wxSize(100, 40));
    // The button has to be on screen, because the back buffer is only looked at after real paint
    // events.
    show();
    // Refresh and Update ask for the paint right away; the pump covers platforms that leave it to
    // the event loop.
    auto paintAt = [&](int w, int h) {
        button->SetSize(w, h);
        button->Refresh();
        button->Update();
        vesk::test::pumpEvents([] { return false; }, 30, true);
    };
    paintAt(100, 40);
    // A new buffer is made before the old one goes, so its address tells them apart.
    const wxBitmap* first = button->getBackBuffer();
    const wxSize initial = first->GetSize();
    // Both sizes fit the buffer, the second with only its width reduced, so neither may cause a
    // new one.
    paintAt(initial.x - 10, initial.y - 10);
    paintAt(initial.x / 2, initial.y);
    EXPECT_EQ(button->getBackBuffer(), first) << "sizes within the buffer reuse it";
    EXPECT_EQ(button->getBackBuffer()->GetSize(), initial);
    // Only the width is outgrown. The new buffer is 20 wider and keeps the old height, although
    // the button needs just 40 of it. From here on first may point to a freed bitmap, so it is
    // compared but not used.
    paintAt(initial.x + 20, 40);
    EXPECT_NE(button->getBackBuffer(), first);
    EXPECT_EQ(button->getBackBuffer()->GetSize(), wxSize(initial.x + 20, initial.y)) << "grown, never shrunk";
}

TEST_F(Layout, BadgeFollowsItsNumber) {
    auto* button = make("", wxSize(60, 40));
    // The badge and its number get the same green, so the digits leave no gaps and the number of
    // green columns is the width of the badge.
    button->setStateBadge(0, new wxBitmap(solid(8, 8, *wxGREEN)), true, *wxGREEN, wxNullFont, wxPoint(0, 0), 0);
    EXPECT_EQ(litColumns(paint(button, wxSize(60, 40)), *wxGREEN), 0) << "number 0 draws no badge";
    button->setBadgeCount(9);
    const int nine = litColumns(paint(button, wxSize(60, 40)), *wxGREEN);
    wxClientDC dc(button);
    dc.SetFont(button->GetFont());
    // The badge is a square with 4 pixels more than the longer side of its number, not the 8x8 of
    // the bitmap it was given.
    auto side = [&](const char* number) {
        const wxSize extent = dc.GetTextExtent(number);
        return std::max(extent.x, extent.y) + 4;
    };
    EXPECT_EQ(nine, side("9"));
    button->setBadgeCount(10);
    // Going from 9 to 10 must replace the badge made for the old number, otherwise the old width
    // would remain.
    EXPECT_EQ(litColumns(paint(button, wxSize(60, 40)), *wxGREEN), side("10")) << "made again for the new number";
    button->setBadgeCount(10000);
    // With five digits the width is clearly the longer side, so the badge has to grow even if 9
    // and 10 gave the same square.
    EXPECT_GT(litColumns(paint(button, wxSize(60, 40)), *wxGREEN), nine) << "a longer number makes a wider badge";
}

TEST_F(Layout, ABadgeReachingPastTheEdgeShowsWhole) {
    auto* button = make("", wxSize(60, 40));
    // Offsets below 0 put the badge out past the right and bottom edges.
    button->setStateBadge(0, new wxBitmap(solid(8, 8, *wxGREEN)), true, *wxGREEN, wxNullFont, wxPoint(-3, -6),
                          wxALIGN_RIGHT | wxALIGN_BOTTOM);
    button->setBadgeCount(7);
    wxClientDC dc(button);
    dc.SetFont(button->GetFont());
    const wxSize extent = dc.GetTextExtent("7");
    const int side = std::max(extent.x, extent.y) + 4;
    const wxImage shown = paint(button, wxSize(60, 40));
    // The offsets would push 3 columns and 6 rows out of the 60x40 button. Full counts in both
    // directions show that the badge was moved back inside instead of being cut off.
    EXPECT_EQ(litColumns(shown, *wxGREEN), side);
    // Turning the image makes rows into columns, so the same counter measures the height.
    EXPECT_EQ(litColumns(shown.Rotate90(), *wxGREEN), side) << "every row of the badge is drawn";
    EXPECT_EQ(at(shown, 59, 39), *wxGREEN) << "in the corner";
}

TEST_F(Layout, KeptSlicesMatchThePainterAndFollowTheSize) {
    wxImage image(30, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) image.SetRGB(x, y, x * 8, y * 8, (x + y) * 4);
    const wxBitmap face(image);
    auto* button = make("");
    button->setStateBitmap(0, new wxBitmap(face), true, wxPoint(5, 6), wxPoint(7, 4));
    // The first size comes back at the end: slices kept for 60x50 must not be reused for 100x40.
    for (const wxSize size : {wxSize(100, 40), wxSize(60, 50), wxSize(100, 40)}) {
        const wxImage ours = paint(button, size);
        const wxImage painter = drawn(
            [&](wxDC& dc) {
                // The reference result, drawn by the general painter with the same margins the
                // button was given.
                graphics::CImagePainterDC(&dc, 0).paint(graphics::CRectD(0, 0, size.x, size.y), face,
                                                       graphics::CScaleMargins::fromInts(5, 6, 7, 4), 1.0);
            },
            size);
        // Keeps the largest difference of a single pixel, summed over three channels. An average
        // would hide one misplaced row.
        int worst = 0;
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const wxColour a = at(ours, x, y), b = at(painter, x, y);
                worst = std::max(worst, std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) +
                                            std::abs(a.Blue() - b.Blue()));
            }
        // The two ways of scaling may round differently, so a sum of 24 out of a possible 765 is
        // accepted.
        EXPECT_LE(worst, 24) << size.x << "x" << size.y;
    }
}

TEST_F(Controls, MissingStateDataDrawsPlainAndLogsOnce) {
    common::test::ScopedLog log;
    // A derived button naming a state past those it stores.
    struct CPastTheStates : CBitmapButton {
        using CBitmapButton::CBitmapButton;
        // Only state 0 up to a smaller number are set up for a push button, so 7 reaches the path
        // for a state without data.
        int getCurrentState() override { return 7; }
    };
    auto* button = new CPastTheStates(frame, wxID_ANY, "Plain", wxPoint(10, 10), wxSize(100, 40));
    wxBitmap scratch(4, 4);
    wxMemoryDC scratchDC(scratch);
    // Called directly, drawState reports the missing state by throwing. The paints further down go
    // through the window's event, where the error must end in plain drawing and a log entry.
    EXPECT_THROW(button->drawState(scratchDC, wxSize(4, 4)), vesk::CError);
    show();
    // Paints several times, because one paint couldn't show that the message is written just once.
    for (int i = 0; i < 3; ++i) {
        button->Refresh();
        button->Update();
        vesk::test::pumpEvents([] { return false; }, 50, true);
    }
    const std::string& text = log.recorder->text;
    const size_t first = text.find("No state data available");
    ASSERT_NE(first, std::string::npos) << text;
    EXPECT_EQ(text.find("No state data available", first + 1), std::string::npos) << text;
}

TEST(QualityGauge, BarColourWidthAndTint) {
    const struct {
        // Up to the reference r, the value is scaled towards the target t: 128 * 100 / 255 gives
        // 50, and 255 of 255 gives t itself. Above r it moves from t towards white: 200 is 100
        // past the reference, so 50 + 100 * 205 / 156 gives 181.
        int v, r, t, expected;
    } tints[] = {{255, 255, 100, 100}, {0, 255, 100, 0}, {128, 255, 100, 50}, {200, 100, 50, 50 + 100 * 205 / 156}};
    for (const auto& c : tints) EXPECT_EQ(tintChannel(c.v, c.r, c.t), c.expected) << c.v << " " << c.r << " " << c.t;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "gauge");
    auto* gauge = new CQualityBitmapGauge(frame, wxColour(200, 0, 10), wxColour(0, 255, 101));
    const wxSize size(200, 20);
    // Without bitmaps nothing is drawn and false is returned, so a DC with no bitmap selected is
    // enough here.
    EXPECT_FALSE(gauge->paintSkinned(*std::make_unique<wxMemoryDC>(), size)) << "not set up: plain painting";
    gauge->setBackgroundBitmap(new wxBitmap(solid(10, 10, *wxBLACK)), true, graphics::CScaleMargins());
    // White, so that the tint shows as the exact bar colour. The end margins of 3 and 4 also set
    // the shortest bar, 7 pixels.
    gauge->setBarBitmap(new wxBitmap(solid(10, 10, *wxWHITE)), true, graphics::CScaleMargins(3, 0, 4, 0));
    // Value 0 still shows the 7 pixels of the two ends. Halfway fills 100 of 200 and mixes the
    // colours, cutting fractions: 200 to 0 gives 100, 0 to 255 gives 127, 10 to 101 gives 55.
    // Range 0 counts as empty whatever the value, as there is nothing to divide by.
    const struct {
        int range, value;
        int filled;
        wxColour colour;
    } cases[] = {{100, 0, 7, wxColour(200, 0, 10)},
                 {100, 100, 200, wxColour(0, 255, 101)},
                 {100, 50, 100, wxColour(100, 127, 55)},
                 {0, 50, 7, wxColour(200, 0, 10)}};
    for (const auto& c : cases) {
        gauge->SetRange(c.range);
        gauge->SetValue(c.value);
        EXPECT_EQ(gauge->barColour(), c.colour) << c.range << " " << c.value;
        wxImage image = drawn([&](wxDC& dc) { EXPECT_TRUE(gauge->paintSkinned(dc, size)); }, size);
        // The last filled column has the bar's colour and the next one the background's, which
        // fixes the bar's length exactly. A full bar has no next column within the image.
        EXPECT_EQ(at(image, c.filled - 1, 10), c.colour) << c.range << " " << c.value;
        if (c.filled < 200) {
            EXPECT_EQ(at(image, c.filled, 10), *wxBLACK) << c.range << " " << c.value;
        }
    }
    frame->Destroy();
}

TEST(Splitter, HotColourOnTheSashAndScaledGrips) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "split", wxDefaultPosition, wxSize(300, 200));
    auto* splitter = new CSplitterWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
    splitter->SetSize(300, 200);
    splitter->SplitVertically(new wxPanel(splitter), new wxPanel(splitter), 100);
    splitter->setSashColour(false, *wxBLUE);
    splitter->setSashColour(true, *wxRED);
    const int sash = splitter->GetSashSize();
    ASSERT_GT(sash, 0);
    // Samples the middle of the sash, wherever it now is, so the test doesn't depend on the
    // platform's sash width.
    auto sashColour = [&] {
        wxImage image = drawn([&](wxDC& dc) { splitter->DrawSash(dc); }, wxSize(300, 200));
        return at(image, splitter->GetSashPosition() + sash / 2, 50);
    };
    EXPECT_EQ(sashColour(), *wxBLUE);
    // Sends the motion straight to the splitter, so the real pointer doesn't matter.
    auto move = [&](int x) {
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(wxPoint(x, 50));
        motion.SetEventObject(splitter);
        splitter->GetEventHandler()->ProcessEvent(motion);
    };
    move(splitter->GetSashPosition() + sash / 2);
    EXPECT_TRUE(splitter->isHot());
    EXPECT_EQ(sashColour(), *wxRED);
    // 20 lies well inside the left pane, so the sash has to cool down again.
    move(20);
    EXPECT_FALSE(splitter->isHot());
    EXPECT_EQ(sashColour(), *wxBLUE);

    // A grip wider than the vertical sash shrinks to it keeping its aspect; a horizontal sash always
    // scales and turns it.
    splitter->setSashBitmap(false, new wxBitmap(solid(sash * 4, sash * 2, *wxGREEN)), true);
    const wxBitmap* grip = splitter->getGrip(false, sash);
    ASSERT_NE(grip, nullptr);
    // Four times too wide, so both sides are divided by 4: sash * 4 by sash * 2 becomes sash by
    // sash / 2.
    EXPECT_EQ(grip->GetSize(), wxSize(sash, sash / 2));
    wxBitmap narrow = solid(2, 10, *wxGREEN);
    // The false leaves the bitmap with the caller; it is a local here, so the splitter has to work
    // from its own copy.
    splitter->setSashBitmap(false, &narrow, false);
    EXPECT_EQ(splitter->getGrip(false, sash)->GetSize(), wxSize(2, 10)) << "copied, drawn unscaled";
    grip = splitter->getGrip(true, 8);
    ASSERT_NE(grip, nullptr);
    // The 2x10 grip is turned to 10x2 and then scaled by 4 to fill the thickness of 8, which makes
    // it 40x8.
    EXPECT_EQ(grip->GetSize(), wxSize(40, 8));
    frame->Destroy();
}

TEST(TitleWindow, StripOnlyWithBitmaps) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "title", wxDefaultPosition, wxSize(300, 100));
    auto* title = new CTitleWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 60));
    title->SetSize(300, 60);
    title->title = "Title";
    title->rebuildStrip();
    // A title text alone doesn't make a strip; without bitmaps there is nothing to keep.
    EXPECT_EQ(title->getCachedStrip(), nullptr);
    title->setLeftBitmap(solid(40, 60, *wxRED), true);
    wxBitmap right = solid(30, 50, *wxBLUE), tile = solid(7, 50, *wxGREEN);
    title->rightBitmap = &right;
    title->tileBitmap = &tile;
    // Removes the text so that it can't cover the pixels sampled below.
    title->title.clear();
    title->SetSize(300, 60);
    title->rebuildStrip();
    ASSERT_NE(title->getCachedStrip(), nullptr);
    wxImage strip = title->getCachedStrip()->ConvertToImage();
    EXPECT_EQ(strip.GetHeight(), 60);
    // The left bitmap covers columns 0 to 39 and the right one 270 to 299 of the 300; the tile
    // repeats between them. Tile and right bitmap are only 50 high, so they are sampled at row 10.
    EXPECT_EQ(at(strip, 5, 30), *wxRED);
    EXPECT_EQ(at(strip, 100, 10), *wxGREEN);
    EXPECT_EQ(at(strip, 290, 10), *wxBLUE);
    frame->Destroy();
}

TEST(ScreenResolution, TitleBitmapsAndButtonBitmapsScale) {
    // 144 dpi is a factor of 1.5 and has to be set before the windows are made: the 40x60 bitmap
    // becomes 60x90.
    common::test::ScopedDpi dpi(144);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "dpi", wxDefaultPosition, wxSize(300, 200));
    auto* title = new CTitleWindow(frame);
    title->setLeftBitmap(solid(40, 60, *wxRED), false);
    ASSERT_NE(title->leftBitmap, nullptr);
    EXPECT_EQ(title->leftBitmap->GetSize(), wxSize(60, 90));
    EXPECT_EQ(title->GetSize(), wxSize(75, 90));
    EXPECT_EQ(title->GetMinSize().y, 90);
    title->setBackgroundBitmap(solid(10, 100, *wxBLUE), false, true);
    EXPECT_EQ(title->backgroundBitmap->GetSize(), wxSize(10, 100)) << "kept size";
    // The bitmap that kept its size is 100 high, more than the 90 of the scaled left one, so it
    // now sets the minimum height.
    EXPECT_EQ(title->GetMinSize().y, 100);

    // A state bitmap sizes the button DPI-scaled; drawn in device pixels unless told otherwise.
    auto* button = new CBitmapButton(frame, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    button->setStateBitmap(0, new wxBitmap(solid(20, 10, *wxRED)), true);
    // The window takes the scaled size, 1.5 times 20x10, while measureState still answers in the
    // bitmap's own pixels. Turning useDevicePixels off makes the two agree.
    EXPECT_EQ(button->GetSize(), wxSize(30, 15));
    EXPECT_EQ(button->measureState(0), wxSize(20, 10));
    button->useDevicePixels = false;
    button->setStateLabel(0, "");
    EXPECT_EQ(button->measureState(0), wxSize(30, 15));
    frame->Destroy();
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Made before the environments start wx and kept until main returns. The log environment is
    // added last, so that its target replaces whatever the wx start-up has put in place.
    vesk::test::CPrivateDisplay display;
    common::test::usePrivateDisplay(display);
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("bitmapbutton_test"));
    ::testing::AddGlobalTestEnvironment(new wxutil::test::WxHandlers());
    ::testing::AddGlobalTestEnvironment(new StderrLog());
    return RUN_ALL_TESTS();
}
